/*
 * Supplies the Microsoft-style bounded CRT calls on top of glibc and iconv: formatting, copying,
 * locale selection, code page conversion, number parsing and case-insensitive comparison.
 * Formatting first looks for text whose width differs from the format's; if there is some, the
 * whole format runs through an own printf loop that converts by code page, otherwise a lightly
 * rewritten format goes to glibc. One process-wide code page, set through the setlocale calls,
 * steers both that loop and the multibyte conversions, and the iconv descriptors behind them are
 * kept per thread. On failure the writing calls mostly leave an empty string rather than partial
 * text, with deliberate truncation as the exception.
 */
#include "platform/crt.h"

#include "platform/kernel.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <sys/types.h>
#include <type_traits>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// --- format strings ---------------------------------------------------------

// Rewrites the MSVC-only parts of a format for glibc: "I64" -> "ll",
// "I32" -> "", and in wide formats "%S"/"%C" (narrow argument) -> "%s"/"%c".
// Returns false when nothing needs rewriting (the common case).
template <typename CharT>
bool FixFormat(const CharT* format, std::basic_string<CharT>& out, bool wide) {
  // The first pass only looks, so a format that needs no change costs no allocation and out stays
  // untouched; callers then go on with the original pointer.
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
    if (*q == 'I' || (wide && (*q == 'S' || *q == 'C'))) needed = true;
    // A format that ends inside a directive must stop here, because the loop's own ++p would
    // otherwise step past the terminator.
    if (!*q) break;
    // Leaves p on the character that was examined; the loop increment then moves past it, so a
    // conversion letter is not scanned again.
    p = q;
  }
  if (!needed) return false;
  out.clear();
  // The second pass copies flags, width and precision unchanged and swaps only what follows them.
  // The conversion letter is left for the next round, which copies it as ordinary text: "%08I64x"
  // becomes "%08llx".
  for (const CharT* p = format; *p;) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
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
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      out.push_back('l');
      out.push_back('l');
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      // The prefix is dropped without a replacement because a plain int conversion already reads
      // 32 bits.
      p += 3;
    } else if (p[0] == 'I') {
      out.push_back('z');
      p += 1;
    } else if (wide && (p[0] == 'S' || p[0] == 'C')) {
      out.push_back(p[0] == 'S' ? 's' : 'c');
      p += 1;
    }
  }
  return true;
}

// Formats with narrow text in a wide format or wide text in a narrow one,
// converting through the selected code page (drive.cpp part at the end).
template <typename Out>
bool HasCrossWidth(const Out* format);
// Returns 0 or -1, not a length. Text is appended to out, so callers pass it empty and take the
// length from its size.
template <typename Out>
int Drive(const Out* format, va_list args, std::basic_string<Out>& out);

// Formats into buffer, at most cap characters plus the terminator. Returns
// the full length the text would have (narrow) or -2 when it was cut (wide,
// where glibc does not tell the length), -1 on a bad format.
int FormatNarrow(char* buffer, size_t cap, const char* format, va_list args) {
  // A single directive of the other width sends the whole format through Drive, since the
  // arguments have to be read in order by one reader. glibc would convert such text by its own
  // locale, which crt_setlocale does not touch.
  if (HasCrossWidth(format)) {
    std::string text;
    if (Drive(format, args, text) < 0) return -1;
    size_t n = text.size() < cap ? text.size() : cap;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    // The full length is reported even when the copy was cut, so callers detect truncation by
    // comparing it with their limit. A length that does not fit in an int becomes an error.
    return text.size() > static_cast<size_t>(INT32_MAX) ? -1 : static_cast<int>(text.size());
  }
  std::string fixed;
  const char* f = FixFormat(format, fixed, false) ? fixed.c_str() : format;
  va_list copy;
  // Formatting works on a copy so that the caller's list stays usable; _vscwprintf depends on this
  // when it formats the same arguments repeatedly.
  va_copy(copy, args);
  int r = std::vsnprintf(buffer, cap + 1, f, copy);
  va_end(copy);
  return r;
}

// The buffer must hold cap + 1 characters. Unlike the narrow version, a cut result gives -2 and
// the true length is lost, so a caller that needs it has to retry with more room.
int FormatWide(wchar_t* buffer, size_t cap, const wchar_t* format, va_list args) {
  if (HasCrossWidth(format)) {
    std::wstring text;
    if (Drive(format, args, text) < 0) return -1;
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
  // The slot was zeroed before the call, so a character in it means the text reached the end of
  // the buffer. The terminator is then added by hand and the cut text kept.
  if (cap > 0 && buffer[cap - 1] != 0) {
    buffer[cap] = 0;
    return -2;
  }
  return -1;
}

}  // namespace

namespace pel {

// Truncation counts as success here: the text that fits is kept and its length returned. With size
// 4 and the text "hello" the buffer holds "hel" and the result is 3. Only bad arguments or a bad
// format give -1, with an empty string where there is a buffer.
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
  // -2 has to be tested before the general negative case, which would erase the cut text.
  if (r == -2) return static_cast<int>(size - 1);
  if (r < 0) {
    buffer[0] = 0;
    return -1;
  }
  return r;
}

}  // namespace pel

// All or nothing: text that does not fit with its terminator is erased and -1 returned. With size
// 4, "abc" succeeds with 3, while "abcd" gives length 4, which is not below size, and leaves an
// empty string.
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

// Both negative results of FormatWide, cut and bad format, end the same way here: an empty buffer
// and -1.
int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  int r = FormatWide(buffer, size - 1, format, args);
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

// Three modes depend on count. A count of size or more behaves like vsprintf_s and erases text
// that is too long; a smaller count, or _TRUNCATE, keeps the cut text but still returns -1.
int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  if (count != _TRUNCATE && count >= size) return vsprintf_s(buffer, size, format, args);
  size_t cap = count == _TRUNCATE ? size - 1 : count;
  int r = FormatNarrow(buffer, cap, format, args);
  if (r < 0) {
    buffer[0] = 0;
    return -1;
  }
  // With size 8, count 3 and the text "hello", cap is 3 and r is 5, so the buffer keeps "hel" and
  // the caller gets -1.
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
  // Only a bad format clears the buffer. After -2 it already holds terminated, cut text, which the
  // caller is meant to see even though the result is -1.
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
  // With a size of 0 nothing is written, and vsnprintf returns the length the text would have,
  // without the terminator.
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

// The wide printf does not report a needed length, so the text is really formatted into a growing
// scratch buffer until it fits. The result leaves out the terminator.
int _vscwprintf(const wchar_t* format, va_list args) {
  if (format == nullptr) return -1;
  std::vector<wchar_t> buffer(256);
  for (;;) {
    int r = FormatWide(buffer.data(), buffer.size() - 1, format, args);
    if (r >= 0) return r;
    // A bad format would fail at any size, so only a cut result is retried. Sizes go 256, 1024,
    // 4096 and so on up to 2^26 characters, after which the call gives up with -1.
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

// --- bounded copies ---------------------------------------------------------

namespace {

// Copies up to count characters or the source's terminator, whichever comes first, and terminates
// the result. Running out of room empties dst and gives ERANGE, unless count is _TRUNCATE, which
// keeps what fits and gives STRUNCATE.
template <typename CharT>
errno_t CopyBounded(CharT* dst, size_t size, const CharT* src, size_t count) {
  if (dst == nullptr || size == 0) return EINVAL;
  if (src == nullptr) {
    dst[0] = 0;
    return EINVAL;
  }
  size_t n = 0;
  size_t limit = count == _TRUNCATE ? size - 1 : count;
  // The limit is tested before src is read, so with an explicit count the source need not be
  // terminated.
  while (n < limit && src[n] != 0) {
    // Reached only when another character is still to be copied but the last slot is reserved for
    // the terminator. With size 4, "abc" leaves the loop normally, while "abcd" arrives here at n
    // = 3.
    if (n == size - 1) {
      dst[0] = 0;
      return ERANGE;
    }
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
  if (count == _TRUNCATE && src[n] != 0) return STRUNCATE;
  return 0;
}

// Appends by finding the end of dst and copying into what remains. A dst with no terminator within
// size is rejected with EINVAL before src is read.
template <typename CharT>
errno_t CatBounded(CharT* dst, size_t size, const CharT* src) {
  if (dst == nullptr || size == 0) return EINVAL;
  if (src == nullptr) {
    dst[0] = 0;
    return EINVAL;
  }
  size_t n = 0;
  while (n < size && dst[n] != 0) ++n;
  if (n == size) {
    dst[0] = 0;
    return EINVAL;
  }
  // The count of -2 is in effect no limit but differs from _TRUNCATE, so a source that is too long
  // fails instead of being cut. At least one slot remains, because n is below size here.
  errno_t r = CopyBounded(dst + n, size - n, src, static_cast<size_t>(-2));
  // The copy clears only the position where it began, which would leave the old text standing;
  // clearing the first character makes the whole result empty.
  if (r != 0) dst[0] = 0;
  return r;
}

}  // namespace

// Passes a count that acts as unlimited, so text that is too long yields ERANGE and an empty dst,
// never a shortened copy.
errno_t strcpy_s(char* dst, size_t size, const char* src) {
  return CopyBounded(dst, size, src, static_cast<size_t>(-2));
}
errno_t wcscpy_s(wchar_t* dst, size_t size, const wchar_t* src) {
  return CopyBounded(dst, size, src, static_cast<size_t>(-2));
}
errno_t strcat_s(char* dst, size_t size, const char* src) { return CatBounded(dst, size, src); }
errno_t wcscat_s(wchar_t* dst, size_t size, const wchar_t* src) { return CatBounded(dst, size, src); }
errno_t strncpy_s(char* dst, size_t size, const char* src, size_t count) { return CopyBounded(dst, size, src, count); }
errno_t wcsncpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count) {
  return CopyBounded(dst, size, src, count);
}

// --- code pages -------------------------------------------------------------

namespace {

// Shared by all threads, so a change made in one affects conversions started later in the others.
// Each conversion reads it once at its start.
std::atomic<int> g_codePage{static_cast<int>(pel::CodePage::Bytes)};

// The names are string literals, so callers may keep the pointer. ParseLocaleName accepts each of
// them and maps it back to the same page, which lets a caller save the current name and restore it
// later.
const char* CodePageName(pel::CodePage page) {
  switch (page) {
    case pel::CodePage::Cp932:
      return "Japanese_Japan.932";
    case pel::CodePage::Utf8:
      return "ja_JP.UTF-8";
    case pel::CodePage::Bytes:
      break;
  }
  return "C";
}

const wchar_t* CodePageNameW(pel::CodePage page) {
  switch (page) {
    case pel::CodePage::Cp932:
      return L"Japanese_Japan.932";
    case pel::CodePage::Utf8:
      return L"ja_JP.UTF-8";
    case pel::CodePage::Bytes:
      break;
  }
  return L"C";
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Matches without regard to ASCII case and leaves page unwritten for an unknown name. Any name
// with a UTF-8 suffix is accepted whatever its language, so "en_US.UTF-8" selects Utf8.
bool ParseLocaleName(const char* name, pel::CodePage* page) {
  std::string s;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    // Lower-cased by hand so that the result does not depend on the locale in force.
    s.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  if (s.empty() || EndsWith(s, ".utf-8") || EndsWith(s, ".utf8") || s == "utf-8" || s == "utf8") {
    // The empty name is the user's default, UTF-8 on this platform.
    *page = pel::CodePage::Utf8;
    return true;
  }
  if (s == "jpn" || s == "japanese" || s == "japanese_japan" || s == "japanese_japan.932" || s == ".932" ||
      s == "ja-jp" || s == "ja_jp" || s == "ja_jp.sjis" || s == "ja_jp.cp932" || s == "ja_jp.shift_jis" ||
      s == ".ocp" || s == ".acp") {
    *page = pel::CodePage::Cp932;
    return true;
  }
  if (s == "c" || s == "posix") {
    *page = pel::CodePage::Bytes;
    return true;
  }
  return false;
}

bool AffectsCodePage(int category) { return category == LC_ALL || category == LC_CTYPE; }

}  // namespace

namespace pel {

CodePage CurrentCodePage() { return static_cast<CodePage>(g_codePage.load()); }
void SetCodePage(CodePage page) { g_codePage.store(static_cast<int>(page)); }

}  // namespace pel

// A null locale only queries, and an unknown name returns null and changes nothing. For categories
// other than LC_ALL and LC_CTYPE a known name is accepted and its page name returned, but the
// stored code page stays as it was.
const char* crt_setlocale(int category, const char* locale) {
  if (locale == nullptr) return CodePageName(pel::CurrentCodePage());
  pel::CodePage page;
  if (!ParseLocaleName(locale, &page)) return nullptr;
  if (AffectsCodePage(category)) pel::SetCodePage(page);
  return CodePageName(page);
}

const wchar_t* _wsetlocale(int category, const wchar_t* locale) {
  if (locale == nullptr) return CodePageNameW(pel::CurrentCodePage());
  std::string narrow;
  for (const wchar_t* p = locale; *p; ++p) {
    // The recognised names are all ASCII, so any other character means an unknown name. Rejecting
    // it here also keeps the cast to char from turning it into a different, valid letter.
    if (*p <= 0 || *p > 0x7F) return nullptr;
    narrow.push_back(static_cast<char>(*p));
  }
  pel::CodePage page;
  if (!ParseLocaleName(narrow.c_str(), &page)) return nullptr;
  if (AffectsCodePage(category)) pel::SetCodePage(page);
  return CodePageNameW(page);
}

namespace {

// Outcome of a conversion: all input consumed, output limit reached with input left, or input that
// cannot be converted. After Full, the units already produced are valid.
enum class Step { Done, Full, Bad };

// iconv descriptors per thread (a descriptor keeps state and is not shared).
struct IconvCache {
  iconv_t cd[4];
  IconvCache() {
    // iconv_open reports failure with this same value, so it serves as the mark for a slot not yet
    // opened.
    for (auto& c : cd) c = reinterpret_cast<iconv_t>(-1);
  }
  ~IconvCache() {
    for (auto& c : cd)
      if (c != reinterpret_cast<iconv_t>(-1)) iconv_close(c);
  }
  // Opens a descriptor on first use and keeps it for the thread. Bytes must be handled before
  // calling, since any page other than Cp932 is treated as UTF-8 here. A failed open leaves the
  // slot unset, so the next call tries again.
  iconv_t Get(pel::CodePage page, bool toWide) {
    // Slots 0 and 1 are CP932 to wide and back, slots 2 and 3 the same for UTF-8.
    int i = (page == pel::CodePage::Cp932 ? 0 : 2) + (toWide ? 0 : 1);
    if (cd[i] == reinterpret_cast<iconv_t>(-1)) {
      const char* cp = page == pel::CodePage::Cp932 ? "CP932" : "UTF-8";
      // Naming the byte order keeps iconv from writing a byte order mark in front of the text.
      cd[i] = toWide ? iconv_open("UTF-16LE", cp) : iconv_open(cp, "UTF-16LE");
      if (cd[i] == reinterpret_cast<iconv_t>(-1)) {
        OutputDebugStringA("platform: iconv cannot convert between UTF-16 and the selected code page\n");
        return cd[i];
      }
    }
    // Resets the conversion state, so that an earlier conversion that stopped midway cannot affect
    // this one.
    iconv(cd[i], nullptr, nullptr, nullptr, nullptr);
    return cd[i];
  }
};

thread_local IconvCache t_iconv;

// Narrow text (len bytes) to UTF-16 units. out may be null (counting only);
// at most cap units are produced, never splitting a character.
Step Decode(pel::CodePage page, const char* src, size_t len, wchar_t* out, size_t cap, size_t* produced) {
  *produced = 0;
  if (page == pel::CodePage::Bytes) {
    size_t n = len < cap ? len : cap;
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9 rather than a
    // huge or negative value.
    if (out)
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(src[i]));
    *produced = n;
    return n < len ? Step::Full : Step::Done;
  }
  iconv_t cd = t_iconv.Get(page, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) return Step::Bad;
  char* in = const_cast<char*>(src);
  size_t inLeft = len;
  // iconv writes 16-bit units while wchar_t is wider on this platform, so the output goes through
  // this buffer and is widened one unit at a time. A character outside the basic plane therefore
  // takes two wchar_t.
  uint16_t chunk[512];
  while (inLeft > 0) {
    size_t room = cap - *produced;
    if (room == 0) return Step::Full;
    size_t units = room < 512 ? room : 512;
    char* o = reinterpret_cast<char*>(chunk);
    size_t oLeft = units * 2;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    // Saved at once, before a later call can overwrite it.
    int err = errno;
    size_t got = (units * 2 - oLeft) / 2;
    if (out)
      for (size_t i = 0; i < got; ++i) out[*produced + i] = static_cast<wchar_t>(chunk[i]);
    *produced += got;
    if (r == static_cast<size_t>(-1)) {
      // A full chunk is no error: what was produced is kept and the loop goes on with the
      // remaining input. Only when nothing fitted, as with room for one unit and a surrogate pair
      // next, is the limit final.
      if (err == E2BIG) {
        if (got == 0) return Step::Full;  // a pair that does not fit
        continue;
      }
      return Step::Bad;  // EILSEQ, or EINVAL: cut short at the end
    }
  }
  return Step::Done;
}

// UTF-16 units (len) to narrow text; at most cap bytes, never splitting a
// character.
Step Encode(pel::CodePage page, const wchar_t* src, size_t len, char* out, size_t cap, size_t* produced) {
  *produced = 0;
  if (page == pel::CodePage::Bytes) {
    for (size_t i = 0; i < len; ++i) {
      unsigned u = static_cast<unsigned>(src[i]);
      // This page has one byte per unit, so only values up to 0xFF can be represented. The test
      // comes before the capacity test, so a bad unit right at the limit reports Bad, not Full.
      if (u > 0xFF) return Step::Bad;
      if (*produced == cap) return Step::Full;
      if (out) out[*produced] = static_cast<char>(u);
      ++*produced;
    }
    return Step::Done;
  }
  iconv_t cd = t_iconv.Get(page, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) return Step::Bad;
  char scratch[1024];
  uint16_t chunk[256];
  size_t pos = 0;
  while (pos < len) {
    size_t n = len - pos < 256 ? len - pos : 256;
    // Keep a surrogate pair inside one chunk.
    if (pos + n < len && n > 1) {
      // A high surrogate at the end of a chunk is held back for the next one, so a text of 300
      // units with such a unit at index 255 is sent as 255 and then 45. At the very end of the
      // text it stays in and iconv rejects it as incomplete.
      unsigned last = static_cast<unsigned>(src[pos + n - 1]);
      if (last >= 0xD800 && last <= 0xDBFF) --n;
    }
    for (size_t i = 0; i < n; ++i) {
      unsigned u = static_cast<unsigned>(src[pos + i]);
      // Input is expected as UTF-16 units, so a single wchar_t holding a full code point above
      // 0xFFFF is refused rather than cut to 16 bits.
      if (u > 0xFFFF) return Step::Bad;
      chunk[i] = static_cast<uint16_t>(u);
    }
    char* in = reinterpret_cast<char*>(chunk);
    size_t inLeft = n * 2;
    while (inLeft > 0) {
      size_t room = cap - *produced;
      if (room == 0) return Step::Full;
      // When only counting, iconv still needs somewhere to write; scratch is overwritten on each
      // round and only the byte count is kept.
      char* o = out ? out + *produced : scratch;
      size_t oLeft = out ? room : (room < sizeof scratch ? room : sizeof scratch);
      size_t before = oLeft;
      size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
      int err = errno;
      size_t got = before - oLeft;
      *produced += got;
      if (r == static_cast<size_t>(-1)) {
        if (err == E2BIG) {
          // While counting with more room than scratch holds, E2BIG says only that scratch is
          // full, so the loop repeats. With a real buffer, or when the remaining room is the
          // tighter limit, no progress means the next character does not fit.
          if (got == 0 && (out || room <= sizeof scratch)) return Step::Full;
          continue;
        }
        return Step::Bad;
      }
    }
    pos += n;
  }
  return Step::Done;
}

// The shared body of mbstowcs_s and wcstombs_s: the same argument rules and
// results, only the direction of the conversion differs.
template <typename From, typename To>
errno_t ConvertS(size_t* returned, To* dst, size_t size, const From* src, size_t count,
                 Step (*convert)(pel::CodePage, const From*, size_t, To*, size_t, size_t*)) {
  if (returned) *returned = 0;
  // A null dst with size 0 is the request for a length; a mismatched pair is an error.
  if ((dst == nullptr && size != 0) || (dst != nullptr && size == 0)) return EINVAL;
  if (src == nullptr) {
    if (dst) dst[0] = 0;
    return EINVAL;
  }
  pel::CodePage page = pel::CurrentCodePage();
  size_t len = std::char_traits<From>::length(src);
  size_t produced = 0;
  if (dst == nullptr) {
    // Counting ignores count and measures the whole text. The reported size includes the
    // terminator, so it can be used directly for an allocation.
    Step s = convert(page, src, len, nullptr, static_cast<size_t>(-1), &produced);
    if (s == Step::Bad) return EILSEQ;
    if (returned) *returned = produced + 1;
    return 0;
  }
  bool truncate = count == _TRUNCATE;
  // A count below size is a limit the caller chose, so stopping there is success. For "hello" with
  // size 10 and count 3 the result is "hel", returned is 4 and the error code is 0.
  bool limited = !truncate && count < size;
  size_t cap = limited ? count : size - 1;
  Step s = convert(page, src, len, dst, cap, &produced);
  if (s == Step::Bad) {
    dst[0] = 0;
    return EILSEQ;
  }
  // Here the buffer itself was too small: "hello" with size 4 and count 10 ends empty with ERANGE
  // and returned left at 0. With _TRUNCATE the same buffer gets "hel", returned is 4 and the code
  // is STRUNCATE.
  if (s == Step::Full && !truncate && !limited) {
    dst[0] = 0;
    return ERANGE;
  }
  dst[produced] = 0;
  if (returned) *returned = produced + 1;
  return (s == Step::Full && truncate) ? STRUNCATE : 0;
}

}  // namespace

errno_t mbstowcs_s(size_t* returned, wchar_t* dst, size_t size, const char* src, size_t count) {
  return ConvertS(returned, dst, size, src, count, Decode);
}

errno_t wcstombs_s(size_t* returned, char* dst, size_t size, const wchar_t* src, size_t count) {
  return ConvertS(returned, dst, size, src, count, Encode);
}

// --- text to number ---------------------------------------------------------

int _wtoi(const wchar_t* text) { return static_cast<int>(_wtol(text)); }

// Reads leading blanks, a sign and decimal digits and ignores whatever follows, so "  42abc" gives
// 42. Text without digits gives 0, which cannot be told from a real zero; values out of range
// stick at the limits of long.
long _wtol(const wchar_t* text) {
  if (text == nullptr) return 0;
  return std::wcstol(text, nullptr, 10);
}

long long _wtoi64(const wchar_t* text) {
  if (text == nullptr) return 0;
  return std::wcstoll(text, nullptr, 10);
}

long long _atoi64(const char* text) {
  if (text == nullptr) return 0;
  return std::strtoll(text, nullptr, 10);
}

// The decimal point follows the C library's own locale, which crt_setlocale does not change.
double _wtof(const wchar_t* text) {
  if (text == nullptr) return 0.0;
  return std::wcstod(text, nullptr);
}

namespace {

// Compares at most n characters, stopping at the first difference or a shared terminator. Only
// ASCII letters are folded, independent of locale and code page. Both strings must be valid
// pointers unless n is 0.
template <typename CharT>
int FoldCompare(const CharT* a, const CharT* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned ca = static_cast<unsigned>(a[i]);
    unsigned cb = static_cast<unsigned>(b[i]);
    // A plain char may be negative and would widen to a huge value; the mask makes bytes from 0x80
    // up sort as 128 to 255.
    if (sizeof(CharT) == 1) {
      ca &= 0xFF;
      cb &= 0xFF;
    }
    // Folding to lower case also fixes the order against the signs between 'Z' and 'a': '_' (0x5F)
    // sorts before any letter, because 'A' is compared as 0x61.
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace

int _stricmp(const char* a, const char* b) { return FoldCompare(a, b, static_cast<size_t>(-1)); }
int _strnicmp(const char* a, const char* b, size_t n) { return FoldCompare(a, b, n); }
int _wcsicmp(const wchar_t* a, const wchar_t* b) { return FoldCompare(a, b, static_cast<size_t>(-1)); }
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) { return FoldCompare(a, b, n); }

// --- formatting with text of the other width --------------------------------

namespace {

// One parsed conversion. A width or precision of -1 means none was given, which differs from 0:
// "%.0f" prints no decimals, "%f" the default number.
struct Directive {
  std::string flags;
  int width = -1;
  int precision = -1;
  enum Length { None, HH, H, L, LL, J, Z, T, BigL } length = None;
  unsigned conv = 0;
};

// Parses the directive after '%' (p points past it); '*' values are not
// fetched here. Returns the position after the directive, null when cut off.
template <typename Out>
const Out* ParseDirective(const Out* p, Directive& d, bool* widthStar, bool* precisionStar) {
  *widthStar = *precisionStar = false;
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'')
    d.flags.push_back(static_cast<char>(*p++));
  if (*p == '*') {
    *widthStar = true;
    ++p;
  } else if (*p >= '0' && *p <= '9') {
    d.width = 0;
    while (*p >= '0' && *p <= '9') d.width = d.width * 10 + static_cast<int>(*p++ - '0');
  }
  if (*p == '.') {
    ++p;
    // A dot without digits means precision 0, as in "%.f", so the value is set before any digits
    // are read.
    d.precision = 0;
    if (*p == '*') {
      *precisionStar = true;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') d.precision = d.precision * 10 + static_cast<int>(*p++ - '0');
    }
  }
  if (*p == 'h') {
    ++p;
    d.length = Directive::H;
    if (*p == 'h') {
      ++p;
      d.length = Directive::HH;
    }
  } else if (*p == 'l') {
    ++p;
    d.length = Directive::L;
    if (*p == 'l') {
      ++p;
      d.length = Directive::LL;
    }
  } else if (*p == 'q') {
    ++p;
    d.length = Directive::LL;
  } else if (*p == 'j') {
    ++p;
    d.length = Directive::J;
  } else if (*p == 'z') {
    ++p;
    d.length = Directive::Z;
  } else if (*p == 't') {
    ++p;
    d.length = Directive::T;
  } else if (*p == 'L') {
    ++p;
    d.length = Directive::BigL;
  } else if (*p == 'I') {
    if (p[1] == '6' && p[2] == '4') {
      p += 3;
      d.length = Directive::LL;
    } else if (p[1] == '3' && p[2] == '2') {
      p += 3;
    } else {
      ++p;
      d.length = Directive::Z;
    }
  }
  if (*p == 0) return nullptr;
  d.conv = static_cast<unsigned>(*p++);
  return p;
}

// Whether a string or character directive takes text of the other width.
template <typename Out>
bool TakesWideText(const Directive& d) {
  if constexpr (std::is_same_v<Out, wchar_t>) {
    // Wide formats: "%ls" wide; "%s" and the MSVC "%S" narrow.
    return (d.conv == 's' || d.conv == 'c') && d.length == Directive::L;
  } else {
    return d.conv == 'S' || d.conv == 'C' || d.length == Directive::L;
  }
}

// Only scans the format and touches no arguments. A directive that is cut off ends the scan with
// false, which leaves the format to glibc.
template <typename Out>
bool HasCrossWidth(const Out* format) {
  for (const Out* p = format; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    Directive d;
    bool ws, ps;
    const Out* next = ParseDirective(p + 1, d, &ws, &ps);
    if (next == nullptr) return false;
    if (d.conv == 's' || d.conv == 'S' || d.conv == 'c' || d.conv == 'C') {
      bool wideArg = TakesWideText<Out>(d);
      if (wideArg != std::is_same_v<Out, wchar_t>) return true;
    }
    // The loop increment adds the one taken off here, so scanning resumes right behind the
    // directive.
    p = next - 1;
  }
  return false;
}

// Formats one value by measuring first and then writing, so no width or precision can overflow a
// fixed buffer. V must be exactly the type that spec names, since it is passed on as a variadic
// argument.
template <typename V>
bool Piece(const std::string& spec, V value, std::string& out) {
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n < 0) return false;
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), spec.c_str(), value);
  // Drops the slot that was needed for the terminator.
  text.resize(static_cast<size_t>(n));
  out = text;
  return true;
}

// The printf path converts through the selected code page; the start-up
// state ("C") converts as UTF-8 so diagnostics keep their text.
pel::CodePage PrintCodePage() {
  pel::CodePage page = pel::CurrentCodePage();
  return page == pel::CodePage::Bytes ? pel::CodePage::Utf8 : page;
}

template <typename Out>
int Drive(const Out* format, va_list args, std::basic_string<Out>& out) {
  // Arguments are taken strictly in format order: starred width, starred precision, then the
  // value. Each va_arg must name the promoted type the caller passed, or every later argument is
  // read wrongly.
  constexpr bool kWide = std::is_same_v<Out, wchar_t>;
  va_list ap;
  va_copy(ap, args);
  int result = 0;
  for (const Out* p = format; *p && result == 0;) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    if (p[1] == '%') {
      out.push_back('%');
      p += 2;
      continue;
    }
    Directive d;
    bool widthStar, precisionStar;
    const Out* next = ParseDirective(p + 1, d, &widthStar, &precisionStar);
    if (next == nullptr) {
      result = -1;
      break;
    }
    p = next;
    if (widthStar) {
      d.width = va_arg(ap, int);
      // A negative starred width means left alignment with its absolute value, so -8 acts like
      // "%-8".
      if (d.width < 0) {
        d.flags.push_back('-');
        d.width = -d.width;
      }
    }
    if (precisionStar) {
      d.precision = va_arg(ap, int);
      // A negative starred precision counts as if none had been given.
      if (d.precision < 0) d.precision = -1;
    }
    // Appended piece by piece: GCC 12 warns falsely on "literal" + string.
    std::string spec(1, '%');
    spec += d.flags;
    if (d.width >= 0) spec += std::to_string(d.width);
    if (d.precision >= 0) {
      spec += '.';
      spec += std::to_string(d.precision);
    }
    std::string number;
    bool ok = true;
    switch (d.conv) {
      case 'd':
      case 'i': {
        long long v;
        switch (d.length) {
          case Directive::HH:
            // Small types arrive promoted to int, so the cast performs the narrowing the modifier
            // asks for: "%hhd" with 300 prints 44.
            v = static_cast<signed char>(va_arg(ap, int));
            break;
          case Directive::H:
            v = static_cast<short>(va_arg(ap, int));
            break;
          case Directive::L:
            v = va_arg(ap, long);
            break;
          case Directive::LL:
            v = va_arg(ap, long long);
            break;
          case Directive::J:
            v = va_arg(ap, intmax_t);
            break;
          case Directive::Z:
            v = va_arg(ap, ssize_t);
            break;
          case Directive::T:
            v = va_arg(ap, ptrdiff_t);
            break;
          default:
            v = va_arg(ap, int);
            break;
        }
        ok = Piece(spec + "lld", v, number);
        break;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        unsigned long long v;
        switch (d.length) {
          case Directive::HH:
            v = static_cast<unsigned char>(va_arg(ap, unsigned));
            break;
          case Directive::H:
            v = static_cast<unsigned short>(va_arg(ap, unsigned));
            break;
          case Directive::L:
            v = va_arg(ap, unsigned long);
            break;
          case Directive::LL:
            v = va_arg(ap, unsigned long long);
            break;
          case Directive::J:
            v = va_arg(ap, uintmax_t);
            break;
          case Directive::Z:
            v = va_arg(ap, size_t);
            break;
          case Directive::T:
            v = static_cast<unsigned long long>(va_arg(ap, ptrdiff_t));
            break;
          default:
            // Read as unsigned and then widened, so -1 passed to "%x" prints as ffffffff and not
            // as sixteen digits.
            v = va_arg(ap, unsigned);
            break;
        }
        ok = Piece(spec + "ll" + static_cast<char>(d.conv), v, number);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (d.length == Directive::BigL) {
          ok = Piece(spec + "L" + static_cast<char>(d.conv), va_arg(ap, long double), number);
        } else {
          ok = Piece(spec + static_cast<char>(d.conv), va_arg(ap, double), number);
        }
        break;
      case 'p':
        ok = Piece(spec + "p", va_arg(ap, void*), number);
        break;
      case 's':
      case 'S':
      case 'c':
      case 'C': {
        bool wideArg = TakesWideText<Out>(d);
        bool isChar = d.conv == 'c' || d.conv == 'C';
        std::basic_string<Out> text;
        // Text that matches the output's width is copied as it is; only the two branches below go
        // through a code page.
        if (wideArg == kWide) {
          // Text of the output's own width.
          if (isChar) {
            text.push_back(static_cast<Out>(kWide ? static_cast<wint_t>(va_arg(ap, wint_t)) : va_arg(ap, int)));
          } else {
            const Out* s = va_arg(ap, const Out*);
            if (s == nullptr) {
              for (const char* q = "(null)"; *q; ++q) text.push_back(static_cast<Out>(*q));
            } else {
              // With a precision the scan stops there even without a terminator, so a fixed-size
              // field can be printed with "%.8s" although it has none.
              size_t n = 0;
              while ((d.precision < 0 || n < static_cast<size_t>(d.precision)) && s[n] != 0) ++n;
              text.assign(s, n);
            }
          }
        } else if constexpr (kWide) {
          // Narrow text into a wide result.
          std::string narrow;
          if (isChar) {
            narrow.push_back(static_cast<char>(va_arg(ap, int)));
          } else {
            const char* s = va_arg(ap, const char*);
            narrow = s ? s : "(null)";
          }
          if (!pel::ToWide(PrintCodePage(), narrow, text)) ok = false;
        } else {
          // Wide text into a narrow result.
          std::wstring wide;
          if (isChar) {
            wide.push_back(static_cast<wchar_t>(va_arg(ap, wint_t)));
          } else {
            const wchar_t* s = va_arg(ap, const wchar_t*);
            wide = s ? s : L"(null)";
          }
          if (!pel::ToNarrow(PrintCodePage(), wide, text)) ok = false;
        }
        // This leaves only the switch; the check behind it sets the error and ends the loop.
        if (!ok) break;
        // Precision is applied after conversion, so it counts units of the result.
        if (!isChar && d.precision >= 0 && text.size() > static_cast<size_t>(d.precision)) {
          text.resize(static_cast<size_t>(d.precision));
        }
        // Padding is done by hand and always with spaces, so a '0' flag has no effect on text.
        size_t pad = d.width > 0 && static_cast<size_t>(d.width) > text.size() ? d.width - text.size() : 0;
        bool left = d.flags.find('-') != std::string::npos;
        if (!left) out.append(pad, static_cast<Out>(' '));
        out += text;
        if (left) out.append(pad, static_cast<Out>(' '));
        break;
      }
      default:
        // "%n" and unknown conversions are refused.
        ok = false;
        break;
    }
    if (!ok) {
      result = -1;
      break;
    }
    // Numbers are formatted as narrow text and widened here one character at a time. For string
    // and character directives number is empty, because their text was already appended.
    for (char c : number) out.push_back(static_cast<Out>(static_cast<unsigned char>(c)));
  }
  va_end(ap);
  // Text from directives before the failing one is discarded, so a failed call leaves out empty.
  if (result < 0) out.clear();
  return result;
}

}  // namespace

namespace pel {

// Converts the whole text or fails with out empty; a character cut short at the end counts as
// failure. text must not refer to out, which is overwritten first.
bool ToWide(CodePage page, std::string_view text, std::wstring& out) {
  // One unit per input byte is enough: in UTF-8 a four-byte character gives two units and shorter
  // ones give one, and in CP932 one or two bytes give one.
  out.assign(text.size(), L'\0');
  size_t produced = 0;
  Step s = Decode(page, text.data(), text.size(), out.data(), out.size(), &produced);
  out.resize(produced);
  if (s != Step::Done) {
    out.clear();
    return false;
  }
  return true;
}

// The reverse of ToWide with the same all-or-nothing result; text must not refer to out here
// either.
bool ToNarrow(CodePage page, std::wstring_view text, std::string& out) {
  // Four bytes per unit covers the worst case: a single unit takes at most three bytes in UTF-8, a
  // surrogate pair four for two units, and CP932 at most two.
  out.assign(text.size() * 4, '\0');
  size_t produced = 0;
  Step s = Encode(page, text.data(), text.size(), out.data(), out.size(), &produced);
  out.resize(produced);
  if (s != Step::Done) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace pel
