// The one place the code above the platform converts text: whole texts
// between UTF-16 (wide) and UTF-8, Shift_JIS or the selected code page, over
// the platform's converters. Also character decoders for Shift_JIS, UTF-16
// and UTF-8 text, and the UTF-8 test used to tell a UTF-8 file from a
// Shift_JIS one.
//
// Every decoder has two forms: over a NUL-terminated text (the NUL ends the
// text) and over [p, end). Neither reads beyond the end: a character cut off
// by the end gives -1. Results other than -1 are code points of at most
// 0x10FFFF, so they can index a table of 0x110000 entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace VTR::Core {

// --- whole texts ----------------------------------------------------------------

// UTF-8 to UTF-16 and back. Invalid bytes and lone surrogates become U+FFFD;
// these never fail (file names, texts kept as UTF-8).
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// Narrow text kinds: the code page selected with crt_setlocale (UTF-8 or
// Shift_JIS; bytes as units in the start-up "C" state), Shift_JIS (code page
// 932) or UTF-8, whatever is selected.
enum class TextCode { Selected, ShiftJis, Utf8 };

// Narrow text to UTF-16 and back. False (and an empty result) for text that
// is not valid in the code or that the code cannot hold.
bool DecodeText(TextCode code, std::string_view text, std::wstring& out);
bool EncodeText(TextCode code, std::wstring_view text, std::string& out);

// --- single characters ------------------------------------------------------------

// 2 for the lead bytes 0x81-0x9F and 0xE0-0xEF, else 1.
int SjisCharLength(const char* p);
// First byte, or for a two-byte character second * 256 + first; -1 when the
// second byte is missing (length then 1).
int SjisCharCode(const char* p, int* length);
int SjisCharCode(const char* p, const char* end, int* length);

inline bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// 1 high, 2 low, 0 neither.
inline int SurrogateKind(std::uint32_t unit) { return IsHighSurrogate(unit) ? 1 : IsLowSurrogate(unit) ? 2 : 0; }

// 1 for a plain unit, 2 for a high surrogate, 0 for a lone low surrogate.
int Utf16UnitLength(const wchar_t* p);
int Utf16UnitLength(const char16_t* p);

// A unit that is no high surrogate: length 1, the unit. A pair: length 2,
// the two units as one value (first unit in the low 16 bits). A high
// surrogate without its low partner (or at the end): length -1, -1.
std::int64_t ReadUtf16Char(const wchar_t* p, int* length);
std::int64_t ReadUtf16Char(const wchar_t* p, const wchar_t* end, int* length);
std::int64_t ReadUtf16Char(const char16_t* p, const char16_t* end, int* length);

// The code point at p. A lone low surrogate: -1, length 0. A high surrogate
// without a low one after it (or at the end): -1, length 1. A unit above
// 0xFFFF (not UTF-16): -1, length 1.
int Utf16ToCodePoint(const wchar_t* p, int* length);
int Utf16ToCodePoint(const wchar_t* p, const wchar_t* end, int* length);
int Utf16ToCodePoint(const char16_t* p, const char16_t* end, int* length);

// Sequence length from the lead byte: 1 to 4, -1 for a byte that starts none.
int Utf8SequenceLength(const char* p);

// The code point of the sequence at p. Continuation bits are taken as they
// are. An invalid lead byte gives -1 and leaves length untouched; a
// sequence cut off by the end (or by a NUL) gives -1 with length the bytes
// that are there; a value above 0x10FFFF gives -1 with the sequence length.
int Utf8ToCodePoint(const char* p, int* length);
int Utf8ToCodePoint(const char* p, const char* end, int* length);

// True for a text starting with the UTF-8 byte-order mark, or whose lead
// bytes (stepping by their sequence lengths) are all valid; an empty text is
// true.
bool IsUtf8Text(const char* text, std::size_t len);

}  // namespace VTR::Core
