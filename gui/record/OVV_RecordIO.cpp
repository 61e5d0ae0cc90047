#include "gui/record/OVV_RecordIO.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include "gui/record/OVV_RecordIO_KI2.h"
#include "gui/record/OVV_RecordIO_OVR.h"
#include "core/VTR_Core_FileStream.h"
#include "platform/kernel.h"

namespace OVV {

std::wstring RecordFileExtension(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return std::wstring();
  return path.substr(dot + 1);
}

namespace {

enum class Format { None, KI2, OVR };

Format FormatOf(const std::wstring& path) {
  const std::wstring ext = RecordFileExtension(path);
  if (ext == L"ki2") return Format::KI2;
  if (ext == L"ovr") return Format::OVR;
  return Format::None;
}

bool SaveWith(RecordIO& io, const OV::GameRecord& record, const std::wstring& path, const RecordHeader* header) {
  if (header) io.header = *header;
  io.startSide = record.StartSide();
  return io.Save(path, record.Data(), 2);
}

bool LoadWith(RecordIO& io, OV::GameRecord& record, const std::wstring& path, RecordHeader* header) {
  // Read into a copy: a file that fails leaves the record as it was.
  OV::RecordData data = record.Data();
  if (!io.Load(path, data)) {
    if (io.error.kind == RecordLoadError::kNone) io.error.kind = RecordLoadError::kNotRecord;
    return false;
  }
  if (data.IsEmpty()) {
    io.error.kind = RecordLoadError::kNotRecord;
    return false;
  }
  int side = io.startSide;
  if (side < 0 && data.MoveCount() > 0) side = data.MoveAt(0).move.Side();
  record.ReplaceData(std::move(data));
  if (side >= 0) record.SetStartSide(side);
  if (header) *header = io.header;
  return true;
}

}  // namespace

bool SaveRecordFile(const OV::GameRecord& record, const std::wstring& path, const RecordHeader* header) {
  try {
    switch (FormatOf(path)) {
      case Format::KI2: {
        RecordIO_KI2 io(0);
        return SaveWith(io, record, path, header);
      }
      case Format::OVR: {
        RecordIO_OVR io(0);
        return SaveWith(io, record, path, header);
      }
      case Format::None:
        return false;
    }
  } catch (...) {}
  return false;
}

bool LoadRecordFile(OV::GameRecord& record, const std::wstring& path, RecordHeader* header, RecordLoadError* error) {
  RecordLoadError why;
  const Format format = FormatOf(path);
  bool ok = false;
  if (format == Format::None) {
    why.kind = RecordLoadError::kUnknownFormat;
  } else {
    try {
      if (format == Format::KI2) {
        RecordIO_KI2 io(0);
        ok = LoadWith(io, record, path, header);
        why = io.error;
      } else {
        RecordIO_OVR io(0);
        ok = LoadWith(io, record, path, header);
        why = io.error;
      }
    } catch (...) {
      ok = false;
      why = RecordLoadError{};
      why.kind = RecordLoadError::kUnreadable;
    }
    record.SetChanged(true);
  }
  if (error) *error = ok ? RecordLoadError{} : why;
  return ok;
}

std::wstring RecordLoadErrorText(const std::wstring& path, const RecordLoadError& error) {
  std::wstring reason;
  switch (error.kind) {
    case RecordLoadError::kUnknownFormat:
      reason = L"棋譜ファイル（.ovr、.ki2）ではありません。";
      break;
    case RecordLoadError::kUnreadable:
      reason = L"ファイルを読み込めません。";
      break;
    case RecordLoadError::kEmpty:
      reason = L"ファイルが空です。";
      break;
    case RecordLoadError::kNone:
    case RecordLoadError::kNotRecord:
      reason = L"棋譜ではありません。";
      break;
    case RecordLoadError::kDamaged:
      reason = error.line > 0 ? L"棋譜の " + std::to_wstring(error.line) + L" 行目が読めません。"
                              : std::wstring(L"棋譜の内容が壊れています。");
      break;
    case RecordLoadError::kIllegalMove:
      reason = std::to_wstring(error.moveNumber) + L" 手目「" + error.text + L"」は指せない手です。";
      break;
    case RecordLoadError::kUnknownStart:
      reason = L"手合割「" + error.text + L"」の局面が分かりません。";
      break;
  }
  return L"棋譜を読み込めませんでした。\n" + path + L"\n" + reason + L"\n今の棋譜はそのままです。";
}

namespace zzz_ {

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  std::FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  char buffer[16384];
  bool ok = true;
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    bytes.append(buffer, n);
    if (n < sizeof buffer) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  return ok;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes, bool createFolders) {
  // Never over the old record in place: a save that fails half way must
  // leave the old file whole.
  return VTR::Core::SaveFileReplacing(path.c_str(), bytes.data(), bytes.size(), createFolders);
}

}  // namespace zzz_

}  // namespace OVV
