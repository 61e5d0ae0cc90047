// KI2 move texts: the words the writer chooses and what the reader makes
// of them, in both encodings.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/VTR_Core_Encoding.h"
#include "gui/record/OVV_RecordIO.h"
#include "gui/record/OVV_RecordIO_KI2.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_Sfen.h"
#include "tests/gui/record/RecordTestFiles.h"

namespace {

using OVV::RecordIO_KI2;

// The side letter is parsed and dropped; callers pass the side to the notation calls themselves. A
// bad text is reported here, but the test goes on with whatever the position then holds.
OV::Position FromSfen(const char* sfen) {
  OV::Position p;
  int side = 0;
  EXPECT_TRUE(OV::ParseSfen(sfen, p, side)) << sfen;
  return p;
}

// Squares as the notation writes them: file 1..9, rank 1..9.
OV::Move Board(int file, int rank, int toFile, int toRank, int side, bool promote = false) {
  // OV::Move counts from zero, so Board(4, 9, 5, 8, 0) goes from (3, 8) to (4, 7).
  return OV::Move::Board(file - 1, rank - 1, toFile - 1, toRank - 1, side, promote);
}
// The kind is not shifted: in the cases below 1 is a pawn, 5 a gold and 6 a bishop.
OV::Move Drop(int kind, int toFile, int toRank, int side) { return OV::Move::Drop(kind, toFile - 1, toRank - 1, side); }

using recordtest::Sjis;

// One move in one position, with the exact words expected for it. Right and left are seen by the
// player who moves: for side 0 the lower file is on the right, for side 1 the higher one. With
// golds on ６九 and ４九, the move from ４九 to ５八 is 右 for the first player; with golds on ６一 and ４一,
// the second player's 右 is the one from ６一.
struct NotationCase {
  const char* what;
  // Only the board and the hands count here; the side to move is taken from the move.
  const char* sfen;
  OV::Move move;
  // The words alone, without the ▲ or △ that a file puts before them. A second word appears only
  // when one is not enough: with golds on ６九, ４九 and ４八, two stand on the right, so ４九 needs 右上,
  // while 左 and 寄 each fit a single gold.
  const char* text;  // UTF-8
};

// Golds on 6九 and 4九 (and more), kings out of the way.
const NotationCase kCases[] = {
    {"right of two", "4k4/9/9/9/9/9/9/9/K2G1G3 b - 1", Board(4, 9, 5, 8, 0), "５八金右"},
    {"left of two", "4k4/9/9/9/9/9/9/9/K2G1G3 b - 1", Board(6, 9, 5, 8, 0), "５八金左"},
    {"straight up", "4k4/9/9/9/9/9/9/9/K3GG3 b - 1", Board(5, 9, 5, 8, 0), "５八金直"},
    {"beside the straight one", "4k4/9/9/9/9/9/9/9/K3GG3 b - 1", Board(4, 9, 5, 8, 0), "５八金右"},
    {"three golds, left", "4k4/9/9/9/9/9/9/9/K2GGG3 b - 1", Board(6, 9, 5, 8, 0), "５八金左"},
    {"three golds, straight", "4k4/9/9/9/9/9/9/9/K2GGG3 b - 1", Board(5, 9, 5, 8, 0), "５八金直"},
    {"three golds, right", "4k4/9/9/9/9/9/9/9/K2GGG3 b - 1", Board(4, 9, 5, 8, 0), "５八金右"},
    {"sideways", "4k4/9/9/9/9/9/9/5G3/K2G5 b - 1", Board(4, 8, 5, 8, 0), "５八金寄"},
    {"up beside sideways", "4k4/9/9/9/9/9/9/5G3/K2G5 b - 1", Board(6, 9, 5, 8, 0), "５八金上"},
    {"silver up", "4k4/9/9/9/9/9/5S3/9/K4S3 b - 1", Board(4, 9, 5, 8, 0), "５八銀上"},
    {"silver down", "4k4/9/9/9/9/9/5S3/9/K4S3 b - 1", Board(4, 7, 5, 8, 0), "５八銀引"},
    {"right and up together", "4k4/9/9/9/9/9/9/5G3/K2G1G3 b - 1", Board(4, 9, 5, 8, 0), "５八金右上"},
    {"left where right is shared", "4k4/9/9/9/9/9/9/5G3/K2G1G3 b - 1", Board(6, 9, 5, 8, 0), "５八金左"},
    {"sideways of three", "4k4/9/9/9/9/9/9/5G3/K2G1G3 b - 1", Board(4, 8, 5, 8, 0), "５八金寄"},
    {"dragon up", "4k4/9/9/9/8+R/9/9/9/K3+R4 b - 1", Board(5, 9, 5, 5, 0), "５五龍上"},
    {"dragon sideways", "4k4/9/9/9/8+R/9/9/9/K3+R4 b - 1", Board(1, 5, 5, 5, 0), "５五龍寄"},
    {"dragons on one rank, right", "4k4/9/9/9/+R7+R/9/9/9/K8 b - 1", Board(1, 5, 5, 5, 0), "５五龍右"},
    {"dragons on one rank, left", "4k4/9/9/9/+R7+R/9/9/9/K8 b - 1", Board(9, 5, 5, 5, 0), "５五龍左"},
    {"horses never straight", "4k4/9/9/9/9/4+B4/9/9/K7+B b - 1", Board(5, 6, 5, 5, 0), "５五馬左"},
    {"the other horse", "4k4/9/9/9/9/4+B4/9/9/K7+B b - 1", Board(1, 9, 5, 5, 0), "５五馬右"},
    {"drop beside a board bishop", "4k4/9/9/9/9/9/9/1B7/K8 b B 1", Drop(6, 5, 5, 0), "５五角打"},
    {"board bishop beside a drop", "4k4/9/9/9/9/9/9/1B7/K8 b B 1", Board(8, 8, 5, 5, 0), "５五角"},
    {"drop alone", "4k4/9/9/9/9/9/9/9/K8 b B 1", Drop(6, 5, 5, 0), "５五角"},
    {"gold drop beside a board gold", "4k4/9/9/9/9/9/9/9/K2G5 b G 1", Drop(5, 5, 8, 0), "５八金打"},
    {"board gold beside a gold drop", "4k4/9/9/9/9/9/9/9/K2G5 b G 1", Board(6, 9, 5, 8, 0), "５八金"},
    {"two board golds and one in hand", "4k4/9/9/9/9/9/9/9/K2G1G3 b G 1", Board(6, 9, 5, 8, 0), "５八金左"},
    {"pawn drop where a promoted pawn reaches", "4k4/9/9/9/9/9/4+P4/9/K8 b P 1", Drop(1, 5, 8, 0), "５八歩"},
    {"promotes", "4k4/9/9/7P1/9/9/9/9/K8 b - 1", Board(2, 4, 2, 3, 0, true), "２三歩成"},
    {"declines", "4k4/9/9/7P1/9/9/9/9/K8 b - 1", Board(2, 4, 2, 3, 0, false), "２三歩不成"},
    {"forced promotion", "4k4/7P1/9/9/9/9/9/9/K8 b - 1", Board(2, 2, 2, 1, 0, true), "２一歩成"},
    {"relative word before promotion", "4k4/9/9/6S1S/9/9/9/9/K8 b - 1", Board(1, 4, 2, 3, 0, true), "２三銀右成"},
    {"relative word before declining", "4k4/9/9/6S1S/9/9/9/9/K8 b - 1", Board(3, 4, 2, 3, 0, false), "２三銀左不成"},
    {"promoted silver keeps its name", "4k4/9/9/9/9/9/9/9/K2+S5 b - 1", Board(6, 9, 5, 8, 0), "５八成銀"},
    {"second player, right is file nine's side", "3g1g3/9/9/9/9/9/9/9/K3k4 w - 1", Board(6, 1, 5, 2, 1), "５二金右"},
    {"second player, left", "3g1g3/9/9/9/9/9/9/9/K3k4 w - 1", Board(4, 1, 5, 2, 1), "５二金左"},
    {"second player, up is towards rank nine", "4k4/9/9/9/9/9/9/9/K8 w - 1", Board(5, 1, 5, 2, 1), "５二玉"},
    {"second player, silver forward", "4k4/3s5/9/3s5/9/9/9/9/K8 w - 1", Board(6, 2, 5, 3, 1), "５三銀上"},
    {"second player, silver back", "4k4/3s5/9/3s5/9/9/9/9/K8 w - 1", Board(6, 4, 5, 3, 1), "５三銀引"},
};

TEST(KI2Notation, WritesTheStandardWordsAndReadsThemBack) {
  for (const NotationCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const OV::Position p = FromSfen(c.sfen);
    // An illegal case would test nothing, so it stops the test before the writer is asked.
    ASSERT_TRUE(p.IsLegalMove(c.move)) << "case set-up";
    for (uint64_t option : {uint64_t{0}, uint64_t{2}}) {
      // Option 0 is UTF-8 and option 2 Shift_JIS. The same io writes and reads, so the encoding is
      // given here and not detected.
      const std::string expected = option == 0 ? std::string(c.text) : Sjis(c.text);
      RecordIO_KI2 io(option);
      RecordIO_KI2::Square previous = RecordIO_KI2::kNoSquare;
      EXPECT_EQ(io.MoveText(c.move, p, c.move.Side(), previous), expected);
      // The writer leaves the target square behind for the next move's 同. It is zero-based, so ５八
      // becomes {4, 7}.
      EXPECT_EQ(previous, (RecordIO_KI2::Square{c.move.ToX(), c.move.ToY()}));

      // The reader starts with no previous square, just as the writer did, and not with the one
      // the writer has just stored.
      RecordIO_KI2::Square before = RecordIO_KI2::kNoSquare;
      OV::Move read;
      size_t used = 0;
      ASSERT_TRUE(io.ParseMoveText(expected, p, c.move.Side(), before, read, &used));
      EXPECT_EQ(read, c.move);
      // The length is in bytes: ５八金右 takes 12 in UTF-8 and 8 in Shift_JIS. Stopping early would
      // leave part of a word to be taken for the next move.
      EXPECT_EQ(used, expected.size());
    }
  }
}

TEST(KI2Notation, SameSquareAsThePreviousMove) {
  const OV::Position p = FromSfen("4k4/9/9/9/9/9/9/9/K2G1G3 b - 1");
  RecordIO_KI2 io(0);
  // This is ５八 counted from zero, the square both golds can reach, so the writer must put 同 in
  // place of the two digits.
  RecordIO_KI2::Square previous{4, 7};
  EXPECT_EQ(io.MoveText(Board(4, 9, 5, 8, 0), p, 0, previous), "同金右");

  const OV::Move expected = Board(6, 9, 5, 8, 0);
  // The writer puts nothing between 同 and the piece, but the reader must also take a full-width or
  // an ASCII blank there.
  for (const char* text : {"同金左", "同　金左", "同 金左"}) {
    // Set anew for each text, because the call takes it by reference and one reading must not
    // prepare the next.
    RecordIO_KI2::Square before{4, 7};
    OV::Move read;
    ASSERT_TRUE(io.ParseMoveText(text, p, 0, before, read)) << text;
    EXPECT_EQ(read, expected) << text;
  }
  // 同 with no move before names nothing.
  RecordIO_KI2::Square none = RecordIO_KI2::kNoSquare;
  OV::Move read;
  // 左 would pick out one gold, but only once the target square is known, so the text is refused
  // and not guessed at.
  EXPECT_FALSE(io.ParseMoveText("同金左", p, 0, none, read));
}

TEST(KI2Notation, ReaderAcceptsOtherSpellings) {
  struct Spelling {
    const char* sfen;
    const char* text;
    OV::Move move;
  };
  // These spellings are only read: 竜 for 龍, 王 for 玉, and one character for a promoted lance,
  // knight or silver. The silver on ６四 may promote on ５三, so two moves fit the bare text, and
  // leaving out the word has to mean the one without promotion.
  const Spelling kSpellings[] = {
      {"4k4/9/9/9/9/9/9/9/+R3K4 b - 1", "８九竜", Board(9, 9, 8, 9, 0)},
      {"4k4/9/9/9/9/9/9/9/+R3K4 b - 1", "４八王", Board(5, 9, 4, 8, 0)},
      {"4k4/9/9/9/9/9/9/9/K2+L5 b - 1", "６八杏", Board(6, 9, 6, 8, 0)},
      {"4k4/9/9/9/9/9/9/9/K2+N5 b - 1", "６八圭", Board(6, 9, 6, 8, 0)},
      {"4k4/9/9/9/9/9/9/9/K2+S5 b - 1", "６八全", Board(6, 9, 6, 8, 0)},
      {"4k4/9/9/9/9/9/9/9/K2+S5 b - 1", "６八成銀", Board(6, 9, 6, 8, 0)},
      // A silver that may promote, read without a word, does not.
      {"4k4/9/9/3S5/9/9/9/9/K8 b - 1", "５三銀", Board(6, 4, 5, 3, 0)},
      {"4k4/9/9/3S5/9/9/9/9/K8 b - 1", "５三銀不成", Board(6, 4, 5, 3, 0)},
      // Two words in the other order.
      {"4k4/9/9/9/9/9/9/5G3/K2G1G3 b - 1", "５八金上右", Board(4, 9, 5, 8, 0)},
  };
  for (const Spelling& s : kSpellings) {
    SCOPED_TRACE(s.text);
    const OV::Position p = FromSfen(s.sfen);
    for (uint64_t option : {uint64_t{0}, uint64_t{2}}) {
      RecordIO_KI2 io(option);
      RecordIO_KI2::Square previous = RecordIO_KI2::kNoSquare;
      OV::Move read;
      // Side 0 is fixed here, so a new entry must be a move of the first player.
      ASSERT_TRUE(io.ParseMoveText(option == 0 ? std::string(s.text) : Sjis(s.text), p, 0, previous, read));
      EXPECT_EQ(read, s.move);
    }
  }
}

TEST(KI2Notation, TextsThatNameNoSingleMoveAreRefused) {
  // The golds stand on ６九 and ４九 and both reach ５八 diagonally, with nothing in hand. That makes
  // the bare text ambiguous and leaves no move for 直 or 打.
  const OV::Position twoGolds = FromSfen("4k4/9/9/9/9/9/9/9/K2G1G3 b - 1");
  const OV::Position start(0);
  struct Bad {
    // The entries point to the two positions above, which must therefore be declared first and
    // outlive the table.
    const OV::Position* p;
    const char* text;
  };
  const Bad kBad[] = {
      {&twoGolds, "５八金"},    // two golds can go: a word is missing
      {&twoGolds, "５八金直"},  // neither goes straight
      {&twoGolds, "５八金打"},  // no gold in hand
      {&twoGolds, "５八銀"},    // no silver there
      {&twoGolds, "５八金成"},  // a gold never promotes
      {&start, "７六"},         // no piece
      {&start, "７歩"},         // no rank
      {&start, "歩"},           // no square
      {&start, "７五歩"},       // the pawn cannot reach
      {&start, "１一香"},       // own piece on the square
      {&start, "７六歩成"},     // outside the zone
      {&start, ""},
  };
  RecordIO_KI2 io(0);
  for (const Bad& b : kBad) {
    RecordIO_KI2::Square previous = RecordIO_KI2::kNoSquare;
    OV::Move read;
    EXPECT_FALSE(io.ParseMoveText(b.text, *b.p, 0, previous, read)) << b.text;
    // A refused text must leave the previous square alone; otherwise a later 同 would refer to a
    // move that was never made.
    EXPECT_EQ(previous, RecordIO_KI2::kNoSquare) << b.text;
  }
}

// Every legal move of positions met in random games is written as a text
// that reads back as that same move, in both encodings.
TEST(KI2Notation, EveryLegalMoveReadsBackAsItself) {
  // The seed is fixed and the numbers are reduced with %, not with a library distribution, so the
  // same games are played on each run and a failure can be repeated.
  std::mt19937 rng(20261214);
  int checked = 0;
  for (int game = 0; game < 6; ++game) {
    // Games 0 and 3 start from the even layout with the first player to move, the other four from
    // the two-piece handicap with the second player to move.
    OV::Position p(game % 3 == 0 ? 0 : 6);
    int side = game % 3 == 0 ? 0 : 1;
    for (int ply = 0; ply < 120; ++ply) {
      OV::MoveList legal;
      // A side with no legal move has lost, so the game ends here and may be shorter than 120
      // plies.
      if (p.GenerateLegalMoves(legal, side) == 0) break;
      // Checking each legal move twice is slow, so only plies 0, 8, 16 and so on up to 112 are
      // checked, at most 15 positions a game.
      if (ply % 8 == 0) {
        for (uint64_t option : {uint64_t{0}, uint64_t{2}}) {
          RecordIO_KI2 io(option);
          for (const OV::Move& m : legal) {
            // Cleared for each move, so the texts here name their square in full; 同 has its own
            // test above.
            RecordIO_KI2::Square previous = RecordIO_KI2::kNoSquare;
            const std::string text = io.MoveText(m, p, side, previous);
            RecordIO_KI2::Square before = RecordIO_KI2::kNoSquare;
            OV::Move read;
            size_t used = 0;
            // The position goes into the message as SFEN, so a failing move can be turned into a
            // fixed case in the table.
            ASSERT_TRUE(io.ParseMoveText(text, p, side, before, read, &used)) << OV::FormatSfen(p, side) << " " << text;
            EXPECT_EQ(read, m) << OV::FormatSfen(p, side) << " " << text;
            EXPECT_EQ(used, text.size());
            ++checked;
          }
        }
      }
      // Prefer captures and drops now and then, so that hands fill.
      const OV::Move m = legal[static_cast<int>(rng() % legal.Count())];
      ASSERT_TRUE(p.ApplyMove(m));
      // The position is asked for moves by side, so the turn is kept here and must change after
      // each move played.
      side = OV::OtherSide(side);
    }
  }
  // Games that ended early could leave the loops with little to check and still pass. Each move
  // counts once per encoding, so 1000 stands for some 500 moves; the even start alone gives 30
  // moves and adds 60.
  EXPECT_GT(checked, 1000);
}

}  // namespace
