// OVR record files: the written text, reading it back, the side to move
// and hands at the start, and broken files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui/record/OVV_RecordIO.h"
#include "gui/record/OVV_RecordIO_OVR.h"
#include "shogi/OV_GameRecord.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_Sfen.h"
#include "tests/core/FullDiskChild.h"
#include "tests/gui/record/RecordTestFiles.h"

namespace {

using OVV::RecordIO_OVR;

using recordtest::ReadFile;
using recordtest::WriteFile;
using RecordFiles = recordtest::RecordFolderTest;

OV::RecordMove M(int x, int y, int tx, int ty, int side, bool promote = false) {
  return OV::RecordMove(OV::Move::Board(x, y, tx, ty, side, promote), 1.0f, -1.0f);
}
OV::RecordMove D(int kind, int tx, int ty, int side) {
  return OV::RecordMove(OV::Move::Drop(kind, tx, ty, side), 0.0f, 0.0f);
}

OV::GameRecord Record(const OV::Position& start, int firstSide, std::initializer_list<OV::RecordMove> moves) {
  OV::GameRecord r;
  r.Start(start, firstSide == 0 ? 1 : 0);
  for (const OV::RecordMove& m : moves) {
    EXPECT_TRUE(r.Data().LastPosition().IsLegalMove(m.move)) << "record set-up";
    EXPECT_TRUE(r.AddMove(m));
  }
  return r;
}

void ExpectSameGame(const OV::GameRecord& a, const OV::GameRecord& b) {
  EXPECT_EQ(a.StartSide(), b.StartSide());
  ASSERT_EQ(a.Data().MoveCount(), b.Data().MoveCount());
  EXPECT_TRUE(a.Data().PositionAt(0) == b.Data().PositionAt(0));
  for (size_t i = 0; i < a.Data().MoveCount(); ++i)
    EXPECT_EQ(a.Data().MoveAt(i).move, b.Data().MoveAt(i).move) << "move " << i;
}

TEST_F(RecordFiles, OvrFixtureReadsAndWritesBackByteForByte) {
  const std::string fixture = ReadFile(recordtest::RecordData("two_moves.ovr"));
  OV::GameRecord record;
  record.Start(OV::Position(0), 1);
  ASSERT_TRUE(OVV::LoadRecordFile(record, (recordtest::RecordData("two_moves.ovr")).wstring()));
  ASSERT_EQ(record.Data().MoveCount(), 2u);
  EXPECT_TRUE(record.Data().PositionAt(0) == OV::Position(0));
  EXPECT_EQ(record.Data().MoveAt(0).move, M(6, 6, 6, 5, 0).move);
  EXPECT_EQ(record.Data().MoveAt(1).move, M(2, 2, 2, 3, 1).move);
  EXPECT_EQ(record.Data().MoveAt(1).eval[0], 0.0f);

  ASSERT_TRUE(OVV::SaveRecordFile(record, Path("copy.ovr")));
  EXPECT_EQ(ReadFile(dir_ / "copy.ovr"), fixture);
}

TEST_F(RecordFiles, OvrDropsAndPromotionsAreWrittenAsTheFormatSays) {
  OV::Position p;
  int side = 0;
  ASSERT_TRUE(OV::ParseSfen("4k4/9/9/9/9/9/9/1P7/K8 b B 1", p, side));
  OV::RecordData data(p);
  ASSERT_TRUE(data.AddMove(D(6, 4, 4, 0)));
  RecordIO_OVR io(0);
  const std::string text = io.SaveToText(data);
  EXPECT_NE(text.find("\nHand{\n\tKa{ 4,4 }\n}\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Turn"), std::string::npos);

  OV::RecordData promoting(OV::Position(0));
  ASSERT_TRUE(promoting.AddMove(M(6, 6, 6, 5, 0)));
  ASSERT_TRUE(promoting.AddMove(M(2, 2, 2, 3, 1)));
  ASSERT_TRUE(promoting.AddMove(M(7, 7, 1, 1, 0, true)));
  EXPECT_NE(io.SaveToText(promoting).find("\nHand{ 7,7,1,1,Nari }\n"), std::string::npos);
}

TEST_F(RecordFiles, GamesReloadWithTheSameStartAndSideInBothFormats) {
  OV::Position withHands;
  int side = 0;
  ASSERT_TRUE(OV::ParseSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w 2Pb 1", withHands, side));
  const OV::GameRecord games[] = {
      Record(OV::Position(0), 0, {}),
      Record(OV::Position(0), 0, {M(6, 6, 6, 5, 0), M(2, 2, 2, 3, 1), M(7, 7, 1, 1, 0, true), M(2, 0, 1, 1, 1)}),
      // Handicap: the second player moves first, with or without moves.
      Record(OV::Position(4), 1, {M(4, 0, 4, 1, 1), M(6, 6, 6, 5, 0)}),
      Record(OV::Position(4), 1, {}),
  };
  for (const char* name : {"g.ovr", "g.ki2"}) {
    for (const OV::GameRecord& game : games) {
      ASSERT_TRUE(OVV::SaveRecordFile(game, Path(name)));
      OV::GameRecord back;
      back.Start(OV::Position(0), 1);
      ASSERT_TRUE(OVV::LoadRecordFile(back, Path(name)));
      ExpectSameGame(game, back);
    }
  }
  // A start with pieces in hand and the second player to move.
  const OV::GameRecord hands[] = {
      Record(withHands, 1, {D(6, 4, 4, 1), M(7, 6, 7, 5, 0)}),
      Record(withHands, 1, {}),
      Record(OV::Position(0), 1, {}),
  };
  for (const char* name : {"h.ovr", "h.ki2"}) {
    for (const OV::GameRecord& game : hands) {
      ASSERT_TRUE(OVV::SaveRecordFile(game, Path(name)));
      OV::GameRecord back;
      back.Start(OV::Position(0), 1);
      ASSERT_TRUE(OVV::LoadRecordFile(back, Path(name)));
      ExpectSameGame(game, back);
    }
  }
}

TEST_F(RecordFiles, OvrReaderTakesTurnAndHolderTagsOfTheExistingShape) {
  const std::string layout = ReadFile(recordtest::RecordData("two_moves.ovr"))
                                 .substr(0, ReadFile(recordtest::RecordData("two_moves.ovr")).find("Hand"));
  RecordIO_OVR io(0);
  OV::RecordData data;
  // Turn{ Second } before the first move gives it to the second player.
  ASSERT_TRUE(io.LoadFromText(layout + "Turn{ Second }\nHand{ 2,2,2,3 }\n", data));
  ASSERT_EQ(data.MoveCount(), 1u);
  EXPECT_EQ(data.MoveAt(0).move.Side(), 1);
  EXPECT_EQ(io.startSide, 1);
  // Holder before Layout fills the hands; after it, it changes nothing.
  ASSERT_TRUE(io.LoadFromText("Holder{ \x90\xe6\x8e\xe8,Fu,Fu }\n" + layout, data));
  EXPECT_EQ(data.PositionAt(0).hands[0].Count(1), 2);
  // Every piece of a kind, shared between the hands, is still a count the game has.
  std::string all = "Holder{ \x90\xe6\x8e\xe8";
  for (int i = 0; i < 10; ++i) all += ",Fu";
  all += ",Hi,Ki,Ki,Ki,Ki,\x8c\xe3\x8e\xe8,Hi";
  for (int i = 0; i < 8; ++i) all += ",Fu";
  ASSERT_TRUE(io.LoadFromText(all + " }\n" + layout, data));
  EXPECT_EQ(data.PositionAt(0).hands[0].Count(1), 10);
  EXPECT_EQ(data.PositionAt(0).hands[1].Count(1), 8);
  EXPECT_EQ(data.PositionAt(0).hands[0].Count(5), 4);
  EXPECT_EQ(data.PositionAt(0).hands[1].Count(7), 1);
  ASSERT_TRUE(io.LoadFromText(layout + "Holder{ Fu }\n", data));
  EXPECT_TRUE(data.PositionAt(0).hands[0].IsAllEmpty());
  // Fewer than 81 cells: the rest is empty.
  ASSERT_TRUE(io.LoadFromText("Layout{ kg_,___,Kg_ }\n", data));
  EXPECT_EQ(data.PositionAt(0).board[0], 31);
  EXPECT_EQ(data.PositionAt(0).board[2], 15);
  EXPECT_EQ(data.PositionAt(0).board[80], 0);
  EXPECT_EQ(data.PositionAt(0).kings[0].x, 2);
  // A second Layout starts from an empty board with its own kings.
  ASSERT_TRUE(io.LoadFromText("Layout{ Kg_,kg_,Fu_ }\nLayout{ ___,kg_ }\n", data));
  EXPECT_EQ(data.PositionAt(0).board[0], 0);
  EXPECT_EQ(data.PositionAt(0).board[2], 0);
  EXPECT_EQ(data.PositionAt(0).kings[0].x, 4);
  EXPECT_EQ(data.PositionAt(0).kings[0].y, 8);
}

TEST_F(RecordFiles, BrokenOvrFilesFailAndKeepTheRecord) {
  const std::string fixture = ReadFile(recordtest::RecordData("two_moves.ovr"));
  const std::string layout = fixture.substr(0, fixture.find("Hand"));
  std::string tooMany = "Layout{ ";
  for (int i = 0; i < 82; ++i) tooMany += "Fu_,";
  tooMany += "Fu_ }\n";
  const std::string kBroken[] = {
      "", "no tags here",
      layout + "Hand{ 6,6,6,5 \n",  // unclosed
      tooMany,
      layout + "Hand{ 6,6,6,x }\n",        // not a number
      layout + "Hand{ 6,6,6,9 }\n",        // off the board
      layout + "Hand{ 6,6,6 }\n",          // too few values
      layout + "Hand{ 6,6,6,4 }\n",        // a pawn does not move two
      layout + "Hand{ 2,2,2,3 }\n",        // the second player's pawn on the first turn
      layout + "Hand{\n\tKa{ 4,4 }\n}\n",  // no bishop in hand
      layout + "Hand{\n\tOu{ 4,4 }\n}\n",  // no such piece
      layout + "Hand{ 6,6,6,5,Nari }\n",   // cannot promote there
      layout + "Hand{ }\n",
      // More pieces in hand than the game has: 300 pawns once wrapped to 44.
      "Holder{ " +
          [] {
            std::string pawns;
            for (int i = 0; i < 300; ++i) pawns += "Fu,";
            return pawns;
          }() +
          "Fu }\n" + layout,
      "Holder{ \x90\xe6\x8e\xe8,Hi,\x8c\xe3\x8e\xe8,Hi,Hi }\n" + layout,  // three rooks
      "Holder{ Ki,Ki,Ki,Ki,Ki }\n" + layout,                              // five golds
  };
  for (const std::string& text : kBroken) {
    SCOPED_TRACE(text);
    WriteFile(dir_ / "bad.ovr", text);
    OV::GameRecord record = Record(OV::Position(0), 0, {M(6, 6, 6, 5, 0)});
    record.SetChanged(false);
    EXPECT_FALSE(OVV::LoadRecordFile(record, Path("bad.ovr")));
    EXPECT_TRUE(record.IsChanged());
    ASSERT_EQ(record.Data().MoveCount(), 1u);
    EXPECT_TRUE(record.Data().PositionAt(0) == OV::Position(0));
    EXPECT_EQ(record.CurrentIndex(), 1u);
  }
}

TEST_F(RecordFiles, OvrWithoutLayoutPlaysFromTheEvenStart) {
  // Never added to the record loaded before: that would splice two games.
  OV::GameRecord record = Record(OV::Position(0), 0, {M(1, 6, 1, 5, 0), M(8, 2, 8, 3, 1)});
  // The reader gives the first move to the first player unless a Turn
  // tag says otherwise.
  WriteFile(dir_ / "more.ovr", "Hand{ 2,2,2,3 }\n");
  EXPECT_FALSE(OVV::LoadRecordFile(record, Path("more.ovr")));
  ASSERT_EQ(record.Data().MoveCount(), 2u);
  WriteFile(dir_ / "more.ovr", "Turn{ Second }\nHand{ 2,2,2,3 }\n");
  ASSERT_TRUE(OVV::LoadRecordFile(record, Path("more.ovr")));
  EXPECT_TRUE(record.Data().PositionAt(0) == OV::Position(0));
  ASSERT_EQ(record.Data().MoveCount(), 1u);
  EXPECT_EQ(record.Data().MoveAt(0).move, M(2, 2, 2, 3, 1).move);
  EXPECT_EQ(record.StartSide(), 1);
}

TEST_F(RecordFiles, FormatFollowsTheExtensionInAnyCase) {
  const OV::GameRecord game = Record(OV::Position(0), 0, {M(6, 6, 6, 5, 0)});
  std::filesystem::create_directories(dir_ / "dir.ovr");
  struct Case {
    std::string name;
    bool saved;
    const char* startsWith;
  };
  const Case kCases[] = {
      {"game.ki2", true, "\x8a\xfb\x90\xed"},  // 棋戦 in Shift_JIS
      {"game.old.ki2", true, "\x8a\xfb\x90\xed"}, {"game.ovr", true, "Layout{"},
      {"game.KI2", true, "\x8a\xfb\x90\xed"},     {"game", false, nullptr},
      {"dir.ovr/game", false, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OVV::SaveRecordFile(game, Path(c.name)), c.saved);
    EXPECT_EQ(std::filesystem::is_regular_file(dir_ / c.name), c.saved);
    if (c.saved) {
      EXPECT_EQ(ReadFile(dir_ / c.name).rfind(c.startsWith, 0), 0u);
      OV::GameRecord back;
      back.Start(OV::Position(0), 1);
      EXPECT_TRUE(OVV::LoadRecordFile(back, Path(c.name)));
      EXPECT_EQ(back.Data().MoveCount(), 1u);
    }
  }
  // Other extensions change nothing, not even the changed flag.
  OV::GameRecord record = game;
  record.SetChanged(false);
  EXPECT_FALSE(OVV::LoadRecordFile(record, Path("game.txt")));
  EXPECT_FALSE(record.IsChanged());
}

TEST_F(RecordFiles, OvrWritesCreateFoldersAndReportWriteErrors) {
  const OV::GameRecord game = Record(OV::Position(0), 0, {M(6, 6, 6, 5, 0)});
  ASSERT_TRUE(OVV::SaveRecordFile(game, Path("log/learning/20261214/090000.ovr")));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "log/learning/20261214/090000.ovr"));

  RecordIO_OVR io(0);
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(io.Save(L"/dev/full", game.Data(), 0));  // opens, then the write fails
  }
  WriteFile(dir_ / "plain_file", "x");
  EXPECT_FALSE(io.Save(Path("plain_file/sub/x.ovr"), game.Data(), 0));  // no folder can be made
}

// A full disk (the file size limit) while saving a record: false, and the
// old file whole, in both formats.
TEST_F(RecordFiles, ASaveOnAFullDiskKeepsTheOldRecord) {
  OV::GameRecord game = Record(OV::Position(0), 0, {M(6, 6, 6, 5, 0), M(2, 2, 2, 3, 1)});
  for (int i = 0; i < 40; ++i) {  // a long game: its file is far past the limit
    ASSERT_TRUE(game.AddMove(M(7, 7, 7, 6, 0)));
    ASSERT_TRUE(game.AddMove(M(1, 1, 1, 2, 1)));
    ASSERT_TRUE(game.AddMove(M(7, 6, 7, 7, 0)));
    ASSERT_TRUE(game.AddMove(M(1, 2, 1, 1, 1)));
  }
  for (const char* name : {"old.ovr", "old.ki2"}) {
    const OV::GameRecord old = Record(OV::Position(0), 0, {M(6, 6, 6, 5, 0)});
    ASSERT_TRUE(OVV::SaveRecordFile(old, Path(name)));
    const std::string before = ReadFile(dir_ / name);
    EXPECT_EQ(testdisk::SaveOnFullDisk(before.size() + 10, [&] { return OVV::SaveRecordFile(game, Path(name)); }),
              testdisk::Result::Failed)
        << name;
    EXPECT_EQ(ReadFile(dir_ / name), before) << name;
    EXPECT_FALSE(std::filesystem::exists(dir_ / (std::string(name) + ".tmp"))) << name;
  }
}

TEST_F(RecordFiles, CurrentIndexStaysInsideTheLoadedMoves) {
  OV::GameRecord record = Record(OV::Position(0), 0, {M(6, 6, 6, 5, 0), M(2, 2, 2, 3, 1), M(1, 6, 1, 5, 0)});
  ASSERT_EQ(record.CurrentIndex(), 3u);
  ASSERT_TRUE(OVV::LoadRecordFile(record, (recordtest::RecordData("two_moves.ovr")).wstring()));
  EXPECT_LE(record.CurrentIndex(), record.Data().MoveCount());
  EXPECT_EQ(record.CurrentMove().move, record.Data().MoveAt(1).move);
}

}  // namespace
