// sysdata.dat without a window: the capped read and the replacing write, the
// values a damaged file may hold, the round trip into a fresh frame, and the
// Abort / Retry / Ignore box of a failed write.
#include "core/VTR_Core_Tag.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_SettingsFile.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/testing.h"
#include "tests/gui/TestFrame.h"
#include "tests/gui/UnreadableFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using OVV::MainFrame;
using VTR::Core::zzz::Tag;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadText(const fs::path& path) { return pel_test::ReadFileText(path); }

class SettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("pel_settings_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    gm_ = OVV::GameManager::GetInstance();
    gm_->SetRootDirectory(root_.wstring() + L"/");
    gm_->GetEngineList().clear();
    gm_->SetBoardSizeMode(0);
    gm_->GetViewSupportFlags() = OVV::ViewSupportFlags{};
  }
  void TearDown() override {
    pel::SetMessageBoxResponder(nullptr);
    gm_->GetEngineList().clear();
    gm_->SetBoardSizeMode(0);
    gm_->SetRootDirectory(L"");
    fs::remove_all(root_);
  }

  fs::path root_;
  std::shared_ptr<OVV::GameManager> gm_;
};

TEST_F(SettingsFiles, ReadTakesOnlyPlainFilesUpToTheCap) {
  std::string text = "old";
  EXPECT_FALSE(OVV::ReadSettingsFile((root_ / "missing.dat").wstring(), text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(OVV::ReadSettingsFile(root_.wstring(), text)) << "a folder";

  WriteText(root_ / "empty.dat", "");
  EXPECT_TRUE(OVV::ReadSettingsFile((root_ / "empty.dat").wstring(), text));
  EXPECT_EQ(text, "");

  const std::string exact(OVV::kSettingsFileCap, 'a');
  WriteText(root_ / "exact.dat", exact);
  EXPECT_TRUE(OVV::ReadSettingsFile((root_ / "exact.dat").wstring(), text));
  EXPECT_EQ(text.size(), exact.size());

  WriteText(root_ / "big.dat", exact + "b");
  pel::DebugCapture capture;
  EXPECT_FALSE(OVV::ReadSettingsFile((root_ / "big.dat").wstring(), text));
  EXPECT_TRUE(text.empty());
  EXPECT_NE(capture.Joined().find("larger than 4 MiB"), std::string::npos) << capture.Joined();
}

TEST_F(SettingsFiles, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const fs::path target = root_ / "sysdata.dat";
  WriteText(target, "SizeMode{ Small }\n");
  ASSERT_TRUE(OVV::WriteSettingsFile(target.wstring(), "SizeMode{ Middle }\n"));
  EXPECT_EQ(ReadText(target), "SizeMode{ Middle }\n");

  // A short write: the file size limit stops the temporary file half way.
  const std::string big(64 * 1024, 'x');
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = OVV::WriteSettingsFile(target.wstring(), big);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadText(target), "SizeMode{ Middle }\n");
  EXPECT_FALSE(fs::exists(root_ / "sysdata.dat.tmp"));

  // A folder that cannot be written into (its "folder" is a file).
  WriteText(root_ / "file", "");
  EXPECT_FALSE(OVV::WriteSettingsFile((root_ / "file" / "sysdata.dat").wstring(), "x"));
}

TEST_F(SettingsFiles, ValuesAndRectanglesFromADamagedFile) {
  struct Quoted {
    const char* text;
    const char* value;
  };
  // Quotes come off only when there are two of them.
  for (const Quoted& q :
       {Quoted{"K{ \"a b\" }", "a b"}, Quoted{"K{ \"\" }", ""}, Quoted{"K{ plain }", "plain"}, Quoted{"K{ }", ""}}) {
    const auto tags = Tag::Parse(std::string(q.text));
    ASSERT_EQ(tags.size(), 1u) << q.text;
    EXPECT_EQ(OVV::FirstValueText(*tags[0]), q.value) << q.text;
  }
  // The reader refuses a lone quote, but a tag made in code may hold one:
  // it is a one-character text, not an empty one.
  Tag lone("K");
  lone.AddValue("\"");
  EXPECT_EQ(OVV::FirstValueText(lone), "\"");
  EXPECT_TRUE(OVV::IsStorableValue("/a b/ｴﾝｼﾞﾝ"));
  EXPECT_FALSE(OVV::IsStorableValue("/a\"b"));
  EXPECT_FALSE(OVV::IsStorableValue("/a\nb"));

  const auto text = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  };
  // Sizes the swap chain can hold, within reach of the desktop.
  const std::pair<RECT, const char*> sized[] = {
      {{100, 100, 1300, 1000}, "100,100,1300,1000"},  // sane: as it was
      {{10, 10, 10, 10}, "10,10,330,250"},            // no size: the least
      {{50, 60, 20, 30}, "50,60,370,300"},            // negative size
      {{0, 0, 100000, 90000}, "0,0,16384,16384"},     // the swap-chain limit
      {{-90000, 5, -89000, 1005}, "-16384,5,-15384,1005"},
  };
  for (const auto& [in, out] : sized) EXPECT_EQ(text(OVV::SizedFrameRect(in)), out) << text(in);

  // Side by side, the primary on the left with a panel along its top; a
  // smaller one lower down left of the primary.
  const std::vector<RECT> two{{0, 30, 1600, 1200}, {1600, 0, 3200, 1200}};
  const std::vector<RECT> ragged{{-1280, 400, 0, 1424}, {0, 0, 1600, 1200}}, none;
  const struct {
    RECT rect;
    const std::vector<RECT>& workAreas;
    bool on;
  } on[] = {
      {{1700, 100, 2900, 1000}, two, true},  // wholly on the second monitor
      {{1000, 100, 2200, 1000}, two, true},  // across both
      {{1000, 10, 2200, 900}, two, false},   // across both, over the first one's panel
      {{-1000, 500, 200, 1100}, ragged, true}, {{-1000, 500, 200, 1300}, ragged, false},  // its corner in no monitor
      {{0, 0, 100, 100}, none, false},                                                    // no monitor known
  };
  for (const auto& c : on) EXPECT_EQ(OVV::OnMonitors(c.rect, c.workAreas), c.on) << text(c.rect);

  // Onto the area with the frame around: moved the least, cut where larger.
  const RECT frame{1, 20, 1, 4};  // left, top, right, bottom edges
  const RECT screen{0, 0, 1600, 1200}, belowPanel{0, 30, 1600, 1200};
  const struct {
    const char* what;
    RECT client, frame, area;
    const char* expected;
  } onto[] = {
      {"on the area: unchanged", {100, 100, 1180, 940}, frame, screen, "100,100,1180,940"},
      {"far off: the frame at the corner", {-30000, -30000, -28920, -29160}, frame, screen, "1,20,1081,860"},
      {"client at the corner: the frame comes in", {0, 0, 1080, 840}, frame, screen, "1,20,1081,860"},
      {"past the right and bottom: moved back", {1000, 900, 1800, 1100}, frame, screen, "799,900,1599,1100"},
      {"as large as the screen: cut by the frame", {0, 0, 1600, 1200}, frame, screen, "1,20,1599,1196"},
      {"larger than the screen", {100, 100, 2100, 1600}, frame, screen, "1,20,1599,1196"},
      {"under a panel", {100, 10, 500, 300}, frame, belowPanel, "100,50,500,340"},
      {"no frame told", {-5, 1190, 95, 1290}, RECT{}, screen, "0,1100,100,1200"},
      {"its monitor gone: onto the one left", {1700, 100, 2900, 1000}, RECT{}, screen, "400,100,1600,1000"},
      {"the area smaller than the least size", {0, 0, 400, 300}, frame, RECT{0, 0, 200, 100}, "1,20,321,260"},
  };
  for (const auto& c : onto) EXPECT_EQ(text(OVV::FrameRectOnArea(c.client, c.frame, c.area)), c.expected) << c.what;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(OVV::IsSaneViewRect(-16384, 0, 16384, 300));
  EXPECT_FALSE(OVV::IsSaneViewRect(0, 0, 16385, 300));
  EXPECT_FALSE(OVV::IsSaneViewRect(0, nan, 10, 10));
  EXPECT_FALSE(OVV::IsSaneViewRect(0, 0, inf, 10));
  EXPECT_TRUE(OVV::IsSaneFrameWidth(0));
  EXPECT_TRUE(OVV::IsSaneFrameWidth(16));
  EXPECT_FALSE(OVV::IsSaneFrameWidth(-1));
  EXPECT_FALSE(OVV::IsSaneFrameWidth(17));
  EXPECT_FALSE(OVV::IsSaneFrameWidth(nan));
}

// The learning form as the settings file sees it.
struct FormKeys : OVV::LearningKeys_i {
  double append = 0.3, multiply = 1.2, decay = 0.95;
  bool save = true;
  int sets = 0;
  double GetAppendValue() const override { return append; }
  double GetMultiplyValue() const override { return multiply; }
  double GetDecayValue() const override { return decay; }
  bool IsSaveRecordChecked() const override { return save; }
  void SetAppendValue(double v) override { append = v, ++sets; }
  void SetMultiplyValue(double v) override { multiply = v, ++sets; }
  void SetDecayValue(double v) override { decay = v, ++sets; }
  void SetSaveRecordCheck(bool v) override { save = v, ++sets; }
};

TEST_F(SettingsFiles, SysdataComesBackInAFreshFrame) {
  // An engine under a folder with a blank, and the same engine without.
  const fs::path blankDir = root_ / "my engines";
  fs::create_directories(blankDir);
  fs::copy_file(PEL_FAKE_ENGINE, blankDir / "fake engine");
  fs::permissions(blankDir / "fake engine", fs::perms::owner_all);
  const std::string blankPath = (blankDir / "fake engine").string();
  const std::string plainPath = PEL_FAKE_ENGINE;
  gm_->GetEngineList()[blankPath].name = "stale";
  gm_->GetEngineList()[plainPath];
  gm_->GetEngineList()["/no/such/engine"];
  gm_->GetEngineList()["/a\"quote"];  // cannot be stored as written
  gm_->SetBoardSizeMode(1);

  auto writer = std::make_shared<MainFrame>();
  auto form = std::make_shared<FormKeys>();
  writer->SetLearningKeys(form);
  form->append = 0.125;
  form->multiply = 1.5;
  form->decay = 0.75;
  form->save = false;
  ASSERT_EQ(writer->SaveSysData(), 1);
  const std::string text = ReadText(root_ / "sysdata.dat");
  EXPECT_NE(text.find("SizeMode{ Middle }\n"), std::string::npos) << text;
  EXPECT_NE(text.find("LearningAppend{ 0.125000 }\n"), std::string::npos) << text;
  EXPECT_NE(text.find("kwLearningSaveRecord{ false }\n"), std::string::npos) << text;
  EXPECT_NE(text.find("EnginePath{ \"" + blankPath + "\" }\n"), std::string::npos) << "a blank is quoted";
  EXPECT_NE(text.find("EnginePath{ " + plainPath + " }\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("quote"), std::string::npos) << "a path with a quote is left out";
  EXPECT_LT(text.find("/no/such/engine"), text.find(blankPath)) << "map order";

  // The next start: nothing is known but the file.
  gm_->GetEngineList().clear();
  gm_->SetBoardSizeMode(0);
  auto reader = std::make_shared<MainFrame>();
  reader->LoadSysData();
  EXPECT_EQ(gm_->GetBoardSizeMode(), 1);
  OVV::LearningKeys_i& keys = reader->GetLearningKeys();
  EXPECT_DOUBLE_EQ(keys.GetAppendValue(), 0.125);
  EXPECT_DOUBLE_EQ(keys.GetMultiplyValue(), 1.5);
  EXPECT_DOUBLE_EQ(keys.GetDecayValue(), 0.75);
  EXPECT_FALSE(keys.IsSaveRecordChecked());
  auto& engines = gm_->GetEngineList();
  ASSERT_EQ(engines.size(), 3u);
  for (const std::string& path : {blankPath, plainPath}) {
    ASSERT_TRUE(engines.count(path)) << path;
    // The fake engine started through a link of another name gives that name.
    EXPECT_EQ(engines[path].name, path == blankPath ? "fake engine" : "Fake Engine 1.0") << "probed: " << path;
    EXPECT_EQ(engines[path].author, "Usi Link");
    EXPECT_EQ(engines[path].secondOptions, engines[path].firstOptions);
    EXPECT_FALSE(engines[path].firstOptions.empty());
  }
  ASSERT_TRUE(engines.count("/no/such/engine")) << "an engine that fails keeps its entry";
  EXPECT_TRUE(engines["/no/such/engine"].name.empty());

  // A form installed after the file was read receives exactly its values;
  // leaving, it gives its own back.
  auto later = std::make_shared<FormKeys>();
  reader->SetLearningKeys(later);
  EXPECT_DOUBLE_EQ(later->append, 0.125);
  EXPECT_FALSE(later->save);
  later->decay = 0.5;
  reader->SetLearningKeys(nullptr);
  EXPECT_DOUBLE_EQ(reader->GetLearningKeys().GetDecayValue(), 0.5);
}

TEST_F(SettingsFiles, DamagedSysdataKeepsWhatReadsWholeBeforeTheDamage) {
  struct Case {
    const char* name;
    std::string text;
    bool applied;  // SizeMode and LearningAppend, before the damage
  };
  const std::string good = "SizeMode{ Small }\nLearningAppend{ 0.9 }\n";
  const Case cases[] = {
      {"truncated", good + "Menu{\n\tUID{ MID_File },\n\tMenu{\n\t\tUID{ MID_FileLo", true},
      {"garbage", std::string("\x01\xff{{}}},,\"\xe3\x81", 12) + "}}}{", false},
      {"5 MiB", good + std::string(5u << 20, ' '), false},
      // A lone quote ends the reading: the records before it stay.
      {"lone quote", good + "EnginePath{ \" }\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(root_ / "sysdata.dat", c.text);
    gm_->SetBoardSizeMode(0);
    MainFrame fresh;
    fresh.LoadSysData();
    EXPECT_EQ(gm_->GetBoardSizeMode(), c.applied ? 2 : 0);
    EXPECT_DOUBLE_EQ(fresh.GetLearningKeys().GetAppendValue(),
                     c.applied ? 0.9 : OVV::LearningKeysHolder::kInitialAppend);
  }

  // Values no number and not finite keep the initial ones; the others apply.
  WriteText(root_ / "sysdata.dat",
            "LearningAppend{ nan }\nLearningMultiply{ inf }\nLearningDecay{ abc }\nSizeMode{ Huge }\n"
            "kwLearningSaveRecord{ TRUE }\nLearningDecay{ -nan }\nLearningMultiply{ 2.5 }\n");
  gm_->SetBoardSizeMode(0);
  MainFrame fresh;
  fresh.LoadSysData();
  OVV::LearningKeys_i& keys = fresh.GetLearningKeys();
  EXPECT_DOUBLE_EQ(keys.GetAppendValue(), OVV::LearningKeysHolder::kInitialAppend);
  EXPECT_DOUBLE_EQ(keys.GetDecayValue(), OVV::LearningKeysHolder::kInitialDecay);
  EXPECT_DOUBLE_EQ(keys.GetMultiplyValue(), 2.5);
  EXPECT_FALSE(keys.IsSaveRecordChecked()) << "only \"true\" is true";
  EXPECT_EQ(gm_->GetBoardSizeMode(), 0);
}

// sysdata.dat cut at several points: every record before the cut applies,
// and the close keeps the person's bytes as sysdata.dat.bad before it
// writes the file anew, saying so in the debug output.
TEST_F(SettingsFiles, ACutSysdataAppliesItsWholeRecordsAndIsKeptBesideAtClose) {
  const std::string text =
      "SizeMode{ Middle }\nLearningAppend{ 0.125000 }\nLearningMultiply{ 1.500000 }\n"
      "LearningDecay{ 0.750000 }\nkwLearningSaveRecord{ false }\nMenu{\n\tUID{ MID_File },\n\tVisible{ true }\n}\n";
  const auto closedBy = [&](const std::string& key) { return text.find('}', text.find(key)) + 1; };
  // Two bytes short, in half (inside a name), inside a value, inside the first.
  const std::size_t cuts[] = {text.size() - 2, text.size() / 2, closedBy("LearningAppend") - 3, 12};
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << text.size());
    const std::string damaged = text.substr(0, cut);
    WriteText(root_ / "sysdata.dat", damaged);
    fs::remove(root_ / "sysdata.dat.bad");
    gm_->SetBoardSizeMode(0);
    pel::DebugCapture capture;
    MainFrame frame;
    frame.LoadSysData();
    OVV::LearningKeys_i& keys = frame.GetLearningKeys();
    EXPECT_EQ(gm_->GetBoardSizeMode(), cut >= closedBy("SizeMode") ? 1 : 0);
    EXPECT_DOUBLE_EQ(keys.GetAppendValue(),
                     cut >= closedBy("LearningAppend") ? 0.125 : OVV::LearningKeysHolder::kInitialAppend);
    EXPECT_DOUBLE_EQ(keys.GetMultiplyValue(),
                     cut >= closedBy("LearningMultiply") ? 1.5 : OVV::LearningKeysHolder::kInitialMultiply);
    EXPECT_DOUBLE_EQ(keys.GetDecayValue(),
                     cut >= closedBy("LearningDecay") ? 0.75 : OVV::LearningKeysHolder::kInitialDecay);
    EXPECT_EQ(keys.IsSaveRecordChecked(), cut < closedBy("kwLearningSaveRecord"));
    EXPECT_NE(capture.Joined().find("sysdata.dat is damaged at byte"), std::string::npos) << capture.Joined();
    // Started and not yet closed: the person's file is as it was.
    EXPECT_EQ(ReadText(root_ / "sysdata.dat"), damaged);

    ASSERT_EQ(frame.SaveSysData(), 1);
    EXPECT_EQ(ReadText(root_ / "sysdata.dat.bad"), damaged) << "the person's bytes, beside the new file";
    EXPECT_NE(capture.Joined().find("the damaged sysdata.dat is kept as sysdata.dat.bad"), std::string::npos)
        << capture.Joined();
    EXPECT_EQ(ReadText(root_ / "sysdata.dat"), frame.SysDataText());
    // Kept once: a second save of the same run has nothing damaged to keep.
    ASSERT_EQ(frame.SaveSysData(), 1);
    EXPECT_EQ(ReadText(root_ / "sysdata.dat.bad"), damaged);
  }

  // A file that reads whole leaves no .bad behind.
  fs::remove(root_ / "sysdata.dat.bad");
  WriteText(root_ / "sysdata.dat", text);
  MainFrame whole;
  whole.LoadSysData();
  ASSERT_EQ(whole.SaveSysData(), 1);
  EXPECT_FALSE(fs::exists(root_ / "sysdata.dat.bad"));
}

// A settings file that is there but cannot be read is not a missing one:
// nothing of it applies, it is said, and the close leaves it as it is.
TEST_F(SettingsFiles, AnUnreadableSysdataIsReportedAndNeverReplaced) {
  const std::string text = "SizeMode{ Small }\nLearningAppend{ 0.9 }\n";
  WriteText(root_ / "sysdata.dat", text);
  pel::DebugCapture capture;
  MainFrame frame;
  {
    pel_test::UnreadableFile unreadable(root_ / "sysdata.dat");
    frame.LoadSysData();
  }
  EXPECT_EQ(gm_->GetBoardSizeMode(), 0);
  EXPECT_NE(capture.Joined().find("sysdata.dat cannot be read"), std::string::npos) << capture.Joined();
  pel::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) {
    ADD_FAILURE() << "no question: the file is kept";
    return IDABORT;
  });
  EXPECT_EQ(frame.SaveSysData(), 0) << "not written, and the close goes on";
  EXPECT_EQ(ReadText(root_ / "sysdata.dat"), text);
  EXPECT_FALSE(fs::exists(root_ / "sysdata.dat.bad"));
  EXPECT_NE(capture.Joined().find("not replaced"), std::string::npos) << capture.Joined();
}

TEST_F(SettingsFiles, AFailedWriteAsksAbortRetryIgnoreAndKeepsTheOldFile) {
  const fs::path sys = root_ / "sysdata.dat", win = root_ / "windata.dat";
  WriteText(sys, "SizeMode{ Small }\n");
  WriteText(win, "MainFrameInfo{\n}\n");
  struct Case {
    std::vector<int> answers;
    int result, writes;
  };
  const Case cases[] = {{{IDIGNORE}, 0, 1}, {{IDABORT}, -1, 1}, {{IDRETRY, IDRETRY, IDIGNORE}, 0, 3}};
  MainFrame frame;
  for (const bool sysdata : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (sysdata ? "sysdata" : "windata") << " answers " << c.answers.size());
      int writes = 0;
      frame.SetSettingsFileWriter([&](const std::wstring& path, const std::string&) {
        ++writes;
        EXPECT_EQ(path, (sysdata ? sys : win).wstring());
        return false;
      });
      std::vector<std::wstring> texts;
      std::size_t asked = 0;
      pel::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
        texts.push_back(text);
        EXPECT_EQ(caption, L"エラー");
        EXPECT_EQ(type & 0xFu, MB_ABORTRETRYIGNORE);
        return asked < c.answers.size() ? c.answers[asked++] : IDABORT;
      });
      // The window data of a frame without a window is nearly empty: still
      // a text to write.
      const int result = sysdata ? frame.SaveSysData() : frame.SaveWinData();
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(writes, c.writes);
      ASSERT_EQ(texts.size(), c.answers.size());
      const std::wstring expected = std::wstring(L"設定ファイルのオープンに失敗しました。(") +
                                    (sysdata ? L"sysdata.dat" : L"windata.dat") +
                                    L")\nファイルを開いている場合は閉じて再試行してみてください。";
      for (const std::wstring& t : texts) EXPECT_EQ(t, expected);
      EXPECT_EQ(ReadText(sys), "SizeMode{ Small }\n");
      EXPECT_EQ(ReadText(win), "MainFrameInfo{\n}\n");
    }
  }

  // The real writer into a root that cannot hold files: the same box, the
  // same answers.
  frame.SetSettingsFileWriter(nullptr);
  WriteText(root_ / "file", "");
  gm_->SetRootDirectory((root_ / "file").wstring() + L"/");
  int asked = 0;
  pel::SetMessageBoxResponder([&](HWND, const std::wstring&, const std::wstring&, UINT) {
    ++asked;
    return IDIGNORE;
  });
  EXPECT_EQ(frame.SaveSysData(), 0);
  EXPECT_EQ(asked, 1);
}

}  // namespace
