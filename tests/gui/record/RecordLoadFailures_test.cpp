// Record files that cannot be read say why and keep the record; KI2 files
// as other programs write them: every handicap name in common use,
// full-width spaces around header values, ▽ and ▼ for the marks.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/VTR_Core_Encoding.h"
#include "gui/record/OVV_RecordIO.h"
#include "gui/record/OVV_RecordIO_KI2.h"
#include "shogi/OV_GameRecord.h"
#include "shogi/OV_Position.h"
#include "tests/gui/record/RecordTestFiles.h"

namespace {

using OVV::RecordFileError;
using recordtest::Sjis;

// Squares as the notation writes them: file 1..9, rank 1..9.
OV::Move Board(int file, int rank, int toFile, int toRank, int side) {
  // Move::Board counts squares from zero, so each coordinate goes down by one: Board(2, 7, 2, 6,
  // 0) becomes x 1, y 6 to x 1, y 5 for side 0. The last argument is promotion, so this helper
  // cannot build a promoting move.
  return OV::Move::Board(file - 1, rank - 1, toFile - 1, toRank - 1, side, false);
}

class RecordLoadFailures : public recordtest::RecordFolderTest {
 protected:
  // The bytes are written in binary mode, so zero bytes and Shift_JIS reach the disk unchanged.
  // Writing a name again replaces its contents, which lets the loops below reuse one file name.
  std::wstring Write(const std::string& name, const std::string& bytes) {
    recordtest::WriteFile(dir_ / name, bytes);
    return Path(name);
  }
  // A record of one move, 2六歩, at its end.
  static OV::GameRecord OneMoveRecord() {
    OV::GameRecord record;
    // The second argument is the side that does not open: 1 here gives the first move to side 0.
    record.Start(OV::Position(OV::kStartEven), 1);
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(record.AddMove(OV::RecordMove(Board(2, 7, 2, 6, 0), 0, 0)));
    return record;
  }
};

// The start of a real PNG file: signature, IHDR of a 1 x 1 image, IDAT, IEND.
std::string PngBytes() {
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
      0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
      0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The length is given explicitly because the data holds zero bytes; built from the pointer
  // alone, the string would end before the first of them, after 8 bytes.
  return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

TEST_F(RecordLoadFailures, EachBadFileSaysWhyAndKeepsTheRecord) {
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 rng(42);
  std::string noise(2000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  // After the first two pawn moves the bishop still stands on 8八, and 7五 is not on its diagonals,
  // so the third move is refused. The message counts moves from 1, hence "3 手目".
  const std::string illegal = "先手：山田\n後手：川口\n▲７六歩\n△３四歩\n▲７五角\n";
  struct Case {
    const char* name;
    std::string bytes;  // nothing written when "-"
    RecordFileError::Kind kind;
    const wchar_t* reason;  // part of the message
  };
  // The .ovr version of the illegal game has the same opening in zero-based squares: 7六歩 is 6,6 to
  // 6,5, and the third entry pushes that pawn two ranks, from 5 to 3. The Shift_JIS copy must give
  // the same message as the UTF-8 one. game.txt holds KI2 text, so its failure comes from the
  // extension.
  const Case cases[] = {
      {"noise.ki2", noise, RecordFileError::kNotRecord, L"棋譜ではありません"},
      {"noise.ovr", noise, RecordFileError::kNotRecord, L"棋譜ではありません"},
      {"empty.ki2", "", RecordFileError::kEmpty, L"ファイルが空です"},
      {"empty.ovr", "", RecordFileError::kEmpty, L"ファイルが空です"},
      {"picture.ki2", PngBytes(), RecordFileError::kNotRecord, L"棋譜ではありません"},
      {"picture.ovr", PngBytes(), RecordFileError::kNotRecord, L"棋譜ではありません"},
      {"illegal.ki2", illegal, RecordFileError::kIllegalMove, L"3 手目「▲７五角」は指せない手です"},
      {"illegal_sjis.ki2", Sjis(illegal), RecordFileError::kIllegalMove, L"3 手目「▲７五角」は指せない手です"},
      {"illegal.ovr", "Hand{ 6,6,6,5 }\nHand{ 2,2,2,3 }\nHand{ 6,5,6,3 }\n", RecordFileError::kIllegalMove,
       L"3 手目「Hand{ 6,5,6,3 }」は指せない手です"},
      {"handicap.ki2", "手合割：九枚落ち\n△５二玉\n", RecordFileError::kUnknownStart, L"手合割「九枚落ち」"},
      {"cut.ki2", "先手：山田\n|v香v桂\n", RecordFileError::kDamaged, L"2 行目が読めません"},
      {"missing.ki2", "-", RecordFileError::kUnreadable, L"ファイルを読み込めません"},
      {"game.txt", "先手：山田\n▲７六歩\n", RecordFileError::kUnknownFormat,
       L"棋譜ファイル（.ovr、.ki2）ではありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "-" and not an empty string marks the file left out, because empty bytes are a case of their
    // own, with kEmpty where the missing file gives kUnreadable.
    const std::wstring path = c.bytes == "-" ? Path(c.name) : Write(c.name, c.bytes);
    OV::GameRecord record = OneMoveRecord();
    OVV::RecordHeader header;
    // A name that none of the files contain. Some of them give 先手：山田 before the bad line, so a
    // header filled in before the failure would show up in the last check.
    header.names[0] = L"前の人";
    RecordFileError error;
    EXPECT_FALSE(OVV::LoadRecordFile(record, path, &header, &error));
    EXPECT_EQ(error.kind, c.kind);
    const std::wstring text = OVV::RecordLoadErrorText(path, error);
    EXPECT_NE(text.find(path), std::wstring::npos) << "the file is named";
    EXPECT_NE(text.find(c.reason), std::wstring::npos) << VTR::Core::WideToUtf8(text);
    // The record and the header as they were.
    ASSERT_EQ(record.Data().MoveCount(), 1u);
    EXPECT_EQ(record.Data().MoveAt(0).move, Board(2, 7, 2, 6, 0));
    EXPECT_EQ(record.Data().PositionAt(0), OV::Position(OV::kStartEven));
    EXPECT_EQ(record.CurrentIndex(), 1u);
    EXPECT_EQ(header.names[0], L"前の人");
  }
}

// The pieces the handicap giver (上手, at the top) leaves out, as square
// and piece of the even start, for every name in common use.
struct HandicapCase {
  const char* name;
  std::vector<std::pair<const char*, int>> removed;  // "82" and the piece code there
};

// 左 and 右 are seen from the giver, who faces down the board, so left is the file 1 side: 左五枚落ち
// loses the knight on 21, while plain 五枚落ち loses the one on 81. The silvers of the two seven-piece
// starts follow the same rule, 31 for 左 and 71 for 右.
const HandicapCase kHandicaps[] = {
    {"香落ち", {{"11", OV::kLance}}},
    {"右香落ち", {{"91", OV::kLance}}},
    {"角落ち", {{"22", OV::kBishop}}},
    {"飛車落ち", {{"82", OV::kRook}}},
    {"飛香落ち", {{"82", OV::kRook}, {"11", OV::kLance}}},
    {"角香落ち", {{"22", OV::kBishop}, {"11", OV::kLance}}},
    {"二枚落ち", {{"82", OV::kRook}, {"22", OV::kBishop}}},
    {"三枚落ち", {{"82", OV::kRook}, {"22", OV::kBishop}, {"11", OV::kLance}}},
    {"四枚落ち", {{"82", OV::kRook}, {"22", OV::kBishop}, {"11", OV::kLance}, {"91", OV::kLance}}},
    {"五枚落ち", {{"82", OV::kRook}, {"22", OV::kBishop}, {"11", OV::kLance}, {"91", OV::kLance}, {"81", OV::kKnight}}},
    {"左五枚落ち",
     {{"82", OV::kRook}, {"22", OV::kBishop}, {"11", OV::kLance}, {"91", OV::kLance}, {"21", OV::kKnight}}},
    {"六枚落ち",
     {{"82", OV::kRook},
      {"22", OV::kBishop},
      {"11", OV::kLance},
      {"91", OV::kLance},
      {"21", OV::kKnight},
      {"81", OV::kKnight}}},
    {"左七枚落ち",
     {{"82", OV::kRook},
      {"22", OV::kBishop},
      {"11", OV::kLance},
      {"91", OV::kLance},
      {"21", OV::kKnight},
      {"81", OV::kKnight},
      {"31", OV::kSilver}}},
    {"右七枚落ち",
     {{"82", OV::kRook},
      {"22", OV::kBishop},
      {"11", OV::kLance},
      {"91", OV::kLance},
      {"21", OV::kKnight},
      {"81", OV::kKnight},
      {"71", OV::kSilver}}},
    {"八枚落ち",
     {{"82", OV::kRook},
      {"22", OV::kBishop},
      {"11", OV::kLance},
      {"91", OV::kLance},
      {"21", OV::kKnight},
      {"81", OV::kKnight},
      {"31", OV::kSilver},
      {"71", OV::kSilver}}},
    {"十枚落ち",
     {{"82", OV::kRook},
      {"22", OV::kBishop},
      {"11", OV::kLance},
      {"91", OV::kLance},
      {"21", OV::kKnight},
      {"81", OV::kKnight},
      {"31", OV::kSilver},
      {"71", OV::kSilver},
      {"41", OV::kGold},
      {"61", OV::kGold}}},
};

TEST_F(RecordLoadFailures, EveryHandicapNameGivesItsStartAndTheGiverMovesFirst) {
  for (const HandicapCase& c : kHandicaps) {
    SCOPED_TRACE(c.name);
    OV::Position expected(OV::kStartEven);
    // "82" becomes x 7, y 1. The assertion checks that the giver's piece really is there before it
    // is taken off, so a wrong table entry stops the test and does not produce a wrong expected
    // position.
    for (const auto& [square, code] : c.removed) {
      const int x = square[0] - '1', y = square[1] - '1';
      ASSERT_EQ(expected.SquareAt(x, y), code + OV::kSecond) << square;
      expected.SquareAt(x, y) = 0;
    }
    for (int sjis = 0; sjis < 2; ++sjis) {
      const std::string text = std::string("手合割：") + c.name + "\n上手：甲\n下手：乙\n△５二玉 ▲７六歩\n";
      OV::GameRecord record;
      // Side 0 is set to open, so the StartSide of 1 checked below has to come from the file.
      record.Start(OV::Position(OV::kStartEven), 1);
      OVV::RecordHeader header;
      ASSERT_TRUE(OVV::LoadRecordFile(record, Write("h.ki2", sjis ? Sjis(text) : text), &header));
      EXPECT_EQ(record.Data().PositionAt(0), expected);
      EXPECT_EQ(record.StartSide(), 1);
      ASSERT_EQ(record.Data().MoveCount(), 2u);
      // The text gives only the target 5二; the origin 5一 has to be worked out from the start
      // position.
      EXPECT_EQ(record.Data().MoveAt(0).move, Board(5, 1, 5, 2, 1));
      EXPECT_EQ(header.names[1], L"甲");

      // Written back (a start without a kind of its own as a board diagram)
      // and read again: the same start, the giver first.
      ASSERT_TRUE(OVV::SaveRecordFile(record, Path("back.ki2")));
      OV::GameRecord back;
      back.Start(OV::Position(OV::kStartEven), 1);
      ASSERT_TRUE(OVV::LoadRecordFile(back, Path("back.ki2")));
      EXPECT_EQ(back.Data().PositionAt(0), expected);
      EXPECT_EQ(back.StartSide(), 1);
      EXPECT_EQ(back.Data().MoveCount(), 2u);
    }
  }
  // Without moves the giver is still the side to move at the start.
  OV::GameRecord record;
  record.Start(OV::Position(OV::kStartEven), 1);
  ASSERT_TRUE(OVV::LoadRecordFile(record, Write("none.ki2", "手合割：八枚落ち\n")));
  EXPECT_EQ(record.StartSide(), 1);
  // 平手 and an empty value are the even start.
  for (const char* text : {"手合割：平手\n▲７六歩\n", "手合割：\n▲７六歩\n"}) {
    // On the first pass the record still holds the 八枚落ち start with side 1 to move, so these checks
    // also show that a load replaces both.
    ASSERT_TRUE(OVV::LoadRecordFile(record, Write("even.ki2", text))) << text;
    EXPECT_EQ(record.Data().PositionAt(0), OV::Position(OV::kStartEven));
    EXPECT_EQ(record.StartSide(), 0);
  }
}

TEST_F(RecordLoadFailures, FullWidthSpacesAroundValuesAndDownwardMarksAreRead) {
  const std::string rows =
      "後手の持駒：なし\n"
      "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
      "+---------------------------+\n"
      "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n"
      "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
      "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n"
      "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
      "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
      "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
      "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
      "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
      "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n"
      "+---------------------------+\n"
      "先手の持駒：金　\n";
  // A trailing full-width space after その他 and around the names; ▼ and ▽
  // for the marks, mixed with ▲ and △.
  const std::string text =
      "手合割：その他　\n先手：　山田　\n後手：川口　　\n" + rows + "▼５八金 ▽５二玉\n▲５七金 △５一玉\n";
  for (int sjis = 0; sjis < 2; ++sjis) {
    SCOPED_TRACE(sjis ? "Shift_JIS" : "UTF-8");
    OV::GameRecord record;
    record.Start(OV::Position(OV::kStartEven), 1);
    OVV::RecordHeader header;
    OVV::RecordFileError error;
    ASSERT_TRUE(OVV::LoadRecordFile(record, Write("other.ki2", sjis ? Sjis(text) : text), &header, &error))
        << VTR::Core::WideToUtf8(OVV::RecordLoadErrorText(L"other.ki2", error));
    EXPECT_EQ(header.names[0], L"山田");
    EXPECT_EQ(header.names[1], L"川口");
    ASSERT_EQ(record.Data().MoveCount(), 4u);
    // No gold stands on the board, so ５八金 can only be a drop, though the text has no mark for one;
    // 5八 is x 4, y 7.
    EXPECT_EQ(record.Data().MoveAt(0).move, OV::Move::Drop(OV::kHandGold, 4, 7, 0));
    EXPECT_EQ(record.Data().MoveAt(1).move, Board(5, 1, 5, 2, 1));
    EXPECT_EQ(record.Data().MoveAt(3).move, Board(5, 2, 5, 1, 1));
    EXPECT_EQ(record.StartSide(), 0);
  }
  // A handicap name with a trailing full-width space.
  OV::GameRecord record;
  record.Start(OV::Position(OV::kStartEven), 1);
  // With the space kept, the value would differ from 香落ち, and an unknown name makes the load fail,
  // as 九枚落ち does above.
  ASSERT_TRUE(OVV::LoadRecordFile(record, Write("lance.ki2", Sjis("手合割：香落ち　\n▽５二玉\n"))));
  EXPECT_EQ(record.Data().PositionAt(0), OV::Position(OV::kStartLance));
  EXPECT_EQ(record.StartSide(), 1);
}

}  // namespace
