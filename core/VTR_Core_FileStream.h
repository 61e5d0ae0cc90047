// Streams over files. Every stream made from one file stream (its cells,
// sub-streams and clones) shares one C runtime file, closed when the last of
// them lets go of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/VTR_Core_Stream.h"
#include "core/VTR_Core_String.h"

namespace VTR::Core {

// One open C runtime file.
struct FileObject {
  explicit FileObject(FILE* f) : file(f) {}
  ~FileObject();
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  FILE* file = nullptr;
  // Set by the first write, flush or close that failed; never cleared, so
  // that no later step can take a lost write for success.
  bool writeFailed = false;
};

class FileStreamBase : public Stream_i_ {
 public:
  bool IsOpen() const { return file_ && file_->file != nullptr; }
  // True once a write to the shared file has failed (short write, flush,
  // or the close of the last stream).
  bool WriteFailed() const { return file_ && file_->writeFailed; }

 protected:
  FILE* File() const { return file_ ? file_->file : nullptr; }

  std::shared_ptr<FileObject> file_;
};

class FileStreamCell : public FileStreamBase {
 public:
  // Bytes kept by the text reads.
  static constexpr std::uint64_t kTextBufferSize = 16384;
  static constexpr std::uint64_t kWideTextBufferSize = 8192;

  FileStreamCell() = default;
  // A window of size bytes from the absolute file offset offset, kept within
  // the parent's end.
  FileStreamCell(const FileStreamCell& parent, std::uint64_t offset, std::uint64_t size);
  FileStreamCell(const FileStreamCell& source) = default;
  FileStreamCell& operator=(const FileStreamCell&) = delete;

  using Stream_i_::Data;
  using Stream_i_::WriteText;
  std::uint64_t Size() const override { return end_ - begin_; }
  void Clear() override {}
  void Resize(std::uint64_t) override {}
  void Reserve(std::uint64_t) override {}
  std::shared_ptr<Buffer_i> Clone() const override;

  // Reads within the window; returns the bytes read.
  std::int64_t Read(void* dst, std::uint64_t n) override;
  // Writes within the window (a cell never grows) and pushes the bytes to
  // the file; returns the bytes written, -1 when they could not be pushed.
  std::int64_t Write(const void* src, std::uint64_t n) override;
  std::int64_t InsertHere(const void*, std::uint64_t) override { return -1; }
  std::int64_t EraseHere(std::uint64_t, void*) override { return -1; }
  std::uint64_t Tell() const override { return position_ - begin_; }
  std::uint64_t GetBegin() const override { return begin_; }
  std::uint64_t GetEnd() const override { return end_; }
  // Origin 2 adds offset to the end (negative counts back). The position
  // stays within the window; the file follows it. Returns the file seek's
  // result.
  std::int64_t Seek(std::int64_t offset, int origin) override;
  int Close() override { return 0; }
  // Reads the whole window and writes it with one Write of other; returns
  // the count read, or -1 when other did not take it all.
  std::int64_t WriteTo(Stream_i_& other) override;
  // Characters only, no terminator; wide ones as two bytes each (UTF-16LE).
  std::int64_t WriteText(const wchar_t* text) override;
  std::int64_t WriteText(const char* text) override;

  // Number texts read at the position ("%d", "%f"). The result is the number
  // of bytes consumed, -1 at the end of the file or for a null destination.
  // The wide forms read the same text as the narrow ones: digits, signs and
  // blanks are single bytes in every code page in use.
  virtual std::int64_t ReadInt(int* dst);
  virtual std::int64_t ReadIntW(int* dst);
  virtual std::int64_t ReadFloat(float* dst);
  virtual std::int64_t ReadFloatW(float* dst);
  // One line (with its line feed) or one blank-delimited word into a
  // character array of size elements. Copies at most size - 1 characters
  // (a cut never splits a character of the selected code page) and
  // terminates; returns the number copied, -1 (and an empty text) when
  // nothing could be read.
  virtual std::int64_t ReadText(char* dst, std::uint64_t size, bool whole_line);
  virtual std::int64_t ReadText(wchar_t* dst, std::uint64_t size, bool whole_line);
  // One line (at most 16382 bytes, with its line feed) or one word into out.
  // Returns the bytes consumed from the file; -1 at the end of the file,
  // leaving out as it was.
  virtual std::int64_t ReadText(StringBuffer& out, bool whole_line);
  // The wide forms read the text in the selected code page (as the narrow
  // conversions do), at most 8191 UTF-16 units a call, and return the bytes
  // consumed. A byte the code page cannot read becomes U+FFFD.
  virtual std::int64_t ReadText(String& out, bool whole_line);
  // A window over this stream from offset (relative to begin) of at most
  // size bytes; empty when no file is open.
  virtual std::shared_ptr<FileStreamCell> SubStream(std::uint64_t offset, std::uint64_t size);

 protected:
  // Reads a line or word of narrow text into buf (kTextBufferSize bytes).
  // Returns the bytes consumed from the file, -1 at the end or on an error.
  std::int64_t ReadNarrowText(char* buf, bool whole_line);
  // The same for wide text into out (at most kWideTextBufferSize - 1 units).
  std::int64_t ReadWideText(std::wstring& out, bool whole_line);
  // After an fwrite (whole: it took every byte): flushes the file. False,
  // and the failure kept on the file, when a byte did not reach it.
  bool PushWritten(bool whole);

  std::uint64_t begin_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t position_ = 0;
};

class FileStream : public FileStreamCell {
 public:
  // Access in bits 0-3 of the mode word.
  static constexpr unsigned kRead = 1;
  static constexpr unsigned kWrite = 2;
  static constexpr unsigned kAppend = 3;
  static constexpr unsigned kReadUpdate = 4;
  static constexpr unsigned kWriteUpdate = 5;
  static constexpr unsigned kAppendUpdate = 6;
  // Bits 4-7 exactly 1: untranslated bytes ("b").
  static constexpr unsigned kBinary = 0x10;
  // Bits 8-11 not zero: create the missing folders of the path.
  static constexpr unsigned kCreateFolders = 0x100;

  FileStream() = default;
  // Opens the file; throws Exception<std::exception> "FileStream Error"
  // when it cannot be opened.
  FileStream(const wchar_t* path, unsigned mode, int share);
  FileStream(const String& path, unsigned mode, int share) : FileStream(path.Data(), mode, share) {}
  // Shares the file, window and position of source; the copy has no path.
  FileStream(const FileStream& source);
  ~FileStream() override;

  // Closes first, then opens; false (and a debugger line, errno saying
  // why) on failure.
  bool Open(const wchar_t* path, unsigned mode, int share);
  bool Open(const String& path, unsigned mode, int share) { return Open(path.Data(), mode, share); }
  // Lets go of this stream's share of the file; the last share closes it.
  // 0, or -1 if that failed or any write to the file had failed.
  int Close() override;
  // The real length of the file.
  std::uint64_t Size() const override;
  // Straight to the file, no clamping; the position follows the file.
  std::int64_t Seek(std::int64_t offset, int origin) override;
  // Writes at the file's current offset, grows the file and pushes the
  // bytes to it; the bytes written, or -1 when they could not be pushed
  // (a full disk; errno says why): the caller never counts buffered bytes
  // as saved.
  std::int64_t Write(const void* src, std::uint64_t n) override;
  std::shared_ptr<Buffer_i> Clone() const override;
  // Pushes what was written to the disk: the C buffer, then the system's
  // (_commit). False when there is no file or either step fails.
  bool Commit();

  const std::wstring& Path() const { return path_; }

  // The C runtime mode text of a mode word: "r", "w", "a", "r+", "w+", "a+",
  // each followed by "b" when asked; empty for an unknown access.
  static std::wstring ModeText(unsigned mode);

 private:
  std::wstring path_;
};

// Makes size bytes the whole content of path: they are written to a
// temporary file beside it, checked (every byte written, pushed to the disk
// and closed), the temporary file is renamed over path and the rename
// itself pushed to the disk (the folder synced). False on any failure,
// with no temporary file left, path as it was and errno saying why; when
// only the last folder sync fails, path already holds the new bytes but
// they are not known to be on the disk.
bool SaveFileReplacing(const wchar_t* path, const void* data, std::uint64_t size, bool createFolders);

// Makes the missing folders of path, then opens it with the C runtime's
// mode text; null (errno set) when a folder or the file cannot be made.
FILE* OpenCreatingFolders(const std::wstring& path, const std::wstring& mode, int share);

}  // namespace VTR::Core
