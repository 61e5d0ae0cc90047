/*
 * Saves and loads game records, choosing the reader or writer by the path's extension and turning
 * failures into Japanese messages. The two public functions build a format object on the stack,
 * hand it to SaveWith or LoadWith, and copy out its error before it goes out of scope. Exceptions
 * from that work are caught and reported as an unreadable or unwritable file. Loading works on a
 * copy of the record's data, which replaces the original only after the file has been read and
 * found not empty. The whole-file helpers at the end do plain byte input and output.
 */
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
  // Searches the whole path, not just the file name: "D:/a.b/game" yields "b/game", which matches
  // no format.
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return std::wstring();
  return path.substr(dot + 1);
}

namespace {

enum class Format { None, KI2, OVR };

Format FormatOf(const std::wstring& path) {
  // People and older programs write ".KI2" or ".Ovr" as often as ".ki2".
  std::wstring ext = RecordFileExtension(path);
  // Folds only the ASCII letters, so the result does not depend on the locale.
  for (wchar_t& c : ext)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  if (ext == L"ki2") return Format::KI2;
  if (ext == L"ovr") return Format::OVR;
  return Format::None;
}

bool SaveWith(RecordIO& io, const OV::GameRecord& record, const std::wstring& path, const RecordHeader* header) {
  if (header) io.header = *header;
  io.startSide = record.StartSide();
  // The 2 asks for Shift_JIS text. The format object's option, 0 in both callers, is a separate
  // setting.
  if (io.Save(path, record.Data(), 2)) return true;
  // A record the writer could not put into text: no system cause.
  if (io.error.kind == RecordFileError::kNone) io.error.kind = RecordFileError::kUnwritable;
  return false;
}

bool LoadWith(RecordIO& io, OV::GameRecord& record, const std::wstring& path, RecordHeader* header) {
  // Read into a copy: a file that fails leaves the record as it was.
  OV::RecordData data = record.Data();
  if (!io.Load(path, data)) {
    if (io.error.kind == RecordFileError::kNone) io.error.kind = RecordFileError::kNotRecord;
    return false;
  }
  // A reader can report success and still have found nothing. Treating that as a failure keeps
  // such a file from wiping the current record.
  if (data.IsEmpty()) {
    io.error.kind = RecordFileError::kNotRecord;
    return false;
  }
  int side = io.startSide;
  // When the file does not name the side to move (-1), the side of its first move decides. This
  // has to be read before data is moved into the record below.
  if (side < 0 && data.MoveCount() > 0) side = data.MoveAt(0).move.Side();
  record.ReplaceData(std::move(data));
  // With neither a stated side nor a move, side is still -1 and must not be passed on.
  if (side >= 0) record.SetStartSide(side);
  if (header) *header = io.header;
  return true;
}

}  // namespace

bool SaveRecordFile(const OV::GameRecord& record, const std::wstring& path, const RecordHeader* header,
                    RecordFileError* error) {
  RecordFileError why;
  bool ok = false;
  try {
    switch (FormatOf(path)) {
      case Format::KI2: {
        RecordIO_KI2 io(0);
        ok = SaveWith(io, record, path, header);
        why = io.error;
        break;
      }
      case Format::OVR: {
        RecordIO_OVR io(0);
        ok = SaveWith(io, record, path, header);
        why = io.error;
        break;
      }
      case Format::None:
        why.kind = RecordFileError::kUnknownFormat;
        break;
    }
  } catch (...) {
    ok = false;
    // Starts from a fresh error so that no cause or line number from before the exception gets
    // into the message.
    why = RecordFileError{};
    why.kind = RecordFileError::kUnwritable;
  }
  // Success reports a blank error, whatever the format object noted along the way.
  if (error) *error = ok ? RecordFileError{} : why;
  return ok;
}

bool LoadRecordFile(OV::GameRecord& record, const std::wstring& path, RecordHeader* header, RecordFileError* error) {
  RecordFileError why;
  const Format format = FormatOf(path);
  bool ok = false;
  if (format == Format::None) {
    why.kind = RecordFileError::kUnknownFormat;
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
      why = RecordFileError{};
      why.kind = RecordFileError::kUnreadable;
    }
    record.SetChanged(true);
  }
  if (error) *error = ok ? RecordFileError{} : why;
  return ok;
}

namespace {

// Why a write failed, from the system's error number.
std::wstring UnwritableReason(int cause) {
  switch (cause) {
    case EACCES:
    case EPERM:
    case EROFS:
      return L"書き込みが許可されていません。";
    case ENOENT:
    case ENOTDIR:
      return L"保存先のフォルダがありません。";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // a size limit stops the writer as a full disk does
      return L"ディスクの空き容量が足りません。";
    case EISDIR:
      return L"同じ名前のフォルダがあります。";
    // Also covers a cause of 0, as left by a writer that failed without a system error.
    default:
      return L"ファイルに書き込めません。";
  }
}

// The reason line of the load and save messages.
std::wstring ReasonText(const RecordFileError& error) {
  switch (error.kind) {
    case RecordFileError::kUnknownFormat:
      return L"棋譜ファイル（.ovr、.ki2）ではありません。";
    case RecordFileError::kUnreadable:
      return L"ファイルを読み込めません。";
    case RecordFileError::kUnwritable:
      return UnwritableReason(error.cause);
    case RecordFileError::kEmpty:
      return L"ファイルが空です。";
    // A load that failed without setting a kind would arrive as kNone, so it shares this text
    // instead of producing an empty reason.
    case RecordFileError::kNone:
    case RecordFileError::kNotRecord:
      return L"棋譜ではありません。";
    case RecordFileError::kDamaged:
      // Line numbers start at 1, so 0 means the place is not known and the general text is used.
      return error.line > 0 ? L"棋譜の " + std::to_wstring(error.line) + L" 行目が読めません。"
                            : std::wstring(L"棋譜の内容が壊れています。");
    case RecordFileError::kIllegalMove:
      return std::to_wstring(error.moveNumber) + L" 手目「" + error.text + L"」は指せない手です。";
    case RecordFileError::kUnknownStart:
      return L"手合割「" + error.text + L"」の局面が分かりません。";
  }
  return std::wstring();
}

}  // namespace

std::wstring RecordLoadErrorText(const std::wstring& path, const RecordFileError& error) {
  return L"棋譜を読み込めませんでした。\n" + path + L"\n" + ReasonText(error) + L"\n今の棋譜はそのままです。";
}

std::wstring RecordSaveErrorText(const std::wstring& path, const RecordFileError& error) {
  return L"ファイルの書き込みに失敗しました。\n" + path + L"\n" + ReasonText(error);
}

namespace zzz_ {

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  // Clearing first means a file that cannot be opened leaves no old contents behind.
  bytes.clear();
  std::FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  char buffer[16384];
  bool ok = true;
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    bytes.append(buffer, n);
    // A short read means either the end of the file or an error, and ferror tells which. A file of
    // 40000 bytes arrives as 16384, 16384 and 7232. One of exactly 16384 needs a second read that
    // returns 0. After an error, bytes keeps what was read so far.
    if (n < sizeof buffer) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  return ok;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes, bool createFolders, RecordFileError& error) {
  // Never over the old record in place: a save that fails half way must
  // leave the old file whole.
  if (VTR::Core::SaveFileReplacing(path.c_str(), bytes.data(), bytes.size(), createFolders)) return true;
  error.kind = RecordFileError::kUnwritable;
  // Read right after the failed call, before another library call can overwrite errno.
  // UnwritableReason later picks the message from it.
  error.cause = errno;
  return false;
}

}  // namespace zzz_

}  // namespace OVV
