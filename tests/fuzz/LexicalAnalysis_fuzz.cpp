// Arbitrary bytes into the lexical analyser, in each encoding and with the
// set-ups its users make: the Tag syntax, the record reader's marks and line
// comment, and the USI word syntax. The first byte picks the set-up.
#include "core/VTR_Core_LexicalAnalysis.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using VTR::Core::LexicalAnalysis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  LexicalAnalysis lex(data, size, mode % 3, (mode & 0x80) != 0);
  switch ((mode >> 2) % 4) {
    case 0:
      lex.SetupTagSyntax();
      break;
    case 1:
      lex.SetupTagSyntax();
      lex.SetCharClass("\xE2\x96\xB2", -1);
      lex.SetCharClass("\x81\xA3", -1);
      lex.AddLineComment("*");
      break;
    case 2:
      lex.SetupWordSyntax();
      break;
    default:
      // Classes and a delimiter pair taken from the input itself.
      if (size >= 4) {
        const char ch[5] = {char(data[0]), char(data[1]), char(data[2]), char(data[3]), 0};
        lex.SetCharClass(ch, -1);
        lex.AddQuote(std::string_view(ch, 1), std::string_view(ch + 1, 1));
        lex.AddComment(std::string_view(ch + 2, 1), std::string_view(ch + 3, 1));
      }
      break;
  }

  if (mode & 0x40) {
    const auto tokens = lex.Tokenize();
    if (tokens.size() > size || !lex.IsEnd()) {
      std::abort();
    }
    return 0;
  }
  // Mixed reads as the USI handler does: skip blanks, peek, read.
  LexicalAnalysis::Token token;
  std::size_t reads = 0;
  try {
    while (!lex.IsEnd()) {
      lex.SkipToken(LexicalAnalysis::Newline);
      if (!lex.NextToken(token, (mode & 0x20) != 0)) {
        break;
      }
      if (token.kind != LexicalAnalysis::Quoted && token.kind != LexicalAnalysis::OpenQuote &&
          token.kind != LexicalAnalysis::OpenComment && token.text.empty()) {
        std::abort();  // every other token holds at least its first character
      }
      if (++reads > size + 1) {
        std::abort();  // no progress
      }
    }
  } catch (const std::exception&) {
    // Reading past the end of an analyser that throws there.
  }
  return 0;
}
