// The printf family of the MSVC runtime over glibc's: bounded, truncating
// and counting forms. MSVC-only parts of a format are rewritten for glibc;
// a format with text of the other width goes to the printf engine.
#include "platform/crt.h"

#include "platform/crt/printf_engine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// --- format strings ---------------------------------------------------------

// Rewrites the MSVC-only parts of a format for glibc: "I64" -> "ll",
// "I32" -> "", and in wide formats "%S"/"%C" (narrow argument) -> "%s"/"%c".
// Returns false when nothing needs rewriting (the common case).
template <typename CharT>
bool FixFormat(const CharT* format, std::basic_string<CharT>& out, bool wide) {
  // This first pass only looks for a directive that needs rewriting and leaves out untouched, so a
  // caller can go on using the original format when the result is false.
  bool needed = false;
  for (const CharT* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    const CharT* q = p;
    while (*q == '-' || *q == '+' || *q == ' ' || *q == '#' || *q == '0' || *q == '\'') ++q;
    while ((*q >= '0' && *q <= '9') || *q == '*') ++q;
    if (*q == '.') {
      ++q;
      while ((*q >= '0' && *q <= '9') || *q == '*') ++q;
    }
    // An 'I' counts only right after flags, width and precision, so one in plain text is left
    // alone. glibc takes 'I' as a flag for the locale's own digits, so passing it on would lose
    // the argument's size.
    if (*q == 'I' || (wide && (*q == 'S' || *q == 'C'))) needed = true;
    // A format that ends inside a directive stops the scan here; otherwise the loop's ++p would
    // step past the terminator.
    if (!*q) break;
    p = q;
  }
  if (!needed) return false;
  out.clear();
  for (const CharT* p = format; *p;) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    // Both characters of "%%" are copied together, so the second one is not taken for the start of
    // a directive.
    out.push_back(*p++);
    if (*p == '%') {
      out.push_back(*p++);
      continue;
    }
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'') out.push_back(*p++);
    while ((*p >= '0' && *p <= '9') || *p == '*') out.push_back(*p++);
    if (*p == '.') {
      out.push_back(*p++);
      while ((*p >= '0' && *p <= '9') || *p == '*') out.push_back(*p++);
    }
    // "%08I64x" becomes "%08llx": flags and width are already in out, and the closing 'x' is
    // copied as an ordinary character on the next round.
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      out.push_back('l');
      out.push_back('l');
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      // An int has 32 bits here, so "%I32d" needs no length at all and becomes "%d".
      p += 3;
    } else if (p[0] == 'I') {
      // A lone 'I' marks a pointer-sized integer: "%Iu" becomes "%zu".
      out.push_back('z');
      p += 1;
    } else if (wide && (p[0] == 'S' || p[0] == 'C')) {
      out.push_back(p[0] == 'S' ? 's' : 'c');
      p += 1;
    }
  }
  return true;
}

// where glibc does not tell the length), -1 on a bad format.
int FormatNarrow(char* buffer, size_t cap, const char* format, va_list args) {
  if (pel::zzz_::HasCrossWidth(format)) {
    std::string text;
    if (pel::zzz_::FormatCrossWidth(format, args, text) < 0) return -1;
    // cap leaves out the terminator, so buffer must have room for cap + 1 characters. The copy may
    // be cut, but the full length is returned, as vsnprintf does, and callers detect a cut by
    // comparing it with cap.
    size_t n = text.size() < cap ? text.size() : cap;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return text.size() > static_cast<size_t>(INT32_MAX) ? -1 : static_cast<int>(text.size());
  }
  std::string fixed;
  const char* f = FixFormat(format, fixed, false) ? fixed.c_str() : format;
  va_list copy;
  // Formatting consumes a va_list; working on a copy leaves args usable for the caller.
  va_copy(copy, args);
  int r = std::vsnprintf(buffer, cap + 1, f, copy);
  va_end(copy);
  return r;
}

// Wide counterpart with a different contract: the length when the text fits in cap characters, -2
// when it was cut (the first cap characters stay, terminated), and -1 on failure. Callers must
// tell -2 from -1 before they trust the buffer.
int FormatWide(wchar_t* buffer, size_t cap, const wchar_t* format, va_list args) {
  if (pel::zzz_::HasCrossWidth(format)) {
    std::wstring text;
    if (pel::zzz_::FormatCrossWidth(format, args, text) < 0) return -1;
    size_t n = text.size() < cap ? text.size() : cap;
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return text.size() > cap ? -2 : static_cast<int>(text.size());
  }
  std::wstring fixed;
  const wchar_t* f = FixFormat(format, fixed, true) ? fixed.c_str() : format;
  // glibc fills the buffer and reports -1 without terminating when the text
  // is too long; a sentinel in the last character slot tells that apart from
  // a bad format.
  if (cap > 0) buffer[cap - 1] = 0;
  va_list copy;
  va_copy(copy, args);
  int r = std::vswprintf(buffer, cap + 1, f, copy);
  va_end(copy);
  if (r >= 0) return r;
  // A changed sentinel means the text reached the last slot, so it was too long rather than badly
  // formed. The test of cap keeps the index from wrapping below zero.
  if (cap > 0 && buffer[cap - 1] != 0) {
    buffer[cap] = 0;
    return -2;
  }
  return -1;
}

}  // namespace

namespace pel {

// Cuts a long text and returns the number of characters kept. With size 8, "Hello, world" makes
// FormatNarrow return 12; the buffer holds "Hello, " and the result is 7. A failure leaves an
// empty string and gives -1.
int FormatCut(char* buffer, size_t size, const char* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  int r = FormatNarrow(buffer, size - 1, format, args);
  if (r < 0) {
    buffer[0] = 0;
    return -1;
  }
  if (static_cast<size_t>(r) >= size) return static_cast<int>(size - 1);
  return r;
}

int FormatCut(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  int r = FormatWide(buffer, size - 1, format, args);
  // The wide path reports a cut as -2 instead of a length, so the kept count is taken from size:
  // the buffer is full up to its terminator.
  if (r == -2) return static_cast<int>(size - 1);
  if (r < 0) {
    buffer[0] = 0;
    return -1;
  }
  return r;
}

}  // namespace pel

// All or nothing: a text that does not fit empties the buffer instead of being cut. With size 8,
// seven characters fit and eight give -1.
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  int r = FormatNarrow(buffer, size - 1, format, args);
  if (r < 0 || static_cast<size_t>(r) >= size) {
    buffer[0] = 0;
    return -1;
  }
  return r;
}

int sprintf_s(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = vsprintf_s(buffer, size, format, args);
  va_end(args);
  return r;
}

int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  int r = FormatWide(buffer, size - 1, format, args);
  // Covers both -1 and -2, so a cut text is thrown away too.
  if (r < 0) {
    buffer[0] = 0;
    return -1;
  }
  return r;
}

int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int r = vswprintf_s(buffer, size, format, args);
  va_end(args);
  return r;
}

// count limits the characters written. With size 8 and count 3, "hello" leaves "hel" and gives -1;
// the cut text is kept, unlike in vsprintf_s.
int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  // When count cannot be the tighter limit, the whole text has to fit, so the strict form decides.
  // Past this line cap is below size, which keeps the terminator at buffer[cap] inside the buffer.
  if (count != _TRUNCATE && count >= size) return vsprintf_s(buffer, size, format, args);
  size_t cap = count == _TRUNCATE ? size - 1 : count;
  int r = FormatNarrow(buffer, cap, format, args);
  if (r < 0) {
    buffer[0] = 0;
    return -1;
  }
  return static_cast<size_t>(r) > cap ? -1 : r;
}

int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnprintf_s(buffer, size, count, format, args);
  va_end(args);
  return r;
}

int _vsnwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  if (count != _TRUNCATE && count >= size) return vswprintf_s(buffer, size, format, args);
  size_t cap = count == _TRUNCATE ? size - 1 : count;
  int r = FormatWide(buffer, cap, format, args);
  // Only a real failure empties the buffer; after -2 the cut text stays, though the caller gets -1
  // for both.
  if (r == -1) buffer[0] = 0;
  return r < 0 ? -1 : r;
}

int _snwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnwprintf_s(buffer, size, count, format, args);
  va_end(args);
  return r;
}

int _vscprintf(const char* format, va_list args) {
  if (format == nullptr) return -1;
  std::string fixed;
  const char* f = FixFormat(format, fixed, false) ? fixed.c_str() : format;
  va_list copy;
  va_copy(copy, args);
  // With a null buffer and size 0, vsnprintf writes nothing and returns the length the text would
  // have, without its terminator.
  int r = std::vsnprintf(nullptr, 0, f, copy);
  va_end(copy);
  return r;
}

int _scprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vscprintf(format, args);
  va_end(args);
  return r;
}

// vswprintf cannot measure, so the text is really formatted into a buffer that grows fourfold
// until it fits. A text of 300 characters fails with 256 slots and succeeds with 1024. Each retry
// can reuse args because FormatWide reads from a copy.
int _vscwprintf(const wchar_t* format, va_list args) {
  if (format == nullptr) return -1;
  std::vector<wchar_t> buffer(256);
  for (;;) {
    int r = FormatWide(buffer.data(), buffer.size() - 1, format, args);
    if (r >= 0) return r;
    // A bad format would fail at every size, so it ends the loop at once; a text too long for
    // 67108864 slots is given up as well.
    if (r == -1 || buffer.size() >= (1u << 26)) return -1;
    buffer.resize(buffer.size() * 4);
  }
}

int _scwprintf(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vscwprintf(format, args);
  va_end(args);
  return r;
}
