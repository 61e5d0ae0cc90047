/*
 * Pins down the encodings and text forms of the shogi model. The first tests check bare lookups on
 * squares and piece codes, then the packed bytes of a hand and a move; the later ones build a
 * Position from a start kind or from SFEN text and compare it by FormatSfen, raw board bytes or
 * king squares. Squares are zero-based pairs: x 0 is file 1 and y 0 is rank a, so an SFEN row,
 * which begins at file 9, runs from x 8 down to x 0. Side 0 is the first player and side 1 the
 * second.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shogi/OV_Position.h"
#include "shogi/OV_Sfen.h"

namespace {

using namespace OV;

// Both coordinates must lie in 0..8. A lone -1 catches a check that looks at the upper limit
// alone, and 9 is the first value past the edge.
TEST(Squares, OnBoardTakesNegativesAsOff) {
  EXPECT_FALSE(IsOnBoard(-1, 0));
  EXPECT_FALSE(IsOnBoard(0, -1));
  EXPECT_FALSE(IsOnBoard(9, 0));
  EXPECT_FALSE(IsOnBoard(0, 9));
  EXPECT_FALSE(IsOnBoard(-10, -10));
  EXPECT_TRUE(IsOnBoard(8, 8));
  EXPECT_TRUE(IsOnBoard(0, 0));
}

TEST(PieceTables, OwnerFlipIsAnInvolutionOnRealPieces) {
  for (int c = 0; c < 32; ++c) {
    if (IsPiece(c)) {
      EXPECT_EQ(FlipPieceOwner(FlipPieceOwner(c)), c) << c;
      // The two players' codes for a piece lie 16 apart: gold is 5 for the first player and 21 for
      // the second, and flipping goes from one to the other.
      EXPECT_EQ(std::abs(FlipPieceOwner(c) - c), 16) << c;
      EXPECT_EQ(PieceOwner(FlipPieceOwner(c)), OtherSide(PieceOwner(c))) << c;
      // The hand kind ignores the owner, so a captured piece is counted under the same kind after
      // it changes sides.
      EXPECT_EQ(PieceToHandKind(FlipPieceOwner(c)), PieceToHandKind(c)) << c;
    } else {
      // A code that is no piece flips to 0, the empty square, and reports owner 2, which matches
      // neither player. Code that indexes by owner has to rule this value out first.
      EXPECT_EQ(FlipPieceOwner(c), 0) << c;
      EXPECT_EQ(PieceOwner(c), 2) << c;
      EXPECT_EQ(OwnerClass(c), 0) << c;
    }
  }
}

TEST(PieceTables, PromotionKeepsOwnerAndStopsAtPromotedGoldKing) {
  // Golds (5, 21), kings (15, 31) and pieces already promoted (9 to 14, 25 to 30) come back
  // unchanged, so promoting twice does no harm.
  for (int c : {5, 21, 15, 31, 9, 10, 11, 12, 13, 14, 25, 26, 27, 28, 29, 30}) EXPECT_EQ(PromotePiece(c), c) << c;
  // The distance to the promoted code is not constant: pawn to silver add 8 (4 becomes 12), but
  // bishop and rook add 7 (6 becomes 13), because gold takes 5 and has no promoted code.
  const int pairs[][2] = {{1, 9}, {2, 10}, {3, 11}, {4, 12}, {6, 13}, {7, 14}};
  for (auto [from, to] : pairs) {
    EXPECT_EQ(PromotePiece(from), to);
    EXPECT_EQ(PromotePiece(from + 16), to + 16);
    EXPECT_EQ(IsPromoted(to), 1);
    EXPECT_EQ(IsPromoted(to + 16), 1);
    EXPECT_EQ(IsPromoted(from), 0);
    EXPECT_EQ(PieceToHandKind(to), PieceToHandKind(from));
  }
  // The king's code 15 directly follows the promoted range 9 to 14 and shares its bit of value 8,
  // so testing that bit alone would call a king promoted.
  EXPECT_EQ(IsPromoted(15), 0);
  EXPECT_EQ(IsPromoted(31), 0);
}

TEST(PieceTables, ValueIndexOrdersPiecesByValue) {
  // pawn, lance, knight, +pawn, silver, +lance, +knight, +silver, gold,
  // bishop, rook, horse, dragon, king
  const int order[] = {1, 2, 3, 9, 4, 10, 11, 12, 5, 6, 7, 13, 14, 15};
  // The index runs from 1 to 14 without gaps or ties and is the same for both owners, so a second
  // player's gold (21) gets 9 just as 5 does.
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(PieceValueIndex(order[i]), i + 1) << order[i];
    EXPECT_EQ(PieceValueIndex(order[i] + 16), i + 1) << order[i] + 16;
  }
}

TEST(PieceTables, CodesOutsideTheTableReadAsNothing) {
  // These are the neighbours of the table on both sides, the largest byte, and a value no byte can
  // hold. The lookups have to check the range before they index.
  for (int c : {-1, 32, 255, 1000}) {
    EXPECT_EQ(IsPiece(c), 0);
    EXPECT_EQ(PieceOwner(c), 2);
    EXPECT_EQ(GetMoveSet(c).count, 0);
  }
}

TEST(Hand, FullHandPacksIntoFourBytes) {
  Hand h;
  // Indexed by hand kind, with place 0 unused. Together these are the 38 pieces of a full set
  // without its two kings, the most one hand can hold.
  const int counts[8] = {0, 18, 4, 4, 4, 4, 2, 2};
  for (int k = 1; k <= 7; ++k)
    for (int i = 0; i < counts[k]; ++i) h.Add(k);
  // Pawns get a whole byte because 18 does not fit in four bits; the six other kinds take one
  // nibble each, as in 0x22 for two bishops and two rooks.
  const uint8_t want[4] = {18, 0x44, 0x44, 0x22};
  EXPECT_EQ(std::memcmp(h.bytes, want, 4), 0);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(HandCount(h, k), counts[k]) << k;
}

TEST(Hand, NibblesStayApart) {
  Hand h;
  for (int i = 0; i < 3; ++i) h.Add(kHandKnight);
  // Add and Remove return the count after the change. Neither may carry into or borrow from the
  // knights held at the same time.
  EXPECT_EQ(h.Add(kHandLance), 1);
  EXPECT_EQ(h.Count(kHandKnight), 3);
  EXPECT_EQ(h.Remove(kHandLance), 0);
  EXPECT_EQ(h.Count(kHandKnight), 3);
  h.Add(kHandRook);
  EXPECT_EQ(h.Count(kHandBishop), 0);
  EXPECT_EQ(h.Count(kHandRook), 1);
  EXPECT_TRUE(h.IsEmpty(kHandBishop));
  EXPECT_FALSE(h.IsEmpty(kHandRook));
}

TEST(Hand, KindsWithoutAPlaceChangeNothing) {
  Hand h;
  h.Add(kHandGold);
  const Hand before = h;
  for (int k : {0, 8, 9, -1}) {
    EXPECT_EQ(h.Add(k), 0) << k;
    EXPECT_EQ(h.Remove(k), 0) << k;
    EXPECT_EQ(HandCount(h, k), 0) << k;
    // IsEmpty answers false here although the count is 0. For kinds outside 1..7 it therefore
    // cannot stand in for a test of the count.
    EXPECT_FALSE(h.IsEmpty(k)) << k;
  }
  EXPECT_EQ(h, before);
}

TEST(Move, PacksFieldsAsThreeBytes) {
  Move m;
  // The arguments are from x, from y, to x, to y, side, promotion and drop kind. A square packs y
  // into the high nibble and x into the low one; 15, 15 fills the origin of a drop, which has no
  // square. In the third byte bit 0 is the side, bit 1 promotion, and the drop kind starts at bit
  // 3: 1 + (1 << 3) = 0x09.
  m.Set(15, 15, 4, 4, 1, 0, 1);
  EXPECT_EQ(m.bytes[0], 0xFF);
  EXPECT_EQ(m.bytes[1], 0x44);
  EXPECT_EQ(m.bytes[2], 0x09);
  EXPECT_TRUE(m.IsDrop());
  EXPECT_EQ(m.DropKind(), 1);
  EXPECT_EQ(m.Side(), 1);

  // Side bit only for exactly 1; promotion from bit 0 of its argument.
  m.Set(2, 6, 2, 5, 2, 3, 0);
  EXPECT_EQ(m.bytes[0], 0x62);
  EXPECT_EQ(m.bytes[1], 0x52);
  // Side 2 leaves bit 0 clear, and 3 & 1 sets the promotion bit, which gives 0x02.
  EXPECT_EQ(m.bytes[2], 0x02);
  EXPECT_FALSE(m.IsDrop());
  EXPECT_TRUE(m.IsPromotion());

  m.Clear();
  EXPECT_EQ(m.bytes[0], 0);
  EXPECT_EQ(m.bytes[1], 0);
  // A cleared move is not three zero bytes: its side bit is set. Comparing with zeroed memory
  // would miss it.
  EXPECT_EQ(m.bytes[2], 1);

  RecordMove r;
  EXPECT_EQ(r.move, m);
  EXPECT_EQ(r.eval[0], 0.0f);
  EXPECT_EQ(r.eval[1], 0.0f);
  RecordMove r2(m, std::pair<float, float>{1.5f, -1.5f});
  EXPECT_EQ(r2.eval[0], 1.5f);
  EXPECT_EQ(r2.eval[1], -1.5f);
}

// A negative side counts the pieces of both players.
int CountPieces(const Position& p, int side) {
  int n = 0;
  for (uint8_t c : p.board)
    if (IsPiece(c) && (side < 0 || PieceOwner(c) == side)) ++n;
  return n;
}

TEST(StartKinds, LayoutsRemoveOnlySecondPlayerPieces) {
  struct Case {
    int kind;
    int secondPieces;
    // In each handicap layout the second player, who gives the pieces away, moves first.
    int firstSide;
    const char* rankA;  // second player's back rank as SFEN
    const char* rankB;
  };
  const Case cases[] = {
      {kStartEven, 20, 0, "lnsgkgsnl", "1r5b1"},    {kStartLance, 19, 1, "lnsgkgsn1", "1r5b1"},
      {kStartBishop, 19, 1, "lnsgkgsnl", "1r7"},    {kStartRook, 19, 1, "lnsgkgsnl", "7b1"},
      {kStartRookLance, 18, 1, "lnsgkgsn1", "7b1"}, {kStartRookBishop, 18, 1, "lnsgkgsnl", "9"},
      {kStartFourPieces, 16, 1, "1nsgkgsn1", "9"},  {kStartSixPieces, 14, 1, "2sgkgs2", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Position p(c.kind);
    EXPECT_EQ(CountPieces(p, 0), 20);
    EXPECT_EQ(CountPieces(p, 1), c.secondPieces);
    EXPECT_EQ(StartKindFirstSide(c.kind, 0), c.firstSide);
    EXPECT_EQ(p.kings[0], (SquareXY{4, 8}));
    EXPECT_EQ(p.kings[1], (SquareXY{4, 0}));
    EXPECT_TRUE(p.hands[0].IsAllEmpty() && p.hands[1].IsAllEmpty());
    // The text up to the first slash is rank a and the next stretch is rank b, the two rows a
    // handicap takes pieces from.
    const std::string sfen = FormatSfen(p, 0);
    EXPECT_EQ(sfen.substr(0, sfen.find('/')), c.rankA);
    const size_t b = sfen.find('/') + 1;
    EXPECT_EQ(sfen.substr(b, sfen.find('/', b) - b), c.rankB);
    EXPECT_NE(*StartKindName(c.kind), L'\0');
  }
  // The six-piece handicap's back rank byte by byte.
  Position p(kStartSixPieces);
  // The board is stored row by row from rank a, with 0 for an empty square: 20 is the second
  // player's silver (4 + 16) and 31 the king (15 + 16).
  const uint8_t rank[9] = {0, 0, 20, 21, 31, 21, 20, 0, 0};
  EXPECT_EQ(std::memcmp(p.board, rank, 9), 0);
  EXPECT_EQ(CountPieces(p, -1), 34);

  // Kind 1 keeps the full layout and the side on display.
  EXPECT_EQ(Position(kStartCurrent), Position(kStartEven));
  EXPECT_EQ(StartKindFirstSide(kStartCurrent, 1), 1);
  EXPECT_EQ(FormatSfen(Position(kStartEven), 0), kStartSfen);
  EXPECT_STREQ(StartKindName(0), L"平手");
  // An unknown kind yields an empty string and not a null pointer.
  EXPECT_STREQ(StartKindName(9), L"");
}

TEST(Position, FindKingsKeepsAMissingKingsSquare) {
  Position p;
  p.SquareAt(2, 3) = kKing;
  p.kings[1] = SquareXY{7, 7};
  p.FindKings();
  EXPECT_EQ(p.kings[0], (SquareXY{2, 3}));
  EXPECT_EQ(p.kings[1], (SquareXY{7, 7}));

  // SetBoard empties the hands and starts from the default squares.
  Position q;
  q.hands[0].Add(kHandRook);
  // The source remembers (7, 7) for its missing king, yet the result is (4, 0): SetBoard searches
  // the board afresh and does not take over the source's king squares.
  q.SetBoard(p);
  EXPECT_TRUE(q.hands[0].IsAllEmpty());
  EXPECT_EQ(q.kings[0], (SquareXY{2, 3}));
  EXPECT_EQ(q.kings[1], (SquareXY{4, 0}));
}

TEST(Sfen, RoundTripsPositionsWithHandsAndPromotions) {
  // Equality with the input holds only for text in the written form: hands from rook down to pawn,
  // the first player's before the second's, no count for a single piece, and the move number
  // present.
  const char* cases[] = {
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
      "8k/9/9/9/9/9/9/9/K8 w 2R2B4G4S4N4L18P 120",
  };
  for (const char* text : cases) {
    Position p;
    int side = -1, number = 0;
    ASSERT_TRUE(ParseSfen(text, p, side, &number)) << text;
    EXPECT_EQ(FormatSfen(p, side, number), text);
  }
  Position p;
  int side = 0;
  // A leading "sfen" word is accepted, and the move number may be absent.
  ASSERT_TRUE(ParseSfen("sfen 8k/9/9/9/9/9/9/9/K8 w 2p", p, side));
  EXPECT_EQ(side, 1);
  EXPECT_EQ(p.hands[1].Count(kHandPawn), 2);
  EXPECT_EQ(p.kings[0], (SquareXY{8, 8}));
  EXPECT_EQ(p.kings[1], (SquareXY{0, 0}));
}

// Each refusal says what is wrong; the position and side stay as they were.
TEST(Sfen, MalformedTextChangesNothing) {
  // Hand counts add up over repeated letters: P18P makes 1 + 18 = 19 pawns where a set has 18, and
  // RRR makes three rooks of two. Counts too big for 32 bits are still quoted in full. The literal
  // with the byte 0xff is split because the b after it would be read as another hex digit.
  const struct {
    const char* text;
    const char* problem;  // words the explanation must hold
  } bad[] = {
      {"", "without a board"},
      {"sfen", "without a board"},
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1 b - 1", "fewer than nine rows"},
      {"4k4/9/9/9/4K4 b - 1", "fewer than nine rows"},
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL/9 b - 1", "more than nine rows"},
      {"lnsgkgsnll/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "row 1 with more than nine squares"},
      {"lnsgkgsn/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "row 1 with fewer than nine squares"},
      {"9/9/9/9/9/9/9/9/55 b - 1", "row 9 with more than nine squares"},
      {"9/9/9/9/9/9/9/9/8 b - 1", "row 9 with fewer than nine squares"},
      {"9/9/9/9/9/9/9/9/+G8 b - 1", "+G, a piece that does not promote"},
      {"9/9/9/9/9/9/9/9/+K8 b - 1", "+K, a piece that does not promote"},
      {"9/9/9/9/9/9/9/9/8+ b - 1", "a + that no piece letter follows"},
      {"9/9/9/9/9/9/9/9/+9 b - 1", "a + that no piece letter follows"},
      {"9/9/9/9/9/9/9/9/8X b - 1", "X, which is neither a piece nor a count"},
      {"9/9/9/9/9/9/9/9/0 b - 1", "0, which is neither a piece nor a count"},
      {"9/9/9/9/9/9/9/9/8\x01 b - 1", "\\x01, which is neither"},
      // Bytes outside printable ASCII, and the backslash, are quoted escaped.
      {"9/9/9/9/9/9/9/9/9 \xff"
       "b\\ - 1",
       "side to move \\xffb\\\\ is neither b nor w"},
      {"9/9/9/9/9/9/9/9/9", "without a side to move"},
      {"9/9/9/9/9/9/9/9/9 x - 1", "side to move x is neither b nor w"},
      {"9/9/9/9/9/9/9/9/9 B - 1", "side to move B is neither b nor w"},
      {"9/9/9/9/9/9/9/9/9 b", "without hands"},
      {"9/9/9/9/9/9/9/9/9 b 19P 1", "hand count 19 of P is more than a set holds"},
      {"9/9/9/9/9/9/9/9/9 b 5G 1", "hand count 5 of G is more than a set holds"},
      {"9/9/9/9/9/9/9/9/9 b 9G9G 1", "hand count 9 of G"},
      {"9/9/9/9/9/9/9/9/9 b RRR 1", "hand count 3 of R"},
      {"9/9/9/9/9/9/9/9/9 b P18P 1", "hand count 19 of P"},
      {"9/9/9/9/9/9/9/9/9 b 999999999999P 1", "hand count 999999999999 of P"},
      {"9/9/9/9/9/9/9/9/9 b K 1", "hand with a king"},
      {"9/9/9/9/9/9/9/9/9 b 2Z 1", "hand with Z, which is no piece"},
      {"9/9/9/9/9/9/9/9/9 b +P 1", "hand with +, which is no piece"},
      {"9/9/9/9/9/9/9/9/9 b 0P 1", "hand count 0 of P"},
      {"9/9/9/9/9/9/9/9/9 b 2 1", "hand count 2 without a piece"},
      {"9/9/9/9/9/9/9/9/9 b - x", "move number x is not a number"},
      {"9/9/9/9/9/9/9/9/9 b - 1234567890", "move number 1234567890 is not a number"},
      {"9/9/9/9/9/9/9/9/9 b - 1 extra", "with extra after the move number"},
  };
  const Position start(kStartEven);
  for (const auto& c : bad) {
    const std::string text = c.text;
    Position p = start;
    // No parse yields side 7, so a write to it on a failing path would show.
    int side = 7;
    std::string problem;
    EXPECT_FALSE(ParseSfen(text, p, side, nullptr, &problem)) << text;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << text << ": " << problem;
    EXPECT_EQ(p, start) << text;
    EXPECT_EQ(side, 7) << text;
  }
}

// A pawn or lance on its owner's last row and a knight on its last two
// could never move: such a board is refused, naming the piece and square.
// One row further back, or promoted, each stands.
TEST(Sfen, PiecesThatCouldNeverMoveAreRefused) {
  // In the messages a square is its file digit and rank letter, and the piece keeps its case: in
  // 9/3N5 three empty squares cover files 9 to 7, so the knight stands on 6b.
  const struct {
    const char* board;
    const char* problem;  // empty: the board stands
  } cases[] = {
      {"4P4/9/9/9/9/9/9/9/9", "P on 5a"}, {"L8/9/9/9/9/9/9/9/9", "L on 9a"},  {"8N/9/9/9/9/9/9/9/9", "N on 1a"},
      {"9/3N5/9/9/9/9/9/9/9", "N on 6b"}, {"9/9/9/9/9/9/9/9/4p4", "p on 5i"}, {"9/9/9/9/9/9/9/9/8l", "l on 1i"},
      {"9/9/9/9/9/9/9/9/n8", "n on 9i"},  {"9/9/9/9/9/9/9/2n6/9", "n on 7h"}, {"9/P2L5/2N6/9/9/9/9/9/9", ""},
      {"+P+L+N6/9/9/9/9/9/9/9/9", ""},    {"p1l1n4/9/9/9/9/9/9/9/9", ""},     {"9/9/9/9/9/9/9/9/P1L1N4", ""},
      {"9/9/9/9/9/9/2n6/p2l5/9", ""},     {"9/9/9/9/9/9/9/9/+p+l+n6", ""},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(c.board) + " b - 1";
    Position p;
    int side = 0;
    std::string problem;
    const bool taken = ParseSfen(text, p, side, nullptr, &problem);
    if (*c.problem == 0) {
      // These boards hold no kings, so the parser must not demand any.
      EXPECT_TRUE(taken) << text << ": " << problem;
      continue;
    }
    EXPECT_FALSE(taken) << text;
    EXPECT_NE(problem.find(std::string(c.problem) + ", where it can never move"), std::string::npos)
        << text << ": " << problem;
  }
}

}  // namespace
