// Code pages: the process-wide selection (crt_setlocale, _wsetlocale), the
// conversions between it and UTF-16 (mbstowcs_s, wcstombs_s, over iconv),
// and UTF-8 for the names and texts the platform hands to Linux.
#include "platform/crt.h"

#include "platform/kernel.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <string>

// --- code pages -------------------------------------------------------------

namespace {

// Held as an int and read anew by each conversion that follows the selection, so a change takes
// effect from the next call on, in every thread.
std::atomic<int> g_codePage{static_cast<int>(pel::CodePage::Bytes)};

// The names returned are accepted again by ParseLocaleName, so a caller can query the selection,
// change it and restore it with the saved name. They are literals and need no freeing.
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
  // The length is compared first, because s.size() - n would wrap around for a text shorter than
  // the tail.
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Folds ASCII letters by hand, independent of any C library locale, then compares: "ja_JP.UTF-8"
// becomes "ja_jp.utf-8" and matches by its ending. *page is written only on success.
bool ParseLocaleName(const char* name, pel::CodePage* page) {
  std::string s;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    s.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  if (s.empty() || EndsWith(s, ".utf-8") || EndsWith(s, ".utf8") || s == "utf-8" || s == "utf8") {
    // The empty name is the user's default, UTF-8 on this platform.
    *page = pel::CodePage::Utf8;
    return true;
  }
  // These are whole-name matches, so another encoding such as "ja_JP.eucJP" falls through to the
  // failure at the end.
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

const char* crt_setlocale(int category, const char* locale) {
  if (locale == nullptr) return CodePageName(pel::CurrentCodePage());
  pel::CodePage page;
  // The name is parsed before the category is looked at, so an unknown name gives null even for a
  // category that has no effect here.
  if (!ParseLocaleName(locale, &page)) return nullptr;
  if (AffectsCodePage(category)) pel::SetCodePage(page);
  return CodePageName(page);
}

const wchar_t* _wsetlocale(int category, const wchar_t* locale) {
  if (locale == nullptr) return CodePageNameW(pel::CurrentCodePage());
  std::string narrow;
  for (const wchar_t* p = locale; *p; ++p) {
    // The accepted names are plain ASCII, so any other unit means an unknown name. wchar_t can be
    // signed, hence the lower bound as well.
    if (*p <= 0 || *p > 0x7F) return nullptr;
    narrow.push_back(static_cast<char>(*p));
  }
  pel::CodePage page;
  if (!ParseLocaleName(narrow.c_str(), &page)) return nullptr;
  if (AffectsCodePage(category)) pel::SetCodePage(page);
  return CodePageNameW(page);
}

namespace {

// How a conversion ended: all input used, output limit reached with input left over, or input that
// cannot be converted (also reported when iconv offers no converter).
enum class Step { Done, Full, Bad };

// iconv descriptors per thread (a descriptor keeps state and is not shared).
struct IconvCache {
  // Slots 0 and 1 are CP932 to and from UTF-16, slots 2 and 3 the same for UTF-8. The value -1,
  // which iconv_open returns on failure, marks a slot that is not open.
  iconv_t cd[4];
  IconvCache() {
    for (auto& c : cd) c = reinterpret_cast<iconv_t>(-1);
  }
  // Runs when the owning thread ends and closes just the descriptors that thread opened.
  ~IconvCache() {
    for (auto& c : cd)
      if (c != reinterpret_cast<iconv_t>(-1)) iconv_close(c);
  }
  // Opens a descriptor on first need and reuses it later. CodePage::Bytes must not be passed, as
  // it would be taken for UTF-8; Decode and Encode deal with it beforehand. A failed open leaves
  // -1, so the next call tries again.
  iconv_t Get(pel::CodePage page, bool toWide) {
    int i = (page == pel::CodePage::Cp932 ? 0 : 2) + (toWide ? 0 : 1);
    if (cd[i] == reinterpret_cast<iconv_t>(-1)) {
      const char* cp = page == pel::CodePage::Cp932 ? "CP932" : "UTF-8";
      // Naming the byte order keeps iconv from writing a byte order mark, and matches uint16_t
      // units on a little-endian machine.
      cd[i] = toWide ? iconv_open("UTF-16LE", cp) : iconv_open(cp, "UTF-16LE");
      if (cd[i] == reinterpret_cast<iconv_t>(-1)) {
        OutputDebugStringA("platform: iconv cannot convert between UTF-16 and the selected code page\n");
        return cd[i];
      }
    }
    // Puts the descriptor back into its initial state, so that a conversion abandoned halfway
    // cannot affect this one.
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
    // Every byte becomes one unit by way of unsigned char, so 0xE9 gives 0x00E9 and not a
    // sign-extended value.
    size_t n = len < cap ? len : cap;
    if (out)
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(src[i]));
    *produced = n;
    return n < len ? Step::Full : Step::Done;
  }
  iconv_t cd = t_iconv.Get(page, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) return Step::Bad;
  char* in = const_cast<char*>(src);
  size_t inLeft = len;
  // iconv writes 16-bit units, while wchar_t is wider on Linux, so the output passes through this
  // buffer and is widened one unit at a time.
  uint16_t chunk[512];
  while (inLeft > 0) {
    size_t room = cap - *produced;
    // Reached only with input left, so text that fills the limit exactly still ends as Done.
    if (room == 0) return Step::Full;
    size_t units = room < 512 ? room : 512;
    char* o = reinterpret_cast<char*>(chunk);
    size_t oLeft = units * 2;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    // Saved at once, before another call can change errno.
    int err = errno;
    size_t got = (units * 2 - oLeft) / 2;
    if (out)
      for (size_t i = 0; i < got; ++i) out[*produced + i] = static_cast<wchar_t>(chunk[i]);
    *produced += got;
    if (r == static_cast<size_t>(-1)) {
      // E2BIG normally means that the chunk is full: iconv has already moved the input forward, so
      // the loop goes on from there. If nothing was produced, a further pass could make no
      // progress either.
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
      // A unit above 0xFF has no byte form in this mode, and it fails the whole text rather than
      // being cut to its low byte.
      if (u > 0xFF) return Step::Bad;
      if (*produced == cap) return Step::Full;
      if (out) out[*produced] = static_cast<char>(u);
      ++*produced;
    }
    return Step::Done;
  }
  iconv_t cd = t_iconv.Get(page, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) return Step::Bad;
  // Takes the bytes when out is null and only their number is wanted.
  char scratch[1024];
  uint16_t chunk[256];
  size_t pos = 0;
  while (pos < len) {
    size_t n = len - pos < 256 ? len - pos : 256;
    // Keep a surrogate pair inside one chunk.
    if (pos + n < len && n > 1) {
      unsigned last = static_cast<unsigned>(src[pos + n - 1]);
      // A chunk ending in a high surrogate would look incomplete to iconv and fail as Bad. With
      // 300 units and such a unit at index 255, the first chunk takes 255 units and the second
      // starts with the pair.
      if (last >= 0xD800 && last <= 0xDBFF) --n;
    }
    for (size_t i = 0; i < n; ++i) {
      unsigned u = static_cast<unsigned>(src[pos + i]);
      // Narrowing to 16 bits would silently turn such a value into a different character.
      if (u > 0xFFFF) return Step::Bad;
      chunk[i] = static_cast<uint16_t>(u);
    }
    char* in = reinterpret_cast<char*>(chunk);
    size_t inLeft = n * 2;
    while (inLeft > 0) {
      size_t room = cap - *produced;
      if (room == 0) return Step::Full;
      char* o = out ? out + *produced : scratch;
      // Counting is bound by the same limit as writing, in portions of at most the scratch size.
      size_t oLeft = out ? room : (room < sizeof scratch ? room : sizeof scratch);
      size_t before = oLeft;
      size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
      int err = errno;
      size_t got = before - oLeft;
      *produced += got;
      if (r == static_cast<size_t>(-1)) {
        if (err == E2BIG) {
          // With no byte produced, the next character is larger than the room left. After some
          // progress the loop tries again with what remains, and ends here or at the check for no
          // room.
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
  // Cleared first, so that every error return leaves a count of 0.
  if (returned) *returned = 0;
  // Destination and size must agree: both given, or null with 0 to ask for the needed size.
  if ((dst == nullptr && size != 0) || (dst != nullptr && size == 0)) return EINVAL;
  if (src == nullptr) {
    if (dst) dst[0] = 0;
    return EINVAL;
  }
  // Read once, so the whole text is converted in one code page even if another thread changes the
  // selection.
  pel::CodePage page = pel::CurrentCodePage();
  size_t len = std::char_traits<From>::length(src);
  size_t produced = 0;
  if (dst == nullptr) {
    // Measuring ignores count and sets no limit: "abc" reports 4, terminator included.
    Step s = convert(page, src, len, nullptr, static_cast<size_t>(-1), &produced);
    if (s == Step::Bad) return EILSEQ;
    if (returned) *returned = produced + 1;
    return 0;
  }
  bool truncate = count == _TRUNCATE;
  bool limited = !truncate && count < size;
  // One unit stays reserved for the terminator. For "abcdef" and size 4, a count of 3 stores "abc"
  // and returns 0, _TRUNCATE stores "abc" and returns STRUNCATE, and a count of 6 empties the
  // buffer and returns ERANGE.
  size_t cap = limited ? count : size - 1;
  Step s = convert(page, src, len, dst, cap, &produced);
  if (s == Step::Bad) {
    // The conversion may already have stored the part before the bad character, so the buffer is
    // emptied.
    dst[0] = 0;
    return EILSEQ;
  }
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

namespace pel {

bool ToWide(CodePage page, std::string_view text, std::wstring& out) {
  // One unit per byte is enough: a CP932 character gives one unit from one or two bytes, and a
  // four-byte UTF-8 sequence gives two.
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

bool ToNarrow(CodePage page, std::wstring_view text, std::string& out) {
  // Four bytes per unit is more than either code page needs: UTF-8 takes at most three for a
  // single unit and four for a surrogate pair.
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

// --- UTF-8 --------------------------------------------------------------------

void AppendUtf8(std::string& out, unsigned cp) {
  // The value picks the length, and each following byte carries six bits: 0x3042 becomes E3 81 82.
  // Surrogates are not filtered here, so callers replace them first.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf16ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned u = static_cast<unsigned>(text[i]);
    if (u > 0xFFFF) {
      // Not a UTF-16 unit.
      AppendUtf8(out, 0xFFFD);
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && static_cast<unsigned>(text[i + 1]) >= 0xDC00 &&
               static_cast<unsigned>(text[i + 1]) <= 0xDFFF) {
      unsigned lo = static_cast<unsigned>(text[i + 1]);
      // Ten bits come from each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((u & 0x3FF) << 10) + (lo & 0x3FF));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::wstring Utf8ToUtf16(std::string_view text) {
  std::wstring out;
  // Enough for the whole result, since no sequence yields more units than it has bytes.
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned b0 = p[i];
    unsigned cp = 0xFFFD;
    size_t len = 1;
    // The smallest code point that needs this length; anything below it is an overlong form and is
    // rejected, such as C0 80 for 0.
    unsigned min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
      // Marks a byte that cannot start a sequence: a stray continuation byte or one from 0xF8 up.
      len = 0;
    }
    if (len > 1) {
      // A sequence running past the end fails here, before any byte beyond the text is read.
      bool ok = i + len <= n;
      for (size_t k = 1; ok && k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
          ok = false;
        else
          cp = (cp << 6) | (p[i + k] & 0x3F);
      }
      if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
        // Only the lead byte is consumed, so the bytes after it are examined afresh: E3 41 gives
        // U+FFFD and then "A".
        len = 1;
      }
    } else if (len == 0) {
      cp = 0xFFFD;
      len = 1;
    }
    if (cp >= 0x10000) {
      // Splits the value into ten high and ten low bits: 0x1F600 leaves 0xF600, which gives D83D
      // and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(cp));
    }
    i += len;
  }
  return out;
}

}  // namespace pel
