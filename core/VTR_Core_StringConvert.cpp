// Conversions between the wide string and narrow text, and number texts.
#include "core/VTR_Core_String.h"

#include "core/VTR_Core_Encoding.h"
#include "platform/crt.h"

#include <cstring>
#include <cwchar>

namespace VTR::Core {

namespace {

[[noreturn]] void ThrowConversion(bool toNarrow, int line) {
  throw Exception<std::exception>(toNarrow ? "Vantor Error : the text has characters the selected code page cannot hold"
                                           : "Vantor Error : the text is not valid in the selected code page",
                                  VTR_CORE_FILE, line);
}

// Up to the first NUL, as the C runtime's conversions read it.
std::string ToNarrow(const wchar_t* text, std::size_t len) {
  // A null pointer is refused even when the length is zero. The pointer overload of
  // WStringToString therefore tests for null before calling, and gives an empty string instead of
  // an exception.
  if (text == nullptr) {
    throw Exception<std::exception>("Vantor Error : wide text could not be converted to narrow text", VTR_CORE_FILE,
                                    __LINE__);
  }
  std::wstring_view view(text, len);
  // Without a NUL, find gives npos and substr keeps the whole view. The cut also matters for
  // strings made by ToWide, which can have elements after their terminator that it never wrote.
  view = view.substr(0, view.find(L'\0'));
  std::string out;
  if (!EncodeText(TextCode::Selected, view, out)) ThrowConversion(true, __LINE__);
  return out;
}

// The result keeps the narrow length plus one elements, as the C runtime's
// conversion into a buffer of that size leaves it.
String ToWide(const char* text) {
  String out;
  if (text == nullptr) {
    out.Assign(nullptr);
    return out;
  }
  const std::size_t len = std::strlen(text);
  std::wstring wide;
  if (!DecodeText(TextCode::Selected, std::string_view(text, len), wide)) ThrowConversion(false, __LINE__);
  if (!out.Reserve(len + 1)) {
    throw Exception<std::exception>("Vantor Error : narrow text could not be converted to wide text", VTR_CORE_FILE,
                                    __LINE__);
  }
  // A narrow text never gives more units than it has bytes.
  std::wmemcpy(out.Data(), wide.data(), wide.size());
  // The terminator follows the decoded text, not the reserved size: two bytes that decode to one
  // unit reserve three elements, and the NUL goes to index 1.
  out.Data()[wide.size()] = 0;
  return out;
}

}  // namespace

std::string WStringToString(const String& text) { return ToNarrow(text.Data(), text.Length()); }
std::string WideToString(const String& text) {
  const String& ro = text;
  return ToNarrow(&ro[0], ro.Length());
}
std::string WStringToString(const wchar_t* text) {
  if (text == nullptr) return std::string();
  return ToNarrow(text, std::wcslen(text));
}

String ToWString(const char* text) { return ToWide(text); }
String StringToWide(const char* text) { return ToWide(text); }

String zzz_::FromInt(int value) {
  // The longest result, "-2147483648", needs 11 elements and the NUL.
  wchar_t buffer[16];
  swprintf_s(buffer, L"%d", value);
  return String(buffer);
}

// The width includes the sign: -5 with width 4 gives "-005" when zero is set and "  -5" when it is
// not. A number longer than the width is written in full.
String ToWStringPadded(int value, bool sign, int width, bool zero) {
  wchar_t digits[20];
  int nd = 0;
  // The magnitude as unsigned, so the smallest int keeps all its digits.
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // The digits come out lowest first and are copied backwards at the end. Testing after the first
  // pass lets 0 give one digit.
  do {
    digits[nd++] = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  wchar_t signChar = 0;
  if (value < 0)
    signChar = L'-';
  else if (sign)
    signChar = L'+';

  // Together with the sign's place taken from w below, this limits the text to 255 elements, so
  // that the NUL still fits in out.
  if (width > 255) width = 255;
  int w = width;
  if (signChar != 0 || sign) --w;

  wchar_t out[256];
  int n = 0;
  // The sign stands before padding zeros but after padding blanks, hence the two opposite tests
  // around the loop.
  if (zero && signChar) out[n++] = signChar;
  for (int pad = w - nd; pad > 0; --pad) out[n++] = zero ? L'0' : L' ';
  if (!zero && signChar) out[n++] = signChar;
  while (nd > 0) out[n++] = digits[--nd];
  out[n] = 0;
  return String(out);
}

int FormatInt(char* buffer, std::size_t size, int value) { return sprintf_s(buffer, size, "%d", value); }
int FormatInt(wchar_t* buffer, std::size_t size, int value) { return swprintf_s(buffer, size, L"%d", value); }
int FormatInt(wchar_t* buffer, std::size_t size, unsigned int value) { return swprintf_s(buffer, size, L"%u", value); }
int FormatInt(wchar_t* buffer, std::size_t size, std::uint64_t value) {
  return swprintf_s(buffer, size, L"%I64u", static_cast<unsigned long long>(value));
}
int FormatDouble(char* buffer, std::size_t size, float value) {
  return sprintf_s(buffer, size, "%f", static_cast<double>(value));
}
int FormatDouble(wchar_t* buffer, std::size_t size, double value) { return swprintf_s(buffer, size, L"%lf", value); }

std::string FormatDoubleToString(const char* format, double value) {
  // The first call only measures. The format must take exactly one double, since both calls pass
  // just that.
  int n = _scprintf(format, value);
  if (n < 0) return std::string();
  // sprintf_s counts the terminator in its size, so one more element is needed while printing; the
  // resize drops it again.
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  sprintf_s(out.data(), out.size(), format, value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace VTR::Core
