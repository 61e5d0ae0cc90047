/*
 * Reads and writes files through a C FILE that several streams may share. A FileStreamCell is a
 * window from begin_ up to end_ with its own position_, and all three are absolute file offsets.
 * Because the FILE has only one position, the reading and writing calls first seek it to the
 * cell's own. FileStream opens the file, and its writes can move end_ outwards. SaveFileReplacing
 * builds on it to replace a file by way of a temporary one.
 */
#include "core/VTR_Core_FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <exception>
#include <vector>

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_StreamUtil.h"
#include "platform/crt.h"
#include "platform/kernel.h"

namespace VTR::Core {

FileObject::~FileObject() {
  // The pointer is already null when FileStream::Close closed the file itself.
  if (file != nullptr) std::fclose(file);
}

// ---------------------------------------------------------------- cell

FileStreamCell::FileStreamCell(const FileStreamCell& parent, std::uint64_t offset, std::uint64_t size)
    : begin_(offset), end_(size > UINT64_MAX - offset ? UINT64_MAX : offset + size), position_(offset) {
  // The window never reaches past the parent's end. With a parent ending at 100, offset 90 and
  // size 50 give 90 to 100, while offset 120 gives an empty window at 120. The initialiser has
  // already capped a sum that would overflow.
  file_ = parent.file_;
  end_ = std::min(end_, parent.end_);
  if (end_ < begin_) end_ = begin_;
}

std::shared_ptr<Buffer_i> FileStreamCell::Clone() const { return zzz_::MakeStreamShared<FileStreamCell>(*this); }

std::int64_t FileStreamCell::Seek(std::int64_t offset, int origin) {
  // Offsets count from the window's start, the current position or the window's end, but position_
  // stays absolute. The result is that of _fseeki64, so success is 0 and not the new position.
  switch (origin) {
    case kSeekSet:
      position_ = zzz_::MoveWithin(begin_, offset, false, begin_, end_);
      break;
    case kSeekCur:
      position_ = zzz_::MoveWithin(position_, offset, false, begin_, end_);
      break;
    case kSeekEnd:
      position_ = zzz_::MoveWithin(end_, offset, false, begin_, end_);
      break;
    default:
      // An unknown origin moves nothing beyond bringing the position back into the window.
      position_ = std::clamp(position_, begin_, std::max(begin_, end_));
      break;
  }
  FILE* f = File();
  if (f == nullptr) return -1;
  return _fseeki64(f, static_cast<std::int64_t>(position_), SEEK_SET);
}

std::int64_t FileStreamCell::Read(void* dst, std::uint64_t n) {
  FILE* f = File();
  if (f == nullptr) return -1;
  n = position_ >= end_ ? 0 : std::min(n, end_ - position_);
  // Another stream on the same FILE may have moved it since the last call. The C library also
  // demands a seek between writing and reading the same FILE.
  Seek(static_cast<std::int64_t>(Tell()), kSeekSet);
  std::size_t got = n == 0 ? 0 : std::fread(dst, 1, n, f);
  position_ += got;
  return static_cast<std::int64_t>(got);
}

std::int64_t FileStreamCell::Write(const void* src, std::uint64_t n) {
  FILE* f = File();
  if (f == nullptr) return -1;
  SeekCur(0);
  // A cell cannot grow its window. With 10 bytes left, a write of 25 stores 10 and returns 10, and
  // this counts as success because n itself is cut.
  n = position_ >= end_ ? 0 : std::min(n, end_ - position_);
  std::size_t put = n == 0 ? 0 : std::fwrite(src, 1, n, f);
  position_ += put;
  if (!PushWritten(put == n)) return -1;
  return static_cast<std::int64_t>(put);
}

bool FileStreamCell::PushWritten(bool whole) {
  FILE* f = File();
  // Flushed here, where the error can be told: the next seek would flush
  // the buffer and drop its error.
  if (whole && std::fflush(f) == 0) return true;
  // The mark stays on the shared FileObject, so a later FileStream::Close returns -1 even if the
  // writes after this one succeed.
  file_->writeFailed = true;
  return false;
}

std::int64_t FileStreamCell::WriteTo(Stream_i_& other) {
  if (File() == nullptr) return -1;
  // The whole window is copied from its start, wherever the position was, and is held in memory at
  // once. The position is left after the last byte read.
  SeekSet(0);
  std::vector<unsigned char> bytes(Size());
  std::int64_t got = Read(bytes.data(), bytes.size());
  // A copy that did not arrive whole is a failure, not a count.
  if (got > 0 && other.Write(bytes.data(), static_cast<std::uint64_t>(got)) != got) return -1;
  return got;
}

std::int64_t FileStreamCell::WriteText(const wchar_t* text) {
  if (text == nullptr) return 0;
  std::uint64_t len = std::wcslen(text);
  if (len == 0) return 0;
  std::vector<unsigned char> bytes = zzz_::WideBytes(text, len);
  // The count returned is in converted bytes, not in wide characters.
  return Write(bytes.data(), bytes.size());
}

std::int64_t FileStreamCell::WriteText(const char* text) {
  if (text == nullptr) return 0;
  std::uint64_t len = std::strlen(text);
  if (len == 0) return 0;
  return Write(text, len);
}

namespace {

// Bytes of the character that starts with lead in the selected code page.
int CharBytes(int lead) {
  // A byte that starts no longer character counts as 1, so callers always move forward. Lead byte
  // 0xE3, for example, means 2 bytes in code page 932 and 3 in UTF-8.
  switch (pel::CurrentCodePage()) {
    case pel::CodePage::Cp932:
      return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 2 : 1;
    case pel::CodePage::Utf8:
      if (lead >= 0xC2 && lead <= 0xDF) return 2;
      if (lead >= 0xE0 && lead <= 0xEF) return 3;
      if (lead >= 0xF0 && lead <= 0xF4) return 4;
      return 1;
    default:
      return 1;
  }
}

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

namespace {

template <class T>
std::int64_t ReadNumber(FileStreamCell& s, FILE* f, std::uint64_t& position, T* dst, const char* format) {
  // Gives the bytes consumed, leading blanks included, and not the number: " 42," stores 42 and
  // returns 3. Text that is no number is not an error here, as fscanf_s then returns 0 rather than
  // EOF; "abc" leaves dst untouched.
  if (dst == nullptr || f == nullptr) return -1;
  s.SeekCur(0);
  std::int64_t before = _ftelli64(f);
  if (fscanf_s(f, format, dst) == EOF) return -1;
  std::int64_t moved = _ftelli64(f) - before;
  position += static_cast<std::uint64_t>(moved);
  return moved;
}

}  // namespace

std::int64_t FileStreamCell::ReadInt(int* dst) { return ReadNumber(*this, File(), position_, dst, "%d"); }
std::int64_t FileStreamCell::ReadIntW(int* dst) { return ReadNumber(*this, File(), position_, dst, "%d"); }
std::int64_t FileStreamCell::ReadFloat(float* dst) { return ReadNumber(*this, File(), position_, dst, "%f"); }
std::int64_t FileStreamCell::ReadFloatW(float* dst) { return ReadNumber(*this, File(), position_, dst, "%f"); }

std::int64_t FileStreamCell::ReadNarrowText(char* buf, bool whole_line) {
  buf[0] = 0;
  FILE* f = File();
  if (f == nullptr) return -1;
  SeekCur(0);
  std::int64_t before = _ftelli64(f);
  if (whole_line) {
    // fgets keeps the line feed in the text. A line longer than the buffer is not lost, as the
    // next call goes on with its remainder.
    if (std::fgets(buf, static_cast<int>(kTextBufferSize - 1), f) == nullptr) {
      buf[0] = 0;
      return -1;
    }
  } else if (fscanf_s(f, "%s", buf, static_cast<unsigned>(kTextBufferSize)) == EOF) {
    buf[0] = 0;
    return -1;
  }
  // Measured in the file rather than by the text's length, because blanks skipped before a word
  // are consumed as well.
  std::int64_t moved = _ftelli64(f) - before;
  position_ += static_cast<std::uint64_t>(moved);
  return moved;
}

std::int64_t FileStreamCell::ReadText(char* dst, std::uint64_t size, bool whole_line) {
  if (dst == nullptr || size == 0) return -1;
  std::vector<char> buf(kTextBufferSize);
  if (ReadNarrowText(buf.data(), whole_line) < 0) {
    dst[0] = 0;
    return -1;
  }
  // The text may be shorter than the bytes consumed (a skipped blank run).
  // A text that does not fit is cut before the character that would not.
  std::uint64_t len = std::strlen(buf.data());
  std::uint64_t n = len;
  if (len > size - 1) {
    n = 0;
    // With size 4 there is room for 3 bytes. For two double-byte characters the first brings n to
    // 2, the second would need 4, and the copy stops at 2.
    while (n < size - 1) {
      std::uint64_t k = static_cast<std::uint64_t>(CharBytes(static_cast<unsigned char>(buf[n])));
      if (n + k > size - 1) break;
      n += k;
    }
  }
  // What was cut off is gone for the next read, since position_ already stands behind the whole
  // text.
  std::memcpy(dst, buf.data(), n);
  dst[n] = 0;
  return static_cast<std::int64_t>(n);
}

std::int64_t FileStreamCell::ReadText(StringBuffer& out, bool whole_line) {
  std::vector<char> buf(kTextBufferSize);
  std::int64_t r = ReadNarrowText(buf.data(), whole_line);
  // On failure out keeps its old text. The result is the bytes consumed, whereas the overload
  // above returns the length stored.
  if (r >= 0) out.Assign(buf.data());
  return r;
}

std::int64_t FileStreamCell::ReadWideText(std::wstring& out, bool whole_line) {
  out.clear();
  FILE* f = File();
  if (f == nullptr) return -1;
  SeekCur(0);
  std::int64_t before = _ftelli64(f);
  const std::size_t limit = kWideTextBufferSize - 1;
  int c = 0;
  if (!whole_line) {
    do c = std::getc(f);
    while (c != EOF && IsBlank(c));
    if (c == EOF) return -1;
    // The first character that is not blank goes back, so that the loop below reads it as the
    // start of the word.
    std::ungetc(c, f);
  }
  bool any = false;
  while (out.size() < limit) {
    c = std::getc(f);
    if (c == EOF) break;
    if (!whole_line && IsBlank(c)) {
      std::ungetc(c, f);
      break;
    }
    any = true;
    // Room for the longest character, 4 bytes, and the terminator that the conversion needs.
    char bytes[5] = {static_cast<char>(c)};
    int want = CharBytes(c), got = 1;
    for (; got < want; ++got) {
      int next = std::getc(f);
      // A character cut off by the end of the file is converted as far as it goes; when that fails
      // it becomes U+FFFD below.
      if (next == EOF) break;
      bytes[got] = static_cast<char>(next);
    }
    wchar_t units[3] = {};
    std::size_t made = 0;
    if (c == 0) {
      // The count includes the terminator, so 2 means one unit. A zero byte would convert as an
      // empty text with a count of 1, and is therefore kept as one zero unit here.
      made = 2;
    } else if (mbstowcs_s(&made, units, 3, bytes, _TRUNCATE) != 0 || made < 2) {
      units[0] = 0xFFFD;
      made = 2;
    }
    if (out.size() + (made - 1) > limit) {  // a surrogate pair that does not fit: leave it for the next read
      _fseeki64(f, -got, SEEK_CUR);
      break;
    }
    out.append(units, made - 1);
    if (whole_line && c == '\n') break;
  }
  // Only an end met before any character is a failure; a last line without a line feed is returned
  // as usual.
  if (!any && c == EOF) return -1;
  std::int64_t moved = _ftelli64(f) - before;
  position_ += static_cast<std::uint64_t>(moved);
  return moved;
}

std::int64_t FileStreamCell::ReadText(String& out, bool whole_line) {
  std::wstring text;
  std::int64_t r = ReadWideText(text, whole_line);
  if (r >= 0) out.Assign(text.c_str());
  return r;
}

std::int64_t FileStreamCell::ReadText(wchar_t* dst, std::uint64_t size, bool whole_line) {
  if (dst == nullptr || size == 0) return -1;
  std::wstring text;
  if (ReadWideText(text, whole_line) < 0) {
    dst[0] = 0;
    return -1;
  }
  std::uint64_t n = std::min<std::uint64_t>(text.size(), size - 1);
  std::wmemcpy(dst, text.data(), n);
  dst[n] = 0;
  // Counts the units stored, not the bytes consumed.
  return static_cast<std::int64_t>(n);
}

std::shared_ptr<FileStreamCell> FileStreamCell::SubStream(std::uint64_t offset, std::uint64_t size) {
  if (!IsOpen()) return nullptr;
  std::uint64_t total = Size();
  // Both values are cut to what exists: in a stream of 100 bytes, offset 80 and size 50 give the
  // last 20. Adding begin_ then turns the relative offset into an absolute one.
  offset = std::min(offset, total);
  size = std::min(size, total - offset);
  return zzz_::MakeStreamShared<FileStreamCell>(*this, begin_ + offset, size);
}

// ---------------------------------------------------------------- owning stream

FILE* OpenCreatingFolders(const std::wstring& path, const std::wstring& mode, int share) {
  // Components between separators; a leading separator (an absolute path)
  // gives an empty first component, which has no folder to make.
  std::vector<std::wstring> parts(1);
  // "a\b/c.txt" splits into "a", "b" and "c.txt"; the loop after this makes "a" and "a/b", and the
  // file opened is "a/b/c.txt".
  for (wchar_t c : path) {
    if (c == L'/' || c == L'\\')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  std::wstring prefix;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    prefix += parts[i];
    // Other errors, such as a folder that already exists, are passed over, and the final open
    // decides.
    if (!parts[i].empty() && _wmkdir(prefix.c_str()) != 0 && errno == ENOENT) return nullptr;
    prefix += L'/';
  }
  prefix += parts.back();
  return _wfsopen(prefix.c_str(), mode.c_str(), share);
}

std::wstring FileStream::ModeText(unsigned mode) {
  static const wchar_t* const kAccess[] = {L"", L"r", L"w", L"a", L"r+", L"w+", L"a+"};
  // The low four bits pick the access and a 1 in the next four adds "b", so 0x15 gives "w+b". An
  // access above 6 selects no text.
  unsigned access = mode & 0xF;
  std::wstring text = access < 7 ? kAccess[access] : L"";
  if (((mode >> 4) & 0xF) == 1) text += L'b';
  return text;
}

FileStream::FileStream(const wchar_t* path, unsigned mode, int share) {
  if (!Open(path, mode, share)) throw VTR_CORE_EXCEPTION(std::exception, "FileStream Error");
}

FileStream::FileStream(const FileStream& source) : FileStreamCell(source) {}

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const wchar_t* path, unsigned mode, int share) {
  Close();
  path_ = path != nullptr ? path : L"";
  std::wstring text = ModeText(mode);
  FILE* f = _wfsopen(path_.c_str(), text.c_str(), share);
  // Folders are made only when the mode asks for it and the plain open failed for a missing path;
  // a refusal for another reason is reported as it is.
  if (f == nullptr && (mode & 0xF00) != 0 && errno == ENOENT) f = OpenCreatingFolders(path_, text, share);
  if (f == nullptr) {
    const int cause = errno;  // for the caller, past the debug line
    // Written whole, never read as a format: a path may hold a '%'.
    std::wstring line = L"FileStream Error : path(" + path_ + L"), mode(" + text + L")\n";
    DebugOutput(line.c_str());
    errno = cause;
    return false;
  }
  file_ = zzz_::MakeStreamShared<FileObject>(f);
  begin_ = 0;
  position_ = 0;
  // Size() goes through file_ and seeks back to position_, so both must be set before this.
  end_ = Size();
  return true;
}

int FileStream::Close() {
  if (!file_) return 0;
  // Read before the share is dropped. An earlier failed write is reported even when other streams
  // keep the file open.
  bool failed = file_->writeFailed;
  if (file_.use_count() == 1 && file_->file != nullptr) {
    // The last share: closed here so that the close's own flush error is
    // heard rather than lost in a destructor.
    if (std::fclose(file_->file) != 0) failed = true;
    // Keeps ~FileObject from closing the same FILE a second time.
    file_->file = nullptr;
  }
  file_.reset();
  return failed ? -1 : 0;
}

std::uint64_t FileStream::Size() const {
  FILE* f = File();
  if (f == nullptr) return 0;
  // Measures the file itself, not the window, by going to its end; the FILE is then put back at
  // position_.
  _fseeki64(f, 0, SEEK_END);
  std::int64_t size = _ftelli64(f);
  _fseeki64(f, static_cast<std::int64_t>(position_), SEEK_SET);
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

std::int64_t FileStream::Seek(std::int64_t offset, int origin) {
  FILE* f = File();
  if (f == nullptr) return -1;
  // Unlike the cell's Seek, this does not hold the position inside a window: it may pass the end
  // of the file, and position_ is taken from where the FILE really stands.
  int r = _fseeki64(f, offset, origin);
  std::int64_t at = _ftelli64(f);
  if (at >= 0) position_ = static_cast<std::uint64_t>(at);
  return r;
}

std::int64_t FileStream::Write(const void* src, std::uint64_t n) {
  FILE* f = File();
  if (f == nullptr) return -1;
  SeekCur(0);
  std::size_t put = n == 0 ? 0 : std::fwrite(src, 1, n, f);
  position_ += put;
  const bool pushed = PushWritten(put == n);
  const int cause = errno;  // why the push failed, past the size query
  // Refreshed even after a failed push, because part of the data may have lengthened the file.
  end_ = Size();
  if (!pushed) errno = cause;
  return pushed ? static_cast<std::int64_t>(put) : -1;
}

std::shared_ptr<Buffer_i> FileStream::Clone() const { return zzz_::MakeStreamShared<FileStream>(*this); }

bool FileStream::Commit() {
  FILE* f = File();
  // The order matters: fflush hands the C library's buffer to the system, and only then can
  // _commit send it to the disk.
  return f != nullptr && std::fflush(f) == 0 && _commit(_fileno(f)) == 0;
}

bool SaveFileReplacing(const wchar_t* path, const void* data, std::uint64_t size, bool createFolders) {
  if (path == nullptr || *path == 0) {
    errno = ENOENT;
    return false;
  }
  const std::wstring target(path);
  unsigned mode = FileStream::kWrite | FileStream::kBinary;
  if (createFolders) mode |= FileStream::kCreateFolders;
  // errno of the step that failed: the clean-up after it must not hide it.
  int cause = 0;
  auto failed = [&cause] {
    // The first failure wins, so later calls do not replace the cause. EIO stands in when errno
    // says nothing.
    if (cause == 0) cause = errno != 0 ? errno : EIO;
    return false;
  };
  auto writeTo = [&](const std::wstring& where, bool durable) {
    FileStream file;
    if (!file.Open(where.c_str(), mode, _SH_DENYNO)) return failed();
    // With size 0 nothing is written and data is not touched, which leaves an empty file.
    bool written = size == 0 || file.Write(data, size) == static_cast<std::int64_t>(size);
    // On the disk before the rename: after a power loss the name must not
    // point at a file whose bytes never arrived.
    if (written && durable) written = file.Commit();
    if (!written) failed();
    // Closing can fail after every write has succeeded, and that also fails the save.
    return file.Close() == 0 ? written : failed();
  };
  auto giveUp = [&](const std::wstring& leftover) {
    // An empty name means there is nothing of this call's making to delete.
    if (!leftover.empty()) _wremove(leftover.c_str());
    errno = cause;
    return false;
  };
  // A device (or a pipe) holds no old content to keep, and must never be
  // renamed over: it is written in place.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && attributes != FILE_ATTRIBUTE_NORMAL)
    return writeTo(target, false) || giveUp(std::wstring());
  // "save.dat" is first written as "save.dat.tmp" beside it. The same folder lets the rename
  // replace the target without copying across volumes.
  const std::wstring temp = target + L".tmp";
  if (GetFileAttributesW(temp.c_str()) != INVALID_FILE_ATTRIBUTES &&
      GetFileAttributesW(temp.c_str()) != FILE_ATTRIBUTE_NORMAL) {
    // Whatever holds the temporary name is not a plain file, so it is neither overwritten nor
    // removed.
    cause = EEXIST;
    return giveUp(std::wstring());
  }
  // Until the rename below the target is not touched, so a failure here leaves its old content in
  // place.
  if (!writeTo(temp, true)) return giveUp(temp);
  // Write-through: the rename itself reaches the disk (the folder is synced)
  // before the save counts as done.
  if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failed();
    return giveUp(temp);
  }
  return true;
}

}  // namespace VTR::Core
