// MSVC C runtime functions that glibc lacks: bounded formatting, bounded
// copies, the narrow/wide conversions of the selected code page, a few
// text-to-number helpers and the trimming of the heap.
//
// Wide text is UTF-16 in wchar_t units. Narrow text is in the process-wide
// code page chosen with crt_setlocale / _wsetlocale: "JPN", "jpn" -> CP932
// (Shift_JIS), "ja_JP.UTF-8" -> UTF-8, "C" (the start-up state) -> bytes
// 0..255 map to the units of the same value.
//
// Format strings: glibc rules apply with two MSVC forms accepted: the size
// prefix "I64" (as in "%I64u") and, in wide formats, "%S" for a narrow text
// argument. Pass wide text with "%ls". Text of the other width ("%ls" in a
// narrow format, "%s" / "%S" in a wide one) is converted through the
// selected code page (UTF-8 in the start-up "C" state); "%n" is refused.
#pragma once

#include "platform/win32_types.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>

#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<size_t>(-1))
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

#define PEL_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))

// Bounded formatting. Result: characters written without the terminator.
// A result that does not fit (or a bad format) gives -1 and an empty buffer.
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
int sprintf_s(char* buffer, size_t size, const char* format, ...) PEL_PRINTF_FORMAT(3, 4);
int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);
int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...);

template <size_t N>
inline int sprintf_s(char (&buffer)[N], const char* format, ...) PEL_PRINTF_FORMAT(2, 3);
template <size_t N>
inline int sprintf_s(char (&buffer)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = vsprintf_s(buffer, N, format, args);
  va_end(args);
  return r;
}
template <size_t N>
inline int swprintf_s(wchar_t (&buffer)[N], const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int r = vswprintf_s(buffer, N, format, args);
  va_end(args);
  return r;
}

// Truncating formatting: count characters at most (or _TRUNCATE: as many as
// fit). A cut result is terminated and gives -1; otherwise the length.
int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args);
int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...) PEL_PRINTF_FORMAT(4, 5);
int _vsnwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, va_list args);
int _snwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, ...);

// Counting formatters: the length the result would have, -1 on a bad format.
int _vscprintf(const char* format, va_list args);
int _scprintf(const char* format, ...) PEL_PRINTF_FORMAT(1, 2);
int _vscwprintf(const wchar_t* format, va_list args);
int _scwprintf(const wchar_t* format, ...);

// Bounded copies: 0, or EINVAL / ERANGE with an emptied destination.
errno_t strcpy_s(char* dst, size_t size, const char* src);
errno_t wcscpy_s(wchar_t* dst, size_t size, const wchar_t* src);
errno_t strcat_s(char* dst, size_t size, const char* src);
errno_t wcscat_s(wchar_t* dst, size_t size, const wchar_t* src);
// count may be _TRUNCATE (copy what fits, STRUNCATE when cut).
errno_t strncpy_s(char* dst, size_t size, const char* src, size_t count);
errno_t wcsncpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count);

template <size_t N>
inline errno_t strcpy_s(char (&dst)[N], const char* src) {
  return strcpy_s(dst, N, src);
}
template <size_t N>
inline errno_t wcscpy_s(wchar_t (&dst)[N], const wchar_t* src) {
  return wcscpy_s(dst, N, src);
}
template <size_t N>
inline errno_t strcat_s(char (&dst)[N], const char* src) {
  return strcat_s(dst, N, src);
}
template <size_t N>
inline errno_t wcscat_s(wchar_t (&dst)[N], const wchar_t* src) {
  return wcscat_s(dst, N, src);
}

// Code page selection (process-wide). category is LC_ALL or LC_CTYPE from
// <clocale> (other categories are accepted and ignored). A null name asks for
// the current selection. Returns the name now in force, or null for an
// unknown name (the selection then stays as it was).
const char* crt_setlocale(int category, const char* locale);
const wchar_t* _wsetlocale(int category, const wchar_t* locale);

// Narrow (current code page) to UTF-16 units and back.
// returned: converted count including the terminator. count: the most
// characters (units / bytes) to convert, or _TRUNCATE to convert what fits.
// Results: 0; STRUNCATE when cut with _TRUNCATE; ERANGE when the result does
// not fit otherwise; EILSEQ for text the code page cannot express; EINVAL for
// null arguments. With a null destination and size 0 only the needed size
// (with terminator) is returned. On an error the destination is emptied.
// A character is never split.
errno_t mbstowcs_s(size_t* returned, wchar_t* dst, size_t size, const char* src, size_t count);
errno_t wcstombs_s(size_t* returned, char* dst, size_t size, const wchar_t* src, size_t count);

template <size_t N>
inline errno_t mbstowcs_s(size_t* returned, wchar_t (&dst)[N], const char* src, size_t count) {
  return mbstowcs_s(returned, dst, N, src, count);
}
template <size_t N>
inline errno_t wcstombs_s(size_t* returned, char (&dst)[N], const wchar_t* src, size_t count) {
  return wcstombs_s(returned, dst, N, src, count);
}

// Text to number (leading blanks skipped, stops at the first non-digit,
// 0 when nothing is read).
int _wtoi(const wchar_t* text);
long _wtol(const wchar_t* text);
long long _wtoi64(const wchar_t* text);
long long _atoi64(const char* text);
double _wtof(const wchar_t* text);

// Case-insensitive comparisons (ASCII letters fold).
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);

// Gives the pages of the heap's free blocks back to the system, wherever
// they lie in the heap (glibc's malloc_trim); 0.
int _heapmin();

namespace pel {

// Formatting that cuts an over-long result to size - 1 characters instead
// of failing. Returns the length written, or -1 (empty buffer) for a bad
// format.
int FormatCut(char* buffer, size_t size, const char* format, va_list args);
int FormatCut(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);

enum class CodePage { Bytes, Cp932, Utf8 };

CodePage CurrentCodePage();
void SetCodePage(CodePage page);

// Conversions with a given code page, leaving the selection alone. False
// (and an empty result) for text the code page cannot express.
bool ToWide(CodePage page, std::string_view text, std::wstring& out);
bool ToNarrow(CodePage page, std::wstring_view text, std::string& out);

// UTF-16 (in wchar_t units) to UTF-8 and back. Lone surrogates and invalid
// bytes become U+FFFD; these never fail (names and texts for Linux).
std::string Utf16ToUtf8(std::wstring_view text);
std::wstring Utf8ToUtf16(std::string_view text);

// Appends one code point (at most 0x10FFFF) as UTF-8.
void AppendUtf8(std::string& out, unsigned cp);

}  // namespace pel
