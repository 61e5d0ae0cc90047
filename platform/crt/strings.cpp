// Bounded copies, text to number and case-insensitive comparisons.
#include "platform/crt.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>

// --- bounded copies ---------------------------------------------------------

namespace {

// Shared by the copy functions. A text that does not fit empties dst and gives ERANGE, except
// under _TRUNCATE, which keeps what fits and gives STRUNCATE. With size 4, "abcd" leaves "" in the
// first case and "abc" in the second; with count 2 it leaves "ab" and succeeds.
template <typename CharT>
errno_t CopyBounded(CharT* dst, size_t size, const CharT* src, size_t count) {
  if (dst == nullptr || size == 0) return EINVAL;
  if (src == nullptr) {
    dst[0] = 0;
    return EINVAL;
  }
  size_t n = 0;
  size_t limit = count == _TRUNCATE ? size - 1 : count;
  while (n < limit && src[n] != 0) {
    // Only the terminator's slot is left while src still has text within the limit.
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

template <typename CharT>
errno_t CatBounded(CharT* dst, size_t size, const CharT* src) {
  if (dst == nullptr || size == 0) return EINVAL;
  if (src == nullptr) {
    dst[0] = 0;
    return EINVAL;
  }
  size_t n = 0;
  while (n < size && dst[n] != 0) ++n;
  // No terminator within size means dst held no valid string to append to.
  if (n == size) {
    dst[0] = 0;
    return EINVAL;
  }
  errno_t r = CopyBounded(dst + n, size - n, src, static_cast<size_t>(-2));
  // CopyBounded clears only from dst + n on, so the old text has to be emptied here.
  if (r != 0) dst[0] = 0;
  return r;
}

}  // namespace

errno_t strcpy_s(char* dst, size_t size, const char* src) {
  // The count is too large to be reached and differs from _TRUNCATE, so a long text is an error,
  // not a cut.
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

// --- text to number ---------------------------------------------------------

int _wtoi(const wchar_t* text) { return static_cast<int>(_wtol(text)); }

long _wtol(const wchar_t* text) {
  if (text == nullptr) return 0;
  // Parsing stops at the first character that is no digit: "12abc" gives 12, and a text without a
  // number gives 0.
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

double _wtof(const wchar_t* text) {
  if (text == nullptr) return 0.0;
  return std::wcstod(text, nullptr);
}

namespace {

// Folds only the ASCII letters, whatever the locale. Both sides become lower case, so '_' (95)
// sorts before 'A' (folded to 97).
template <typename CharT>
int FoldCompare(const CharT* a, const CharT* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned ca = static_cast<unsigned>(a[i]);
    unsigned cb = static_cast<unsigned>(b[i]);
    if (sizeof(CharT) == 1) {
      ca &= 0xFF;
      cb &= 0xFF;
    }
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both texts ended together; this also stops the unlimited callers, which pass the largest
    // size_t as n.
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace

int _stricmp(const char* a, const char* b) { return FoldCompare(a, b, static_cast<size_t>(-1)); }
int _strnicmp(const char* a, const char* b, size_t n) { return FoldCompare(a, b, n); }
int _wcsicmp(const wchar_t* a, const wchar_t* b) { return FoldCompare(a, b, static_cast<size_t>(-1)); }
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) { return FoldCompare(a, b, n); }
