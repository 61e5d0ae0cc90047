// KI2 records as other programs write and read them: positions without a
// king, 手合割：その他 with a diagram, files that hold no record, one damaged
// byte, and a round trip over many generated games.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "core/VTR_Core_Encoding.h"
#include "gui/record/OVV_RecordIO.h"
#include "gui/record/OVV_RecordIO_KI2.h"
#include "shogi/OV_GameRecord.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_Sfen.h"
#include "tests/gui/record/RecordTestFiles.h"

namespace {

using OVV::RecordIO_KI2;

using recordtest::Sjis;

OV::Position FromSfen(const char* sfen, int* side = nullptr) {
  OV::Position p;
  int s = 0;
  EXPECT_TRUE(OV::ParseSfen(sfen, p, s)) << sfen;
  if (side) *side = s;
  return p;
}

// Squares as the notation writes them: file 1..9, rank 1..9.
OV::Move Board(int file, int rank, int toFile, int toRank, int side, bool promote = false) {
  return OV::Move::Board(file - 1, rank - 1, toFile - 1, toRank - 1, side, promote);
}
OV::Move Drop(int kind, int toFile, int toRank, int side) { return OV::Move::Drop(kind, toFile - 1, toRank - 1, side); }

// A diagram of rows 一..九, each given as its nine cells from file 9 to 1.
std::string Diagram(const char* secondHand, const char* const rows[9], const char* firstHand) {
  std::string out = std::string("後手の持駒：") + secondHand + "\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n";
  out += "+---------------------------+\n";
  static const char* const kRanks[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  for (int y = 0; y < 9; ++y) out += std::string("|") + rows[y] + "|" + kRanks[y] + "\n";
  out += "+---------------------------+\n";
  out += std::string("先手の持駒：") + firstHand + "\n";
  return out;
}

const char* const kEmptyRow = " ・ ・ ・ ・ ・ ・ ・ ・ ・";

// A mate problem: the first player has no king. The gold on ５八 shields
// ５九, the square the rules once took for the missing king, from the rook;
// leaving it was refused, and ４七金左 was read as the other gold's move.
std::string KinglessProblem() {
  const char* const rows[9] = {" ・ ・ ・ ・ ・ ・ ・ ・v玉",
                               kEmptyRow,
                               kEmptyRow,
                               kEmptyRow,
                               " ・ ・ ・ ・v飛 ・ ・ ・ ・",
                               kEmptyRow,
                               kEmptyRow,
                               " ・ ・ ・ ・ 金 金 ・ ・ ・",
                               kEmptyRow};
  return "# 詰将棋\n" + Diagram("なし", rows, "銀") + "▲４七金左 △１二玉\n▲２三銀 △２一玉\n▲３七金寄\n";
}

void ExpectMoves(const OV::RecordData& data, std::initializer_list<OV::Move> moves) {
  ASSERT_EQ(data.MoveCount(), moves.size());
  size_t i = 0;
  for (const OV::Move& m : moves) {
    EXPECT_EQ(data.MoveAt(i).move, m) << "move " << i;
    ++i;
  }
}

TEST(KI2Others, KinglessMateProblemLoadsPlaysAndSaves) {
  for (int sjis = 0; sjis < 2; ++sjis) {
    const std::string text = sjis ? Sjis(KinglessProblem()) : KinglessProblem();
    RecordIO_KI2 io(0);
    OV::RecordData data;
    ASSERT_TRUE(io.LoadFromBytes(text, data));
    ExpectMoves(data, {Board(5, 8, 4, 7, 0), Board(1, 1, 1, 2, 1), Drop(4, 2, 3, 0), Board(1, 2, 2, 1, 1),
                       Board(4, 7, 3, 7, 0)});
    EXPECT_EQ(io.startSide, 0);

    // Written again, it reads back as the same game from the same board.
    std::string again;
    ASSERT_TRUE(io.SaveToBytes(data, again));
    EXPECT_NE(again.find(sjis ? Sjis("▲４七金左\n") : "▲４七金左\n"), std::string::npos);
    RecordIO_KI2 reader(0);
    OV::RecordData back;
    ASSERT_TRUE(reader.LoadFromBytes(again, back));
    EXPECT_TRUE(back.PositionAt(0) == data.PositionAt(0));
    ExpectMoves(back, {Board(5, 8, 4, 7, 0), Board(1, 1, 1, 2, 1), Drop(4, 2, 3, 0), Board(1, 2, 2, 1, 1),
                       Board(4, 7, 3, 7, 0)});
  }
}

TEST(KI2Others, KinglessSecondPlayerReadsItsRelativeWords) {
  // The second player without a king: tokins on ６一 and ５一, a rook on
  // ９一 behind them. With ５一 taken for the missing king, only the tokin
  // of ５一 could move, and △５二と右上 was silently read as its move.
  const char* const rows[9] = {
      " 飛 ・ ・vとvと ・ ・ ・ ・", kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
      " ・ ・ ・ ・ ・ ・ ・ ・ 玉"};
  const std::string text = Diagram("なし", rows, "なし") + "後手番\n△５二と右上 ▲１八玉\n△４二と寄\n";
  RecordIO_KI2 io(0);
  OV::RecordData data;
  ASSERT_TRUE(io.LoadFromBytes(text, data));
  ExpectMoves(data, {Board(6, 1, 5, 2, 1), Board(1, 9, 1, 8, 0), Board(5, 2, 4, 2, 1)});
  EXPECT_EQ(io.startSide, 1);
}

TEST(KI2Others, OtherStartWithADiagramLoads) {
  const char* const rows[9] = {
      " ・ ・ ・ ・v玉 ・ ・ ・ ・", kEmptyRow, " ・ ・ ・ ・ ・ ・ ・ ・v歩", kEmptyRow, kEmptyRow, kEmptyRow,
      " ・ ・ ・ ・ ・ ・ 歩 ・ ・", kEmptyRow, " ・ ・ ・ ・ 玉 ・ ・ ・ ・"};
  const std::string text = "開始日時：2026/12/14\n手合割：その他\n" + Diagram("なし", rows, "金") +
                           "先手：甲\n後手：乙\n▲３六歩 △１四歩\n▲５二金打\n";
  for (int sjis = 0; sjis < 2; ++sjis) {
    RecordIO_KI2 io(0);
    OV::RecordData data;
    ASSERT_TRUE(io.LoadFromBytes(sjis ? Sjis(text) : text, data));
    EXPECT_TRUE(data.PositionAt(0) == FromSfen("4k4/9/8p/9/9/9/6P2/9/4K4 b G 1"));
    ExpectMoves(data, {Board(3, 7, 3, 6, 0), Board(1, 3, 1, 4, 1), Drop(5, 5, 2, 0)});
    EXPECT_EQ(io.header.names[0], L"甲");
  }
  // その他 names no start by itself.
  OV::RecordData data;
  EXPECT_FALSE(RecordIO_KI2(0).LoadFromBytes("手合割：その他\n先手：甲\n", data));
}

OV::GameRecord OneMoveRecord() {
  OV::GameRecord record;
  record.Start(OV::Position(0), 1);
  record.AddMove(OV::RecordMove(Board(2, 7, 2, 6, 0), 0.0f, 0.0f));
  record.SetChanged(false);
  return record;
}

class KI2Files : public recordtest::RecordFolderTest {
 protected:
  std::wstring Write(const std::string& bytes) {
    recordtest::WriteFile(dir_ / "t.ki2", bytes);
    return Path("t.ki2");
  }
};

TEST_F(KI2Files, TextsThatHoldNoRecordFailAndKeepTheRecord) {
  std::mt19937 rng(30);
  std::string noise(600, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const std::string game = "先手：山田\n後手：川口\n▲７六歩\n△３四歩\n▲２六歩\n";
  const std::string texts[] = {
      "",
      "\xEF\xBB\xBF",
      noise,
      std::string("先手：山田").substr(0, 2),              // cut inside the first character
      game.substr(0, game.size() - 3),                     // a UTF-8 game cut inside its last move
      Sjis(game).substr(0, Sjis(game).size() - 2),         // the same in Shift_JIS
      "開始日時：2026/12/14\n場所：どこか\n# コメント\n",  // nothing this reader knows
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
    OV::GameRecord record = OneMoveRecord();
    EXPECT_FALSE(OVV::LoadRecordFile(record, Write(text)));
    ASSERT_EQ(record.Data().MoveCount(), 1u);
    EXPECT_EQ(record.Data().MoveAt(0).move, Board(2, 7, 2, 6, 0));
  }
  // A record of no moves, as the writer puts it out, is still a record.
  OV::GameRecord record = OneMoveRecord();
  EXPECT_TRUE(OVV::LoadRecordFile(record, Write("棋戦：\n先手：A\n後手：B\n")));
  EXPECT_EQ(record.Data().MoveCount(), 0u);
}

TEST_F(KI2Files, OneDamagedByteInAUtf8CommentLosesNothing) {
  std::string text = "先手：山田\n後手：川口\n*序盤の研究です\n";
  std::mt19937 rng(146);
  OV::RecordData game{OV::Position(0)};
  for (int ply = 0, side = 0; ply < 146; ++ply, side = 1 - side) {
    OV::MoveList legal;
    if (game.LastPosition().GenerateLegalMoves(legal, side) == 0) break;
    ASSERT_TRUE(game.AddMove(OV::RecordMove(legal[static_cast<int>(rng() % legal.Count())], 0.0f, 0.0f)));
  }
  RecordIO_KI2 writer(0);
  std::string moves;
  RecordIO_KI2::Square previous = RecordIO_KI2::kNoSquare;
  for (size_t i = 0; i < game.MoveCount(); ++i) {
    const OV::Move& m = game.MoveAt(i).move;
    moves += (m.Side() == 0 ? "▲" : "△") + writer.MoveText(m, game.PositionAt(i), m.Side(), previous) + "\n";
  }
  text += moves;
  const size_t comment = text.find("研究");
  ASSERT_NE(comment, std::string::npos);
  text[comment + 1] = '\xFF';  // one byte of 研 damaged

  OV::GameRecord record = OneMoveRecord();
  ASSERT_TRUE(OVV::LoadRecordFile(record, Write(text)));
  ASSERT_EQ(record.Data().MoveCount(), game.MoveCount());
  for (size_t i = 0; i < game.MoveCount(); ++i) EXPECT_EQ(record.Data().MoveAt(i).move, game.MoveAt(i).move);
}

// Texts where another writer weighs a piece that is pinned, or that could
// reach the square only with the other promotion choice: the writer puts
// the word those writers put, and the reader reads both that text and the
// one written before without it.
TEST(KI2Others, PinnedAndOtherPromotionPiecesGetTheirWord) {
  struct Case {
    const char* what;
    const char* sfen;
    OV::Move move;
    const char* text;     // as written now
    const char* earlier;  // as it used to be written
  };
  const Case kCases[] = {
      {"drop beside a pinned silver", "k3r4/9/9/9/9/9/9/4S4/4K4 b S 1", Drop(4, 4, 7, 0), "４七銀打", "４七銀"},
      {"promoting bishop beside one that cannot", "k8/9/8B/9/9/9/4B4/9/K8 b - 1", Board(1, 3, 2, 4, 0, true),
       "２四角引成", "２四角成"},
      {"the second player's bishop", "8k/9/4b4/9/9/9/b8/9/8K w - 1", Board(9, 7, 8, 6, 1, true), "８六角引成",
       "８六角成"},
      {"straight beside a pinned gold", "k4l3/9/9/9/9/9/4p4/4GG3/5K3 b - 1", Board(5, 8, 5, 7, 0), "５七金直",
       "５七金"},
      {"the second player's pinned gold", "3k5/3gg4/4P4/9/9/9/9/9/3L4K w - 1", Board(5, 2, 5, 3, 1), "５三金直",
       "５三金"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const OV::Position p = FromSfen(c.sfen);
    ASSERT_TRUE(p.IsLegalMove(c.move)) << "case set-up";
    for (uint64_t option : {uint64_t{0}, uint64_t{2}}) {
      RecordIO_KI2 io(option);
      auto enc = [option](const char* utf8) { return option == 0 ? std::string(utf8) : Sjis(utf8); };
      RecordIO_KI2::Square previous = RecordIO_KI2::kNoSquare;
      EXPECT_EQ(io.MoveText(c.move, p, c.move.Side(), previous), enc(c.text));
      for (const char* text : {c.text, c.earlier}) {
        RecordIO_KI2::Square before = RecordIO_KI2::kNoSquare;
        OV::Move read;
        ASSERT_TRUE(io.ParseMoveText(enc(text), p, c.move.Side(), before, read)) << text;
        EXPECT_EQ(read, c.move) << text;
      }
    }
  }
  // A recapture: 同 with the word.
  const OV::Position p = FromSfen("k4l3/9/9/9/9/9/4p4/4GG3/5K3 b - 1");
  RecordIO_KI2 io(0);
  RecordIO_KI2::Square previous{4, 6};
  EXPECT_EQ(io.MoveText(Board(5, 8, 5, 7, 0), p, 0, previous), "同金直");
  for (const char* text : {"同　金直", "同金"}) {
    RecordIO_KI2::Square before{4, 6};
    OV::Move read;
    ASSERT_TRUE(io.ParseMoveText(text, p, 0, before, read)) << text;
    EXPECT_EQ(read, Board(5, 8, 5, 7, 0)) << text;
  }
}

// Random legal games from every start kind and from positions with pieces
// in hand, the second player first in many of them, written and read back.
TEST(KI2Others, GeneratedGamesRoundTrip) {
  struct Start {
    OV::Position position;
    int side;
  };
  std::vector<Start> starts;
  for (int kind : {0, 2, 3, 4, 5, 6, 7, 8}) starts.push_back({OV::Position(kind), kind == 0 ? 0 : 1});
  int side = 0;
  starts.push_back({FromSfen("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", &side), side});
  starts.push_back({FromSfen("7nl/7k1/9/9/9/9/9/9/9 b G2r2b3g4s3n3l17p 1", &side), side});
  starts.push_back({OV::Position(0), 1});  // even layout, second player first

  std::mt19937 rng(20261214);
  int moves = 0;
  for (int game = 0; game < 66; ++game) {
    const Start& start = starts[game % starts.size()];
    OV::RecordData data(start.position);
    int s = start.side;
    const int length = 40 + static_cast<int>(rng() % 120);
    for (int ply = 0; ply < length; ++ply, s = 1 - s) {
      OV::MoveList legal;
      if (data.LastPosition().GenerateLegalMoves(legal, s) == 0) break;
      // Captures, drops and promotions now and then, so hands fill and
      // pieces turn over.
      OV::Move pick = legal[static_cast<int>(rng() % legal.Count())];
      for (int tries = 0; tries < 4; ++tries) {
        const OV::Move m = legal[static_cast<int>(rng() % legal.Count())];
        const bool capture = !m.IsDrop() && data.LastPosition().SquareAt(m.ToX(), m.ToY()) != 0;
        if (capture || m.IsDrop() || m.IsPromotion()) pick = m;
      }
      ASSERT_TRUE(data.AddMove(OV::RecordMove(pick, 0.0f, 0.0f)));
    }
    moves += static_cast<int>(data.MoveCount());
    for (uint64_t encoding : {uint64_t{0}, uint64_t{2}}) {
      RecordIO_KI2 writer(encoding);
      writer.startSide = start.side;
      std::string bytes;
      ASSERT_TRUE(writer.SaveToBytes(data, bytes));
      RecordIO_KI2 reader(0);
      OV::RecordData back;
      ASSERT_TRUE(reader.LoadFromBytes(bytes, back)) << bytes;
      EXPECT_EQ(reader.option, encoding);
      EXPECT_EQ(reader.startSide, start.side);
      ASSERT_TRUE(back.PositionAt(0) == data.PositionAt(0)) << bytes;
      ASSERT_EQ(back.MoveCount(), data.MoveCount()) << bytes;
      for (size_t i = 0; i < data.MoveCount(); ++i) ASSERT_EQ(back.MoveAt(i).move, data.MoveAt(i).move) << bytes;
    }
  }
  EXPECT_GT(moves, 3000);
}

}  // namespace
