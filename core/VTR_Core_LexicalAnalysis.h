// Table-driven tokenizer over a text held in memory.
//
// Every code point has a class; a run of characters of one class is one
// token, and registered delimiter pairs (quotes, comments) make delimited
// tokens. Used by the Tag reader, the KI2 record reader and the USI line
// handlers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VTR::Core {

class LexicalAnalysis {
 public:
  // Kinds from 0x110000 up are the analyser's own; every value below is a
  // code point used as its own class.
  enum TokenKind : std::int32_t {
    Blank = 0x110000,
    Newline = 0x110002,
    Digits = 0x110003,
    Word = 0x110004,
    NonAscii = 0x110005,
    Quoted = 0x110006,
    OpenQuote = 0x110007,
    OpenComment = 0x110008,
  };

  enum Encoding : std::uint64_t {
    UTF8 = 0,
    UTF16 = 1,  // little-endian 16-bit units
    ShiftJIS = 2,
  };

  // Number of code points with a class entry.
  static constexpr std::int32_t kTableSize = 0x110000;
  // Length value meaning "NUL-terminated narrow text".
  static constexpr std::size_t kNulTerminated = static_cast<std::size_t>(-1);

  struct Token {
    std::string text;  // bytes in the analyser's encoding
    std::int32_t kind = 0;
    std::int32_t line = -1;
    std::int32_t column = -1;  // in bytes
  };

  // Copies the source bytes; the source may go away afterwards. An unknown
  // encoding value is read as UTF-8.
  LexicalAnalysis(const void* source, std::size_t length, std::uint64_t encoding, bool throwAtEnd = false);
  LexicalAnalysis(std::string_view source, std::uint64_t encoding, bool throwAtEnd = false);

  LexicalAnalysis(const LexicalAnalysis&) = default;
  LexicalAnalysis& operator=(const LexicalAnalysis&) = default;
  LexicalAnalysis(LexicalAnalysis&&) noexcept = default;
  LexicalAnalysis& operator=(LexicalAnalysis&&) noexcept = default;
  ~LexicalAnalysis() = default;

  // Class of the character at ch (decoded in this analyser's encoding; in
  // UTF-16, ch points to 16-bit units).
  // A class of -1 makes the code point its own class.
  void SetCharClass(const char* ch, std::int32_t cls);
  // The same for a character given by its code.
  void SetCharClass(int code, std::int32_t cls);
  // SetCharClass for each unit of a NUL-terminated string of one-unit
  // characters (bytes here, 16-bit units in the wide overload).
  void SetCharClasses(const char* chars, std::int32_t cls);
  void SetCharClasses(const wchar_t* chars, std::int32_t cls);
  std::int32_t GetCharClass(std::int32_t codePoint) const;

  // Delimiters are byte strings in the analyser's encoding, tried in the
  // order they were added. An empty closer makes a line comment.
  void AddQuote(std::string_view opener, std::string_view closer);
  void AddComment(std::string_view opener, std::string_view closer);
  void AddLineComment(std::string_view opener) { AddComment(opener, {}); }
  void ClearQuotes() { quotes_.clear(); }
  void ClearComments() { comments_.clear(); }

  // Blanks, line feed, words of letters and "_", digits, /* */ and //
  // comments, double quotes.
  void SetupTagSyntax();
  // Blanks, line feed, words of letters, digits and "+-*/_.".
  void SetupWordSyntax();

  // Reads one token into out. False at the end (or an exception when the
  // analyser throws at the end).
  bool NextToken(Token& out, bool skipBlanks);
  // Reads one token and puts the position back unless it is of the given
  // kind. True whenever a token was read. Line and column stay advanced.
  bool SkipToken(std::int32_t kind);
  bool IsEnd() const { return pos_ >= text_.size(); }
  // Every token up to the end; never throws out.
  std::vector<Token> Tokenize();

  std::int32_t GetLine() const { return line_; }
  // The byte offset in the source of the next token.
  std::size_t GetOffset() const { return pos_; }
  std::int32_t GetColumn() const { return column_; }
  std::uint64_t GetEncoding() const { return encoding_; }

 private:
  using Pair = std::pair<std::string, std::string>;
  enum class MatchResult { None, Closed, Open };

  std::size_t Decode(std::size_t at, std::int32_t& codePoint) const;
  std::int32_t ClassAt(std::size_t at, std::size_t& length) const;
  void ReadToken(Token& out);
  MatchResult MatchPair(std::size_t start, const Pair& pair, bool quoteMode, std::size_t& length,
                        std::size_t& closerLength) const;
  void SetClass(std::int32_t codePoint, std::int32_t cls);

  // ASCII classes are kept here; other code points fall back to the shared
  // default table unless this analyser overrides them.
  std::array<std::int32_t, 128> ascii_{};
  std::vector<std::pair<std::int32_t, std::int32_t>> overrides_;  // sorted by code point
  std::string text_;
  std::size_t pos_ = 0;
  std::uint64_t encoding_ = UTF8;
  std::vector<Pair> quotes_;
  std::vector<Pair> comments_;
  std::int32_t line_ = 0;
  std::int32_t column_ = 0;
  bool throwAtEnd_ = false;
};

}  // namespace VTR::Core
