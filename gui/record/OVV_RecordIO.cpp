#include "gui/record/OVV_RecordIO.h"

#include <cerrno>
#include <cstdio>
#include <exception>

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
  if (!io.Load(path, data) || data.IsEmpty()) return false;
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

bool LoadRecordFile(OV::GameRecord& record, const std::wstring& path, RecordHeader* header) {
  const Format format = FormatOf(path);
  if (format == Format::None) return false;
  bool ok = false;
  try {
    if (format == Format::KI2) {
      RecordIO_KI2 io(0);
      ok = LoadWith(io, record, path, header);
    } else {
      RecordIO_OVR io(0);
      ok = LoadWith(io, record, path, header);
    }
  } catch (...) {
    ok = false;
  }
  record.SetChanged(true);
  return ok;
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
