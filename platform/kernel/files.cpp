/*
 * Carries out the wide-path file calls over POSIX. A path is first turned into UTF-8 with '/'
 * separators, and a path that cannot be converted fails with errno set before the system is asked.
 * Renames and flushes share helpers that refuse an existing target and that let an installed test
 * hook fail a flush. The formatted scan at the end is written out by hand on top of getc and
 * ungetc, with one character of look-ahead.
 */
#include "platform/kernel/files.h"
#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/testing.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace pel {

bool PathToNative(const wchar_t* path, std::string& out) {
  out.clear();
  if (path == nullptr) return false;
  for (const wchar_t* p = path; *p != 0; ++p) {
    std::uint32_t c = static_cast<std::uint32_t>(*p);
    // A high surrogate must be followed by a low one. At the end of the text p[1] is the
    // terminator, which fails the range test, so nothing past it is read.
    if (c >= 0xD800 && c <= 0xDBFF) {
      std::uint32_t lo = static_cast<std::uint32_t>(p[1]);
      if (lo < 0xDC00 || lo > 0xDFFF) {
        out.clear();
        return false;
      }
      // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
      // Steps over the low surrogate; the loop itself steps over the high one.
      ++p;
    } else if ((c >= 0xDC00 && c <= 0xDFFF) || c > 0x10FFFF) {
      out.clear();
      return false;
    }
    if (c == '\\') c = '/';
    AppendUtf8(out, c);
  }
  return true;
}

std::wstring PathFromNative(const char* path) {
  std::wstring out;
  if (path == nullptr) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(path);
  while (*s != 0) {
    std::uint32_t c = *s;
    int extra = 0;
    // The smallest value that needs this many bytes; anything below it is an overlong form and is
    // rejected further down.
    std::uint32_t min = 0;
    if (c < 0x80) {
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, c &= 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, c &= 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, c &= 0x07, min = 0x10000;
    } else {
      out += static_cast<wchar_t>(0xFFFD);
      ++s;
      continue;
    }
    int i = 1;
    for (; i <= extra; ++i) {
      // The terminator is not a continuation byte, so a sequence cut off by the end of the text
      // stops here.
      if ((s[i] & 0xC0) != 0x80) break;
      c = (c << 6) | (s[i] & 0x3F);
    }
    if (i <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += static_cast<wchar_t>(0xFFFD);
      // A broken sequence skips only the bytes that belonged to it: E2 82 41 gives one U+FFFD, and
      // 41 is then read as 'A'. A complete but invalid sequence is skipped whole.
      s += (i <= extra) ? i : extra + 1;
      continue;
    }
    s += extra + 1;
    if (c >= 0x10000) {
      // The reverse of the pairing in PathToNative: 0x1F600 leaves 0xF600, which splits into D83D
      // and DE00.
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

}  // namespace pel

namespace {

// Adds the errno that PathToNative does not set: EINVAL for a null path, EILSEQ for text with no
// UTF-8 form.
bool NativePath(const wchar_t* path, std::string& out) {
  if (!pel::PathToNative(path, out)) {
    errno = path == nullptr ? EINVAL : EILSEQ;
    return false;
  }
  return true;
}

// The C runtime's mode text -> the one fopen takes. Empty when invalid.
std::string NativeMode(const wchar_t* mode) {
  // Each modifier may appear once, and 'b' and 't' exclude each other. The 't' is checked but not
  // passed on, so "rt+" becomes "r+" and "rb+" becomes "r+b".
  std::string out;
  if (mode == nullptr || (*mode != L'r' && *mode != L'w' && *mode != L'a')) return out;
  out += static_cast<char>(*mode);
  bool plus = false, bin = false, text = false;
  for (const wchar_t* p = mode + 1; *p != 0; ++p) {
    switch (*p) {
      case L'+':
        if (plus) return {};
        plus = true;
        break;
      case L'b':
        if (bin || text) return {};
        bin = true;
        break;
      case L't':
        if (bin || text) return {};
        text = true;
        break;
      default:
        return {};
    }
  }
  if (plus) out += '+';
  if (bin) out += 'b';
  return out;
}

}  // namespace

FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int /*shflag*/) {
  std::string native;
  if (!NativePath(path, native)) return nullptr;
  std::string m = NativeMode(mode);
  // A bad mode is reported ahead of an empty path.
  if (m.empty() || native.empty()) {
    errno = m.empty() ? EINVAL : ENOENT;
    return nullptr;
  }
  return std::fopen(native.c_str(), m.c_str());
}

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) { return _wfsopen(path, mode, _SH_DENYNO); }

int _wmkdir(const wchar_t* path) {
  std::string native;
  if (!NativePath(path, native)) return -1;
  // The process umask still narrows these permissions.
  return ::mkdir(native.c_str(), 0777);
}

int _wrmdir(const wchar_t* path) {
  std::string native;
  if (!NativePath(path, native)) return -1;
  return ::rmdir(native.c_str());
}

int _wremove(const wchar_t* path) {
  std::string native;
  if (!NativePath(path, native)) return -1;
  // Unlike unlink, remove also takes an empty folder.
  return std::remove(native.c_str());
}

int _wunlink(const wchar_t* path) {
  std::string native;
  if (!NativePath(path, native)) return -1;
  return ::unlink(native.c_str());
}

namespace {

int RenameNative(const std::string& from, const std::string& to, bool replace) {
  if (replace) return std::rename(from.c_str(), to.c_str());
  // The kernel checks and renames in one step here, so a target that appears at the last moment is
  // not overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two codes mean that the flag or the call is not supported; any other error, EEXIST
  // included, is final.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // The file system cannot refuse atomically: test, then rename.
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as an existing target even when it
  // points nowhere.
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return std::rename(from.c_str(), to.c_str());
}

}  // namespace

int _wrename(const wchar_t* from, const wchar_t* to) {
  std::string a, b;
  if (!NativePath(from, a) || !NativePath(to, b)) return -1;
  return RenameNative(a, b, false);
}

namespace {

std::mutex gFlushHookLock;
pel::FlushHook gFlushHook;

// Asks the test hook, if any; false (errno EIO) when it fails the flush.
bool FlushAllowed(bool folder, const std::string& path) {
  // The hook is copied under the lock and called after it is released, so a hook may call
  // SetFlushHook without a deadlock.
  pel::FlushHook hook;
  {
    std::lock_guard<std::mutex> lock(gFlushHookLock);
    hook = gFlushHook;
  }
  if (!hook || hook(pel::FlushCall{folder, path})) return true;
  errno = EIO;
  return false;
}

// The folder that holds path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  // "dir/a" gives "dir", "/a" gives "/" and "a" gives ".".
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename's own entry reaches the disk only with its folder.
int SyncFolder(const std::string& folder) {
  if (!FlushAllowed(true, folder)) return -1;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int r = ::fsync(fd);
  // close may overwrite errno, so the value from fsync is kept across it.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return r;
}

}  // namespace

namespace pel {

// Returns the hook it replaces, so that a caller can put it back later.
FlushHook SetFlushHook(FlushHook hook) {
  std::lock_guard<std::mutex> lock(gFlushHookLock);
  FlushHook previous = std::move(gFlushHook);
  gFlushHook = std::move(hook);
  return previous;
}

}  // namespace pel

int _fileno(FILE* f) {
  if (f == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::fileno(f);
}

int _commit(int fd) {
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  char link[64];
  // The descriptor's link in /proc gives the hook a path to judge. If it cannot be read the hook
  // gets an empty path, and the flush goes on if the hook allows it.
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  // readlink writes no terminator, so the text is built from the length it returns.
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (!FlushAllowed(false, n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string())) return -1;
  return ::fsync(fd);
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  std::string a, b;
  if (!NativePath(from, a) || !NativePath(to, b)) return FALSE;
  // The rename comes first, as the folder sync has to cover the new entry. A failed sync does not
  // undo the rename.
  if (RenameNative(a, b, (flags & MOVEFILE_REPLACE_EXISTING) != 0) != 0) return FALSE;
  if ((flags & MOVEFILE_WRITE_THROUGH) != 0 && SyncFolder(FolderOf(b)) != 0) return FALSE;
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) { return _wunlink(path) == 0 ? TRUE : FALSE; }

DWORD GetFileAttributesW(LPCWSTR path) {
  std::string native;
  struct stat st;
  // stat follows links, so a link is reported as what it points to.
  if (!NativePath(path, native) || ::stat(native.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return S_ISREG(st.st_mode) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DEVICE;
}

int _fseeki64(FILE* f, std::int64_t offset, int origin) { return ::fseeko(f, static_cast<off_t>(offset), origin); }

std::int64_t _ftelli64(FILE* f) { return static_cast<std::int64_t>(::ftello(f)); }

namespace {

// These tests do not depend on the locale, and EOF fails them all.
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHex(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Reads the stream one character at a time and puts back at most one between reads, which is all
// that ungetc guarantees.
class Scanner {
 public:
  explicit Scanner(FILE* f) : f_(f) {}
  int Get() { return std::getc(f_); }
  void Unget(int c) {
    if (c != EOF) std::ungetc(c, f_);
  }
  // Skips blanks; false at the end of input.
  bool SkipSpace() {
    int c;
    do c = Get();
    while (IsSpace(c));
    if (c == EOF) return false;
    Unget(c);
    return true;
  }

 private:
  FILE* f_;
};

enum class Length { None, Short, Long, LongLong, LongDouble };

// Reads the characters of a number into buf (at most width of them).
// Returns the count read; the first character that does not belong is put back.
std::size_t ReadNumberText(Scanner& in, char* buf, std::size_t width, char conv) {
  std::size_t n = 0;
  auto take = [&](int c) { buf[n++] = static_cast<char>(c); };
  int c = in.Get();
  if ((c == '+' || c == '-') && n < width) {
    take(c);
    c = in.Get();
  }
  if (conv == 'x') {
    while (c != EOF && IsHex(c) && n < width) {
      take(c);
      c = in.Get();
    }
  } else if (conv == 'f') {
    bool digits = false;
    while (c != EOF && IsDigit(c) && n < width) take(c), c = in.Get(), digits = true;
    if (c == '.' && n < width) {
      take(c);
      c = in.Get();
      while (c != EOF && IsDigit(c) && n < width) take(c), c = in.Get(), digits = true;
    }
    // An exponent is taken only after at least one digit, so "2.5e3x" is read up to the 'x', while
    // "e5" yields nothing.
    if (digits && (c == 'e' || c == 'E') && n < width) {
      take(c);
      c = in.Get();
      if ((c == '+' || c == '-') && n < width) take(c), c = in.Get();
      while (c != EOF && IsDigit(c) && n < width) take(c), c = in.Get();
    }
  } else {
    while (c != EOF && IsDigit(c) && n < width) {
      take(c);
      c = in.Get();
    }
  }
  in.Unget(c);
  buf[n] = 0;
  return n;
}

// Walks the format once, matching blanks and literals and storing one field for each conversion
// that is not suppressed. Text that does not match ends the scan with the count so far, and a
// malformed or unsupported conversion returns -1 with errno EINVAL.
int ScanImpl(FILE* f, const char* fmt, va_list ap) {
  Scanner in(f);
  int stored = 0;
  int done = 0;  // conversions completed, stored or not
  // EOF is reported only while no conversion has completed. With "%*d %d" and the input "5" the
  // first one has completed without storing, so the result is 0.
  auto input_failure = [&]() { return done == 0 ? EOF : stored; };
  for (const char* p = fmt; *p != 0; ++p) {
    // A blank in the format matches any run of blanks in the input, even an empty one, so reaching
    // the end here is no failure.
    if (IsSpace(static_cast<unsigned char>(*p))) {
      in.SkipSpace();
      continue;
    }
    if (*p != '%' || p[1] == '%') {
      if (*p == '%') {
        ++p;
        // Blanks are skipped before a "%%" but not before an ordinary literal character.
        if (!in.SkipSpace()) return input_failure();
      }
      int c = in.Get();
      if (c == EOF) return input_failure();
      if (c != static_cast<unsigned char>(*p)) {
        in.Unget(c);
        return stored;
      }
      continue;
    }
    ++p;
    bool suppress = false;
    if (*p == '*') suppress = true, ++p;
    // 0 stands for no width given.
    std::size_t width = 0;
    while (IsDigit(static_cast<unsigned char>(*p))) width = width * 10 + static_cast<std::size_t>(*p++ - '0');
    Length len = Length::None;
    if (*p == 'h') {
      len = Length::Short, ++p;
      if (*p == 'h') {  // char-sized numbers: not supported
        errno = EINVAL;
        return -1;
      }
    } else if (*p == 'l') {
      len = Length::Long, ++p;
      if (*p == 'l') len = Length::LongLong, ++p;
    } else if (*p == 'L') {
      len = Length::LongDouble, ++p;
    }
    char conv = *p;
    switch (conv) {
      case 'd':
      case 'u':
      case 'x':
      case 'f':
      case 'e':
      case 'g': {
        // The three floating-point conversions accept the same input.
        char kind = (conv == 'e' || conv == 'g') ? 'f' : conv;
        if (!in.SkipSpace()) return input_failure();
        char buf[128];
        // Keeps one place for the terminator: at most 127 characters are read, even when the
        // format asks for more.
        std::size_t limit = (width == 0 || width > sizeof buf - 1) ? sizeof buf - 1 : width;
        std::size_t n = ReadNumberText(in, buf, limit, kind);
        char* end = nullptr;
        if (kind == 'f') {
          long double v = std::strtold(buf, &end);
          // A lone sign gives n = 1 but no number, which only the end pointer shows.
          if (n == 0 || end == buf) return stored;
          // The length picks the pointer type taken from the arguments, so the format must match
          // what the caller passed. A suppressed field takes no argument.
          if (!suppress) {
            if (len == Length::LongDouble)
              *va_arg(ap, long double*) = v;
            else if (len == Length::Long)
              *va_arg(ap, double*) = static_cast<double>(v);
            else
              *va_arg(ap, float*) = static_cast<float>(v);
          }
        } else {
          errno = 0;
          unsigned long long v;
          if (conv == 'd')
            v = static_cast<unsigned long long>(std::strtoll(buf, &end, 10));
          else
            v = std::strtoull(buf, &end, conv == 'x' ? 16 : 10);
          if (n == 0 || end == buf) return stored;
          if (!suppress) {
            if (len == Length::LongLong)
              *va_arg(ap, long long*) = static_cast<long long>(v);
            else if (len == Length::Long)
              *va_arg(ap, long*) = static_cast<long>(v);
            else if (len == Length::Short)
              *va_arg(ap, short*) = static_cast<short>(v);
            else
              *va_arg(ap, int*) = static_cast<int>(v);
          }
        }
        break;
      }
      case 's': {
        if (!in.SkipSpace()) return input_failure();
        // The pointer is taken before its size, and a suppressed field takes neither; any other
        // order would shift the arguments that follow.
        char* dst = suppress ? nullptr : va_arg(ap, char*);
        std::size_t size = suppress ? 0 : va_arg(ap, unsigned);
        if (!suppress && (dst == nullptr || size == 0)) {
          errno = EINVAL;
          return stored;
        }
        std::size_t n = 0;
        int c = in.Get();
        while (c != EOF && !IsSpace(c) && (width == 0 || n < width)) {
          if (!suppress) {
            // With a size of 4, "abc" fits. A fourth character finds n = 3, so the text is emptied
            // and that character goes back to the stream.
            if (n + 1 >= size) {  // no room for this character and the terminator
              dst[0] = 0;
              in.Unget(c);
              return stored;
            }
            dst[n] = static_cast<char>(c);
          }
          ++n;
          c = in.Get();
        }
        in.Unget(c);
        if (!suppress) dst[n] = 0;
        break;
      }
      case 'c': {
        // Unlike the other conversions, this one skips no blanks and writes no terminator, so a
        // size equal to the width is enough.
        std::size_t want = width == 0 ? 1 : width;
        char* dst = suppress ? nullptr : va_arg(ap, char*);
        std::size_t size = suppress ? want : va_arg(ap, unsigned);
        if (!suppress && (dst == nullptr || size < want)) {
          if (dst != nullptr && size > 0) dst[0] = 0;
          errno = EINVAL;
          return stored;
        }
        for (std::size_t i = 0; i < want; ++i) {
          int c = in.Get();
          // Characters already copied stay in the destination, but an incomplete field is not
          // counted.
          if (c == EOF) return i == 0 ? input_failure() : stored;
          if (!suppress) dst[i] = static_cast<char>(c);
        }
        break;
      }
      default:
        errno = EINVAL;
        return -1;
    }
    // Kept apart from stored because a suppressed conversion still decides between EOF and a count
    // when the input ends.
    ++done;
    if (!suppress) ++stored;
  }
  return stored;
}

}  // namespace

int fscanf_s(FILE* f, const char* format, ...) {
  if (f == nullptr || format == nullptr) {
    errno = EINVAL;
    return EOF;
  }
  va_list ap;
  va_start(ap, format);
  int r = ScanImpl(f, format, ap);
  va_end(ap);
  return r;
}
