/*
 * Formats a whole printf format one directive at a time, converting text arguments between narrow
 * and wide. Drive walks the format: ParseDirective fills a Directive, TakeStars fetches '*'
 * values, and FormatDirective picks the helper that takes the argument and appends its text.
 * Numbers are left to snprintf through Piece, while strings and characters are converted, cut and
 * padded here. One va_list is shared by pointer through these steps, so arguments must be fetched
 * in format order. FindCrossWidth uses the same parser to tell whether a format needs this path.
 */
#include "platform/crt/printf_engine.h"

#include "platform/crt.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <sys/types.h>
#include <type_traits>

namespace {

// One parsed directive. A width or precision of -1 means none was given, which differs from 0:
// "%.0f" and "%f" print differently.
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
  // '0' is taken as a flag here, so a width read below starts with a nonzero digit.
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
    // A '.' without digits means precision 0, as in standard C, so the value must leave -1 before
    // digits are read.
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
      // The length stays None, so the argument is read as a plain int or unsigned.
      p += 3;
    } else {
      ++p;
      d.length = Directive::Z;
    }
  }
  // The format ended before a conversion character; returning here keeps the callers from reading
  // past the terminator.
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
    // The length test alone is enough for "%ls" and "%lc" because callers ask only about text and
    // character conversions.
    return d.conv == 'S' || d.conv == 'C' || d.length == Directive::L;
  }
}

// Looks for the first text directive whose argument width differs from the output's. "%ls" matches
// in a narrow format but not in a wide one; "%s" matches only in a wide one.
template <typename Out>
bool FindCrossWidth(const Out* format) {
  for (const Out* p = format; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    Directive d;
    bool ws, ps;
    const Out* next = ParseDirective(p + 1, d, &ws, &ps);
    // A directive cut off at the end takes no argument, so the format is reported as having no
    // further match.
    if (next == nullptr) return false;
    if (d.conv == 's' || d.conv == 'S' || d.conv == 'c' || d.conv == 'C') {
      bool wideArg = TakesWideText<Out>(d);
      if (wideArg != std::is_same_v<Out, wchar_t>) return true;
    }
    // next is already past the directive; one step back makes up for the loop's ++p.
    p = next - 1;
  }
  return false;
}

// Formats one value in two passes: the first only measures, the second writes. For "%5lld" and 42
// the length is 5, so six bytes are reserved for the terminator, which the resize then drops. out
// changes only on success.
template <typename V>
bool Piece(const std::string& spec, V value, std::string& out) {
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n < 0) return false;
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), spec.c_str(), value);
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

// One helper per conversion family. Each takes its argument from ap and
// appends the converted text to out; false when it cannot be formatted.
// spec is the directive's "%", flags, width and precision.

template <typename Out>
void AppendNarrow(const std::string& text, std::basic_string<Out>& out) {
  // Going through unsigned char keeps a byte above 127 from turning into a negative wide
  // character.
  for (char c : text) out.push_back(static_cast<Out>(static_cast<unsigned char>(c)));
}

// %d %i
template <typename Out>
bool FormatSigned(const std::string& spec, const Directive& d, va_list* ap, std::basic_string<Out>& out) {
  // Each length is fetched with its own type and then widened to long long, so a single "lld" spec
  // prints them all. Fetching with another type would misread the argument.
  long long v;
  switch (d.length) {
    case Directive::HH:
      // Small integers arrive promoted to int; the cast cuts them back, so "%hhd" with 300 prints
      // 44.
      v = static_cast<signed char>(va_arg(*ap, int));
      break;
    case Directive::H:
      v = static_cast<short>(va_arg(*ap, int));
      break;
    case Directive::L:
      v = va_arg(*ap, long);
      break;
    case Directive::LL:
      v = va_arg(*ap, long long);
      break;
    case Directive::J:
      v = va_arg(*ap, intmax_t);
      break;
    case Directive::Z:
      v = va_arg(*ap, ssize_t);
      break;
    case Directive::T:
      v = va_arg(*ap, ptrdiff_t);
      break;
    default:
      v = va_arg(*ap, int);
      break;
  }
  std::string number;
  if (!Piece(spec + "lld", v, number)) return false;
  AppendNarrow(number, out);
  return true;
}

// %o %u %x %X
template <typename Out>
bool FormatUnsigned(const std::string& spec, const Directive& d, va_list* ap, std::basic_string<Out>& out) {
  // Works as FormatSigned does, but the conversion character is kept after "ll" because it selects
  // the base and letter case.
  unsigned long long v;
  switch (d.length) {
    case Directive::HH:
      v = static_cast<unsigned char>(va_arg(*ap, unsigned));
      break;
    case Directive::H:
      v = static_cast<unsigned short>(va_arg(*ap, unsigned));
      break;
    case Directive::L:
      v = va_arg(*ap, unsigned long);
      break;
    case Directive::LL:
      v = va_arg(*ap, unsigned long long);
      break;
    case Directive::J:
      v = va_arg(*ap, uintmax_t);
      break;
    case Directive::Z:
      v = va_arg(*ap, size_t);
      break;
    case Directive::T:
      v = static_cast<unsigned long long>(va_arg(*ap, ptrdiff_t));
      break;
    default:
      // Reading an unsigned before widening fills with zeros: "%x" with -1 prints ffffffff, not
      // sixteen digits.
      v = va_arg(*ap, unsigned);
      break;
  }
  std::string number;
  if (!Piece(spec + "ll" + static_cast<char>(d.conv), v, number)) return false;
  AppendNarrow(number, out);
  return true;
}

// %e %E %f %F %g %G %a %A
template <typename Out>
bool FormatFloat(const std::string& spec, const Directive& d, va_list* ap, std::basic_string<Out>& out) {
  std::string number;
  // A long double is passed differently from a double, so the 'L' length must choose the type that
  // va_arg reads; a float argument has already been promoted to double.
  const bool ok = d.length == Directive::BigL
                      ? Piece(spec + "L" + static_cast<char>(d.conv), va_arg(*ap, long double), number)
                      : Piece(spec + static_cast<char>(d.conv), va_arg(*ap, double), number);
  if (!ok) return false;
  AppendNarrow(number, out);
  return true;
}

// %p
template <typename Out>
bool FormatPointer(const std::string& spec, va_list* ap, std::basic_string<Out>& out) {
  std::string number;
  if (!Piece(spec + "p", va_arg(*ap, void*), number)) return false;
  AppendNarrow(number, out);
  return true;
}

// %s %S %c %C: text of either width, padded and cut by hand.
template <typename Out>
bool FormatText(const Directive& d, va_list* ap, std::basic_string<Out>& out) {
  constexpr bool kWide = std::is_same_v<Out, wchar_t>;
  const bool wideArg = TakesWideText<Out>(d);
  const bool isChar = d.conv == 'c' || d.conv == 'C';
  std::basic_string<Out> text;
  // Text of the output's own width needs no code page and is copied as it is.
  if (wideArg == kWide) {
    // Text of the output's own width.
    if (isChar) {
      text.push_back(static_cast<Out>(kWide ? static_cast<wint_t>(va_arg(*ap, wint_t)) : va_arg(*ap, int)));
    } else {
      const Out* s = va_arg(*ap, const Out*);
      if (s == nullptr) {
        for (const char* q = "(null)"; *q; ++q) text.push_back(static_cast<Out>(*q));
      } else {
        // The precision bounds the scan, so a text without a terminator can be printed as long as
        // the precision stays within it.
        size_t n = 0;
        while ((d.precision < 0 || n < static_cast<size_t>(d.precision)) && s[n] != 0) ++n;
        text.assign(s, n);
      }
    }
  } else if constexpr (kWide) {
    // Narrow text into a wide result.
    std::string narrow;
    if (isChar) {
      narrow.push_back(static_cast<char>(va_arg(*ap, int)));
    } else {
      const char* s = va_arg(*ap, const char*);
      narrow = s ? s : "(null)";
    }
    // Text the code page cannot convert fails the directive, and with it the whole format.
    if (!pel::ToWide(PrintCodePage(), narrow, text)) return false;
  } else {
    // Wide text into a narrow result.
    std::wstring wide;
    if (isChar) {
      wide.push_back(static_cast<wchar_t>(va_arg(*ap, wint_t)));
    } else {
      const wchar_t* s = va_arg(*ap, const wchar_t*);
      wide = s ? s : L"(null)";
    }
    if (!pel::ToNarrow(PrintCodePage(), wide, text)) return false;
  }
  // Precision counts characters of the converted result, so the cut comes after conversion; "%c"
  // ignores it.
  if (!isChar && d.precision >= 0 && text.size() > static_cast<size_t>(d.precision)) {
    text.resize(static_cast<size_t>(d.precision));
  }
  // Width is a minimum: with width 8 and a text of 5, three spaces are added, and a longer text is
  // never cut. The test also keeps the unsigned subtraction from wrapping.
  size_t pad = d.width > 0 && static_cast<size_t>(d.width) > text.size() ? d.width - text.size() : 0;
  bool left = d.flags.find('-') != std::string::npos;
  if (!left) out.append(pad, static_cast<Out>(' '));
  out += text;
  if (left) out.append(pad, static_cast<Out>(' '));
  return true;
}

// Fetches the '*' width and precision of d from ap.
void TakeStars(Directive& d, bool widthStar, bool precisionStar, va_list* ap) {
  // The order is fixed by printf's calling rule: width first, then precision, then the value
  // itself.
  if (widthStar) {
    d.width = va_arg(*ap, int);
    // A negative '*' width means left alignment: -8 becomes the '-' flag and width 8.
    if (d.width < 0) {
      d.flags.push_back('-');
      d.width = -d.width;
    }
  }
  if (precisionStar) {
    d.precision = va_arg(*ap, int);
    // A negative '*' precision counts as none given.
    if (d.precision < 0) d.precision = -1;
  }
}

// The directive's "%", flags, width and precision for snprintf.
std::string SpecOf(const Directive& d) {
  // Appended piece by piece: GCC 12 warns falsely on "literal" + string.
  std::string spec(1, '%');
  // Rebuilt from the parsed fields, so '*' values appear as digits and the length is left to the
  // helper: "%-*hd" with 8 gives "%-8", to which FormatSigned adds "lld".
  spec += d.flags;
  if (d.width >= 0) spec += std::to_string(d.width);
  if (d.precision >= 0) {
    spec += '.';
    spec += std::to_string(d.precision);
  }
  return spec;
}

// Hands one directive to the helper of its conversion family; "%n" and
// unknown conversions are refused.
template <typename Out>
bool FormatDirective(const Directive& d, va_list* ap, std::basic_string<Out>& out) {
  switch (d.conv) {
    case 'd':
    case 'i':
      return FormatSigned(SpecOf(d), d, ap, out);
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return FormatUnsigned(SpecOf(d), d, ap, out);
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return FormatFloat(SpecOf(d), d, ap, out);
    case 'p':
      return FormatPointer(SpecOf(d), ap, out);
    case 's':
    case 'S':
    case 'c':
    case 'C':
      return FormatText(d, ap, out);
    default:
      return false;
  }
}

// Appends the result to out without clearing it first, so callers pass an empty string. Returns 0
// or -1, not a length.
template <typename Out>
int Drive(const Out* format, va_list args, std::basic_string<Out>& out) {
  va_list ap;
  // The copy leaves the caller's args unconsumed. It is also needed for its address: a va_list
  // parameter may have decayed from an array to a pointer, and then &args would not be a va_list*.
  va_copy(ap, args);
  int result = 0;
  for (const Out* p = format; *p;) {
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
    TakeStars(d, widthStar, precisionStar, &ap);
    if (!FormatDirective(d, &ap, out)) {
      result = -1;
      break;
    }
  }
  va_end(ap);
  // Drops what was formatted before the failure, so a caller never sees half a result.
  if (result < 0) out.clear();
  return result;
}

}  // namespace

namespace pel::zzz_ {

bool HasCrossWidth(const char* format) { return FindCrossWidth(format); }
bool HasCrossWidth(const wchar_t* format) { return FindCrossWidth(format); }

int FormatCrossWidth(const char* format, va_list args, std::string& out) { return Drive(format, args, out); }
int FormatCrossWidth(const wchar_t* format, va_list args, std::wstring& out) { return Drive(format, args, out); }

}  // namespace pel::zzz_
