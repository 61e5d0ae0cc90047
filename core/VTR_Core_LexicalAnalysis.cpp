/*
 * Splits a byte text into tokens, starting each one by decoding the character at the current
 * position and looking up its class. ReadToken first tries the registered quotes, then the
 * comments, and otherwise takes the run of characters sharing that class. Classes come from a
 * per-object ASCII array, a sorted override list and a shared default table, so class and
 * delimiter setup has to precede the reads it should affect. NextToken, SkipToken and Tokenize all
 * go through ReadToken and share one position, line and column.
 */
#include "core/VTR_Core_LexicalAnalysis.h"

#include "core/VTR_Core_Exception.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

namespace VTR::Core {

namespace {

// One process-wide table, built on first use and read-only afterwards: every
// ASCII code is its own class, everything above is NonAscii. Analysers keep
// their changes to it locally, so building one costs no table copy.
const std::int32_t* DefaultClassTable() {
  // A function-local static is initialised once even when several threads arrive together. The
  // table takes 0x110000 entries of four bytes, about 4.25 MiB, which is why it is shared.
  static const std::unique_ptr<std::int32_t[]> table = [] {
    auto t = std::make_unique<std::int32_t[]>(LexicalAnalysis::kTableSize);
    for (std::int32_t i = 0; i < LexicalAnalysis::kTableSize; ++i) {
      t[i] = i < 128 ? i : LexicalAnalysis::NonAscii;
    }
    return t;
  }();
  return table.get();
}

// The closing 0 ends the list for SetCharClasses, so NUL itself does not become a blank. The line
// feed is left out because it gets the Newline class.
constexpr const char kBlanks[] = {' ', 0x07, 0x08, 0x0C, '\t', 0x0B, '\r', 0};

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes 0xA1 to 0xDF are single-byte half-width katakana and must not take the next byte with
// them.
bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// Decodes the character at p, with `left` bytes (at least one) available. The result is at
// least one byte and never runs past the end; malformed input yields -1,
// which classes as NonAscii.
std::size_t DecodeChar(const unsigned char* p, std::size_t left, std::uint64_t encoding, std::int32_t& codePoint) {
  switch (encoding) {
    case LexicalAnalysis::UTF16: {
      if (left < 2) {
        codePoint = -1;
        return left;
      }
      const std::int32_t unit = p[0] | (p[1] << 8);
      // A high surrogate joins only with a low one after it: units D83D DE00 give 0x10000 + 0xF400
      // + 0x200 = 0x1F600. An unpaired surrogate falls through and is returned as its own unit
      // value.
      if (unit >= 0xD800 && unit <= 0xDBFF && left >= 4) {
        const std::int32_t low = p[2] | (p[3] << 8);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          codePoint = 0x10000 + ((unit & 0x3FF) << 10) + (low & 0x3FF);
          return 4;
        }
      }
      codePoint = unit;
      return 2;
    }
    case LexicalAnalysis::ShiftJIS:
      if (IsSjisLead(p[0]) && left >= 2) {
        // The code is the two bytes in memory order with the lead byte low, not a Unicode value:
        // bytes 82 A0 give 0xA082. As a lead byte is at least 0x81, a pair never lands in the
        // ASCII classes.
        codePoint = (p[1] << 8) | p[0];
        return 2;
      }
      codePoint = p[0];
      return 1;
    default: {
      const unsigned char b0 = p[0];
      if (b0 < 0x80) {
        codePoint = b0;
        return 1;
      }
      std::size_t n = 0;
      std::int32_t cp = 0;
      if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
      } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
      } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
      }
      // A stray byte or a cut sequence is one byte of its own, so that it
      // never swallows the ASCII character after it.
      if (n == 0 || n > left) {
        codePoint = -1;
        return 1;
      }
      for (std::size_t i = 1; i < n; ++i) {
        if (!IsContinuation(p[i])) {
          codePoint = -1;
          return 1;
        }
        // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
        cp = (cp << 6) | (p[i] & 0x3F);
      }
      codePoint = cp;
      return n;
    }
  }
}

}  // namespace

LexicalAnalysis::LexicalAnalysis(const void* source, std::size_t length, std::uint64_t encoding, bool throwAtEnd)
    : encoding_(encoding <= ShiftJIS ? encoding : UTF8), throwAtEnd_(throwAtEnd) {
  const std::int32_t* defaults = DefaultClassTable();
  std::copy(defaults, defaults + ascii_.size(), ascii_.begin());
  // A null source leaves the text empty, so the analyser is at its end from the start.
  if (source != nullptr) {
    const char* bytes = static_cast<const char*>(source);
    if (length == kNulTerminated) {
      length = std::strlen(bytes);
    }
    text_.assign(bytes, length);
  }
}

LexicalAnalysis::LexicalAnalysis(std::string_view source, std::uint64_t encoding, bool throwAtEnd)
    : LexicalAnalysis(source.data(), source.size(), encoding, throwAtEnd) {}

std::size_t LexicalAnalysis::Decode(std::size_t at, std::int32_t& codePoint) const {
  return DecodeChar(reinterpret_cast<const unsigned char*>(text_.data()) + at, text_.size() - at, encoding_, codePoint);
}

std::int32_t LexicalAnalysis::GetCharClass(std::int32_t codePoint) const {
  if (codePoint >= 0 && codePoint < static_cast<std::int32_t>(ascii_.size())) {
    return ascii_[codePoint];
  }
  // Malformed input arrives here as -1, and a four-byte UTF-8 sequence can decode to a value
  // beyond the table; neither may be used as an index.
  if (codePoint < 0 || codePoint >= kTableSize) {
    return NonAscii;
  }
  if (!overrides_.empty()) {
    auto it = std::lower_bound(overrides_.begin(), overrides_.end(), codePoint,
                               [](const auto& entry, std::int32_t cp) { return entry.first < cp; });
    if (it != overrides_.end() && it->first == codePoint) {
      return it->second;
    }
  }
  return DefaultClassTable()[codePoint];
}

std::int32_t LexicalAnalysis::ClassAt(std::size_t at, std::size_t& length) const {
  std::int32_t cp = 0;
  length = Decode(at, cp);
  return GetCharClass(cp);
}

void LexicalAnalysis::SetClass(std::int32_t codePoint, std::int32_t cls) {
  if (codePoint < 0 || codePoint >= kTableSize) {
    return;
  }
  if (cls == -1) {
    cls = codePoint;
  }
  if (codePoint < static_cast<std::int32_t>(ascii_.size())) {
    ascii_[codePoint] = cls;
    return;
  }
  // Inserting at the lower bound keeps the list sorted, which the binary search in GetCharClass
  // relies on. A second setting for the same code point replaces the first.
  auto it = std::lower_bound(overrides_.begin(), overrides_.end(), codePoint,
                             [](const auto& entry, std::int32_t cp) { return entry.first < cp; });
  if (it != overrides_.end() && it->first == codePoint) {
    it->second = cls;
  } else {
    overrides_.insert(it, {codePoint, cls});
  }
}

void LexicalAnalysis::SetCharClass(const char* ch, std::int32_t cls) {
  if (ch == nullptr) {
    return;
  }
  // Read no further than the character: up to its NUL terminator in the
  // narrow encodings; in UTF-16 one unit, and the next one only after a
  // high surrogate.
  std::size_t len = 0;
  if (encoding_ == UTF16) {
    const unsigned unit0 = static_cast<unsigned char>(ch[0]) | (static_cast<unsigned char>(ch[1]) << 8);
    len = (unit0 >= 0xD800 && unit0 <= 0xDBFF) ? 4 : 2;
  } else {
    len = strnlen(ch, 4);
  }
  // An empty narrow string leaves this at 0, so the class then goes to NUL. A malformed character
  // gives -1, which SetClass ignores.
  std::int32_t cp = 0;
  if (len > 0) {
    DecodeChar(reinterpret_cast<const unsigned char*>(ch), len, encoding_, cp);
  }
  SetClass(cp, cls);
}

void LexicalAnalysis::SetCharClass(int code, std::int32_t cls) { SetClass(code, cls); }

void LexicalAnalysis::SetCharClasses(const char* chars, std::int32_t cls) {
  if (chars == nullptr) {
    return;
  }
  for (const char* p = chars; *p != '\0'; ++p) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and SetClass
    // would drop them.
    SetClass(static_cast<unsigned char>(*p), cls);
  }
}

void LexicalAnalysis::SetCharClasses(const wchar_t* chars, std::int32_t cls) {
  if (chars == nullptr) {
    return;
  }
  for (const wchar_t* p = chars; *p != L'\0'; ++p) {
    SetClass(static_cast<std::int32_t>(*p & 0xFFFF), cls);
  }
}

void LexicalAnalysis::AddQuote(std::string_view opener, std::string_view closer) {
  quotes_.emplace_back(std::string(opener), std::string(closer));
}

void LexicalAnalysis::AddComment(std::string_view opener, std::string_view closer) {
  comments_.emplace_back(std::string(opener), std::string(closer));
}

// Drops the quotes and comments registered before, but keeps earlier classes of characters it does
// not name.
void LexicalAnalysis::SetupTagSyntax() {
  SetCharClasses(kBlanks, Blank);
  SetClass('\n', Newline);
  SetCharClasses("_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", Word);
  SetCharClasses("0123456789", Digits);
  ClearComments();
  AddComment("/*", "*/");
  AddLineComment("//");
  ClearQuotes();
  AddQuote("\"", "\"");
}

// Signs and the point are Word characters here, so "-12.5" is one token. Registered quotes and
// comments stay in force.
void LexicalAnalysis::SetupWordSyntax() {
  SetCharClasses(kBlanks, Blank);
  SetClass('\n', Newline);
  SetCharClasses("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-*/_.", Word);
}

// Tries one delimiter pair at start: None when the opener is not there, Open when the text ends
// before the closer. On Closed, length covers opener, content and closer; the two lengths are set
// only then.
LexicalAnalysis::MatchResult LexicalAnalysis::MatchPair(std::size_t start, const Pair& pair, bool quoteMode,
                                                        std::size_t& length, std::size_t& closerLength) const {
  const std::string& opener = pair.first;
  const std::string& closer = pair.second;
  const std::size_t end = text_.size();
  if (opener.empty() || end - start < opener.size() || text_.compare(start, opener.size(), opener) != 0) {
    return MatchResult::None;
  }
  std::size_t at = start + opener.size();
  std::size_t n = 0;
  if (closer.empty()) {
    // Line form: up to the line feed, which stays for the next token.
    while (at < end && ClassAt(at, n) != Newline) {
      at += n;
    }
    length = at - start;
    closerLength = 0;
    return MatchResult::Closed;
  }
  for (;;) {
    // Moving by whole characters means the closer is compared only at character boundaries, never
    // in the middle of a UTF-16 unit or a Shift-JIS pair.
    if (end - at >= closer.size() && text_.compare(at, closer.size(), closer) == 0) {
      length = at + closer.size() - start;
      closerLength = closer.size();
      return MatchResult::Closed;
    }
    // Too few bytes remain for the closer. As the closer is not empty here, passing this test also
    // guarantees ClassAt at least one byte.
    if (end - at < closer.size()) {
      return MatchResult::Open;
    }
    const std::int32_t cls = ClassAt(at, n);
    if (quoteMode && cls == Newline) {
      // A quote never runs over a line end; the line feed closes it.
      length = at + n - start;
      closerLength = n;
      return MatchResult::Closed;
    }
    at += n;
  }
}

void LexicalAnalysis::ReadToken(Token& out) {
  const std::size_t start = pos_;
  std::size_t n = 0;
  const std::int32_t kind = ClassAt(start, n);
  out.kind = kind;
  out.line = line_;
  out.column = column_;
  if (kind == Newline) {
    ++line_;
    column_ = 0;
  } else {
    column_ += static_cast<std::int32_t>(n);
  }

  std::size_t length = 0;
  std::size_t closerLength = 0;
  for (const Pair& quote : quotes_) {
    const MatchResult r = MatchPair(start, quote, true, length, closerLength);
    if (r == MatchResult::Closed) {
      out.kind = Quoted;
      pos_ = start + length;
      // For "ab" in double quotes, length is 4 and both delimiters are 1, leaving an inner length
      // of 2. When a line feed closed the quote, closerLength is its size, so it is left out of
      // the text too.
      const std::size_t inner = length - quote.first.size() - closerLength;
      out.text.assign(text_, start + quote.first.size(), inner);
      return;
    }
    if (r == MatchResult::Open) {
      out.kind = OpenQuote;
      out.text.clear();
      pos_ = text_.size();
      return;
    }
  }
  for (const Pair& comment : comments_) {
    const MatchResult r = MatchPair(start, comment, false, length, closerLength);
    // A closed comment keeps the class of its first character as its kind, and its text includes
    // the delimiters.
    if (r == MatchResult::Closed) {
      pos_ = start + length;
      out.text.assign(text_, start, length);
      return;
    }
    if (r == MatchResult::Open) {
      out.kind = OpenComment;
      out.text.clear();
      pos_ = text_.size();
      return;
    }
  }

  pos_ = start + n;
  // Delimiters are not looked for inside a run, so an opener whose first character shares the
  // run's class is swallowed by it. With default classes a run is one character repeated: "((" is
  // a single token.
  while (pos_ < text_.size()) {
    if (ClassAt(pos_, n) != kind) {
      break;
    }
    pos_ += n;
    if (kind == Newline) {
      ++line_;
      column_ = 0;
    } else {
      column_ += static_cast<std::int32_t>(n);
    }
  }
  out.text.assign(text_, start, pos_ - start);
}

bool LexicalAnalysis::NextToken(Token& out, bool skipBlanks) {
  // ReadToken takes a whole run, so one call clears adjacent blanks. It comes before the end test
  // so that trailing blanks count as the end.
  if (skipBlanks) {
    SkipToken(Blank);
  }
  if (IsEnd()) {
    if (throwAtEnd_) {
      throw VTR_CORE_EXCEPTION(std::exception, "Next token was not found.\n");
    }
    return false;
  }
  ReadToken(out);
  return true;
}

bool LexicalAnalysis::SkipToken(std::int32_t kind) {
  if (IsEnd()) {
    return false;
  }
  const std::size_t saved = pos_;
  Token token;
  ReadToken(token);
  if (token.kind != kind) {
    pos_ = saved;
  }
  return true;
}

// Starts at the current position and keeps blank runs as tokens. The loop finishes because each
// read advances at least one byte.
std::vector<LexicalAnalysis::Token> LexicalAnalysis::Tokenize() {
  std::vector<Token> tokens;
  try {
    Token token;
    while (NextToken(token, false)) {
      tokens.push_back(token);
    }
  } catch (...) {
    // What was read so far is the result.
  }
  return tokens;
}

}  // namespace VTR::Core
