// Text: the String_X_ template over three storages (the growable wide String,
// the growable narrow StringBuffer and the fixed narrow FixedString<N>), free
// functions over C texts, the narrow/wide conversions of the selected code
// page and the number texts.
//
// Wide text is UTF-16 in wchar_t units. The text of a string is the run of
// characters before the first NUL; after an assignment a growable storage
// holds the text plus one terminator element.
//
// Equality honours patterns: a text whose first two characters are "~~" is a
// wildcard pattern ('*' any run, '?' any one character) for the rest.
#pragma once

#include "core/VTR_Core_Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace VTR::Core {

// --- lists of texts ---------------------------------------------------------

// A borrowed list of C texts (valid for the call it is passed to).
template <typename CharT>
class TextList {
 public:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
  // The list lives until the end of the call it is written in.
  TextList(std::initializer_list<const CharT*> list) : items_(list.begin()), count_(list.size()) {}
#pragma GCC diagnostic pop
  TextList(const std::vector<const CharT*>& list) : items_(list.data()), count_(list.size()) {}
  TextList(const CharT* const* items, std::size_t count) : items_(items), count_(count) {}

  std::size_t size() const { return count_; }
  const CharT* operator[](std::size_t i) const { return items_[i]; }

 private:
  const CharT* const* items_;
  std::size_t count_;
};

// --- free functions over C texts --------------------------------------------

std::size_t StrLen(const char* text);
std::size_t WStrLen(const wchar_t* text);

// Copies src with its terminator to dst + offset; returns dst.
char* StrCatAt(char* dst, std::size_t offset, const char* src);
wchar_t* StrCatAt(wchar_t* dst, std::size_t offset, const wchar_t* src);

// Null counts as empty. First differing character of a minus that of b
// (narrow characters signed, wide unsigned); 0 when equal.
int StrCmp(const char* a, const char* b);
int WStrCmp(const wchar_t* a, const wchar_t* b);
// Up to n characters; b[i] - a[i] at the first difference, else 0. For
// equality tests.
int StrNCmp(const char* a, const char* b, std::size_t n);

// Copy at most n characters (stopping at the source's NUL), always
// terminating: dst needs n + 1 elements. Return dst.
char* StrCopyN(char* dst, const char* src, std::size_t n);
wchar_t* WStrCopyN(wchar_t* dst, const wchar_t* src, std::size_t n);
wchar_t* WStrCopy(wchar_t* dst, const wchar_t* src);

// 0 when text matches pattern ('*' any run, '?' any one character).
int WildcardCompare(const char* text, const char* pattern);
int WildcardCompare(const wchar_t* text, const wchar_t* pattern);

// First occurrence of pattern; null when either is empty.
const char* StrStr(const char* text, const char* pattern);
// Non-overlapping occurrences from the left; -1 when either is empty.
int CountOccurrences(const char* text, const char* pattern);

// First / last occurrence; null when either is null or empty.
const char* FindForward(const char* text, const char* pattern);
const wchar_t* FindForward(const wchar_t* text, const wchar_t* pattern);
const wchar_t* FindBackward(const wchar_t* text, const wchar_t* pattern);

// Earliest occurrence of any listed text (ties: the one listed first), null
// when none; *index (when given) names the text found.
const char* FindFirstOfAny(const char* text, TextList<char> list, int* index = nullptr);
const wchar_t* FindFirstOfAny(const wchar_t* text, TextList<wchar_t> list, int* index = nullptr);
// The occurrence that starts latest (ties: the one listed first).
const wchar_t* FindLastOfAny(const wchar_t* text, TextList<wchar_t> list, int* index = nullptr);

namespace zzz_ {

template <typename CharT>
inline int CompareText(const CharT* a, const CharT* b) {
  if constexpr (std::is_same_v<CharT, char>) {
    return StrCmp(a, b);
  } else {
    return WStrCmp(a, b);
  }
}

template <typename CharT>
inline bool IsPattern(const CharT* t) {
  return t != nullptr && t[0] == '~' && t[1] == '~';
}

// The pattern rule of string equality.
template <typename CharT>
inline int ComparePattern(const CharT* a, const CharT* b) {
  static const CharT kEmpty[1] = {0};
  if (a == nullptr) a = kEmpty;
  if (b == nullptr) b = kEmpty;
  bool pa = IsPattern(a);
  bool pb = IsPattern(b);
  if (!pa && !pb) return CompareText(a, b);
  if (pa && !pb) return -WildcardCompare(b, a + 2);
  if (!pa && pb) return WildcardCompare(a, b + 2);
  if (WildcardCompare(a + 2, b + 2) == 0) return 0;
  return -WildcardCompare(b + 2, a + 2);
}

template <typename CharT, std::size_t N>
struct FixedStorage {
  static constexpr std::size_t kCapacity = N;
  CharT data_[N] = {};

  bool reserve(std::size_t n) { return n <= N; }
  bool resize(std::size_t n) { return n <= N; }
  CharT* data() { return data_; }
  const CharT* data() const { return data_; }
  std::size_t size() const { return N; }
};

void ReportResizeFailure();

}  // namespace zzz_

// --- the text template ------------------------------------------------------

template <typename CharT, typename S>
class String_X_ {
 public:
  static constexpr bool kFixed = requires { S::kCapacity; };
  using CharType = CharT;
  using Storage = S;

  String_X_() = default;
  String_X_(const CharT* text) { Assign(text); }
  String_X_(std::basic_string_view<CharT> text) { AssignN(text.data(), text.size()); }

  // Makes room for n characters plus a terminator and sets the element count
  // to n. False (text unchanged) when refused or out of memory.
  bool Reserve(std::size_t n) {
    if constexpr (kFixed) {
      return storage_.reserve(n + 1) && storage_.resize(n);
    } else {
      try {
        storage_.reserve(n + 1);
        storage_.resize(n);
        return true;
      } catch (...) {
        zzz_::ReportResizeFailure();
        return false;
      }
    }
  }

  // Null gives the empty text; a text that does not fit leaves the old one.
  void Assign(const CharT* text) {
    if (text == nullptr) {
      if (Reserve(1)) storage_.data()[0] = 0;
      return;
    }
    AssignN(text, std::char_traits<CharT>::length(text));
  }

  // At most count characters of text (fewer when it ends earlier). Returns
  // the element count reserved (characters plus one), 0 for a null text or
  // a refusal.
  std::size_t AssignN(const CharT* text, std::size_t count) {
    if (text == nullptr) {
      Assign(nullptr);
      return 0;
    }
    std::size_t len = 0;
    while (len < count && text[len] != 0) ++len;
    if (Aliases(text)) {
      std::basic_string<CharT> copy(text, len);
      return AssignN(copy.c_str(), len);
    }
    if (!Reserve(len + 1)) return 0;
    CharT* d = storage_.data();
    std::char_traits<CharT>::copy(d, text, len);
    d[len] = 0;
    return len + 1;
  }

  void Append(const CharT* text) {
    if (text == nullptr) return;
    std::size_t len = std::char_traits<CharT>::length(text);
    if (Aliases(text)) {
      std::basic_string<CharT> copy(text, len);
      Append(copy.c_str());
      return;
    }
    std::size_t n = Length();
    if (!Reserve(n + len + 1)) return;
    CharT* d = storage_.data();
    std::char_traits<CharT>::copy(d + n, text, len);
    d[n + len] = 0;
  }
  template <typename S2>
  void Append(const String_X_<CharT, S2>& other) {
    Append(other.Data());
  }

  // Characters before the first NUL (never beyond the storage).
  std::size_t Length() const {
    const CharT* d = storage_.data();
    if (d == nullptr) return 0;
    if constexpr (kFixed) {
      std::size_t n = 0;
      while (n < S::kCapacity && d[n] != 0) ++n;
      return n;
    } else {
      return std::char_traits<CharT>::length(d);
    }
  }

  CharT* Data() { return storage_.data(); }
  const CharT* Data() const { return storage_.data(); }
  std::size_t StorageSize() const { return storage_.size(); }

  // Element index when below the storage size, else the terminator ending
  // the text.
  CharT* PointerAt(std::size_t index) { return At(index, __LINE__); }
  const CharT* PointerAt(std::size_t index) const { return const_cast<String_X_*>(this)->At(index, __LINE__); }
  CharT& operator[](std::size_t index) { return *At(index, __LINE__); }
  const CharT& operator[](std::size_t index) const { return *const_cast<String_X_*>(this)->At(index, __LINE__); }

  // 0 when equal by the pattern rule.
  int Compare(const CharT* other) const { return zzz_::ComparePattern(Data(), other); }
  template <typename S2>
  int Compare(const String_X_<CharT, S2>& other) const {
    return zzz_::ComparePattern(Data(), other.Data());
  }

  bool operator==(const CharT* other) const { return Compare(other) == 0; }
  template <typename S2>
  bool operator==(const String_X_<CharT, S2>& other) const {
    return Compare(other) == 0;
  }

  String_X_& operator+=(const CharT* text) {
    Append(text);
    return *this;
  }

  // Keeps the first n characters (growable storages).
  void Truncate(std::size_t n) requires(!kFixed) {
    if (Length() > n) Reserve(n);
  }

  // The text as a view / a standard string (up to the first NUL).
  std::basic_string_view<CharT> View() const {
    return std::basic_string_view<CharT>(Data() ? Data() : Empty(), Length());
  }
  std::basic_string<CharT> Str() const { return std::basic_string<CharT>(View()); }

  // The separator split of a growable string: finds the earliest listed
  // separator; rest receives what follows it, this keeps what precedes it.
  // False, nothing changed, when none occurs.
  bool SplitAtFirstOf(TextList<CharT> separators, String_X_& rest, int* index = nullptr) requires(!kFixed) {
    int which = -1;
    const CharT* d = Data();
    const CharT* hit = FindFirstOfAny(d, separators, &which);
    if (hit == nullptr) return false;
    std::size_t at = static_cast<std::size_t>(hit - d);
    std::size_t after = at + std::char_traits<CharT>::length(separators[static_cast<std::size_t>(which)]);
    std::size_t len = Length();
    if (!rest.Reserve(len - after + 1)) return false;
    rest.AssignN(d + after, len - after);
    Reserve(at + 1);
    storage_.data()[at] = 0;
    if (index) *index = which;
    return true;
  }

  // Decimal text of value (wide).
  static String_X_<wchar_t, std::wstring> FromInt(int value);

 protected:
  S storage_;

 private:
  static const CharT* Empty() {
    static const CharT kEmpty[1] = {0};
    return kEmpty;
  }

  bool Aliases(const CharT* text) const {
    const CharT* d = storage_.data();
    if (d == nullptr) return false;
    std::less_equal<const CharT*> le;
    return le(d, text) && le(text, d + storage_.size());
  }

  CharT* At(std::size_t index, int line) {
    CharT* d = storage_.data();
    if (d == nullptr) {
      throw Exception<std::out_of_range>("nullポインタを参照しました", VTR_CORE_FILE, line);
    }
    if (index < storage_.size()) return d + index;
    return d + Length();
  }
};

// The wide string of the GUI, paths and messages.
using String = String_X_<wchar_t, std::wstring>;
// The growable narrow string (line buffers, shader source).
using StringBuffer = String_X_<char, std::string>;

bool StringEquals(const String& a, const String& b);
bool StringEquals(const String& a, const wchar_t* b);
bool StringNotEqual(const String& a, const String& b);
bool StringNotEqual(const String& a, const wchar_t* b);
template <typename CharT, typename S>
inline bool operator!=(const String_X_<CharT, S>& a, const CharT* b) {
  return a.Compare(b) != 0;
}
template <typename CharT, typename S, typename S2>
inline bool operator!=(const String_X_<CharT, S>& a, const String_X_<CharT, S2>& b) {
  return a.Compare(b) != 0;
}

// True when no character precedes the first NUL.
bool IsEmpty(const String& s);
bool IsEmpty(const StringBuffer& s);

// Character position of the earliest listed text, -1 when none.
std::int64_t FindFirstOfAny(const String& s, TextList<wchar_t> list, int* index = nullptr);
// s keeps what precedes the earliest separator, rest receives what follows.
bool SplitAtFirstOf(String& s, TextList<wchar_t> separators, String& rest, int* index = nullptr);
// tail: from one past the start of the latest separator (or from its start
// with include); returns the characters given, -1 (empty tail) when none.
std::int64_t TailAfterLastOf(const String& source, String& tail, TextList<wchar_t> separators, bool include);
// head: the characters before the earliest separator (one more with
// include); returns their count, -1 (empty head) when none.
std::int64_t HeadBeforeFirstOf(const String& source, String& head, TextList<wchar_t> separators, bool include);

// --- fixed strings ----------------------------------------------------------

// N characters inline and nothing else; holds at most N - 2 characters
// (the assignment reserves the terminator plus one). A text that does not
// fit is refused and the old text stays.
template <std::size_t N>
class FixedString : public String_X_<char, zzz_::FixedStorage<char, N>> {
  using Base = String_X_<char, zzz_::FixedStorage<char, N>>;

 public:
  FixedString() = default;
  FixedString(const char* text) { Base::Append(text); }
  template <std::size_t M>
  FixedString(const FixedString<M>& other) {
    Base::Append(other.Data());
  }
  FixedString(const std::string& text) { Base::Append(text.c_str()); }
  explicit FixedString(int value) { Append(value); }
  FixedString(const FixedString&) = default;
  FixedString& operator=(const FixedString&) = default;
  // Assignment of a text: refused (old text kept) when it does not fit.
  FixedString& operator=(const char* text) {
    this->Assign(text);
    return *this;
  }

  using Base::Append;
  template <std::size_t M>
  void Append(const FixedString<M>& other) {
    Base::Append(other.Data());
  }
  void Append(const std::string& text) { Base::Append(text.c_str()); }
  void Append(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    Base::Append(buffer);
  }

  FixedString operator+(const char* text) const {
    FixedString r(*this);
    r.Append(text);
    return r;
  }
  template <std::size_t M>
  FixedString operator+(const FixedString<M>& other) const {
    FixedString r(*this);
    r.Append(other.Data());
    return r;
  }

  // dst receives the characters [a, b) (b lowered to N - 1, and to the end
  // of the text); empty when a is not below b.
  template <typename Dst>
  void Substring(Dst& dst, std::size_t a, std::size_t b) const {
    if (b >= N) b = N - 1;
    std::size_t len = this->Length();
    if (b > len) b = len;
    if (a >= b) {
      dst.Assign("");
      return;
    }
    char part[N];
    std::memcpy(part, this->Data() + a, b - a);
    part[b - a] = 0;
    dst.Assign(part);
  }

  // Removes the characters a..b inclusive (b lowered to the last one).
  void Erase(std::ptrdiff_t a, std::ptrdiff_t b) {
    std::ptrdiff_t len = static_cast<std::ptrdiff_t>(this->Length());
    if (a < 0) a = 0;
    if (b > len - 1) b = len - 1;
    if (b < a) return;
    char* d = this->Data();
    std::size_t from = static_cast<std::size_t>(b) + 1;
    std::size_t to = static_cast<std::size_t>(a);
    std::size_t end = static_cast<std::size_t>(len);
    if (from > end || end >= N) return;
    std::memmove(d + to, d + from, end - from + 1);  // with the terminator
  }
  // Drops the last n characters.
  void RemoveTail(std::ptrdiff_t n) {
    std::ptrdiff_t len = static_cast<std::ptrdiff_t>(this->Length());
    Erase(len - n, len - 1);
  }

  bool IsEmpty() const { return this->Compare("") == 0; }
  static constexpr std::size_t Capacity() { return N; }
};

using FixedString4 = FixedString<4>;
using FixedString8 = FixedString<8>;
using FixedString16 = FixedString<16>;
using FixedString32 = FixedString<32>;
using FixedString36 = FixedString<36>;
using FixedString40 = FixedString<40>;
using FixedString64 = FixedString<64>;
using FixedString68 = FixedString<68>;
using FixedString128 = FixedString<128>;

// --- conversions between narrow and wide text ------------------------------
//
// Narrow text is in the code page the caller selected beforehand with
// crt_setlocale (platform/crt.h): "ja_JP.UTF-8" for UTF-8, "JPN" / "jpn" for
// Shift_JIS (code page 932). A text the code page cannot express throws
// Exception<std::exception> naming the problem.

std::string WStringToString(const String& text);
std::string WideToString(const String& text);
std::string WStringToString(const wchar_t* text);
String ToWString(const char* text);
String StringToWide(const char* text);

// --- number text ------------------------------------------------------------

// value in decimal, at least width characters: padded with zeros (zero flag,
// after the sign) or blanks (before the sign). With the sign flag a positive
// value gets a plus sign. Widths above 255 count as 255.
String ToWStringPadded(int value, bool sign, int width, bool zero);

// Bounded formatting of one number; the formatter's result (-1, empty
// buffer, when it does not fit).
int FormatInt(char* buffer, std::size_t size, int value);
int FormatInt(wchar_t* buffer, std::size_t size, int value);
int FormatInt(wchar_t* buffer, std::size_t size, unsigned int value);
int FormatInt(wchar_t* buffer, std::size_t size, std::uint64_t value);
int FormatDouble(char* buffer, std::size_t size, float value);
int FormatDouble(wchar_t* buffer, std::size_t size, double value);
template <typename CharT, std::size_t N, typename V>
inline int FormatInt(CharT (&buffer)[N], V value) {
  return FormatInt(buffer, N, value);
}
template <typename CharT, std::size_t N, typename V>
inline int FormatDouble(CharT (&buffer)[N], V value) {
  return FormatDouble(buffer, N, value);
}

// One double through a printf format, into a string of exactly the length
// needed.
std::string FormatDoubleToString(const char* format, double value);

namespace zzz_ {
String FromInt(int value);
}

template <typename CharT, typename S>
String_X_<wchar_t, std::wstring> String_X_<CharT, S>::FromInt(int value) {
  return zzz_::FromInt(value);
}

}  // namespace VTR::Core
