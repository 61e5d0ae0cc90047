#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/OVE_Position.h"
#include "tests/engine/EngineTestSfen.h"

using namespace OVE;
using enginetest::ParseSfen;

namespace {

Move BoardMove(int fx, int fy, int tx, int ty, int side, bool promote = false) {
  return Move{MakeSquare(fx, fy), MakeSquare(tx, ty), static_cast<uint8_t>(side | (promote ? Move::kPromote : 0))};
}

Move Drop(int kind, int tx, int ty, int side) {
  return Move{255, MakeSquare(tx, ty), static_cast<uint8_t>(side | kind << 3)};
}

// Legal moves of the side to move of an SFEN.
MoveList Moves(const std::string& sfen, bool prune = false) {
  Position p;
  const int side = ParseSfen(sfen, p);
  MoveList list;
  GenerateLegalMoves(list, p, side, prune);
  return list;
}

int CountTo(const MoveList& list, int tx, int ty) {
  int n = 0;
  for (const Move& m : list)
    if (m.to == MakeSquare(tx, ty)) ++n;
  return n;
}

}  // namespace

TEST(EnginePosition, LayoutIsTheHundredByteRecord) {
  Position p;
  SetStartPosition(p);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
  EXPECT_EQ(bytes[0], 18);
  EXPECT_EQ(bytes[4], 31);
  EXPECT_EQ(bytes[76], 15);
  EXPECT_EQ(bytes[96], 4);  // first king x
  EXPECT_EQ(bytes[97], 8);
  EXPECT_EQ(bytes[98], 4);
  EXPECT_EQ(bytes[99], 0);
  for (int i = 88; i < 96; ++i) EXPECT_EQ(bytes[i], 0) << i;
  Position q;
  ParseSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", q);
  EXPECT_EQ(0, std::memcmp(p.board, q.board, 81));
}

struct PerftCase {
  const char* name;
  const char* sfen;
  int depth;
  uint64_t nodes;
};

class EnginePerft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(EnginePerft, CountsLeafPositions) {
  const PerftCase& c = GetParam();
  Position p;
  const int side = ParseSfen(c.sfen, p);
  EXPECT_EQ(Perft(p, side, c.depth), c.nodes);
}

INSTANTIATE_TEST_SUITE_P(
    Known, EnginePerft,
    ::testing::Values(
        PerftCase{"start1", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 1, 30},
        PerftCase{"start2", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 2, 900},
        PerftCase{"start3", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 3, 25470},
        PerftCase{"start4", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 4, 719731},
        // Many drops, promotions and checks on both sides.
        PerftCase{"busy1", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 1, 207},
        PerftCase{"busy2", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 2, 28684},
        PerftCase{"busy3", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 3, 4809015},
        // The position with the most legal moves there can be.
        PerftCase{"widest", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 1, 593}),
    [](const ::testing::TestParamInfo<PerftCase>& i) { return std::string(i.param.name); });

TEST(EnginePosition, StartPositionMovesComeInBoardOrder) {
  const MoveList list = Moves("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  ASSERT_EQ(list.size(), 30);
  // The first moves are the pawns of row g from file 1 to file 9.
  EXPECT_EQ(list[0], BoardMove(0, 6, 0, 5, 0));
  for (int i = 1; i < list.size(); ++i) {
    const auto key = [](const Move& m) { return SquareY(m.from) * 9 + SquareX(m.from); };
    EXPECT_LE(key(list[i - 1]), key(list[i]));
  }
}

TEST(EnginePosition, PawnDropMateIsRefusedButDropCheckIsNot) {
  struct Case {
    const char* sfen;
    Move drop;
    bool generated;
  };
  const Case cases[] = {
      // King boxed in by its own pieces, pawn guarded by the gold: mate, refused.
      {"kl7/1s7/G8/9/9/9/9/9/8K b P 1", Drop(kPawn, 8, 1, 0), false},
      // The king can take the unguarded pawn: allowed.
      {"kl7/1s7/9/9/9/9/9/9/8K b P 1", Drop(kPawn, 8, 1, 0), true},
      // Guarded pawn, but the king can step aside: allowed.
      {"k8/1s7/G8/9/9/9/9/9/8K b P 1", Drop(kPawn, 8, 1, 0), true},
      // The second player's pawn in front of the first player's king, mate: refused.
      {"8k/9/9/9/9/9/8g/7S1/7LK w p 1", Drop(kPawn, 0, 7, 1), false},
      // Same drop with an escape square: allowed.
      {"8k/9/9/9/9/9/8g/7S1/8K w p 1", Drop(kPawn, 0, 7, 1), true},
  };
  for (const Case& c : cases) {
    const MoveList list = Moves(c.sfen);
    EXPECT_EQ(list.Contains(c.drop), c.generated) << c.sfen;
    Position p;
    ParseSfen(c.sfen, p);
    EXPECT_EQ(DropAllowed(p, SquareX(c.drop.to), SquareY(c.drop.to), kPawn + 16 * c.drop.Side()), c.generated)
        << c.sfen;
  }
}

TEST(EnginePosition, DropRowsAndTwoPawns) {
  Position p;
  ParseSfen("4k4/9/9/9/9/9/4+P4/9/4K4 b PLN 1", p);
  for (int x = 0; x < 9; ++x) {
    EXPECT_FALSE(DropAllowed(p, x, 0, kPawn));
    EXPECT_FALSE(DropAllowed(p, x, 0, kLance));
    EXPECT_TRUE(DropAllowed(p, x, 1, kLance));
    EXPECT_FALSE(DropAllowed(p, x, 0, kKnight));
    EXPECT_FALSE(DropAllowed(p, x, 1, kKnight));
    EXPECT_TRUE(DropAllowed(p, x, 2, kKnight));
    EXPECT_FALSE(DropAllowed(p, x, 8, kPawn + 16));
    EXPECT_FALSE(DropAllowed(p, x, 7, kKnight + 16));
    EXPECT_TRUE(DropAllowed(p, x, 6, kKnight + 16));
  }
  // A promoted pawn on the file does not block a pawn drop; a pawn does.
  EXPECT_TRUE(DropAllowed(p, 4, 5, kPawn));
  ParseSfen("4k4/9/9/9/9/9/4P4/9/4K4 b P 1", p);
  EXPECT_FALSE(DropAllowed(p, 4, 3, kPawn));
  EXPECT_TRUE(DropAllowed(p, 3, 3, kPawn));
  EXPECT_FALSE(DropAllowed(p, 9, 3, kPawn));
}

TEST(EnginePosition, PromotionChoicesWithAndWithoutPruning) {
  struct Case {
    const char* sfen;
    int tx, ty;
    int pruned, full;
  };
  const Case cases[] = {
      {"4k4/9/9/8P/9/9/9/9/4K4 b - 1", 0, 2, 1, 2},   // pawn into the zone
      {"4k4/8P/9/9/9/9/9/9/4K4 b - 1", 0, 0, 1, 1},   // pawn to the last row: must promote
      {"4k4/9/8L/9/9/9/9/9/4K4 b - 1", 0, 1, 1, 2},   // lance to row b: non-promotion pruned
      {"4k4/9/9/8L/9/9/9/9/4K4 b - 1", 0, 2, 2, 2},   // lance to row c: both kept
      {"4k4/9/9/7N1/9/9/9/9/4K4 b - 1", 0, 1, 1, 1},  // knight to row b: must promote
      {"4k4/9/9/9/7N1/9/9/9/4K4 b - 1", 0, 2, 2, 2},  // knight to row c: both kept
      {"4k4/9/7S1/9/9/9/9/9/4K4 b - 1", 0, 3, 2, 2},  // silver leaving the zone may promote
      {"4k4/9/9/9/9/9/9/9/4K3R b - 1", 0, 2, 1, 2},   // rook entering: pruned to promotion
      {"4k4/9/9/9/9/9/9/p8/4K4 w - 1", 8, 8, 1, 1},   // second player's pawn to row i
      {"4k4/9/9/9/9/8p/9/9/4K4 w - 1", 0, 6, 1, 2},   // second player's pawn into its zone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountTo(Moves(c.sfen, true), c.tx, c.ty), c.pruned) << c.sfen;
    const MoveList full = Moves(c.sfen, false);
    EXPECT_EQ(CountTo(full, c.tx, c.ty), c.full) << c.sfen;
    // The promoting form always comes first.
    for (int i = 0; i < full.size(); ++i)
      if (full[i].to == MakeSquare(c.tx, c.ty)) {
        EXPECT_TRUE(full[i].Promotes()) << c.sfen;
        break;
      }
  }
}

TEST(EnginePosition, PinsAndChecksLimitTheMoves) {
  // The silver on 5h is pinned by the rook on 5a: only its step along the
  // file is left.
  MoveList list = Moves("4r4/9/9/9/9/9/9/4S4/4K4 b - 1");
  for (const Move& m : list) {
    if (m.from == MakeSquare(4, 7)) {
      EXPECT_EQ(m.to, MakeSquare(4, 6));
    }
  }
  EXPECT_TRUE(list.Contains(BoardMove(4, 7, 4, 6, 0)));
  // A pinned rook still slides along the pin line and may capture the pinner.
  list = Moves("4r3k/9/9/9/9/9/9/4R4/4K4 b - 1");
  int rookMoves = 0;
  for (const Move& m : list)
    if (m.from == MakeSquare(4, 7)) {
      ++rookMoves;
      EXPECT_EQ(SquareX(m.to), 4);
    }
  EXPECT_EQ(rookMoves, 10);  // four plain moves, then both forms into the zone and for the capture
  // In check from a lance: block, capture or step away only.
  Position p;
  ParseSfen("4k4/9/9/9/4l4/9/9/9/4K3G b G 1", p);
  EXPECT_TRUE(IsInCheck(p, 0));
  GenerateLegalMoves(list, p, 0, false);
  for (const Move& m : list) {
    Position q = p;
    ASSERT_EQ(ApplyMove(q, m), 1);
    EXPECT_FALSE(IsInCheck(q, 0));
  }
  // Gold drops on the three squares between, king moves off the file.
  EXPECT_TRUE(list.Contains(Drop(kGold, 4, 5, 0)));
  EXPECT_TRUE(list.Contains(Drop(kGold, 4, 7, 0)));
  EXPECT_FALSE(list.Contains(Drop(kGold, 3, 5, 0)));
  EXPECT_FALSE(list.Contains(BoardMove(4, 8, 4, 7, 0)));
  EXPECT_TRUE(list.Contains(BoardMove(4, 8, 3, 7, 0)));
  // Checkmate: no legal move.
  ParseSfen("4k4/4G4/4P4/9/9/9/9/9/4K4 w - 1", p);
  EXPECT_EQ(GenerateLegalMoves(list, p, 1, false), 0);
  EXPECT_FALSE(HasLegalMove(p, 1));
}

TEST(EnginePosition, ApplyMoveRefusesWithoutChangingAnything) {
  Position start;
  SetStartPosition(start);
  const Move refused[] = {
      Drop(kPawn, 4, 4, 0),                                       // nothing in hand
      BoardMove(4, 4, 4, 3, 0),                                   // empty source
      BoardMove(0, 6, 0, 5, 0, true),                             // promotion outside the zone
      Move{0xFF, MakeSquare(4, 4), 0},                            // source outside the board
      Move{MakeSquare(0, 6), 0x9F, 0},                            // destination outside the board
      Move{MakeSquare(0, 6), MakeSquare(9, 5), 0},                // file 10
      Move{255, MakeSquare(4, 4), static_cast<uint8_t>(8 << 3)},  // kind 8
  };
  for (const Move& m : refused) {
    Position p = start;
    EXPECT_EQ(ApplyMove(p, m), 0) << int(m.from) << "-" << int(m.to) << "/" << int(m.flags);
    EXPECT_EQ(0, std::memcmp(&p, &start, sizeof p));
    EXPECT_TRUE(LeavesKingInCheck(start, 0, m));
  }
}

TEST(EnginePosition, CapturesGoToHandAsTheirBaseKind) {
  Position p;
  ParseSfen("4k4/9/9/9/4+r4/4G4/9/9/4K4 b - 1", p);
  ASSERT_EQ(ApplyMove(p, BoardMove(4, 5, 4, 4, 0)), 1);
  EXPECT_EQ(HandCount(p.hand[0], kRook), 1);
  EXPECT_EQ(p.At(4, 4), kGold);
  EXPECT_EQ(p.At(4, 5), 0);
  // A drop takes it back out of the hand, for the second player as code + 16.
  ParseSfen("4k4/9/9/9/9/9/9/9/4K4 w b 1", p);
  ASSERT_EQ(ApplyMove(p, Drop(kBishop, 2, 2, 1)), 1);
  EXPECT_EQ(p.At(2, 2), kBishop + 16);
  EXPECT_TRUE(HandIsEmpty(p.hand[1], kBishop));
  // King moves follow the king square.
  ASSERT_EQ(ApplyMove(p, BoardMove(4, 0, 5, 1, 1)), 1);
  EXPECT_EQ(p.king[1][0], 5);
  EXPECT_EQ(p.king[1][1], 1);
}

TEST(EnginePosition, HandsPackIntoFourBytes) {
  uint8_t hand[4] = {};
  const int full[] = {0, 18, 4, 4, 4, 4, 2, 2};
  for (int k = 1; k <= 7; ++k)
    for (int i = 0; i < full[k]; ++i) HandAdd(hand, k);
  EXPECT_EQ(hand[0], 18);
  EXPECT_EQ(hand[1], 0x44);
  EXPECT_EQ(hand[2], 0x44);
  EXPECT_EQ(hand[3], 0x22);
  // A nibble wraps inside itself and leaves its neighbour alone.
  uint8_t h[4] = {0, 0x3F, 0, 0};
  HandAdd(h, kLance);
  EXPECT_EQ(h[1], 0x30);
  HandRemove(h, kLance);
  EXPECT_EQ(h[1], 0x3F);
  HandAdd(h, 8);  // a king has no place in hand
  EXPECT_EQ(h[1], 0x3F);
  EXPECT_EQ(HandCount(h, 0), 0);
}

TEST(EnginePosition, StepTable) {
  PieceDirections t[32];
  GeneratePieceDirections(t);
  EXPECT_EQ(t[kKnight + 16].count, 2);
  EXPECT_EQ(t[kKnight + 16].steps[0].dx, -1);
  EXPECT_EQ(t[kKnight + 16].steps[0].dy, 2);
  EXPECT_EQ(t[kSilver + 16].steps[3].dy, -1);
  EXPECT_EQ(t[kRook + 16].steps[0].dy, -1);  // unchanged for the second player
  EXPECT_EQ(t[kHorse].count, 8);
  EXPECT_EQ(t[kHorse].steps[3].slide, 1);
  EXPECT_EQ(t[kHorse].steps[4].slide, 0);
  for (int c : {0, 8, 16, 24}) {
    EXPECT_EQ(t[c].count, 8);
    EXPECT_EQ(t[c].steps[7].dx, 0);
  }
  EXPECT_EQ(PromotedCode(kSilver + 16), kProSilver + 16);
  EXPECT_EQ(PromotedCode(kGold), kGold);
  EXPECT_EQ(HandKindOf(kDragon + 16), kRook);
  EXPECT_EQ(SwapOwner(kKing), kKing + 16);
  EXPECT_EQ(SwapOwner(24), 0);
}

TEST(EnginePosition, AttackCountsStopAtTheFirstPiece) {
  Position p;
  SetStartPosition(p);
  uint8_t maps[kAttackMapBytes];
  ComputeAttackMaps(p, maps);
  EXPECT_EQ(maps[5 * 9 + 0], 1);                        // 1f: the pawn; the lance stops at that pawn
  EXPECT_EQ(maps[6 * 9 + 6], 2);                        // 3g: bishop and knight reach the pawn on it
  EXPECT_EQ(maps[7 * 9 + 4], 4);                        // 5h: king, both golds, rook along row h
  EXPECT_EQ(maps[kSecondAttackOffset + 3 * 9 + 4], 1);  // 5d: pawn 5c
  EXPECT_EQ(maps[2 * 9 + 4], 0);                        // 5c is not attacked by the first player
  uint8_t flags[kAttackMapBytes];
  ComputeAttackFlags(p, flags);
  for (int i = 0; i < kAttackMapBytes; ++i) EXPECT_EQ(flags[i], maps[i] ? 1 : 0) << i;
  // Unused bytes stay 0.
  for (int i = 81; i < 88; ++i) EXPECT_EQ(maps[i], 0);
}

TEST(EnginePosition, SquareAttackAgreesWithTheCounts) {
  Position p;
  const char* sfens[] = {
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
      "4k4/9/2n1+B4/9/4l4/9/6N2/1+r7/4K4 b - 1",
  };
  for (const char* s : sfens) {
    ParseSfen(s, p);
    uint8_t maps[kAttackMapBytes];
    ComputeAttackMaps(p, maps);
    for (int q = 0; q < 81; ++q) {
      EXPECT_EQ(IsSquareAttacked(p, q % 9, q / 9, 0), maps[q] != 0) << s << " " << q;
      EXPECT_EQ(IsSquareAttacked(p, q % 9, q / 9, 1), maps[88 + q] != 0) << s << " " << q;
    }
  }
}
