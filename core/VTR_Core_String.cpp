/*
 * Implements the non-template half of the string module: measuring, copying, comparing, wildcard
 * matching and searching of C texts, plus a few splitting helpers for String. The narrow and wide
 * searches and matches share templates in the unnamed namespace, and the exported overloads mostly
 * just pick the character type. Searches return pointers into the caller's text, so a hit holds
 * only while that text is neither changed nor freed; the String helpers turn hits into positions,
 * counts or copied text before returning. No state is kept between calls.
 */
#include "core/VTR_Core_String.h"

#include "platform/crt.h"

#include <cwchar>

namespace VTR::Core {

namespace {

// Null counts as length 0; char_traits::length itself needs a valid pointer.
template <typename CharT>
std::size_t Len(const CharT* t) {
  return t ? std::char_traits<CharT>::length(t) : 0;
}

// Character values for differences: narrow signed, wide unsigned.
inline int Value(char c) { return static_cast<signed char>(c); }
// The mask keeps the value non-negative, so the difference of two values cannot overflow an int.
inline int Value(wchar_t c) { return static_cast<int>(static_cast<std::uint32_t>(c) & 0x7FFFFFFF); }

// Returns 0 on a match, otherwise a nonzero difference. Neither pointer may be null, which is why
// WildcardCompare substitutes empty texts. Recursion happens only at a star, so its depth is
// bounded by the stars in the pattern.
template <typename CharT>
int Wildcard(const CharT* t, const CharT* p) {
  for (;;) {
    if (*p == 0) return -Value(*t);
    if (*p == '*') {
      // Tries the shortest run first and lengthens it by one character per round. For "abc"
      // against "a*c", the remaining "c" is tried on "bc", fails, then matches on "c".
      for (;;) {
        if (Wildcard(t, p + 1) == 0) return 0;
        // Tested after the recursive try, so a star can also match an empty run at the end of the
        // text, as in "ab" against "ab*".
        if (*t == 0) return Value(*t) - Value(*p);
        ++t;
      }
    }
    if ((*p == '?' && *t != 0) || *p == *t) {
      ++t;
      ++p;
      continue;
    }
    return Value(*t) - Value(*p);
  }
}

template <typename CharT>
const CharT* Forward(const CharT* text, const CharT* pattern) {
  if (text == nullptr || pattern == nullptr || *text == 0 || *pattern == 0) return nullptr;
  for (const CharT* start = text; *start; ++start) {
    const CharT* t = start;
    const CharT* p = pattern;
    while (*p && *t == *p) {
      ++t;
      ++p;
    }
    // The pattern's end is tested before the text's end: for "ab" in "cab" both are reached
    // together, and that is a hit.
    if (*p == 0) return start;
    if (*t == 0) return nullptr;  // the rest is shorter than the pattern
  }
  return nullptr;
}

template <typename CharT>
const CharT* Backward(const CharT* text, const CharT* pattern) {
  if (text == nullptr || pattern == nullptr || *text == 0 || *pattern == 0) return nullptr;
  std::size_t n = Len(text);
  std::size_t m = Len(pattern);
  // Without this check the unsigned n - m below would wrap.
  if (m > n) return nullptr;
  // Visits n - m down to 0 without the unsigned index passing below zero: n = 5 and m = 2 give
  // starts 3, 2, 1, 0.
  for (std::size_t start = n - m + 1; start-- > 0;) {
    if (std::char_traits<CharT>::compare(text + start, pattern, m) == 0) return text + start;
  }
  return nullptr;
}

template <typename CharT>
const CharT* FirstOfAny(const CharT* text, TextList<CharT> list, int* index) {
  const CharT* best = nullptr;
  int which = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CharT* hit = Forward(text, list[i]);
    // The strict comparison lets the earlier entry win a tie. In "a\r\nb" both "\r\n" and "\r" hit
    // at 1, so the longer one must be listed first to be reported. Null or empty entries never
    // hit.
    if (hit != nullptr && (best == nullptr || hit < best)) {
      best = hit;
      which = static_cast<int>(i);
    }
  }
  if (best != nullptr && index != nullptr) *index = which;
  return best;
}

}  // namespace

namespace zzz_ {

// Reached from the catch block of String_X_::Reserve, which then returns false to its caller.
void ReportResizeFailure() { DebugPrint(L"Vantor Error : Failed to resize StringBuffer.\n"); }

}  // namespace zzz_

std::size_t StrLen(const char* text) { return Len(text); }
std::size_t WStrLen(const wchar_t* text) { return Len(text); }

// Does not measure dst: the caller supplies the offset and room for offset plus the length of src
// plus one. The ranges must not overlap, because memcpy does the copy.
char* StrCatAt(char* dst, std::size_t offset, const char* src) {
  std::memcpy(dst + offset, src, Len(src) + 1);
  return dst;
}

wchar_t* StrCatAt(wchar_t* dst, std::size_t offset, const wchar_t* src) {
  std::wmemcpy(dst + offset, src, Len(src) + 1);
  return dst;
}

int StrCmp(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  // When one text is a prefix of the other, its terminator takes part: "ab" against "abc" gives 0
  // - 99 = -99.
  return Value(*a) - Value(*b);
}

int WStrCmp(const wchar_t* a, const wchar_t* b) {
  if (a == nullptr) a = L"";
  if (b == nullptr) b = L"";
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return Value(*a) - Value(*b);
}

int StrNCmp(const char* a, const char* b, std::size_t n) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (std::size_t i = 0; i < n; ++i) {
    // The sign is the reverse of StrCmp: "ab" against "ac" gives 99 - 98 = 1 here and -1 there.
    if (a[i] != b[i]) return Value(b[i]) - Value(a[i]);
    if (a[i] == 0) return 0;
  }
  return 0;
}

template <typename CharT>
static CharT* CopyN(CharT* dst, const CharT* src, std::size_t n) {
  std::size_t i = 0;
  if (src != nullptr)
    for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
  // i is at most n, so the terminator may land in dst[n]; a null src leaves i at 0 and gives an
  // empty text.
  dst[i] = 0;
  return dst;
}

char* StrCopyN(char* dst, const char* src, std::size_t n) { return CopyN(dst, src, n); }
wchar_t* WStrCopyN(wchar_t* dst, const wchar_t* src, std::size_t n) { return CopyN(dst, src, n); }
// The maximal count leaves the source's NUL as the only stop, so dst must hold the whole text and
// its terminator.
wchar_t* WStrCopy(wchar_t* dst, const wchar_t* src) { return CopyN(dst, src, static_cast<std::size_t>(-1)); }

int WildcardCompare(const char* text, const char* pattern) {
  return Wildcard(text ? text : "", pattern ? pattern : "");
}
int WildcardCompare(const wchar_t* text, const wchar_t* pattern) {
  return Wildcard(text ? text : L"", pattern ? pattern : L"");
}

const char* StrStr(const char* text, const char* pattern) { return Forward(text, pattern); }

int CountOccurrences(const char* text, const char* pattern) {
  if (text == nullptr || pattern == nullptr || *text == 0 || *pattern == 0) return -1;
  int count = 0;
  std::size_t m = Len(pattern);
  // Resumes behind the whole hit, so "aa" is counted twice in "aaaa". A pattern that does not
  // occur gives 0, not -1.
  for (const char* hit = Forward(text, pattern); hit != nullptr; hit = Forward(hit + m, pattern)) ++count;
  return count;
}

const char* FindForward(const char* text, const char* pattern) { return Forward(text, pattern); }
const wchar_t* FindForward(const wchar_t* text, const wchar_t* pattern) { return Forward(text, pattern); }
const wchar_t* FindBackward(const wchar_t* text, const wchar_t* pattern) { return Backward(text, pattern); }

const char* FindFirstOfAny(const char* text, TextList<char> list, int* index) { return FirstOfAny(text, list, index); }
const wchar_t* FindFirstOfAny(const wchar_t* text, TextList<wchar_t> list, int* index) {
  return FirstOfAny(text, list, index);
}

const wchar_t* FindLastOfAny(const wchar_t* text, TextList<wchar_t> list, int* index) {
  const wchar_t* best = nullptr;
  int which = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const wchar_t* hit = Backward(text, list[i]);
    // Start positions are compared, not ends: in "a\r\nb" the entry "\n" at 2 beats "\r\n" at 1.
    if (hit != nullptr && (best == nullptr || hit > best)) {
      best = hit;
      which = static_cast<int>(i);
    }
  }
  if (best != nullptr && index != nullptr) *index = which;
  return best;
}

// --- wide string operations -------------------------------------------------

bool StringEquals(const String& a, const String& b) { return a.Compare(b) == 0; }
bool StringEquals(const String& a, const wchar_t* b) { return a.Compare(b) == 0; }
bool StringNotEqual(const String& a, const String& b) { return a.Compare(b) != 0; }
bool StringNotEqual(const String& a, const wchar_t* b) { return a.Compare(b) != 0; }

bool IsEmpty(const String& s) { return s.Length() == 0; }
bool IsEmpty(const StringBuffer& s) { return s.Length() == 0; }

std::int64_t FindFirstOfAny(const String& s, TextList<wchar_t> list, int* index) {
  const wchar_t* hit = FirstOfAny(s.Data(), list, index);
  return hit ? hit - s.Data() : -1;
}

bool SplitAtFirstOf(String& s, TextList<wchar_t> separators, String& rest, int* index) {
  return s.SplitAtFirstOf(separators, rest, index);
}

std::int64_t TailAfterLastOf(const String& source, String& tail, TextList<wchar_t> separators, bool include) {
  // The hit points into this private copy, so it stays valid while tail is rewritten, even if tail
  // and source are the same object.
  String copy(source.Data());
  const wchar_t* hit = FindLastOfAny(copy.Data(), separators);
  if (hit == nullptr) {
    tail.Assign(L"");
    return -1;
  }
  // Skips one character whatever the separator's length. "dir/file.txt" split at "/" gives
  // "file.txt" and 8, or "/file.txt" and 9 with include; "a::b" split at "::" gives ":b" and 2.
  const wchar_t* from = include ? hit : hit + 1;
  tail.Assign(from);
  return static_cast<std::int64_t>(Len(from));
}

std::int64_t HeadBeforeFirstOf(const String& source, String& head, TextList<wchar_t> separators, bool include) {
  // Clears head up front so that the -1 return leaves it empty. head must not be the same object
  // as source, which is read only afterwards.
  head.Assign(L"");
  const wchar_t* d = source.Data();
  const wchar_t* hit = FirstOfAny(d, separators, nullptr);
  if (hit == nullptr) return -1;
  // For "key=value" and "=", the hit is at 3, so head becomes "key", or "key=" with include.
  std::size_t count = static_cast<std::size_t>(hit - d) + (include ? 1 : 0);
  head.AssignN(d, count);
  return static_cast<std::int64_t>(head.Length());
}

}  // namespace VTR::Core
