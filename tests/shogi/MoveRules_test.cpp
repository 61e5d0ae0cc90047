#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "shogi/OV_Perft.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_Sfen.h"
#include "shogi/OV_USI_Server.h"

namespace {

using namespace OV;

// "7g" -> (6, 6)
std::pair<int, int> Sq(const char* s) { return {s[0] - '1', s[1] - 'a'}; }

std::string Text(const Move& m) { return OV::USI_Server::MoveToUsiText(m); }

Position FromSfen(const char* sfen, int* side = nullptr) {
  Position p;
  int s = 0;
  EXPECT_TRUE(ParseSfen(sfen, p, s)) << sfen;
  if (side) *side = s;
  return p;
}

std::vector<std::string> MovesFrom(const Position& p, int side, const char* from) {
  MoveList list;
  p.GenerateLegalMoves(list, side);
  std::vector<std::string> out;
  for (const Move& m : list) {
    const std::string t = Text(m);
    if (t.compare(0, 2, from) == 0) out.push_back(t);
  }
  return out;
}

std::vector<std::string> Marked(const uint8_t* map) {
  std::vector<std::string> out;
  for (int i = 0; i < 81; ++i) {
    if (map[i]) {
      std::string s;
      s += static_cast<char>('1' + i % 9);
      s += static_cast<char>('a' + i / 9);
      out.push_back(s);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ---- The rules written out literally, as the yardstick of the generator.

bool RefKingSafe(const Position& pos, const Move& m, int side) {
  Position copy = pos;
  if (!copy.ApplyMove(m)) return false;
  // A side without a king (a mate problem) has no check to keep out of.
  if (std::find(copy.board, copy.board + 81, side == 0 ? kKing : kKing + kSecond) == copy.board + 81) return true;
  AttackMaps maps;
  maps.Clear();
  copy.ComputeAttackMarks(maps);
  const SquareXY k = copy.kings[side];
  return maps.Side(OtherSide(side))[k.y * 9 + k.x] == 0;
}

void RefGenerate(const Position& pos, int side, std::vector<Move>& out);

bool RefDropAllowed(const Position& pos, int x, int y, int code) {
  const int side = code >= 16 ? 1 : 0;
  const int base = code & 15;
  if (base == kPawn) {
    if (y == (side == 0 ? 0 : 8)) return false;
    for (int r = 0; r < 9; ++r)
      if (pos.SquareAt(x, r) == code) return false;
    const int fy = side == 0 ? y - 1 : y + 1;
    if (pos.SquareAt(x, fy) == (side == 0 ? 31 : 15)) {
      Position copy = pos;
      copy.ApplyMove(Move::Drop(kHandPawn, x, y, side));
      std::vector<Move> replies;
      RefGenerate(copy, OtherSide(side), replies);
      if (replies.empty()) return false;
    }
    return true;
  }
  if (base == kLance) return y != (side == 0 ? 0 : 8);
  if (base == kKnight) return side == 0 ? y >= 2 : y <= 6;
  return true;
}

void RefGenerate(const Position& pos, int side, std::vector<Move>& out) {
  out.clear();
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int c = pos.SquareAt(x, y);
      if (c == 0) {
        for (int k = 1; k <= 7; ++k) {
          if (pos.hands[side].Count(k) == 0 || !RefDropAllowed(pos, x, y, k + 16 * side)) continue;
          const Move m = Move::Drop(k, x, y, side);
          if (RefKingSafe(pos, m, side)) out.push_back(m);
        }
        continue;
      }
      if (PieceOwner(c) != side) continue;
      const MoveSet& ms = GetMoveSet(c);
      for (int s = 0; s < ms.count; ++s) {
        const MoveStep st = ms.steps[s];
        for (int n = 1; n <= (st.ranging ? 8 : 1); ++n) {
          const int tx = x + st.dx * n, ty = y + st.dy * n;
          if (!IsOnBoard(tx, ty)) break;
          const int tc = pos.SquareAt(tx, ty);
          if (IsSameSide(tc, c)) break;
          const int state = PromotionState(c, y, ty);
          Move m = Move::Board(x, y, tx, ty, side, state != 0);
          if (RefKingSafe(pos, m, side)) {
            out.push_back(m);
            if (state == 1) out.push_back(Move::Board(x, y, tx, ty, side, false));
          }
          if (tc != 0) break;
        }
      }
    }
  }
}

uint64_t RefPerft(const Position& pos, int side, int depth) {
  std::vector<Move> moves;
  RefGenerate(pos, side, moves);
  if (depth == 1) return moves.size();
  uint64_t n = 0;
  for (const Move& m : moves) {
    Position c = pos;
    c.ApplyMove(m);
    n += RefPerft(c, OtherSide(side), depth - 1);
  }
  return n;
}

// ---- Counts.

struct PerftCase {
  const char* name;
  const char* sfen;
  int depth;
  uint64_t count;
};

const PerftCase kPerftCases[] = {
    {"start 1", "startpos", 1, 30},
    {"start 2", "startpos", 2, 900},
    {"start 3", "startpos", 3, 25470},
    {"start 4", "startpos", 4, 719731},
    // A middle game full of drops, promotions and checks.
    {"crowded 1", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 1, 207},
    {"crowded 2", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 2, 28684},
    {"crowded 3", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 3, 4809015},
    // The position with the most legal moves.
    {"most moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 1, 593},
    // Check by a rook: four king steps and seven interpositions per held kind.
    {"check, gold", "k3r4/9/9/9/9/9/9/9/4K4 b G 1", 1, 11},
    {"check, gold and pawn", "k3r4/9/9/9/9/9/9/9/4K4 b GP 1", 1, 18},
    // A pawn drop on 1h would mate: 68 pawn drops, 8 lance, 4 gold, 3 king moves.
    {"pawn drop mate", "k8/9/7l1/9/9/9/8g/9/8K w p 1", 1, 83},
    // Without the lance the same drop checks but the king escapes.
    {"pawn drop check", "k8/9/9/9/9/9/8g/9/8K w p 1", 1, 77},
    // No first king: the rook on 9i attacks nothing that matters, so every
    // pawn drop stands (9 files by 8 ranks, less the rook's square).
    {"no first king", "4k4/9/9/9/9/9/9/9/r8 b P 1", 1, 71},
    // A mate problem: the attacker has no king, so every one of its moves
    // stands: 76 gold and 76 silver drops, the pawn's two forms.
    {"mate problem", "7nl/7sk/9/7P1/9/9/9/9/9 b GS 1", 1, 154},
};

TEST(Perft, CountsMatchKnownFigures) {
  for (const PerftCase& c : kPerftCases) {
    SCOPED_TRACE(c.name);
    int side = 0;
    const Position p = FromSfen(std::string(c.sfen) == "startpos" ? kStartSfen.data() : c.sfen, &side);
    EXPECT_EQ(Perft(p, side, c.depth), c.count);
  }
}

TEST(Perft, AgreesWithTheLiteralRulesOnTacticalPositions) {
  // Pawn-drop mates, forced promotions, pins and checks a few plies deep.
  const char* cases[] = {
      "k8/9/7l1/9/9/9/8g/9/8K w p 1",
      "k8/9/9/9/9/9/8g/9/8K b Pp 1",
      "4k4/1P5+B1/2N3L2/9/4r4/9/4G4/4K4/3S5 b Pp 1",
      "ln1g3nl/1ks1g1r2/1ppp1s1pp/p3ppp2/9/P1P1PPP1P/1PSP1S3/1KG1G2R1/LN5NL b BPb 1",
      "8l/6+Rpk/7p1/7N1/9/9/9/9/K8 b GSPgs 1",
      // Without one king or both: moves that expose the missing king's square stand.
      "4k4/9/9/9/9/9/9/9/r8 b P 1",
      "7nl/6+Rsk/9/7P1/9/9/9/9/4r4 b GSp 1",
      "4k4/4r4/9/9/4G4/9/9/9/4L4 b Pp 1",
      "9/4r4/9/9/4G4/9/9/4b4/4L4 w Pp 1",
  };
  for (const char* sfen : cases) {
    SCOPED_TRACE(sfen);
    int side = 0;
    const Position p = FromSfen(sfen, &side);
    for (int depth = 1; depth <= 2; ++depth) EXPECT_EQ(Perft(p, side, depth), RefPerft(p, side, depth)) << depth;
  }
}

TEST(Generator, MatchesTheLiteralRulesAlongRandomGames) {
  std::mt19937 rng(20261214);
  const char* starts[] = {
      "startpos",
      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
      "lnsgkgs2/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
      // The first player without a king, then neither side with one.
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSG1GSNL b - 1",
      "lnsg1gsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSG1GSNL w - 1",
  };
  constexpr int kStarts = static_cast<int>(sizeof starts / sizeof starts[0]);
  int positions = 0;
  for (int game = 0; game < 40; ++game) {
    int side = 0;
    Position p = FromSfen(game % kStarts == 0 ? kStartSfen.data() : starts[game % kStarts], &side);
    MoveList list;
    std::vector<Move> ref;
    for (int ply = 0; ply < 200; ++ply, ++positions) {
      p.GenerateLegalMoves(list, side);
      RefGenerate(p, side, ref);
      ASSERT_EQ(list.Count(), static_cast<int>(ref.size())) << FormatSfen(p, side);
      for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list[i], ref[i]) << FormatSfen(p, side) << " #" << i;
      EXPECT_EQ(p.CountLegalMoves(side), list.Count());
      EXPECT_EQ(p.HasLegalMove(side), list.Count() > 0);

      AttackMaps marks, counts;
      marks.Clear();
      p.ComputeAttackMarks(marks);
      p.ComputeAttackMaps(counts);
      for (int i = 0; i < 81; ++i) {
        for (int s = 0; s < 2; ++s) {
          ASSERT_EQ(p.IsAttacked(i % 9, i / 9, s), marks.Side(s)[i] != 0) << FormatSfen(p, side);
          ASSERT_EQ(counts.Side(s)[i] != 0, marks.Side(s)[i] != 0);
        }
      }
      if (list.Empty()) break;
      const Move m = list[static_cast<int>(rng() % list.Count())];
      ASSERT_TRUE(p.IsLegalMove(m, side));
      ASSERT_TRUE(p.ApplyMove(m));
      side = OtherSide(side);
    }
  }
  EXPECT_GT(positions, 3000);
}

TEST(Generator, StartPositionMovesByPiece) {
  const Position p(kStartEven);
  MoveList list;
  ASSERT_EQ(p.GenerateLegalMoves(list, 0), 30);
  int byCode[16] = {};
  for (const Move& m : list) ++byCode[p.SquareAt(m.FromX(), m.FromY())];
  EXPECT_EQ(byCode[kPawn], 9);
  EXPECT_EQ(byCode[kLance], 2);
  EXPECT_EQ(byCode[kKnight], 0);
  EXPECT_EQ(byCode[kSilver], 4);
  EXPECT_EQ(byCode[kGold], 6);
  EXPECT_EQ(byCode[kBishop], 0);
  EXPECT_EQ(byCode[kRook], 6);
  EXPECT_EQ(byCode[kKing], 3);
  EXPECT_EQ(p.GenerateLegalMoves(list, 1), 30);
}

TEST(Generator, PromotionChoicesAndForcedPromotions) {
  struct Case {
    const char* sfen;
    int side;
    const char* from;
    std::vector<std::string> moves;
  };
  const Case cases[] = {
      {"k8/9/9/4P4/9/9/9/9/K8 b - 1", 0, "5d", {"5d5c+", "5d5c"}},
      {"k8/4P4/9/9/9/9/9/9/K8 b - 1", 0, "5b", {"5b5a+"}},
      {"k8/9/8L/9/9/9/9/9/K8 b - 1", 0, "1c", {"1c1b+", "1c1b", "1c1a+"}},
      {"k8/9/6N2/9/9/9/9/9/K8 b - 1", 0, "3c", {"3c2a+", "3c4a+"}},
      {"k8/9/9/9/6N2/9/9/9/K8 b - 1", 0, "3e", {"3e2c+", "3e2c", "3e4c+", "3e4c"}},
      // A silver leaving the zone may promote too.
      {"k8/9/4S4/9/9/9/9/9/K8 b - 1",
       0,
       "5c",
       {"5c5b+", "5c5b", "5c6b+", "5c6b", "5c4b+", "5c4b", "5c6d+", "5c6d", "5c4d+", "5c4d"}},
      {"k8/9/9/9/4G4/9/9/9/K8 b - 1", 0, "5e", {"5e5d", "5e6d", "5e4d", "5e6e", "5e4e", "5e5f"}},
      // The second player's pieces turn round.
      {"k8/9/9/9/9/9/9/4p4/K8 w - 1", 1, "5h", {"5h5i+"}},
      {"k8/9/9/9/9/9/4n4/9/K8 w - 1", 1, "5g", {"5g4i+", "5g6i+"}},
      {"k8/9/9/9/9/4p4/9/9/K8 w - 1", 1, "5f", {"5f5g+", "5f5g"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sfen);
    EXPECT_EQ(MovesFrom(FromSfen(c.sfen), c.side, c.from), c.moves);
  }
}

TEST(Drops, PawnDropMateRefusedButACheckingPawnDropAllowed) {
  const Position mate = FromSfen("k8/9/7l1/9/9/9/8g/9/8K w p 1");
  auto [x, y] = Sq("1h");
  EXPECT_FALSE(mate.IsDropAllowed(x, y, kPawn + kSecond));
  EXPECT_FALSE(mate.IsLegalMove(Move::Drop(kHandPawn, x, y, 1), 1));
  EXPECT_TRUE(mate.IsDropAllowed(x, y, kGold + kSecond));

  const Position check = FromSfen("k8/9/9/9/9/9/8g/9/8K w p 1");
  EXPECT_TRUE(check.IsDropAllowed(x, y, kPawn + kSecond));
  EXPECT_TRUE(check.IsLegalMove(Move::Drop(kHandPawn, x, y, 1), 1));

  // The same net with the king one file away: the drop gives no check.
  const Position away = FromSfen("k8/9/7l1/9/9/9/8g/9/7K1 w p 1");
  EXPECT_TRUE(away.IsDropAllowed(x, y, kPawn + kSecond));

  // Mirrored for the first player.
  const Position mate1 = FromSfen("8k/9/8G/9/9/9/7L1/9/K8 b P 1");
  EXPECT_FALSE(mate1.IsDropAllowed(0, 1, kPawn));
  uint8_t map[81];
  EXPECT_TRUE(mate1.GetDropTargets(map, kPawn));
  EXPECT_EQ(map[CellIndex(0, 1)], 0);
  EXPECT_EQ(map[CellIndex(1, 1)], 1);
}

TEST(Drops, TwoPawnsOnAFileRefusedPromotedPawnDoesNotCount) {
  const Position p = FromSfen("k8/9/9/9/4P4/9/9/3+P5/K8 b P 1");
  uint8_t map[81];
  p.GetDropTargets(map, kPawn);
  for (int y = 1; y < 9; ++y) {
    EXPECT_EQ(map[CellIndex(4, y)], 0) << y;               // own pawn on file 5
    EXPECT_EQ(map[CellIndex(5, y)], y == 7 ? 0 : 1) << y;  // file 6: +P only
  }
  EXPECT_FALSE(p.IsDropAllowed(4, 3, kPawn));
  EXPECT_TRUE(p.IsDropAllowed(5, 3, kPawn));
  // An enemy pawn on the file does not count either.
  const Position q = FromSfen("k8/9/9/9/4p4/9/9/9/K8 b P 1");
  EXPECT_TRUE(q.IsDropAllowed(4, 3, kPawn));
}

TEST(Drops, LastRanksRefused) {
  const Position p = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b PLNSGBRplnsgbr 1");
  struct Case {
    int code;
    int forbiddenRows;  // bit per row
  };
  const Case cases[] = {
      {kPawn, 1 << 0},
      {kLance, 1 << 0},
      {kKnight, (1 << 0) | (1 << 1)},
      {kSilver, 0},
      {kGold, 0},
      {kBishop, 0},
      {kRook, 0},
      {kPawn + kSecond, 1 << 8},
      {kLance + kSecond, 1 << 8},
      {kKnight + kSecond, (1 << 7) | (1 << 8)},
      {kGold + kSecond, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    uint8_t map[81];
    EXPECT_TRUE(p.GetDropTargets(map, c.code));
    for (int i = 0; i < 81; ++i) {
      const bool empty = p.board[i] == 0;
      const bool forbidden = (c.forbiddenRows >> (i / 9)) & 1;
      // Pawns in front of a king would be a check; not a mate here.
      EXPECT_EQ(map[i], empty && !forbidden ? 1 : 0) << i;
    }
  }
  MoveList list;
  p.GenerateLegalMoves(list, 0);
  for (const Move& m : list) {
    if (m.DropKind() == kHandPawn || m.DropKind() == kHandLance) {
      EXPECT_NE(m.ToY(), 0) << Text(m);
    } else if (m.DropKind() == kHandKnight) {
      EXPECT_GE(m.ToY(), 2) << Text(m);
    }
  }
}

TEST(Pins, PinnedPieceStaysOnItsLine) {
  struct Case {
    const char* sfen;
    const char* piece;
    std::vector<std::string> targets;
  };
  const Case cases[] = {
      // Gold pinned on the file by a rook: forward only.
      {"k3r4/9/9/9/9/9/9/4G4/4K4 b - 1", "5h", {"5g"}},
      // Rook pinned by a lance slides along the file and may take it.
      {"k3l4/9/9/9/4R4/9/9/9/4K4 b - 1", "5e", {"5a", "5b", "5c", "5d", "5f", "5g", "5h"}},
      // Bishop pinned on the diagonal by a bishop.
      {"k8/9/9/9/8b/9/6B2/9/4K4 b - 1", "3g", {"1e", "2f", "4h"}},
      // A knight cannot move along any line: pinned, it has no move.
      {"k3r4/9/9/9/9/9/4N4/9/4K4 b - 1", "5g", {}},
      // Not pinned when another piece shields the line.
      {"k3r4/9/9/9/4P4/9/9/4G4/4K4 b - 1", "5h", {"4g", "4h", "5g", "6g", "6h"}},
      // The second player's silver pinned by a lance from below.
      {"4k4/4s4/9/9/9/9/9/4L4/K8 w - 1", "5b", {"5c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sfen);
    const Position p = FromSfen(c.sfen);
    uint8_t map[81];
    auto [x, y] = Sq(c.piece);
    p.GetMoveTargets(map, x, y);
    EXPECT_EQ(Marked(map), c.targets);
  }
}

TEST(Checks, OnlyMovesThatAnswerTheCheck) {
  // Double check by rook and bishop: only king steps off both lines.
  const Position dbl = FromSfen("k3r4/9/9/9/8b/9/9/9/4K3G b G 1");
  MoveList list;
  dbl.GenerateLegalMoves(list, 0);
  std::vector<std::string> texts;
  for (const Move& m : list) texts.push_back(Text(m));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"5i4i", "5i6h", "5i6i"}));
  EXPECT_TRUE(dbl.IsInCheck(0));

  // Moving into check and leaving a check are refused.
  const Position p = FromSfen("k3r4/9/9/9/9/9/9/9/3K5 b - 1");
  EXPECT_FALSE(p.IsInCheck(0));
  auto [x, y] = Sq("6i");
  EXPECT_FALSE(p.IsLegalMove(Move::Board(x, y, 4, 8, 0, false), 0));
  EXPECT_TRUE(p.IsLegalMove(Move::Board(x, y, 5, 7, 0, false), 0));
}

TEST(ApplyMove, CapturesGoToTheMoversHandUnpromoted) {
  Position p = FromSfen("k8/9/9/9/4+r4/9/4R4/9/K8 b - 1");
  ASSERT_TRUE(p.ApplyMove(Move::Board(4, 6, 4, 4, 0, false)));
  EXPECT_EQ(p.hands[0].Count(kHandRook), 1);
  EXPECT_EQ(p.SquareAt(4, 4), kRook);
  EXPECT_EQ(p.SquareAt(4, 6), 0);

  // A captured king adds nothing; moving a king moves its square.
  Position q = FromSfen("9/9/9/9/4k4/4R4/9/9/K8 b - 1");
  ASSERT_TRUE(q.ApplyMove(Move::Board(4, 5, 4, 4, 0, false)));
  EXPECT_TRUE(q.hands[0].IsAllEmpty());
  EXPECT_EQ(q.SquareAt(4, 4), kRook);
  ASSERT_TRUE(q.ApplyMove(Move::Board(8, 8, 7, 7, 0, false)));
  EXPECT_EQ(q.kings[0], (SquareXY{7, 7}));
  // A promoted piece taken goes to the hand as its plain kind.
  Position r = FromSfen("k8/9/9/9/4+b4/4G4/9/9/K8 b - 1");
  ASSERT_TRUE(r.ApplyMove(Move::Board(4, 5, 4, 4, 0, false)));
  EXPECT_EQ(r.hands[0].Count(kHandBishop), 1);
}

TEST(ApplyMove, RefusedMovesChangeNothing) {
  const Position start = FromSfen("k8/9/4G4/9/4P4/9/9/9/K8 b G 1");
  struct Case {
    const char* why;
    Move move;
  };
  Move badBits;
  badBits.bytes[0] = 0x44;
  badBits.bytes[1] = 0x9A;  // destination (10, 9)
  badBits.bytes[2] = 0;
  Move offSource = Move::Board(4, 4, 4, 3, 0, false);
  offSource.bytes[0] = 0xF4;
  const Case cases[] = {
      {"drop of a kind not held", Move::Drop(kHandRook, 4, 6, 0)},
      {"drop of the other side's hand", Move::Drop(kHandGold, 4, 6, 1)},
      {"drop kind 9",
       [] {
         Move m;
         m.bytes[2] = 0x48;
         return m;
       }()},
      {"drop of a king", Move::Drop(8, 4, 6, 0)},
      {"promotion outside the zone", Move::Board(4, 4, 4, 3, 0, true)},
      {"gold promotion", Move::Board(4, 2, 4, 1, 0, true)},
      {"empty source", Move::Board(3, 3, 3, 2, 0, false)},
      {"destination off the board", badBits},
      {"source off the board", offSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Position p = start;
    EXPECT_FALSE(p.ApplyMove(c.move));
    EXPECT_EQ(p, start);
    EXPECT_FALSE(start.IsLegalMove(c.move, c.move.Side()));
  }
}

TEST(Legality, LegalMoveTestFollowsTheList) {
  int side = 0;
  const Position p = FromSfen("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", &side);
  MoveList list;
  p.GenerateLegalMoves(list, side);
  for (const Move& m : list) {
    EXPECT_TRUE(p.IsLegalMove(m, side)) << Text(m);
    EXPECT_FALSE(p.IsLegalMove(m, OtherSide(side))) << Text(m);
  }
  // Every three-byte value outside the lists of its side is refused.
  MoveList lists[2];
  p.GenerateLegalMoves(lists[0], 0);
  p.GenerateLegalMoves(lists[1], 1);
  int accepted = 0;
  for (int b0 = 0; b0 < 256; b0 += 5) {
    for (int b1 = 0; b1 < 256; ++b1) {
      if ((b1 & 15) > 9 || (b1 >> 4) > 9) continue;
      for (int b2 : {0, 1, 3, 9, 41, 57}) {
        Move m;
        m.bytes[0] = static_cast<uint8_t>(b0);
        m.bytes[1] = static_cast<uint8_t>(b1);
        m.bytes[2] = static_cast<uint8_t>(b2);
        Move listed = m;
        if (listed.IsDrop()) listed.bytes[0] = 0xFF;
        const bool inList = lists[m.Side()].Contains(listed);
        ASSERT_EQ(p.IsLegalMove(m), inList) << Text(m);
        accepted += inList;
      }
    }
  }
  EXPECT_GT(accepted, 0);
}

TEST(Attacks, CountsAndAttackersOfTheStartPosition) {
  const Position p(kStartEven);
  AttackMaps maps;
  p.ComputeAttackMaps(maps);
  auto [x, y] = Sq("5h");
  EXPECT_EQ(maps.Side(0)[CellIndex(x, y)], 4);  // king, two golds, rook
  EXPECT_EQ(maps.Side(1)[CellIndex(x, y)], 0);
  EXPECT_EQ(maps.Side(0)[CellIndex(0, 5)], 1);  // 1f: the pawn only
  EXPECT_EQ(maps.Side(1)[CellIndex(1, 3)], 1);  // 2d: pawn 2c (bishop blocked)

  uint8_t map[81] = {};
  p.FindAttackers(x, y, map);
  EXPECT_EQ(Marked(map), (std::vector<std::string>{"2h", "4i", "5i", "6i"}));

  // Everywhere: attackers of a square = both counts of that square.
  int side = 0;
  const Position q = FromSfen("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", &side);
  q.ComputeAttackMaps(maps);
  for (int i = 0; i < 81; ++i) {
    uint8_t m[81] = {};
    q.FindAttackers(i % 9, i / 9, m);
    int n = 0;
    for (uint8_t b : m) n += b;
    EXPECT_EQ(n, maps.Side(0)[i] + maps.Side(1)[i]) << i;
  }
}

TEST(Targets, MoveAndDropTargetMaps) {
  const Position p(kStartEven);
  uint8_t map[81];
  std::fill(map, map + 81, 7);
  p.GetMoveTargets(map, 9, 0);  // off the board: untouched
  EXPECT_EQ(map[0], 7);
  p.GetMoveTargets(map, 4, 4);  // empty square: cleared
  EXPECT_TRUE(Marked(map).empty());
  auto [x, y] = Sq("2h");
  p.GetMoveTargets(map, x, y);  // rook
  EXPECT_EQ(Marked(map), (std::vector<std::string>{"1h", "3h", "4h", "5h", "6h", "7h"}));
  auto [kx, ky] = Sq("5a");
  p.GetMoveTargets(map, kx, ky);  // the second player's king
  EXPECT_EQ(Marked(map), (std::vector<std::string>{"4b", "5b", "6b"}));

  // No empty square admits a knight on the last two ranks of a full board.
  const Position full = FromSfen("9/9/ppppppppp/ppppppppp/ppppppppp/PPPPPPPPP/PPPPPPPPP/PPPPPPPPP/LNSGKGSNL b N 1");
  EXPECT_FALSE(full.GetDropTargets(map, kKnight));
}

TEST(MoveList, GrowsPastItsInlineRoom) {
  MoveList list;
  for (int i = 0; i < MoveList::kInline + 50; ++i) list.Add(Move::Board(i % 9, (i / 9) % 9, 0, 0, 0, false));
  ASSERT_EQ(list.Count(), MoveList::kInline + 50);
  for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list[i], Move::Board(i % 9, (i / 9) % 9, 0, 0, 0, false)) << i;
  MoveList copy = list;
  EXPECT_EQ(copy.Count(), list.Count());
  EXPECT_EQ(copy[MoveList::kInline + 10], list[MoveList::kInline + 10]);
  list.Clear();
  EXPECT_TRUE(list.Empty());
  list.Add(Move::Drop(1, 2, 3, 0));
  EXPECT_EQ(list[0], Move::Drop(1, 2, 3, 0));
}

}  // namespace

namespace {

TEST(Robustness, ArbitraryBoardBytesAndKingSquaresStayInBounds) {
  // Boards as a corrupt file could leave them: any byte on any square,
  // king squares anywhere, any hand bytes. Nothing may read or write
  // outside the position or the maps (the sanitizers watch).
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    Position p;
    for (auto& b : p.board) {
      const unsigned r = rng() % 100;
      b = static_cast<uint8_t>(r < 50 ? 0 : r < 90 ? rng() % 32 : rng() % 256);
    }
    for (auto& h : p.hands)
      for (auto& b : h.bytes) b = static_cast<uint8_t>(rng() % 256);
    for (auto& k : p.kings) {
      k.x = static_cast<uint8_t>(rng() % (round % 2 ? 9 : 256));
      k.y = static_cast<uint8_t>(rng() % (round % 2 ? 9 : 256));
    }
    MoveList list;
    for (int side = 0; side < 2; ++side) {
      const int n = p.GenerateLegalMoves(list, side);
      EXPECT_EQ(n, p.CountLegalMoves(side));
      for (const Move& m : list) {
        EXPECT_TRUE(p.IsLegalMove(m, side));
        Position c = p;
        EXPECT_TRUE(c.ApplyMove(m));
      }
      p.IsInCheck(side);
    }
    // Side values other than 0 and 1 name nobody.
    for (int side : {2, -1, 99}) {
      EXPECT_EQ(p.GenerateLegalMoves(list, side), 0);
      EXPECT_FALSE(p.IsInCheck(side));
    }
    AttackMaps maps;
    maps.Clear();
    p.ComputeAttackMarks(maps);
    p.ComputeAttackMaps(maps);
    uint8_t map[81] = {};
    const int x = static_cast<int>(rng() % 9), y = static_cast<int>(rng() % 9);
    p.FindAttackers(x, y, map);
    p.GetMoveTargets(map, x, y);
    p.GetDropTargets(map, static_cast<int>(rng() % 40));
    Move m;
    for (auto& b : m.bytes) b = static_cast<uint8_t>(rng() % 256);
    Position c = p;
    c.ApplyMove(m);
    EXPECT_FALSE(FormatSfen(p, 0).empty());
  }
}

}  // namespace
