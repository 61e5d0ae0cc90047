// KI2 record files: what the writer puts out, files in the layout other
// programs write, both encodings, and broken files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/VTR_Core_Encoding.h"
#include "gui/record/OVV_RecordIO.h"
#include "gui/record/OVV_RecordIO_KI2.h"
#include "shogi/OV_GameRecord.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_Sfen.h"
#include "tests/gui/record/RecordTestFiles.h"

namespace {

using OVV::RecordIO_KI2;

using recordtest::ReadFile;
using recordtest::Sjis;
using recordtest::WriteFile;

std::string Fixture(const char* name) { return ReadFile(recordtest::RecordData(name)); }

using KI2File = recordtest::RecordFolderTest;

// Moves by USI-like squares: file, rank (1-based).
OV::RecordMove M(int file, int rank, int toFile, int toRank, int side, bool promote = false) {
  // Squares count from zero inside OV::Move, so M(7, 7, 7, 6, 0) builds Board(6, 6, 6, 5, 0,
  // false). Side 0 is the first player, marked ▲, and side 1 the second, marked △.
  return OV::RecordMove(OV::Move::Board(file - 1, rank - 1, toFile - 1, toRank - 1, side, promote), 0.0f, 0.0f);
}
// Only the square is shifted; the kind goes through as it is. D(6, 4, 5, 0) puts a bishop, kind 6,
// on the zero-based square (3, 4).
OV::RecordMove D(int kind, int toFile, int toRank, int side) {
  return OV::RecordMove(OV::Move::Drop(kind, toFile - 1, toRank - 1, side), 0.0f, 0.0f);
}

// Each move is checked against the position left by the moves before it, so the list must be a
// playable game in order. A wrong move is reported but the build goes on, so look at "game set-up"
// failures before any later ones. Kind 0 is the even layout, kind 6 the two-piece handicap.
OV::RecordData Game(int kind, std::initializer_list<OV::RecordMove> moves) {
  OV::RecordData data{OV::Position(kind)};
  for (const OV::RecordMove& m : moves) {
    EXPECT_TRUE(data.LastPosition().IsLegalMove(m.move)) << "game set-up";
    EXPECT_TRUE(data.AddMove(m));
  }
  return data;
}

// The ASSERT on the counts leaves only this helper, not the calling test, and keeps the loop from
// reading past the end of b.
void ExpectSameMoves(const OV::RecordData& a, const OV::RecordData& b) {
  ASSERT_EQ(a.MoveCount(), b.MoveCount());
  EXPECT_TRUE(a.PositionAt(0) == b.PositionAt(0));
  for (size_t i = 0; i < a.MoveCount(); ++i) EXPECT_EQ(a.MoveAt(i).move, b.MoveAt(i).move) << "move " << i;
}

TEST_F(KI2File, WritesHeadersAndOneMovePerLineInShiftJis) {
  OV::GameRecord record;
  record.Start(OV::Position(0), 1);
  record.AddMove(M(7, 7, 7, 6, 0));
  record.AddMove(M(3, 3, 3, 4, 1));
  OVV::RecordHeader header;
  header.names[0] = L"山田";
  header.names[1] = L"Engine 2";
  ASSERT_TRUE(OVV::SaveRecordFile(record, Path("game.ki2"), &header));
  // The event line is expected even though the header names no event, and the bytes are Shift_JIS
  // although the save call names no encoding.
  EXPECT_EQ(ReadFile(dir_ / "game.ki2"), Sjis("棋戦：\n先手：山田\n後手：Engine 2\n▲７六歩\n△３四歩\n"));
}

TEST_F(KI2File, WrittenGamesReadBackToTheSameMoves) {
  // In the second game M(4, 5, 6, 3, 0, false) enters the promotion zone without promoting, so the
  // refusal has to survive the round trip as well as the promotion on ２二.
  const OV::RecordData games[] = {
      Game(0, {}),
      // Recapture with 同, a drop beside nothing, promotion and its refusal.
      Game(0, {M(7, 7, 7, 6, 0), M(3, 3, 3, 4, 1), M(8, 8, 2, 2, 0, true), M(3, 1, 2, 2, 1), D(6, 4, 5, 0),
               M(6, 1, 5, 2, 1), M(4, 5, 6, 3, 0, false), M(5, 2, 6, 3, 1)}),
      // A handicap game: the second player moves first.
      Game(6, {M(5, 3, 5, 4, 1), M(7, 7, 7, 6, 0)}),
  };
  for (const OV::RecordData& game : games) {
    for (uint64_t encoding : {uint64_t{0}, uint64_t{2}}) {
      RecordIO_KI2 writer(0);
      ASSERT_TRUE(writer.Save(Path("g.ki2"), game, encoding));
      // The reader starts with option 0 (UTF-8), so finding 2 (Shift_JIS) after the load shows
      // that it took the encoding from the bytes and not from its constructor.
      RecordIO_KI2 reader(0);
      OV::RecordData back;
      ASSERT_TRUE(reader.Load(Path("g.ki2"), back));
      EXPECT_EQ(reader.option, encoding);
      ExpectSameMoves(game, back);
    }
  }
}

TEST_F(KI2File, StandardLayoutOfOtherProgramsLoadsInBothEncodings) {
  const std::string utf8 = Fixture("standard.ki2");
  // The same text three ways: plain UTF-8, UTF-8 behind a byte order mark, and Shift_JIS. One
  // expected game serves them all, since the encoding must not change what is read.
  const std::string files[] = {utf8, "\xEF\xBB\xBF" + utf8, Sjis(utf8)};
  const OV::RecordData expected =
      Game(0, {M(7, 7, 7, 6, 0), M(3, 3, 3, 4, 1), M(2, 7, 2, 6, 0), M(8, 3, 8, 4, 1), M(2, 6, 2, 5, 0),
               M(8, 4, 8, 5, 1), M(6, 9, 7, 8, 0), M(4, 1, 3, 2, 1), M(2, 5, 2, 4, 0), M(2, 3, 2, 4, 1),
               M(2, 8, 2, 4, 0), D(1, 2, 3, 1), M(2, 4, 2, 6, 0)});
  for (const std::string& bytes : files) {
    RecordIO_KI2 io(0);
    OV::RecordData data;
    ASSERT_TRUE(io.LoadFromBytes(bytes, data));
    ExpectSameMoves(expected, data);
    // Names are wide strings while the event is a narrow one, compared here with a UTF-8 literal.
    // Both must come out alike from the Shift_JIS bytes too.
    EXPECT_EQ(io.header.names[0], L"羽生 善治");
    EXPECT_EQ(io.header.names[1], L"藤井 聡太");
    EXPECT_EQ(io.header.event, "研究会");
    EXPECT_EQ(io.startSide, 0);
  }
}

TEST_F(KI2File, MovesJoinedWithoutBlanksLoad) {
  RecordIO_KI2 io(0);
  OV::RecordData data;
  // With no blank to split on, the end of a move has to be found from its own text.
  ASSERT_TRUE(io.LoadFromBytes(Fixture("joined.ki2"), data));
  ExpectSameMoves(
      Game(0, {M(7, 7, 7, 6, 0), M(3, 3, 3, 4, 1), M(8, 8, 2, 2, 0, true), M(3, 1, 2, 2, 1), D(6, 4, 5, 0)}), data);
  EXPECT_EQ(io.header.names[0], L"A");
}

TEST_F(KI2File, HandicapHeaderSetsTheStart) {
  RecordIO_KI2 io(0);
  OV::RecordData data;
  ASSERT_TRUE(io.LoadFromBytes("手合割：二枚落ち\n上手：X\n下手：Y\n△５二玉 ▲７六歩\n", data));
  ExpectSameMoves(Game(6, {M(5, 1, 5, 2, 1), M(7, 7, 7, 6, 0)}), data);
  // The side giving the handicap, 上手, is the second player and moves first. So startSide is 1, and
  // X goes to names[1] although its line stands before Y's.
  EXPECT_EQ(io.startSide, 1);
  EXPECT_EQ(io.header.names[0], L"Y");
  EXPECT_EQ(io.header.names[1], L"X");
}

TEST_F(KI2File, BrokenFilesFailAndKeepTheRecord) {
  // Several texts begin with good moves, so the reader has already accepted part of a game when it
  // meets the fault.
  const char* const kBroken[] = {
      "▲７六歩\n△３四歩\n▲７五角\n",  // a bishop that cannot get there
      "▲７六歩\n▲２六歩\n",           // the same side twice
      "▲７六歩\n△３四歩\n▲２二馬\n",  // no horse on the board
      "▲７六飛\n",                    // no rook reaches
      "▲５八金\n",                    // two golds can: ambiguous
      "▲７六歩 junk\n",               // text after a move
      "▲\n",                          // a mark without a move
      "手合割：その他\n▲７六歩\n",    // a start this reader cannot set up
      "▲７六歩\n手合割：香落ち\n",    // the start changes after a move
      "▲同歩\n",                      // 同 with no move before
  };
  for (const char* text : kBroken) {
    SCOPED_TRACE(text);
    for (int sjis = 0; sjis < 2; ++sjis) {
      WriteFile(dir_ / "bad.ki2", sjis ? Sjis(text) : std::string(text));
      OV::GameRecord record;
      record.Start(OV::Position(0), 1);
      // The kept move is ２六歩, while none of the broken texts opens with it. A half-loaded game
      // would therefore show up in the move count or in move 0.
      record.AddMove(M(2, 7, 2, 6, 0));
      record.SetChanged(false);
      EXPECT_FALSE(OVV::LoadRecordFile(record, Path("bad.ki2")));
      EXPECT_TRUE(record.IsChanged());
      ASSERT_EQ(record.Data().MoveCount(), 1u);
      EXPECT_EQ(record.Data().MoveAt(0).move, M(2, 7, 2, 6, 0).move);
      EXPECT_EQ(record.CurrentIndex(), 1u);
    }
  }
}

TEST_F(KI2File, MissingFileFails) {
  OV::GameRecord record;
  record.Start(OV::Position(0), 1);
  EXPECT_FALSE(OVV::LoadRecordFile(record, Path("none.ki2")));
  // One position and no moves: the start set up above is still there.
  EXPECT_EQ(record.Data().PositionCount(), 1u);
}

// An engine's UTF-8 name must not cost the person the record: what Shift_JIS
// cannot hold becomes "?", and the moves are all there.
TEST_F(KI2File, NamesThatShiftJisCannotHoldBecomeQuestionMarks) {
  OV::GameRecord record;
  record.Start(OV::Position(0), 1);
  record.AddMove(M(7, 7, 7, 6, 0));
  record.AddMove(M(3, 3, 3, 4, 1));
  OVV::RecordHeader header;
  // A \x escape takes in every hex digit that follows, so the character after it matters: here r
  // and a blank end the two escapes. A name going on with a letter from a to f would be swallowed.
  header.names[0] = L"\x00C4rger Engine \x265E 1.0";  // Ä and a chess knight
  header.names[1] = L"\xD83D\xDE00山田";              // an emoji (a surrogate pair), then kanji
  ASSERT_TRUE(OVV::SaveRecordFile(record, Path("names.ki2"), &header));
  // The surrogate pair is one character and gives one "?", not two.
  EXPECT_EQ(ReadFile(dir_ / "names.ki2"), Sjis("棋戦：\n先手：?rger Engine ? 1.0\n後手：?山田\n▲７六歩\n△３四歩\n"));
  OV::GameRecord back;
  back.Start(OV::Position(0), 1);
  ASSERT_TRUE(OVV::LoadRecordFile(back, Path("names.ki2")));
  ExpectSameMoves(record.Data(), back.Data());
}

// The side read from the text is dropped, so b or w makes no difference to the result. Tests that
// care who begins must check startSide themselves.
OV::Position PositionOf(const char* sfen) {
  OV::Position p;
  int side = 0;
  EXPECT_TRUE(OV::ParseSfen(sfen, p, side)) << sfen;
  return p;
}

TEST_F(KI2File, BoardDiagramCarriesAnyStart) {
  // Rows run from file 9 to file 1: 7nl is seven empty squares, then the second player's knight on
  // ２一 and lance on １一, which the diagram shows as v桂v香.
  const OV::Position start = PositionOf("7nl/7k1/9/9/9/9/9/9/4K4 b G2r2b3g4s3n3l17p 1");
  OV::RecordData game(start);
  ASSERT_TRUE(game.AddMove(D(5, 2, 3, 0)));
  RecordIO_KI2 io(0);
  std::string text;
  // Option 0 gives UTF-8 text, so the literals below can be searched for directly. A single piece
  // in hand has no number after it, as in 金, while seventeen pawns become 歩十七.
  ASSERT_TRUE(io.SaveToBytes(game, text));
  EXPECT_NE(text.find("後手の持駒：飛二　角二　金三　銀四　桂三　香三　歩十七　\n"), std::string::npos) << text;
  EXPECT_NE(text.find("| ・ ・ ・ ・ ・ ・ ・v桂v香|一\n"), std::string::npos) << text;
  EXPECT_NE(text.find("先手の持駒：金　\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n▲２三金\n"), std::string::npos) << text;

  for (uint64_t encoding : {uint64_t{0}, uint64_t{2}}) {
    ASSERT_TRUE(io.Save(Path("d.ki2"), game, encoding));
    RecordIO_KI2 reader(0);
    OV::RecordData back;
    ASSERT_TRUE(reader.Load(Path("d.ki2"), back));
    ExpectSameMoves(game, back);
  }

  // The second player to move, no moves yet.
  OV::GameRecord record;
  // The second argument is not the side to move: 1 goes before a ▲ move in the tests above, and 0
  // here leads to StartSide 1 after the load.
  record.Start(OV::Position(0), 0);
  ASSERT_TRUE(OVV::SaveRecordFile(record, Path("s.ki2")));
  OV::GameRecord back;
  // Another layout and the other side, so that both results below can come only from the file.
  back.Start(OV::Position(3), 1);
  ASSERT_TRUE(OVV::LoadRecordFile(back, Path("s.ki2")));
  EXPECT_EQ(back.StartSide(), 1);
  EXPECT_TRUE(back.Data().PositionAt(0) == OV::Position(0));
}

TEST_F(KI2File, DiagramOfOtherProgramsLoads) {
  RecordIO_KI2 io(0);
  OV::RecordData data;
  ASSERT_TRUE(io.LoadFromBytes(Fixture("diagram.ki2"), data));
  EXPECT_TRUE(data.PositionAt(0) == PositionOf("7nl/7k1/9/9/9/9/9/9/4K4 w G2r2b3g4s3n3l17p 1"));
  ASSERT_EQ(data.MoveCount(), 2u);
  EXPECT_EQ(data.MoveAt(0).move, M(2, 2, 3, 1, 1).move);
  // The gold can be dropped on ２二 only because the king left that square with the move before.
  EXPECT_EQ(data.MoveAt(1).move, D(5, 2, 2, 0).move);
  EXPECT_EQ(io.startSide, 1);

  // Each text breaks one limit of the diagram or the hands: a row needs nine cells, a board nine
  // rows, and a set has eighteen pawns, so 歩十九 is one too many.
  const char* const kBroken[] = {
      "| ・ ・|一\n",                                        // a short row
      "先手の持駒：玉\n",                                    // no king in hand
      "先手の持駒：歩十九\n",                                // more pawns than exist
      "後手番\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|一\n▲５八金\n",  // eight rows missing
  };
  for (const char* text : kBroken) {
    OV::RecordData d;
    EXPECT_FALSE(RecordIO_KI2(0).LoadFromBytes(text, d)) << text;
  }
}

}  // namespace
