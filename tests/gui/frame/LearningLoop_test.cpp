// The main frame's games and learning loop over the real parameter sets,
// with the tests' fake engines as the program's own engine.
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/game/OVV_ParameterSets.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/params/OVV_ParameterSetsInstall.h"
#include "gui/record/OVV_RecordIO.h"
#include "platform/testing.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Gives the main frame first refusal of each message. A message it handles returns 0, the rest go
// to DefWindowProcW, so what the tests post or send to hwnd_ runs the frame's own handlers.
LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (OVV::MainFrame::GetInstance()->HandleGameMessage(msg, w, l)) return 0;
  return DefWindowProcW(hwnd, msg, w, l);
}

// The learning form as the tests set it.
struct Choices : OVV::LearningChoices_i {
  // A bit mask of the sides that learn: 1 is the first player, 2 the second, 3 both.
  int side = 3;
  std::string names[2];
  bool save = true;
  int GetLearningSide() const override { return side; }
  // Side 0 takes names[0]; any other value falls to names[1], so the index cannot leave the array.
  std::string GetAIName(int s) const override { return names[s == 0 ? 0 : 1]; }
  bool IsSaveRecordChecked() const override { return save; }
};

// The main frame's debug lines, each with the time it was written.
struct Line {
  std::string text;
  Clock::time_point at;
};

// The game manager, the main frame and the parameter lists are singletons that outlive a test.
// SetUp therefore builds a fresh root folder and known sets, TearDown undoes them, and tests
// compare game counts as differences from a starting value.
class LearningLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = pel_test::MakeFrameWindow(L"PelLearningFrame", FrameProc);
    ASSERT_NE(hwnd_, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep the folders of tests running at the same time apart.
    root_ = fs::temp_directory_path() / ("pel_loop_" + std::to_string(getpid()) + "_" + info->name());
    for (const char* sub : {"aip", "eva", "sch"}) fs::create_directories(root_ / "engine" / sub);
    fs::create_symlink(PEL_FAKE_ENGINE, root_ / "engine" / "tovik");
    // The fake engine reads its orders from the environment it inherits, so these must be set
    // before a game launches it. A test that wants another behaviour overwrites them before its
    // own start.
    setenv("FAKE_USI_MODE", "legal", 1);
    setenv("FAKE_USI_RESIGN_AT", "12", 1);
    setenv("FAKE_USI_LOG", (root_ / "engine.log").c_str(), 1);
    unsetenv("FAKE_USI_THINK_MS");
    auto gm = OVV::GameManager::GetInstance();
    gm->BreakGame();
    gm->SetRootDirectory(root_.wstring() + L"/");
    // Score entries may remain from an earlier test in the same process, so two are added only
    // where a player has none. AStartShowsEveryScoreAtZero would check nothing with empty lists.
    for (int side = 0; side < 2; ++side)
      if (gm->GetPlayer(side).ScoreCount() == 0)
        for (int i = 0; i < 2; ++i) gm->GetPlayer(side).AddScoreEntry(OVV::ScoreEntry{});
    pel::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
      boxes_.push_back(text + L"|" + caption);
      return IDOK;
    });
    // Keeps only the frame's own lines. The prefix is 12 characters long, hence substr(12), and a
    // closing newline is dropped so that tests can compare whole texts. The lock covers lines
    // written from another thread while a test reads.
    previousSink_ = pel::SetDebugSink([this](std::string_view text) {
      if (text.rfind("MainFrame : ", 0) != 0) return;
      std::lock_guard<std::mutex> guard(linesLock_);
      std::string t(text.substr(12));
      if (!t.empty() && t.back() == '\n') t.pop_back();
      lines_.push_back(Line{t, Clock::now()});
    });
    // Sets: "default" current, AI "alpha" learning into "alpha_eva" and
    // "beta" into "beta_eva", none of them current.
    for (const char* name : {"default", "alpha_eva", "beta_eva"}) ASSERT_TRUE(Eva()->Add(name));
    // Keeping "default" current matters: the tests check that sets which are not current get
    // written too, and that the current one stays unlearned.
    ASSERT_TRUE(Eva()->Select("default"));
    ASSERT_TRUE(Ai()->Add("alpha"));
    ASSERT_TRUE(Ai()->FindAI("alpha")->Record().SetEvaluationName("alpha_eva"));
    ASSERT_TRUE(Ai()->Add("beta"));
    ASSERT_TRUE(Ai()->FindAI("beta")->Record().SetEvaluationName("beta_eva"));
    choices_ = std::make_shared<Choices>();
    choices_->names[0] = "alpha";
    choices_->names[1] = "beta";
    OVV::InstallParameterSets(choices_);
    // A newly created parameter set serves as the baseline: a set counts as learned once its
    // weights differ from this one.
    untouched_ = OV::EvaluationParam3::Create();
  }
  // The sink and the message box responder capture this fixture, so they must be taken out before
  // it is destroyed; otherwise a later message would reach a dead object.
  void TearDown() override {
    auto gm = OVV::GameManager::GetInstance();
    gm->BreakGame();
    gm->SetRootDirectory(L"");
    OVV::MainFrame::GetInstance()->SetLearningGap(OVV::MainFrame::kDefaultLearningGap);
    pel::SetDebugSink(previousSink_);
    pel::SetMessageBoxResponder(nullptr);
    pel::SetFileDialogResponder(nullptr);
    OVV::SetLearningSettings(nullptr);
    OVV::SetEvaluationList(nullptr);
    for (OVV::ParameterListManager* list : std::initializer_list<OVV::ParameterListManager*>{Eva().get(), Ai().get()}) {
      list->Clear();
      list->Select("\x01");
    }
    pel_test::DropFrameWindow(hwnd_);
    std::error_code ec;
    // The error_code form does not throw when the folder cannot be removed, so cleaning up cannot
    // fail a test.
    fs::remove_all(root_, ec);
  }

  static std::shared_ptr<OVV::EvaluationEditManager> Eva() { return OVV::EvaluationEditManager::GetInstance(); }
  static std::shared_ptr<OVV::AIParamListManager> Ai() { return OVV::AIParamListManager::GetInstance(); }
  // Compares raw bytes with the baseline, so the smallest change of a weight counts. The name must
  // be listed, as the result of the lookup is used unchecked.
  bool Learned(const std::string& eva) const {
    return std::memcmp(Eva()->FindEvaluation(eva)->Record().Table(), untouched_->Table(),
                       sizeof untouched_->positionWeights) != 0;
  }
  // False has two meanings here: the file did not load, or it loaded with the baseline weights.
  // The load stands first so that the comparison runs only on a table that was read.
  bool LearnedOnDisk(const std::string& eva) const {
    auto onDisk = OV::EvaluationParam3::Create();
    return onDisk->Load((root_ / "engine" / "eva" / (eva + ".ovep")).wstring().c_str()) &&
           std::memcmp(onDisk->Table(), untouched_->Table(), sizeof untouched_->positionWeights) != 0;
  }
  // Hands out a copy, so callers can walk the lines without holding the lock while new ones
  // arrive.
  std::vector<Line> Lines() {
    std::lock_guard<std::mutex> guard(linesLock_);
    return lines_;
  }
  std::size_t Count(const std::string& text) {
    std::size_t n = 0;
    for (const Line& l : Lines()) n += l.text == text;
    return n;
  }
  // Plays a few moves of a learning game without engines.
  void PlayLearningMoves() {
    // Leaves the manager in learning mode with three moves on record, sides 0, 1, 0. Callers end
    // that game themselves with BreakGame or by switching mode.
    auto gm = OVV::GameManager::GetInstance();
    gm->SetStartPosition(0);
    gm->SetGameMode(OVV::GameManager::kModeLearning);
    const OV::Move moves[] = {OV::Move::Board(2, 6, 2, 5, 0, false), OV::Move::Board(2, 2, 2, 3, 1, false),
                              OV::Move::Board(6, 6, 6, 5, 0, false)};
    // A failed ASSERT leaves this helper only; the calling test runs on with fewer moves.
    for (const OV::Move& m : moves) ASSERT_TRUE(gm->PlayMove(OV::RecordMove(m, 0, 0)));
  }

  HWND hwnd_ = nullptr;
  fs::path root_;
  std::shared_ptr<Choices> choices_;
  std::unique_ptr<OV::EvaluationParam3> untouched_;
  std::vector<std::wstring> boxes_;
  // Guards lines_, which the debug sink appends to and Lines() copies.
  std::mutex linesLock_;
  std::vector<Line> lines_;
  pel::DebugSink previousSink_;
};

TEST_F(LearningLoopTest, GamesFollowAfterTheGapAndLearnedSetsAreWrittenAtTheStop) {
  const auto gap = 400ms;
  OVV::MainFrame::GetInstance()->SetLearningGap(gap);
  const int games = Eva()->GetGameCount(), secondWins = Eva()->GetSecondWins();
  PostMessageW(hwnd_, OVV::Msg_LearningStart, 0, 0);
  // The third start implies two finished games, which is why at least 2 are expected below. More
  // may finish before the stop is handled.
  ASSERT_TRUE(pel_test::PumpUntil([&] { return Count("BattleStart(4, 0)") >= 3; }, 90s));
  PostMessageW(hwnd_, OVV::Msg_LearningStop, 0, 0);
  // The stop was posted, not sent, so the queue has to run before the state is read.
  pel_test::Pump();
  auto gm = OVV::GameManager::GetInstance();
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
  EXPECT_TRUE(boxes_.empty());

  // The first player, to move after 12 moves, resigns each game.
  EXPECT_GE(Eva()->GetGameCount() - games, 2);
  // Equal differences mean that each game counted in this test went to the second player, however
  // many there were.
  EXPECT_EQ(Eva()->GetSecondWins() - secondWins, Eva()->GetGameCount() - games);
  // The learning sets are not current: written at the stop, not before.
  EXPECT_TRUE(Learned("alpha_eva"));
  EXPECT_TRUE(Learned("beta_eva"));
  EXPECT_TRUE(LearnedOnDisk("alpha_eva"));
  EXPECT_TRUE(LearnedOnDisk("beta_eva"));
  // Holds as well when no file for "default" exists, since a failed load gives false.
  EXPECT_FALSE(LearnedOnDisk("default"));
  EXPECT_EQ(Eva()->GetCurrentName(), "default");

  // Each finish: count, learn, save, gap, the next game, Msg_UpdateParam.
  const std::vector<Line> lines = Lines();
  std::vector<std::string> afterFirstFinish;
  // The zero time stands for "no game finished yet". It keeps the very first BattleStart, which
  // follows no gap, out of the check.
  Clock::time_point finished{};
  bool gapKept = true;
  for (const Line& l : lines) {
    // Each count line moves the mark, so a start is measured from the latest finish and not from
    // the first one.
    if (l.text == "learning game counted") finished = l.at;
    // The deadline is noted just before the count line is written.
    if (l.text == "BattleStart(4, 0)" && finished != Clock::time_point{})
      gapKept = gapKept && l.at - finished >= gap - 5ms;
    // The mark is set earlier in the same pass, so the count line itself is the first of the six
    // collected.
    if (finished != Clock::time_point{} && afterFirstFinish.size() < 6) afterFirstFinish.push_back(l.text);
  }
  EXPECT_TRUE(gapKept);
  EXPECT_EQ(afterFirstFinish,
            (std::vector<std::string>{"learning game counted", "learned from the game", "learning record saved",
                                      "learning gap", "BattleStart(4, 0)", "Msg_UpdateParam posted"}));
  std::size_t records = 0;
  // The records lie in a folder per day, hence the recursive walk. File names go down to the
  // second, so two games ending within one second can share a path; that is why one record is
  // enough here.
  for (const auto& e : fs::recursive_directory_iterator(root_ / "log" / "learning"))
    records += e.path().extension() == ".ovr";
  EXPECT_GE(records, 1u);
}

TEST_F(LearningLoopTest, AStopDuringTheGapStartsNothing) {
  OVV::MainFrame::GetInstance()->SetLearningGap(1500ms);
  PostMessageW(hwnd_, OVV::Msg_LearningStart, 0, 0);
  // Returns as soon as the first game has ended and the gap has begun, leaving most of the 1500 ms
  // for the stop to arrive in.
  ASSERT_TRUE(pel_test::PumpUntil([&] { return Count("learning gap") == 1; }, 60s));
  PostMessageW(hwnd_, OVV::Msg_LearningStop, 0, 0);
  // The condition never holds, so this pumps for the full 2000 ms. That outlasts the 1500 ms gap,
  // and a next game still pending would have started by then.
  pel_test::PumpUntil([] { return false; }, 2000ms);
  auto gm = OVV::GameManager::GetInstance();
  EXPECT_EQ(Count("BattleStart(4, 0)"), 1u);
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
  EXPECT_FALSE(gm->GetPlayer(0).Engine());
  EXPECT_FALSE(gm->GetPlayer(1).Engine());
  EXPECT_TRUE(LearnedOnDisk("alpha_eva"));
}

TEST_F(LearningLoopTest, WhatTheEndOfALearningGameLearns) {
  auto frame = OVV::MainFrame::GetInstance();
  auto gm = OVV::GameManager::GetInstance();
  // The result is 0 for a win of the first player, 1 for the second and 2 for a draw. sides is the
  // mask that Choices returns.
  struct Case {
    const char* what;
    int sides;
    WPARAM result;
    bool first, second;  // sets learned
  };
  const Case cases[] = {
      {"a draw counts and learns nothing", 3, 2, false, false},
      {"second side only: the first player's set is not passed", 2, 0, false, true},
      {"first side only", 1, 1, true, false},
      {"both sides", 3, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both sets go back to the baseline before each case; otherwise what an earlier case learned
    // would make Learned true in the next.
    for (const char* name : {"alpha_eva", "beta_eva"}) Eva()->FindEvaluation(name)->Record() = *untouched_;
    PlayLearningMoves();
    choices_->side = c.sides;
    const int games = Eva()->GetGameCount(), first = Eva()->GetFirstWins(), second = Eva()->GetSecondWins();
    frame->LearnFromFinishedGame(c.result);
    EXPECT_EQ(Eva()->GetGameCount(), games + 1);
    // The comparison adds 1 or 0. With result 0 the first player's wins rise by one and the
    // second's stay; with the draw, result 2, both stay while the game count still rises.
    EXPECT_EQ(Eva()->GetFirstWins(), first + (c.result == 0));
    EXPECT_EQ(Eva()->GetSecondWins(), second + (c.result == 1));
    EXPECT_EQ(Learned("alpha_eva"), c.first);
    EXPECT_EQ(Learned("beta_eva"), c.second);
    // Ends the learning game so that the next case starts afresh, and after the last case leaves
    // the state the check below the loop needs.
    gm->BreakGame();
  }
  // Outside a learning game nothing is counted.
  const int games = Eva()->GetGameCount();
  frame->LearnFromFinishedGame(0);
  EXPECT_EQ(Eva()->GetGameCount(), games);
  // An AI set that is not listed learns nothing.
  choices_->names[0] = "nobody";
  // The unlisted name yields no set for side 0 and does not disturb side 1.
  EXPECT_FALSE(frame->GetLearningParameterSet(0));
  EXPECT_TRUE(frame->GetLearningParameterSet(1));
}

TEST_F(LearningLoopTest, LearningFromAFileLearnsOnlyFromARecordThatLoaded) {
  auto frame = OVV::MainFrame::GetInstance();
  PlayLearningMoves();
  const fs::path good = root_ / "game.ovr";
  // The record has to be saved before BreakGame, while the manager still holds the moves. The game
  // is then broken off so that the loading below happens outside the loop.
  ASSERT_TRUE(OVV::SaveRecordFile(OVV::GameManager::GetInstance()->GetRecord(), good.wstring()));
  OVV::GameManager::GetInstance()->BreakGame();
  const fs::path bad = root_ / "broken.ovr";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load is tried.
  std::ofstream(bad) << "this is no record";

  std::wstring answer;
  // Plays the open dialog. An empty answer acts as Cancel; the lambda holds answer by reference,
  // so each step below just assigns the next path.
  pel::SetFileDialogResponder([&](bool save, const OPENFILENAMEW& ofn, std::wstring& path) {
    EXPECT_FALSE(save);
    EXPECT_NE(ofn.Flags & OFN_FILEMUSTEXIST, 0u);
    path = answer;
    return !answer.empty();
  });
  answer.clear();
  SendMessageW(hwnd_, OVV::Msg_LearningLoad, 0, 0);
  // One file exists but holds no record, the other does not exist. Each brings one box, and as
  // exactly two are expected, the cancelled dialog before them brought none.
  for (const wchar_t* missing : {L"broken.ovr", L"nothing.ki2"}) {
    answer = (root_ / missing).wstring();
    SendMessageW(hwnd_, OVV::Msg_LearningLoad, 0, 0);
  }
  EXPECT_EQ(boxes_, (std::vector<std::wstring>(2, L"棋譜ファイルの読み込みに失敗しました。|エラー")));
  EXPECT_FALSE(Learned("alpha_eva"));
  EXPECT_FALSE(Learned("beta_eva"));

  const int games = Eva()->GetGameCount();
  answer = good.wstring();
  SendMessageW(hwnd_, OVV::Msg_LearningLoad, 0, 0);
  // Still the two boxes from the failed loads: a load that succeeds shows none.
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_TRUE(Learned("alpha_eva"));
  EXPECT_TRUE(Learned("beta_eva"));
  // Outside the learning loop it is written at once; no game is counted.
  EXPECT_TRUE(LearnedOnDisk("alpha_eva"));
  EXPECT_EQ(Eva()->GetGameCount(), games);
}

TEST_F(LearningLoopTest, AStartShowsEveryScoreAtZero) {
  auto gm = OVV::GameManager::GetInstance();
  // Scores start at 1.5 so that a zero afterwards can only come from the start of the game.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < gm->GetPlayer(side).ScoreCount(); ++i) gm->GetPlayer(side).SetScoreValue(i, 1.5f);
  ASSERT_TRUE(OVV::MainFrame::GetInstance()->BattleStart(0, 0));
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < gm->GetPlayer(side).ScoreCount(); ++i)
      EXPECT_EQ(gm->GetPlayer(side).GetScoreValue(i), 0.0f) << side << " " << i;
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeGame);
}

// Every way out of the loop writes what it learned: a learning game that
// does not start, and grid mode.
TEST_F(LearningLoopTest, LeavingTheLoopOtherwiseWritesTheLearnedSetsToo) {
  auto frame = OVV::MainFrame::GetInstance();
  auto gm = OVV::GameManager::GetInstance();
  const auto settings = OVV::GetLearningSettings();
  {
    SCOPED_TRACE("a next game that never gets ready");
    setenv("FAKE_USI_MODE", "noready", 1);
    // The engine never reports ready here, so the wait is cut to 300 ms. The usual bound is put
    // back right after the start, before the checks, because grid mode and later tests share the
    // manager.
    gm->SetReadyBound(300ms);
    // The value 42 is a mark set by hand, as no game is played. NoteLearned takes the AI's name,
    // and the mark must turn up in the evaluation set that AI names: "alpha" leads to
    // alpha_eva.ovep.
    Eva()->FindEvaluation("alpha_eva")->Record().handWeights[1][0] = 42.0f;
    settings->NoteLearned("alpha");
    EXPECT_FALSE(frame->BattleStart(4, 0));
    gm->SetReadyBound(OVV::GameManager::kReadyBound);
    EXPECT_EQ(boxes_.size(), 1u);
    // Once written, a set leaves the learned list, so a second exit has nothing left to write.
    EXPECT_TRUE(Eva()->GetLearned().empty());
    auto onDisk = OV::EvaluationParam3::Create();
    ASSERT_TRUE(onDisk->Load((root_ / "engine" / "eva" / "alpha_eva.ovep").wstring().c_str()));
    EXPECT_EQ(onDisk->handWeights[1][0], 42.0f);
  }
  {
    SCOPED_TRACE("grid mode");
    setenv("FAKE_USI_MODE", "legal", 1);
    PlayLearningMoves();
    // A different mark and the other set, so that this block cannot pass on what the first one
    // wrote.
    Eva()->FindEvaluation("beta_eva")->Record().handWeights[1][0] = 43.0f;
    settings->NoteLearned("beta");
    frame->StartGridMode(0);
    EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeGrid);
    auto onDisk = OV::EvaluationParam3::Create();
    ASSERT_TRUE(onDisk->Load((root_ / "engine" / "eva" / "beta_eva.ovep").wstring().c_str()));
    EXPECT_EQ(onDisk->handWeights[1][0], 43.0f);
  }
}

TEST_F(LearningLoopTest, AutoSaveWritesModifiedSetsExceptInALearningGame) {
  auto gm = OVV::GameManager::GetInstance();
  auto search = OVV::SearchParamListManager::GetInstance();
  // SetUp does not fill the search list, so this test adds its own set and clears the list again
  // at the end.
  ASSERT_TRUE(search->Add("default"));
  ASSERT_TRUE(search->Select("default"));
  ASSERT_TRUE(Ai()->Select("alpha"));
  const fs::path files[] = {root_ / "engine" / "eva" / "default.ovep", root_ / "engine" / "sch" / "default.ovsp",
                            root_ / "engine" / "aip" / "alpha.ovai"};
  // Changes one value in each of the three kinds of set and deletes their files. A file found
  // later must therefore have been written by a timer tick.
  auto edit = [&] {
    Eva()->GetCurrentEvaluation()->Record().handWeights[1][0] += 1.0f;
    std::dynamic_pointer_cast<OVV::SearchParamManager>(search->GetCurrent())->Record().initialDepth += 1;
    Ai()->FindAI("alpha")->Record().maxThinkMs += 1;
    for (const fs::path& f : files) fs::remove(f);
  };
  edit();
  gm->SetGameMode(OVV::GameManager::kModeLearning);
  // The timer message is sent directly, so the save has run, or been skipped, when the call
  // returns and no real interval has to pass.
  SendMessageW(hwnd_, WM_TIMER, OVV::MainFrame::TID_AUTOSAVE, 0);
  for (const fs::path& f : files) EXPECT_FALSE(fs::exists(f)) << f;
  // No new edit is made here: the changes held back during the learning game must still count as
  // modified and be written now.
  gm->SetGameMode(OVV::GameManager::kModeEdit);
  SendMessageW(hwnd_, WM_TIMER, OVV::MainFrame::TID_AUTOSAVE, 0);
  for (const fs::path& f : files) EXPECT_TRUE(fs::exists(f)) << f;
  // Written once: the next tick has nothing to write.
  for (const fs::path& f : files) fs::remove(f);
  SendMessageW(hwnd_, WM_TIMER, OVV::MainFrame::TID_AUTOSAVE, 0);
  for (const fs::path& f : files) EXPECT_FALSE(fs::exists(f)) << f;
  search->Clear();
  search->Select("\x01");
}

TEST(LearningRecordPath, KeepsTheLeadingZeros) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so tm_mon 0 has to appear as "01" in the
  // folder name.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  EXPECT_EQ(OVV::LearningRecordPath(L"/r/", t), L"/r/log/learning/20260102/030405.ovr");
  // A root without its closing slash gives the same path as one with it.
  EXPECT_EQ(OVV::LearningRecordPath(L"/r", t), L"/r/log/learning/20260102/030405.ovr");
}

}  // namespace
