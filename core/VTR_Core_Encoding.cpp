/*
 * Reads single characters of Shift-JIS, UTF-8 and UTF-16 text, and converts whole texts through
 * the platform layer. The public readers come with or without an end pointer; both forms share one
 * helper, where a null end means NUL-terminated text. The forms with an end refuse an empty range
 * before the helper reads its first unit. Failure is -1, and the length then reported differs from
 * reader to reader, so a loop that steps by it must know which one it calls.
 */
#include "core/VTR_Core_Encoding.h"

#include "platform/crt.h"
#include "platform/kernel.h"

namespace VTR::Core {

namespace {

inline unsigned Byte(const char* p) { return static_cast<unsigned char>(*p); }

// Bytes available at p, up to want: stops at end, or at a NUL when end is
// null.
int Available(const char* p, const char* end, int want) {
  // Without an end, the first byte counts even when it is NUL, so a terminator can still be read
  // as a character of length 1.
  int n = 0;
  while (n < want) {
    if (end != nullptr ? p + n >= end : (n > 0 && p[n] == 0)) break;
    ++n;
  }
  return n;
}

int SjisCode(const char* p, const char* end, int* length) {
  int len = SjisCharLength(p);
  // A lead byte cut off from its second byte fails with length 1, so the caller can step over it.
  if (len == 2 && Available(p, end, 2) < 2) {
    if (length) *length = 1;
    return -1;
  }
  if (length) *length = len;
  if (len == 1) return static_cast<int>(Byte(p));
  // The lead byte goes in the low half, as a little-endian 16-bit load would give: bytes 82 A0
  // become 0xA082.
  return static_cast<int>(Byte(p + 1) * 256 + Byte(p));
}

int Utf8Code(const char* p, const char* end, int* length) {
  int len = Utf8SequenceLength(p);
  // A byte that cannot start a sequence fails here with *length left as it was.
  if (len < 0) return -1;
  int have = Available(p, end, len);
  if (have < len) {
    if (length) *length = have;
    return -1;
  }
  if (length) *length = len;
  unsigned b0 = Byte(p);
  unsigned cp;
  switch (len) {
    case 1:
      cp = b0 & 0x7F;
      break;
    case 2:
      cp = (b0 & 0x1F) * 64 + (Byte(p + 1) & 0x3F);
      break;
    case 3:
      // Each continuation byte adds its low 6 bits: E3 81 82 gives 3 * 4096 + 1 * 64 + 2 = 12354,
      // which is U+3042.
      cp = (b0 & 0x0F) * 4096 + (Byte(p + 1) & 0x3F) * 64 + (Byte(p + 2) & 0x3F);
      break;
    default:
      cp = (b0 & 0x07) * 262144 + (Byte(p + 1) & 0x3F) * 4096 + (Byte(p + 2) & 0x3F) * 64 + (Byte(p + 3) & 0x3F);
      break;
  }
  // Four-byte forms can reach 0x1FFFFF, beyond the last Unicode code point; *length is already 4
  // by then.
  if (cp > 0x10FFFF) return -1;
  return static_cast<int>(cp);
}

// Units: end null means the text ends at a NUL unit.
template <typename Unit>
bool HasSecond(const Unit* p, const Unit* end) {
  // Without an end the next unit can be read regardless: callers ask only after a high surrogate,
  // so at worst it is the terminator, which is no low surrogate.
  return end != nullptr ? p + 1 < end : true;
}

// Returns the raw units, not a code point: a pair has its first unit in the low 16 bits, so D83D
// DE00 gives 0xDE00D83D. That exceeds a signed 32-bit int, and the 64-bit result keeps it apart
// from -1. A high surrogate without its partner sets the length to -1 as well.
template <typename Unit>
std::int64_t ReadChar(const Unit* p, const Unit* end, int* length) {
  std::uint32_t u = static_cast<std::uint32_t>(p[0]);
  if (!IsHighSurrogate(u)) {
    if (length) *length = 1;
    return u;
  }
  if (HasSecond(p, end)) {
    std::uint32_t v = static_cast<std::uint32_t>(p[1]);
    if (IsLowSurrogate(v)) {
      if (length) *length = 2;
      return static_cast<std::int64_t>(u | (v << 16));
    }
  }
  if (length) *length = -1;
  return -1;
}

template <typename Unit>
int CodePoint(const Unit* p, const Unit* end, int* length) {
  std::uint32_t u = static_cast<std::uint32_t>(p[0]);
  // Possible only where the unit type is wider than 16 bits.
  if (u > 0xFFFF) {
    if (length) *length = 1;
    return -1;
  }
  // The second half of a pair starts no character, so the length is 0 and a caller stepping by it
  // would stay in place.
  if (IsLowSurrogate(u)) {
    if (length) *length = 0;
    return -1;
  }
  if (!IsHighSurrogate(u)) {
    if (length) *length = 1;
    return static_cast<int>(u);
  }
  if (HasSecond(p, end)) {
    std::uint32_t v = static_cast<std::uint32_t>(p[1]);
    if (IsLowSurrogate(v)) {
      if (length) *length = 2;
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0x3D * 1024 + 0x200 = 0x1F600.
      return static_cast<int>(0x10000 + (u & 0x3FF) * 1024 + (v & 0x3FF));
    }
  }
  if (length) *length = 1;
  return -1;
}

// Judges by the first unit alone; whether a low surrogate really follows is not looked at.
template <typename Unit>
int UnitLength(const Unit* p) {
  std::uint32_t u = static_cast<std::uint32_t>(p[0]);
  if (IsHighSurrogate(u)) return 2;
  if (IsLowSurrogate(u)) return 0;
  return 1;
}

}  // namespace

int SjisCharLength(const char* p) {
  unsigned b = Byte(p);
  return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) ? 2 : 1;
}

int SjisCharCode(const char* p, int* length) { return SjisCode(p, nullptr, length); }

int SjisCharCode(const char* p, const char* end, int* length) {
  if (p >= end) {
    if (length) *length = 0;
    return -1;
  }
  return SjisCode(p, end, length);
}

int Utf16UnitLength(const wchar_t* p) { return UnitLength(p); }
int Utf16UnitLength(const char16_t* p) { return UnitLength(p); }

std::int64_t ReadUtf16Char(const wchar_t* p, int* length) { return ReadChar<wchar_t>(p, nullptr, length); }

std::int64_t ReadUtf16Char(const wchar_t* p, const wchar_t* end, int* length) {
  if (p >= end) {
    if (length) *length = -1;
    return -1;
  }
  return ReadChar(p, end, length);
}

std::int64_t ReadUtf16Char(const char16_t* p, const char16_t* end, int* length) {
  if (p >= end) {
    if (length) *length = -1;
    return -1;
  }
  return ReadChar(p, end, length);
}

int Utf16ToCodePoint(const wchar_t* p, int* length) { return CodePoint<wchar_t>(p, nullptr, length); }

int Utf16ToCodePoint(const wchar_t* p, const wchar_t* end, int* length) {
  if (p >= end) {
    if (length) *length = 0;
    return -1;
  }
  return CodePoint(p, end, length);
}

int Utf16ToCodePoint(const char16_t* p, const char16_t* end, int* length) {
  if (p >= end) {
    if (length) *length = 0;
    return -1;
  }
  return CodePoint(p, end, length);
}

int Utf8SequenceLength(const char* p) {
  unsigned b = Byte(p);
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  // Continuation bytes (80 to BF) and bytes from F8 up start no sequence.
  return -1;
}

int Utf8ToCodePoint(const char* p, int* length) { return Utf8Code(p, nullptr, length); }

int Utf8ToCodePoint(const char* p, const char* end, int* length) {
  if (p >= end) {
    if (length) *length = 0;
    return -1;
  }
  return Utf8Code(p, end, length);
}

bool IsUtf8Text(const char* text, std::size_t len) {
  if (text == nullptr) return len == 0;
  // A UTF-8 byte order mark settles the answer without looking at the rest.
  if (len >= 3 && Byte(text) == 0xEF && Byte(text + 1) == 0xBB && Byte(text + 2) == 0xBF) return true;
  std::size_t i = 0;
  while (i < len) {
    // Steps from lead byte to lead byte. Shift-JIS bytes 82 A0 fail at once, since 82 is a
    // continuation byte in UTF-8.
    int n = Utf8SequenceLength(text + i);
    if (n < 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

// --- whole texts: the platform's converters ---------------------------------------

namespace {

pel::CodePage PageOf(TextCode code) {
  switch (code) {
    case TextCode::ShiftJis:
      return pel::CodePage::Cp932;
    case TextCode::Utf8:
      return pel::CodePage::Utf8;
    case TextCode::Selected:
      // Leaves the switch to ask the platform for its current code page, on each call, so a later
      // change of page takes effect.
      break;
  }
  return pel::CurrentCodePage();
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) { return pel::Utf8ToUtf16(text); }
std::string WideToUtf8(std::wstring_view text) { return pel::Utf16ToUtf8(text); }

bool DecodeText(TextCode code, std::string_view text, std::wstring& out) {
  return pel::ToWide(PageOf(code), text, out);
}
bool EncodeText(TextCode code, std::wstring_view text, std::string& out) {
  return pel::ToNarrow(PageOf(code), text, out);
}

}  // namespace VTR::Core
