#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/OV_USI_ClientText.h"
#include "tests/engine/EngineTestSfen.h"

using namespace OV::zzz_;
using OVE::MakeSquare;
using OVE::Move;
using OVE::Position;

namespace {

Lexer WordLexer(const std::string& text) {
  Lexer lex(text, Lexer::ShiftJIS, false);
  lex.SetupWordSyntax();
  return lex;
}

// Reads a "position" line's arguments (the text after "position").
bool ReadPosition(const std::string& args, PositionCommand& out, std::string* problemOut = nullptr) {
  Lexer lex = WordLexer(args);
  std::string problem;
  const bool ok = ReadPositionCommand(lex, out, problem);
  if (problemOut) *problemOut = problem;
  if (ok)
    EXPECT_TRUE(problem.empty()) << problem;
  else
    EXPECT_FALSE(problem.empty());
  return ok;
}

GoCommand ReadGo(const std::string& args) {
  Lexer lex = WordLexer(args);
  return ReadGoCommand(lex);
}

Position Applied(Position p, std::initializer_list<Move> moves) {
  for (const Move& m : moves) EXPECT_EQ(OVE::ApplyMove(p, m), 1);
  return p;
}

bool SamePosition(const Position& a, const Position& b) {
  return std::memcmp(a.board, b.board, 81) == 0 && std::memcmp(a.hand, b.hand, 8) == 0 &&
         std::memcmp(a.king, b.king, 4) == 0;
}

}  // namespace

TEST(UsiText, StartposWithMoves) {
  PositionCommand c;
  ASSERT_TRUE(ReadPosition("startpos moves 7g7f 3c3d", c));
  Position start;
  OVE::SetStartPosition(start);
  const Move m1{MakeSquare(6, 6), MakeSquare(6, 5), 0};
  const Move m2{MakeSquare(2, 2), MakeSquare(2, 3), 1};
  EXPECT_TRUE(SamePosition(c.position, Applied(start, {m1, m2})));
  EXPECT_EQ(c.side, 0);
  EXPECT_EQ(c.moveCount, 2);
  EXPECT_EQ(c.lastMove, m2);
}

TEST(UsiText, SfenOfTheStartEqualsStartpos) {
  PositionCommand a, b;
  ASSERT_TRUE(ReadPosition("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", a));
  ASSERT_TRUE(ReadPosition("startpos", b));
  EXPECT_TRUE(SamePosition(a.position, b.position));
  EXPECT_EQ(a.side, 0);
  EXPECT_EQ(a.moveCount, 0);
  // Without moves the last move holds only the side not to move.
  EXPECT_EQ(b.lastMove, (Move{0, 0, 1}));
  ASSERT_TRUE(ReadPosition("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", a));
  EXPECT_EQ(a.side, 1);
  EXPECT_EQ(a.lastMove, (Move{0, 0, 0}));
}

TEST(UsiText, SfenHandsAndSideAlternation) {
  PositionCommand c;
  ASSERT_TRUE(ReadPosition("sfen 4k4/9/9/9/9/9/9/9/4K4 w 2P3p 1 moves 5a4a", c));
  EXPECT_EQ(OVE::HandCount(c.position.hand[0], OVE::kPawn), 2);
  EXPECT_EQ(OVE::HandCount(c.position.hand[1], OVE::kPawn), 3);
  EXPECT_EQ(c.lastMove.Side(), 1);
  EXPECT_EQ(c.side, 0);
  EXPECT_EQ(c.position.At(3, 0), OVE::kKing + 16);  // 4a
  EXPECT_EQ(c.position.king[1][0], 3);
  // Kings standing away from their start squares are found on the board.
  ASSERT_TRUE(ReadPosition("sfen 8k/9/9/9/9/9/9/9/K8 b - 1", c));
  EXPECT_EQ(c.position.king[0][0], 8);
  EXPECT_EQ(c.position.king[1][0], 0);
  EXPECT_EQ(c.position.king[1][1], 0);
}

TEST(UsiText, PromotionSignsApplyToTheNextLetterOnly) {
  PositionCommand c;
  ASSERT_TRUE(ReadPosition("sfen 4k4/9/9/9/+P+pP6/9/9/9/4K4 b - 1", c));
  EXPECT_EQ(c.position.At(8, 4), OVE::kProPawn);
  EXPECT_EQ(c.position.At(7, 4), OVE::kProPawn + 16);
  EXPECT_EQ(c.position.At(6, 4), OVE::kPawn);
}

TEST(UsiText, DropsAndPromotionsInTheMoveList) {
  PositionCommand c;
  ASSERT_TRUE(ReadPosition("startpos moves 7g7f 3c3d 8h2b+ 3a2b B*5e", c));
  EXPECT_EQ(c.moveCount, 5);
  EXPECT_EQ(c.side, 1);
  EXPECT_EQ(c.lastMove, (Move{0, MakeSquare(4, 4), static_cast<uint8_t>(0 | OVE::kBishop << 3)}));
  EXPECT_EQ(c.position.At(4, 4), OVE::kBishop);
  EXPECT_EQ(OVE::HandCount(c.position.hand[0], OVE::kBishop), 0);
  EXPECT_EQ(OVE::HandCount(c.position.hand[1], OVE::kBishop), 1);
}

// The move number may be left out: the moves after the hands still count.
// "moves" without a move leaves the position as it stands.
TEST(UsiText, MovesAfterAMissingMoveNumberOrNoneAfterMoves) {
  PositionCommand c;
  ASSERT_TRUE(ReadPosition("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - moves 7g7f", c));
  EXPECT_EQ(c.moveCount, 1);
  EXPECT_EQ(c.side, 1);
  EXPECT_EQ(c.position.At(6, 5), OVE::kPawn);
  ASSERT_TRUE(ReadPosition("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w -", c));
  EXPECT_EQ(c.side, 1);
  for (const char* args : {"startpos moves", "sfen 4k4/9/9/9/9/9/9/9/4K4 w - 1 moves", "startpos moves  "}) {
    ASSERT_TRUE(ReadPosition(args, c)) << args;
    EXPECT_EQ(c.moveCount, 0) << args;
  }
}

TEST(UsiText, MalformedPositionsAreRefused) {
  struct Case {
    const char* args;
    const char* problem;  // a word the explanation must contain
  };
  const Case cases[] = {
      {"", "startpos"},
      {"sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNLL b - 1", "nine squares"},
      {"sfen 9/9/9/9/9/9/9/9/4K4/9 b - 1", "nine rows"},
      {"sfen 99/9/9/9/9/9/9/9/4K4 b - 1", "nine squares"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b 19P 1", "hand count"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b 16R 1", "hand count"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b 99999999999999999999P 1", "hand count"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b RRR 1", "hand count 3 of R"},  // each letter is one more
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b 2R2r 1", "rooks"},
      {"sfen 4k4/9/9/9/9/9/9/9/3KK4 b - 1", "king"},
      // Fields that are missing, misplaced or no SFEN at all.
      {"sfen", "without a board"},
      {"sfen   ", "without a board"},
      {"sfen moves 7g7f", "without a board"},
      {"sfen sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1", "f, which is neither a piece nor a count"},
      {"garbage", "garbage is neither startpos nor sfen"},
      {"foo 4k4/9/9/9/9/9/9/9/4K4 b - 1", "neither startpos nor sfen"},
      {"sfen 4k4/9/9/9/4K4 b - 1", "fewer than nine rows"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K3 b - 1", "fewer than nine squares"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4,/9 b - 1", "neither a piece nor a count"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4", "without a side to move"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 x - 1", "side to move x"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b", "without hands"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b 2Z 1", "hand with Z"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b K 1", "king"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b - one", "move number one"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1 2 moves 5i4h", "after the move number"},
      {"sfen 4k4/9/9/9/+G8/9/9/9/4K4 b - 1", "does not promote"},
      {"startpos 7g7f", "startpos followed by 7g7f"},
      {"startpos junk moves 7g7f", "startpos followed by junk"},
      // Pieces that could never move.
      {"sfen 4kP3/9/9/9/9/9/9/9/4K4 b - 1", "P on 4a, where it can never move"},
      {"sfen 4k4/9/9/9/9/9/9/9/l3K4 b - 1", "l on 9i"},
      {"sfen 4k4/1N7/9/9/9/9/9/9/4K4 b - 1", "N on 8b"},
      {"sfen 4k4/9/9/9/9/9/9/7n1/4K4 b - 1", "n on 2h"},
      // A side without a king is a mate problem: it stands, as in the rules.
      {"sfen 4k4/9/9/9/9/9/9/9/9 b R 1", ""},
      {"startpos moves 7g7e", "illegal"},
      {"startpos moves 7g7f 7g7f", "illegal"},
      {"startpos moves 7c7d", "illegal"},  // the second player's pawn on the first move
      {"startpos moves P*5e", "illegal"},  // nothing in hand
      {"startpos moves 7g", "not a move"},
      {"startpos moves 7g7f resign", "not a move"},
      {"startpos moves 9z9y", "not a move"},
      {"startpos moves 7g7f+", "illegal"},  // no promotion outside the zone
      // A move token is exactly a move, and is quoted with its raw bytes escaped.
      {"startpos moves 7g7fxyz", "move 7g7fxyz is not a move"},
      {"startpos moves 7g7f 3c3d#", "move 3c3d# is not a move"},
      {"startpos moves 7g7f++", "move 7g7f++ is not a move"},
      {"startpos moves p*5e", "move p*5e is not a move"},
      {"startpos moves P*5e+", "move P*5e+ is not a move"},
      {"startpos moves 7g*7f", "move 7g*7f is not a move"},
      {"startpos moves \xff\xfe", "move \\xff\\xfe is not a move"},
      {"\xff", "position \\xff is neither"},
      // Only space and tab separate fields: BEL, BS, VT, FF and a CR inside
      // the line stay in their field and are quoted escaped.
      {"startpos moves 7g7f\x07", "move 7g7f\\x07 is not a move"},
      {"startpos moves 7g7f 3c3d\x08", "move 3c3d\\x08 is not a move"},
      {"startpos moves 7g7f\a3c3d", "move 7g7f\\x073c3d is not a move"},
      {"startpos moves 7g7f\v3c3d", "move 7g7f\\x0b3c3d is not a move"},
      {"startpos moves 7g7f\x0c", "move 7g7f\\x0c is not a move"},
      {"startpos moves 7g7f\r3c3d", "move 7g7f\\x0d3c3d is not a move"},
      {"startpos moves\a7g7f", "startpos followed by moves\\x077g7f"},
      {"startpos\x0c", "position startpos\\x0c is neither"},
      {"\x07startpos", "position \\x07startpos is neither"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4 b\x07- 1", "side to move b\\x07- is neither"},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4\x0c b - 1", "\\x0c, which is neither a piece nor a count"},
      // ... while tabs separate, and blanks, tabs and CRs at the end end it.
      {"startpos\tmoves\t7g7f\t3c3d\t", ""},
      {"startpos moves 7g7f \t\r", ""},
      {"sfen 4k4/9/9/9/9/9/9/9/4K4\tb\t-\t1\tmoves\t5i4h\r", ""},
      // Positions no game reaches: the side not to move in check, two
      // unpromoted pawns of one side on a file.
      {"sfen 4k4/9/9/9/4R4/9/9/9/4K4 b - 1", "w in check while b is to move"},
      {"sfen 4k4/9/9/9/4b4/9/9/9/K8 w - 1", "b in check while w is to move"},
      {"sfen 4k4/9/9/9/4P4/4P4/9/9/4K4 b - 1", "two unpromoted P on file 5"},
      {"sfen 4k4/p8/9/9/9/9/9/p8/4K4 b - 1", "two unpromoted p on file 9"},
      // ... while the side to move may be in check, and a file may hold a
      // pawn of each side or a promoted one beside a pawn.
      {"sfen 4k4/9/9/9/4R4/9/9/9/4K4 w - 1", ""},
      {"sfen 4k4/9/9/9/4b4/9/9/9/K8 b - 1", ""},
      {"sfen 4k4/9/4p4/9/9/9/4P4/9/4K4 b - 1", ""},
      {"sfen 4k4/9/4p4/9/4+P4/9/4P4/9/4K4 b - 1", ""},
      {"sfen 9/9/9/9/4R4/9/9/9/4K4 b - 1", ""},  // no king to take
  };
  for (const Case& c : cases) {
    PositionCommand out;
    std::string problem;
    Lexer lex = WordLexer(c.args);
    const bool ok = ReadPositionCommand(lex, out, problem);
    if (*c.problem == 0) {
      EXPECT_TRUE(ok) << c.args << ": " << problem;
      continue;
    }
    EXPECT_FALSE(ok) << c.args;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.args << ": " << problem;
  }
}

TEST(UsiText, GoArguments) {
  struct Case {
    const char* args;
    GoCommand::Kind kind;
    int btime, wtime, byoyomi, mate;
    bool problem;
  };
  const Case cases[] = {
      {"btime 60000 wtime 50000 byoyomi 10000", GoCommand::Normal, 60000, 50000, 10000, -1, false},
      {"byoyomi 3000", GoCommand::Normal, -1, -1, 3000, -1, false},
      {"", GoCommand::Normal, -1, -1, -1, -1, false},
      {"binc 1000", GoCommand::Normal, -1, -1, -1, -1, false},
      {"ponder btime 1", GoCommand::Ponder, -1, -1, -1, -1, false},
      {"mate 5000", GoCommand::Mate, -1, -1, -1, 5000, false},
      {"mate infinite", GoCommand::Mate, -1, -1, -1, -1, false},
      {"btime 100 infinite", GoCommand::Normal, -1, -1, -1, -1, false},
      {"btime -20 wtime +30", GoCommand::Normal, -20, 30, -1, -1, false},
      {"btime 12abc", GoCommand::Normal, 12, -1, -1, -1, false},
      {"btime 99999999999999", GoCommand::Normal, 2147483647, -1, -1, -1, false},
      // Missing or non-numeric values count as absent and are reported.
      {"btime", GoCommand::Normal, -1, -1, -1, -1, true},
      {"btime x wtime 5", GoCommand::Normal, -1, 5, -1, -1, true},
      {"byoyomi ?", GoCommand::Normal, -1, -1, -1, -1, true},
      {"mate", GoCommand::Mate, -1, -1, -1, -1, true},
      {"mate soon", GoCommand::Mate, -1, -1, -1, -1, true},
  };
  for (const Case& c : cases) {
    const GoCommand g = ReadGo(c.args);
    EXPECT_EQ(g.kind, c.kind) << c.args;
    if (c.kind == GoCommand::Normal) {
      EXPECT_EQ(g.btime, c.btime) << c.args;
      EXPECT_EQ(g.wtime, c.wtime) << c.args;
      EXPECT_EQ(g.byoyomi, c.byoyomi) << c.args;
    }
    if (c.kind == GoCommand::Mate) {
      EXPECT_EQ(g.mate, c.mate) << c.args;
    }
    EXPECT_EQ(!g.problem.empty(), c.problem) << c.args << ": " << g.problem;
  }
}

TEST(UsiText, MoveTextRoundTrips) {
  struct Case {
    Move move;
    const char* text;
  };
  const Case cases[] = {
      {Move{MakeSquare(6, 6), MakeSquare(6, 5), 0}, "7g7f"}, {Move{MakeSquare(7, 7), MakeSquare(1, 1), 2}, "8h2b+"},
      {Move{0, MakeSquare(4, 4), 1 << 3}, "P*5e"},           {Move{255, MakeSquare(0, 8), 7 << 3}, "R*1i"},
      {Move{255, MakeSquare(8, 0), 1 | 2 << 3}, "L*9a"},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveToUsiText(c.move), c.text);
  // Text back to the move through a position where each is legal.
  PositionCommand c;
  ASSERT_TRUE(ReadPosition("startpos moves 7g7f 3c3d 8h2b+", c));
  EXPECT_EQ(MoveToUsiText(c.lastMove), "8h2b+");
  ASSERT_TRUE(ReadPosition("sfen 4k4/9/9/9/9/9/9/9/4K4 b P 1 moves P*5e", c));
  EXPECT_EQ(MoveToUsiText(c.lastMove), "P*5e");
  EXPECT_EQ(c.lastMove, (Move{0, MakeSquare(4, 4), 1 << 3}));
}

TEST(UsiText, Decimal) {
  int v = 7;
  EXPECT_FALSE(ParseDecimal("", v));
  EXPECT_FALSE(ParseDecimal("-", v));
  EXPECT_FALSE(ParseDecimal("abc", v));
  EXPECT_EQ(v, 7);
  ASSERT_TRUE(ParseDecimal("-2147483649", v));
  EXPECT_EQ(v, -2147483647 - 1);
  ASSERT_TRUE(ParseDecimal("0042", v));
  EXPECT_EQ(v, 42);
}
