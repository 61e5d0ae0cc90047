#pragma once
// The text of the engine end of USI: "position" (startpos or SFEN, then the
// moves), "go" arguments, and moves written back as USI text. The readers
// work on the token stream of the dialogue's lexical analyser; they never
// write outside the board and report what they refuse.

#include <cstdint>
#include <string>

#include "core/VTR_Core_LexicalAnalysis.h"
#include "engine/OVE_Position.h"

namespace OV::zzz_ {

using Lexer = VTR::Core::LexicalAnalysis;

// Reads the SFEN fields up to the word "moves" (movesFollow) or the end of
// the line through the SFEN reader of the shared rules. False, with the
// problem in words, for text that is no well-formed SFEN.
bool ReadSfenFields(Lexer& lex, OVE::Position& pos, int& side, bool& movesFollow, std::string& problem);

// Applies the moves that follow the word "moves", each only when it is
// legal for its mover. count is increased per move; lastMove is the last one read.
// False at the first token that is no move or no legal one.
bool ParseMoves(Lexer& lex, OVE::Position& pos, int side, int& count, OVE::Move& lastMove, std::string& problem);

// Checks what a board from outside may hold: at most one king a side and no
// more pieces of a kind (board and both hands) than one set has.
bool CheckMaterial(const OVE::Position& pos, std::string& problem);

// Checks what no game can reach: the side not to move in check (its king
// could be taken), or two unpromoted pawns of one side on one file.
bool CheckReachable(const OVE::Position& pos, int side, std::string& problem);

// The whole of a "position" line after the word "position": "startpos" or
// "sfen" and its fields, then nothing or "moves" and the moves.
struct PositionCommand {
  OVE::Position position{};
  int side = 0;
  int moveCount = 0;
  OVE::Move lastMove{};
};
bool ReadPositionCommand(Lexer& lex, PositionCommand& out, std::string& problem);

// The arguments of a "go" line after the word "go".
struct GoCommand {
  enum Kind { Normal, Ponder, Mate };
  Kind kind = Normal;
  int btime = -1;
  int wtime = -1;
  int byoyomi = -1;
  int mate = -1;        // milliseconds, -1 for "infinite"
  std::string problem;  // a value that was missing or not a number
};
GoCommand ReadGoCommand(Lexer& lex);

// Decimal text with an optional sign, read up to the first non-digit and
// clamped to the int range. False when no digit comes first.
bool ParseDecimal(const std::string& text, int& value);

// A number option's value: only a whole decimal integer (an optional sign
// and digits, nothing else) within min..max is taken.
enum class OptionNumber { Taken, NotANumber, OutOfRange };
OptionNumber ParseOptionNumber(const std::string& text, int64_t min, int64_t max, int64_t& value);

// "7g7f", "8h2b+", "P*5e".
std::string MoveToUsiText(const OVE::Move& m);

}  // namespace OV::zzz_
