// Record file names as people type them: the extension picks the format in
// any case, and a save that fails names the file and says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "gui/record/OVV_RecordIO.h"
#include "shogi/OV_GameRecord.h"
#include "shogi/OV_Position.h"
#include "tests/core/FullDiskChild.h"
#include "tests/gui/UnreadableFile.h"
#include "tests/gui/record/RecordTestFiles.h"

namespace {

using OVV::RecordFileError;
using recordtest::ReadFile;
using RecordFileNames = recordtest::RecordFolderTest;

OV::GameRecord ThreeMoves() {
  OV::GameRecord record;
  record.Start(OV::Position(OV::kStartEven), 1);
  for (const OV::Move& m : {OV::Move::Board(6, 6, 6, 5, 0, false), OV::Move::Board(2, 2, 2, 3, 1, false),
                            OV::Move::Board(1, 7, 6, 7, 0, false)})
    EXPECT_TRUE(record.AddMove(OV::RecordMove(m, 0, 0)));
  return record;
}

enum class Format { None, KI2, OVR };

// Saved under each name, the file holds the bytes the lower-case name
// gets, and it loads back move for move.
TEST_F(RecordFileNames, TheExtensionPicksTheFormatInAnyCase) {
  const OV::GameRecord record = ThreeMoves();
  ASSERT_TRUE(OVV::SaveRecordFile(record, Path("ref.ki2")));
  ASSERT_TRUE(OVV::SaveRecordFile(record, Path("ref.ovr")));
  const std::string ki2 = ReadFile(dir_ / "ref.ki2"), ovr = ReadFile(dir_ / "ref.ovr");
  ASSERT_NE(ki2, ovr);
  struct Case {
    const char* name;
    Format format;
  };
  const Case cases[] = {
      {"game.ki2", Format::KI2},  {"game.KI2", Format::KI2},     {"game.Ki2", Format::KI2},
      {"game.kI2", Format::KI2},  {"game.old.KI2", Format::KI2}, {"game.ovr", Format::OVR},
      {"game.OVR", Format::OVR},  {"game.Ovr", Format::OVR},     {"game", Format::None},
      {"game.txt", Format::None}, {"game.KI", Format::None},     {"game.ki2.bak", Format::None},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    RecordFileError error;
    const bool saved = OVV::SaveRecordFile(record, Path(tc.name), nullptr, &error);
    EXPECT_EQ(saved, tc.format != Format::None);
    if (tc.format == Format::None) {
      EXPECT_EQ(error.kind, RecordFileError::kUnknownFormat);
      EXPECT_FALSE(std::filesystem::exists(dir_ / tc.name));
      continue;
    }
    EXPECT_EQ(error.kind, RecordFileError::kNone);
    // The name is kept as typed; the bytes are those of its format.
    EXPECT_EQ(ReadFile(dir_ / tc.name), tc.format == Format::KI2 ? ki2 : ovr);
    OV::GameRecord loaded;
    loaded.Start(OV::Position(OV::kStartEven), 1);
    ASSERT_TRUE(OVV::LoadRecordFile(loaded, Path(tc.name), nullptr, &error));
    ASSERT_EQ(loaded.Data().MoveCount(), record.Data().MoveCount());
    for (std::size_t i = 0; i < record.Data().MoveCount(); ++i)
      EXPECT_EQ(loaded.Data().MoveAt(i).move, record.Data().MoveAt(i).move) << i;
  }
  // Files that other programs wrote with an upper-case name load as well.
  std::filesystem::copy_file(dir_ / "ref.ki2", dir_ / "OTHER.KI2");
  std::filesystem::copy_file(dir_ / "ref.ovr", dir_ / "OTHER.OVR");
  for (const char* name : {"OTHER.KI2", "OTHER.OVR"}) {
    OV::GameRecord loaded;
    loaded.Start(OV::Position(OV::kStartEven), 1);
    EXPECT_TRUE(OVV::LoadRecordFile(loaded, Path(name))) << name;
    EXPECT_EQ(loaded.Data().MoveCount(), 3u) << name;
  }
}

// Each failed save says which file and why, under the head line the save
// box always had; the reasons are worded as the load box words its own.
TEST_F(RecordFileNames, AFailedSaveNamesTheFileAndTheReason) {
  const OV::GameRecord record = ThreeMoves();
  std::filesystem::create_directories(dir_ / "locked");
  std::filesystem::create_directories(dir_ / "folder.ovr");
  ASSERT_TRUE(OVV::SaveRecordFile(record, Path("file.ovr")));
  struct Case {
    std::string name;
    bool locked;  // saved by a user without write permission on the folder
    RecordFileError::Kind kind;
    const wchar_t* reason;
  };
  const Case cases[] = {
      {"locked/game.ki2", true, RecordFileError::kUnwritable, L"書き込みが許可されていません。"},
      {"locked/game.OVR", true, RecordFileError::kUnwritable, L"書き込みが許可されていません。"},
      // The KI2 writer makes no folders; the OVR writer cannot make one
      // under a file.
      {"missing/game.KI2", false, RecordFileError::kUnwritable, L"保存先のフォルダがありません。"},
      {"file.ovr/game.ovr", false, RecordFileError::kUnwritable, L"保存先のフォルダがありません。"},
      {"folder.ovr", false, RecordFileError::kUnwritable, L"同じ名前のフォルダがあります。"},
      {"game.txt", false, RecordFileError::kUnknownFormat, L"棋譜ファイル（.ovr、.ki2）ではありません。"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    RecordFileError error;
    bool saved = false;
    {
      std::optional<pel_test::UnwritableFolder> locked;
      if (tc.locked) locked.emplace(dir_ / "locked");
      saved = OVV::SaveRecordFile(record, Path(tc.name), nullptr, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(error.kind, tc.kind);
    EXPECT_EQ(OVV::RecordSaveErrorText(Path(tc.name), error),
              L"ファイルの書き込みに失敗しました。\n" + Path(tc.name) + L"\n" + tc.reason);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "locked"));
  // The load box gives the unknown name the same words.
  RecordFileError loadError;
  loadError.kind = RecordFileError::kUnknownFormat;
  EXPECT_NE(
      OVV::RecordLoadErrorText(Path("game.txt"), loadError).find(L"\n棋譜ファイル（.ovr、.ki2）ではありません。\n"),
      std::wstring::npos);
}

// A full disk (here the file size limit, which a writer meets the same
// way) is named as such, for both formats.
TEST_F(RecordFileNames, AFullDiskIsNamedAsTheReason) {
  const OV::GameRecord record = ThreeMoves();
  for (const char* name : {"full.KI2", "full.ovr"}) {
    SCOPED_TRACE(name);
    // The child answers whether the save failed for the right reason.
    const auto result = testdisk::SaveOnFullDisk(8, [&] {
      RecordFileError error;
      return !OVV::SaveRecordFile(record, Path(name), nullptr, &error) && error.kind == RecordFileError::kUnwritable &&
             OVV::RecordSaveErrorText(Path(name), error) ==
                 L"ファイルの書き込みに失敗しました。\n" + Path(name) + L"\nディスクの空き容量が足りません。";
    });
    EXPECT_EQ(result, testdisk::Result::Saved) << "the child's save did not fail with the disk-full reason";
    EXPECT_FALSE(std::filesystem::exists(dir_ / name));
    EXPECT_FALSE(std::filesystem::exists(dir_ / (std::string(name) + ".tmp")));
  }
}

}  // namespace
