// Games between engine processes through the game manager, on a message
// loop of the platform layer with a message-only window as the main frame.
#include "core/VTR_Core_Encoding.h"
#include "gui/game/OVV_EngineProcessUSI.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_ParameterSets.h"
#include "gui/record/OVV_RecordIO.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "platform/testing.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The main frame of these tests notes the frame messages and hands the
// game's messages to the frame's game handling.
using pel_test::gNoted;
using Posted = pel_test::Noted;

using pel_test::ReadFileText;

// Children of this process that ended but were never waited for.
int ZombieChildren() {
  int zombies = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::stringstream stat(ReadFileText(e.path() / "stat"));
    std::string pid, name, state;
    long parent = 0;
    // "pid (name) state ppid ...": the name has no blank in the engines here.
    if (stat >> pid >> name >> state >> parent && parent == getpid() && state == "Z") ++zombies;
  }
  return zombies;
}

int gTicks = 0;
void CountTick(HWND, UINT, UINT_PTR, DWORD) { ++gTicks; }

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNoted = &posted_;
    hwnd_ = pel_test::MakeFrameWindow(L"PelGameFlowFrame", pel_test::NotingGameProc);
    ASSERT_NE(hwnd_, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() / ("pel_flow_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::create_directories(dir_);
    setenv("FAKE_USI_LOG", (dir_ / "engine.log").c_str(), 1);
    setenv("FAKE_USI_MODE", "legal", 1);
    for (const char* name :
         {"FAKE_USI_DELAY_MS", "FAKE_USI_BESTMOVE", "FAKE_USI_INFO", "FAKE_USI_RESIGN_AT", "FAKE_USI_THINK_MS",
          "FAKE_USI_SLOW_AT", "FAKE_USI_SLOW_MS", "FAKE_USI_READY_MS", "FAKE_USI_DIE_AT_GO"})
      unsetenv(name);
    pel::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
      boxes_.push_back(text + L"|" + caption);
      return IDOK;
    });
    auto gm = OVV::GameManager::GetInstance();
    gm->BreakGame();
    gm->SetStartPosition(0);
    gm->SetReadyBound(20s);
    gm->GetEngineList().clear();
    for (int side = 0; side < 2; ++side) {
      OVV::PlayerRecord& p = gm->GetPlayer(side);
      p.Clock().SetLimit(OVV::GameClock::kDefaultLimit);
      if (p.ScoreCount() == 0) {
        p.AddScoreEntry(OVV::ScoreEntry{});
        p.AddScoreEntry(OVV::ScoreEntry{});
      }
      p.SetScoreValue(0, 0.0f);
    }
    Pump();
    posted_.clear();
  }
  void TearDown() override {
    auto gm = OVV::GameManager::GetInstance();
    gm->BreakGame();
    gm->SetReadyBound(OVV::GameManager::kReadyBound);
    pel::SetMessageBoxResponder(nullptr);
    pel::SetFileDialogResponder(nullptr);
    OVV::SetLearningSettings(nullptr);
    OVV::SetEvaluationList(nullptr);
    pel_test::DropFrameWindow(hwnd_);
    gNoted = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void Pump() { pel_test::Pump(); }
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 20000ms) {
    return pel_test::PumpUntil(done, bound);
  }
  bool SawMessage(UINT msg, WPARAM* w = nullptr) const { return pel_test::Saw(posted_, msg, w); }
  std::shared_ptr<OVV::EngineProcessUSI> Load(int side) {
    return OVV::LoadEngine(OVV::GameManager::GetInstance()->GetPlayer(side), PEL_FAKE_ENGINE, side);
  }
  // The lines sent to the engine of a side so far, without "S<n>:" and the
  // line feed, from its dialogue copy (kept across calls).
  const std::vector<std::string>& Sent(int side) {
    auto cache = OVV::GameManager::GetInstance()->GetPlayer(side).GetMessageCache();
    std::string line;
    while (cache && cache->Pop(line)) {
      if (line.size() < 3 || line[0] != 'S') continue;
      line = line.substr(line.find(':') + 1);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      sent_[side].push_back(line);
    }
    return sent_[side];
  }
  static std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& word) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind(word, 0) == 0) out.push_back(l);
    return out;
  }
  // Lines "! ..." in which the fake engines report a broken dialogue.
  std::vector<std::string> EngineComplaints() const {
    std::vector<std::string> out;
    std::stringstream ss(ReadFileText(dir_ / "engine.log"));
    std::string l;
    while (std::getline(ss, l))
      if (!l.empty() && l[0] == '!') out.push_back(l);
    return out;
  }

  std::vector<Posted> posted_;
  std::vector<std::wstring> boxes_;
  std::vector<std::string> sent_[2];
  HWND hwnd_ = nullptr;
  std::filesystem::path dir_;
};

TEST_F(GameFlowTest, StartKindsAndMasksGiveThePositionToTheEngineToMove) {
  const std::string go = "go btime 1800000 wtime 1800000 byoyomi 10000";
  struct Case {
    int mask, kind;
    int mover;  // the engine that gets "position" and "go", -1 none
    std::string position;
  };
  const Case cases[] = {
      {3, 0, 0, "position startpos"},
      // Rook handicap: the giver, the second player, moves first.
      {3, 4, 1, "position sfen lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
      {2, 4, -1, ""},  // only the first player is an engine, the second moves
      {1, 0, -1, ""},
      {1, 2, 1, "position sfen " + OV::USI_Server::MakeSfen(OV::Position(2), 1)},
      {2, 0, 0, "position startpos"},
  };
  auto gm = OVV::GameManager::GetInstance();
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.mask) + "/" + std::to_string(tc.kind));
    sent_[0].clear();
    sent_[1].clear();
    for (int side = 0; side < 2; ++side) {
      if ((tc.mask & (side == 0 ? 2 : 1)) != 0) {
        ASSERT_TRUE(Load(side));
      }
    }
    std::wstring failure;
    // No message is pumped: the engines' answers wait, nothing else moves.
    ASSERT_TRUE(gm->StartGame(tc.mask, tc.kind, &failure));
    EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeGame);
    EXPECT_EQ(gm->GetSubState(), tc.mask);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side);
      if (!gm->GetPlayer(side).Engine()) continue;
      const auto& lines = Sent(side);
      EXPECT_EQ(Starting(lines, "isready").size(), 1u);
      if (side == tc.mover) {
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[lines.size() - 4], "isready");
        EXPECT_EQ(lines[lines.size() - 3], "usinewgame");
        EXPECT_EQ(lines[lines.size() - 2], tc.position);
        EXPECT_EQ(lines.back(), go);
      } else {
        EXPECT_TRUE(Starting(lines, "position").empty());
        EXPECT_TRUE(Starting(lines, "go").empty());
      }
    }
    gm->BreakGame();
    EXPECT_FALSE(gm->GetPlayer(0).Engine());
    EXPECT_FALSE(gm->GetPlayer(1).Engine());
    Pump();
  }
}

TEST_F(GameFlowTest, TheCurrentPositionStartsFromTheRecordUpToTheShownMove) {
  auto gm = OVV::GameManager::GetInstance();
  gm->SetStartPosition(0);
  gm->BreakGame();
  for (const OV::Move& m : {OV::Move::Board(6, 6, 6, 5, 0, false), OV::Move::Board(2, 2, 2, 3, 1, false),
                            OV::Move::Board(1, 6, 1, 5, 0, false)})
    ASSERT_TRUE(gm->PlayMove(OV::RecordMove(m, 0, 0)));
  // Back to the position after two moves: the first player is to move.
  gm->SelectRecordIndex(2);
  ASSERT_EQ(gm->GetSideToMove(), 0);
  ASSERT_TRUE(Load(0));
  ASSERT_TRUE(gm->StartGame(2, 1));
  EXPECT_EQ(Starting(Sent(0), "position"), std::vector<std::string>{"position startpos moves 7g7f 3c3d"});
  EXPECT_EQ(gm->GetMoves().size(), 3u);  // the record is kept until a move is made
  ASSERT_TRUE(PumpUntil([&] { return gm->GetSideToMove() == 1; }));
  EXPECT_EQ(gm->GetMoves().size(), 3u);
  EXPECT_TRUE(EngineComplaints().empty()) << EngineComplaints().front();
}

TEST_F(GameFlowTest, GridModeStartsTheProgramsOwnEngineInItsRole) {
  auto gm = OVV::GameManager::GetInstance();
  gm->SetRootDirectory(dir_.wstring());
  EXPECT_FALSE(gm->StartGridMode(1));  // no engine there yet
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
  std::filesystem::create_directories(dir_ / "engine");
  std::filesystem::create_symlink(PEL_FAKE_ENGINE, dir_ / "engine" / "tovik");
  struct Case {
    int role;
    const char* name;
  };
  for (const Case& tc : {Case{0, "master"}, Case{1, "server"}, Case{2, "client"}, Case{7, "nonuse"}}) {
    SCOPED_TRACE(tc.name);
    sent_[0].clear();
    ASSERT_TRUE(gm->StartGridMode(tc.role));
    EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeGrid);
    // ("usinewgame" follows once the engine is ready.)
    const auto& lines = Sent(0);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"usi", "setoption name AI_Name value default",
                                        std::string("setoption name GridMode value ") + tc.name, "isready"}));
    EXPECT_TRUE(Starting(lines, "position").empty());
  }
  gm->SetRootDirectory(L"");
}

// An evaluation list that notes what is selected.
class Evaluations : public OVV::EvaluationList_i {
 public:
  std::vector<std::string> selected;
  std::shared_ptr<OV::EvaluationParam3> current;
  std::shared_ptr<OV::EvaluationParam3> Select(const std::string& name) override {
    selected.push_back(name);
    if (name != "default") return nullptr;
    current = std::make_shared<OV::EvaluationParam3>();
    return current;
  }
  std::shared_ptr<OV::EvaluationParam3> GetCurrent() const override { return current; }
};

TEST_F(GameFlowTest, AMoveOfAnEnginePlayerSelectsItsEvaluationSet) {
  auto evaluations = std::make_shared<Evaluations>();
  OVV::SetEvaluationList(evaluations);
  auto gm = OVV::GameManager::GetInstance();
  gm->GetPlayer(0).SetAIName("alpha");
  ASSERT_TRUE(Load(0));
  ASSERT_TRUE(gm->StartGame(2, 0));
  ASSERT_TRUE(PumpUntil([&] { return gm->GetMoves().size() == 1; }));
  // The person's answer selects nothing more: the list has a current set.
  ASSERT_TRUE(gm->PlayMove(OV::RecordMove(OV::Move::Board(2, 2, 2, 3, 1, false), 0, 0)));
  OVV::SetEvaluationList(nullptr);
  gm->GetPlayer(0).SetAIName("");
  EXPECT_EQ(evaluations->selected, (std::vector<std::string>{"alpha", "default"}));
}

TEST_F(GameFlowTest, EachEngineGetsItsRegisteredRows) {
  auto gm = OVV::GameManager::GetInstance();
  auto registered = gm->RegisterEngine(PEL_FAKE_ENGINE);
  ASSERT_TRUE(registered);
  registered.reset();
  ASSERT_EQ(gm->GetEngineList().size(), 1u);
  OVV::EngineEntry& entry = gm->GetEngineList().begin()->second;
  EXPECT_EQ(entry.name, "Fake Engine 1.0");
  EXPECT_EQ(entry.firstOptions.at("Style"), OV::USI_OptionRow("Normal", "combo"));
  entry.firstOptions = {{"Style", {"Risky", "combo"}}, {"Threads", {"2", "spin"}}};
  entry.secondOptions = {{"Style", {"Solid", "combo"}}};
  ASSERT_TRUE(Load(0));
  ASSERT_TRUE(Load(1));
  ASSERT_TRUE(gm->StartGame(3, 0));
  EXPECT_EQ(Starting(Sent(0), "setoption"),
            (std::vector<std::string>{"setoption name Style value Risky", "setoption name Threads value 2"}));
  EXPECT_EQ(Starting(Sent(1), "setoption"), std::vector<std::string>{"setoption name Style value Solid"});
  // Registering again refreshes the one entry.
  ASSERT_TRUE(gm->RegisterEngine(PEL_FAKE_ENGINE));
  EXPECT_EQ(gm->GetEngineList().size(), 1u);
  EXPECT_EQ(gm->GetEngineList().begin()->second.firstOptions.at("Style"), OV::USI_OptionRow("Normal", "combo"));
}

TEST_F(GameFlowTest, AStartedEngineThatIsNotRegisteredIsNotEnteredIntoTheList) {
  // Removed from the registration while loaded: the next start must not
  // bring it back as a blank entry.
  auto gm = OVV::GameManager::GetInstance();
  ASSERT_TRUE(Load(1));
  ASSERT_TRUE(gm->StartGame(1, 0));
  EXPECT_TRUE(gm->GetEngineList().empty());
  EXPECT_TRUE(Starting(Sent(1), "setoption").empty());
  EXPECT_EQ(Starting(Sent(1), "isready").size(), 1u);
}

TEST_F(GameFlowTest, AnEngineThatNeverAnswersReadyokEndsTheStart) {
  setenv("FAKE_USI_MODE", "noready", 1);
  auto gm = OVV::GameManager::GetInstance();
  ASSERT_TRUE(Load(0));
  gm->SetReadyBound(300ms);
  std::wstring failure;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(gm->StartGame(2, 0, &failure));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 8s);
  EXPECT_EQ(failure, OVV::EngineNoAnswerText(PEL_FAKE_ENGINE));
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
  EXPECT_FALSE(gm->GetPlayer(0).Engine());
  // Through the frame, the failure is shown.
  ASSERT_TRUE(Load(0));
  boxes_.clear();
  SendMessageW(hwnd_, OVV::Msg_BattleStart, 2, 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], OVV::EngineNoAnswerText(PEL_FAKE_ENGINE) + L"|エラー");
}

TEST_F(GameFlowTest, AnEngineThatNeverGetsReadyForItsTurnLosesWithinTheBound) {
  // The person moves first; the engine answers "usi" but never "isready".
  setenv("FAKE_USI_MODE", "noready", 1);
  auto gm = OVV::GameManager::GetInstance();
  ASSERT_TRUE(Load(1));
  gm->SetReadyBound(400ms);
  ASSERT_TRUE(gm->StartGame(1, 0));
  gm->OnBoardClick(6, 6);
  gm->OnBoardClick(6, 5);
  ASSERT_EQ(gm->GetMoves().size(), 1u);
  gTicks = 0;
  ASSERT_NE(SetTimer(hwnd_, 77, 50, CountTick), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }, 10s));
  KillTimer(hwnd_, 77);
  // The window went on being served while the turn waited.
  EXPECT_GE(gTicks, 3);
  EXPECT_EQ(boxes_, std::vector<std::wstring>{OVV::EngineNoAnswerText(PEL_FAKE_ENGINE) + L"先手の勝ちです。|確認"});
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
  EXPECT_FALSE(gm->GetPlayer(1).Engine());
  // The engine's clock never ran: it was never given its "go".
  EXPECT_EQ(gm->GetPlayer(1).Clock().GetMainTimeUsed(), 0);
  // The debug view's log of that engine holds the reason after the dialogue.
  std::vector<std::string> lines;
  std::string line;
  for (auto cache = gm->GetPlayer(1).GetMessageCache(); cache && cache->Pop(line);) lines.push_back(line);
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("S1:go", 0) == 0; }));
  EXPECT_NE(std::find(lines.begin(), lines.end(), VTR::Core::WideToUtf8(OVV::EngineNoAnswerText(PEL_FAKE_ENGINE))),
            lines.end());
}

TEST_F(GameFlowTest, AnEngineThatEndsBeforeTheStartIsNamedAndTheStartRefused) {
  struct Case {
    WPARAM mask;
    int dead;  // the side whose engine ends after "usiok"
  };
  const Case cases[] = {{1, 1}, {2, 0}, {3, 0}, {3, 1}};
  auto gm = OVV::GameManager::GetInstance();
  for (const auto& tc : cases) {
    SCOPED_TRACE("mask " + std::to_string(tc.mask) + " dead " + std::to_string(tc.dead));
    std::shared_ptr<OVV::EngineProcessUSI> dead;
    // Loaded in the new-game dialog's order: the first player's first.
    for (int side = 0; side < 2; ++side) {
      if ((tc.mask & (side == 0 ? 2u : 1u)) == 0) continue;
      setenv("FAKE_USI_MODE", side == tc.dead ? "exitafterusi" : "legal", 1);
      const auto engine = Load(side);
      ASSERT_TRUE(engine);
      if (side == tc.dead) dead = engine;
    }
    ASSERT_TRUE(dead);
    ASSERT_TRUE(PumpUntil([&] { return dead->IsEngineGone(); }));
    Pump();
    // Its end reached the game side, which still offers it for the start.
    EXPECT_EQ(gm->GetPlayer(tc.dead).Engine(), dead);
    dead.reset();
    boxes_.clear();
    SendMessageW(hwnd_, OVV::Msg_BattleStart, tc.mask, 0);
    EXPECT_EQ(boxes_, std::vector<std::wstring>{OVV::EngineEndedText(PEL_FAKE_ENGINE) + L"|エラー"});
    EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
    EXPECT_FALSE(gm->GetPlayer(0).Engine());
    EXPECT_FALSE(gm->GetPlayer(1).Engine());
    EXPECT_EQ(ZombieChildren(), 0);
  }
}

TEST_F(GameFlowTest, AnEngineThatEndsInAGameLosesAtOnceAndIsReaped) {
  auto gm = OVV::GameManager::GetInstance();
  setenv("FAKE_USI_DIE_AT_GO", "3", 1);
  ASSERT_TRUE(Load(0));
  unsetenv("FAKE_USI_DIE_AT_GO");
  ASSERT_TRUE(Load(1));
  PostMessageW(hwnd_, OVV::Msg_BattleStart, 3, 0);
  // The clocks have 30 minutes: only the broken pipe can end it this soon.
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }, 10s));
  EXPECT_EQ(boxes_, std::vector<std::wstring>{OVV::EngineEndedText(PEL_FAKE_ENGINE) + L"後手の勝ちです。|確認"});
  EXPECT_EQ(gm->GetMoves().size(), 4u);
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
  EXPECT_FALSE(gm->GetPlayer(0).Engine());
  EXPECT_EQ(ZombieChildren(), 0);
}

TEST_F(GameFlowTest, AnEnginesClockStartsWithItsGo) {
  auto gm = OVV::GameManager::GetInstance();
  // Both engines are slow to be ready; the second even more so, and its
  // turn comes while it is still getting ready.
  setenv("FAKE_USI_READY_MS", "1500", 1);
  ASSERT_TRUE(Load(0));
  setenv("FAKE_USI_READY_MS", "3000", 1);
  ASSERT_TRUE(Load(1));
  unsetenv("FAKE_USI_READY_MS");
  ASSERT_TRUE(gm->StartGame(3, 0));
  const auto first = Starting(Sent(0), "go ");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], "go btime 1800000 wtime 1800000 byoyomi 10000");
  ASSERT_TRUE(PumpUntil([&] { return !Starting(Sent(1), "go ").empty(); }));
  // Neither was charged for the program's wait on its "readyok".
  EXPECT_EQ(Starting(Sent(1), "go ")[0].substr(0, 30), "go btime 1800000 wtime 1800000");
  EXPECT_EQ(gm->GetPlayer(0).Clock().GetMainTimeUsed(), 0);
  EXPECT_EQ(gm->GetPlayer(1).Clock().GetMainTimeUsed(), 0);
}

TEST_F(GameFlowTest, TheWindowIsServedWhileAnEngineIsWaitedFor) {
  setenv("FAKE_USI_DELAY_MS", "1500", 1);
  gTicks = 0;
  ASSERT_NE(SetTimer(hwnd_, 77, 100, CountTick), 0u);
  PostMessageW(hwnd_, OVV::Msg_UpdateTitle, 0, 0);
  ASSERT_TRUE(Load(0));
  KillTimer(hwnd_, 77);
  // Served during the wait for "usiok", not after it.
  EXPECT_TRUE(SawMessage(OVV::Msg_UpdateTitle));
  EXPECT_GE(gTicks, 5);
}

TEST_F(GameFlowTest, AnEngineThatCannotBeLoadedIsReportedToThePerson) {
  EXPECT_FALSE(OVV::LoadEngine(OVV::GameManager::GetInstance()->GetPlayer(0), "/nonexistent/engine", 0));
  EXPECT_EQ(boxes_, std::vector<std::wstring>{OVV::EngineStartFailureText("/nonexistent/engine") + L"|エラー"});
}

TEST_F(GameFlowTest, AThinkingEngineIsStoppedBeforeItIsToldToQuit) {
  setenv("FAKE_USI_THINK_MS", "3000", 1);
  auto gm = OVV::GameManager::GetInstance();
  ASSERT_TRUE(Load(0));
  ASSERT_TRUE(gm->StartGame(2, 0));
  ASSERT_EQ(Starting(Sent(0), "go ").size(), 1u);
  // Sent() reads the player's dialogue copy, which goes with the release.
  auto cache = gm->GetPlayer(0).GetMessageCache();
  gm->BreakGame();
  std::vector<std::string> tail;
  std::string line;
  while (cache->Pop(line))
    if (line[0] == 'S') tail.push_back(line);
  EXPECT_EQ(tail, (std::vector<std::string>{"S0:stop\n", "S0:quit\n"}));
}

TEST_F(GameFlowTest, UsinewgameComesBeforeEveryPositionAndMovesPassBetweenEngines) {
  // The first player's engine answers "isready" late: it is still silent
  // when the second player's first move arrives.
  setenv("FAKE_USI_READY_MS", "1500", 1);
  auto gm = OVV::GameManager::GetInstance();
  ASSERT_TRUE(Load(0));
  unsetenv("FAKE_USI_READY_MS");
  ASSERT_TRUE(Load(1));
  ASSERT_TRUE(gm->StartGame(3, 4));  // handicap: the second player first
  ASSERT_TRUE(PumpUntil([&] { return gm->GetMoves().size() >= 5; }));
  gm->BreakGame();
  Pump();
  EXPECT_TRUE(EngineComplaints().empty()) << EngineComplaints().front();
  const std::vector<OV::RecordMove> moves = gm->GetMoves();
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const auto& lines = Sent(side);
    std::size_t ready = lines.size(), newGame = lines.size(), position = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "isready" && ready == lines.size()) ready = i;
      if (lines[i] == "usinewgame" && newGame == lines.size()) newGame = i;
      if (lines[i].rfind("position", 0) == 0 && position == lines.size()) position = i;
    }
    EXPECT_LT(ready, newGame);
    EXPECT_LT(newGame, position);
  }
  // The first player's engine sees the handicap start with its own side to
  // move, then the moves so far.
  const auto positions = Starting(Sent(0), "position");
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions[0], "position sfen lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1 moves " +
                              OV::USI_Server::MoveToUsiText(moves[0].move));
  // Every move came from the engine whose turn it was.
  for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(moves[i].move.Side(), i % 2 == 0 ? 1 : 0) << i;
}

TEST_F(GameFlowTest, AnEngineMoveCarriesItsScore) {
  setenv("FAKE_USI_MODE", "", 1);
  setenv("FAKE_USI_INFO", "info depth 3 seldepth 5 nodes 1000 nps 5000 time 200 score cp -50 pv 7g7f 3c3d", 1);
  auto gm = OVV::GameManager::GetInstance();
  auto engine = Load(0);
  ASSERT_TRUE(engine);
  ASSERT_TRUE(gm->StartGame(2, 0));
  ASSERT_TRUE(PumpUntil([&] { return gm->GetMoves().size() == 1 && SawMessage(OVV::Msg_UpdateRecord); }));
  const OV::RecordMove played = gm->GetMoves()[0];
  EXPECT_EQ(played.move, OV::Move::Board(6, 6, 6, 5, 0, false));
  EXPECT_FLOAT_EQ(played.eval[0], -0.5f);
  EXPECT_FLOAT_EQ(played.eval[1], 0.5f);
  EXPECT_FLOAT_EQ(gm->GetPlayer(0).GetScoreValue(0), -0.5f);
  EXPECT_FLOAT_EQ(gm->GetPlayer(1).GetScoreValue(0), 0.5f);
  EXPECT_TRUE(SawMessage(OVV::Msg_UpdateScore));
  EXPECT_EQ(gm->GetSideToMove(), 1);
  EXPECT_EQ(gm->GetMarkedSquare(), (std::pair<std::int64_t, std::int64_t>{6, 5}));
  EXPECT_EQ(engine->GetScore(), -50);
}

TEST_F(GameFlowTest, AnAnswerTheGameCannotTakeLosesForItsSender) {
  setenv("FAKE_USI_MODE", "", 1);
  struct Case {
    const char* bestmove;
    int side;
  };
  auto gm = OVV::GameManager::GetInstance();
  for (const Case& tc :
       {Case{"resign", 1}, Case{"resign", 0}, Case{"win", 0}, Case{"xyz", 1}, Case{"1a1b", 0}, Case{"7g7f", 1}}) {
    SCOPED_TRACE(std::string(tc.bestmove) + " from side " + std::to_string(tc.side));
    posted_.clear();
    boxes_.clear();
    sent_[0].clear();
    sent_[1].clear();
    setenv("FAKE_USI_BESTMOVE", tc.bestmove, 1);
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(Load(1));
    ASSERT_TRUE(gm->StartGame(3, tc.side == 0 ? 0 : 4));
    WPARAM winner = 99;
    ASSERT_TRUE(PumpUntil([&] { return SawMessage(OVV::Msg_BattleFinish, &winner); }));
    EXPECT_EQ(winner, static_cast<WPARAM>(1 - tc.side));
    EXPECT_TRUE(gm->GetMoves().empty());
    EXPECT_EQ(gm->GetSideToMove(), tc.side);
    // The other engine never heard of it; the frame broke the game.
    EXPECT_TRUE(Starting(Sent(1 - tc.side), "position").empty());
    EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
    EXPECT_FALSE(gm->GetPlayer(0).Engine());
    EXPECT_EQ(boxes_, std::vector<std::wstring>{tc.side == 1 ? L"先手の勝ちです。|確認" : L"後手の勝ちです。|確認"});
  }
}

TEST_F(GameFlowTest, BreakingWhileAnswersArriveNeitherBlocksNorPlaysOn) {
  auto gm = OVV::GameManager::GetInstance();
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(Load(1));
    ASSERT_TRUE(gm->StartGame(3, 0));
    // Let a few moves pass (none in round 0), then break with answers on
    // their way.
    ASSERT_TRUE(PumpUntil([&] { return gm->GetMoves().size() >= static_cast<std::size_t>(round * 3); }));
    const auto t0 = std::chrono::steady_clock::now();
    gm->BreakGame();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    const std::size_t atBreak = gm->GetMoves().size();
    PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(gm->GetMoves().size(), atBreak);
  }
}

TEST_F(GameFlowTest, LookingBackThroughTheRecordWhileAnEngineThinksKeepsTheGameGoing) {
  setenv("FAKE_USI_THINK_MS", "300", 1);
  auto gm = OVV::GameManager::GetInstance();
  ASSERT_TRUE(Load(0));
  ASSERT_TRUE(Load(1));
  ASSERT_TRUE(gm->StartGame(3, 0));
  ASSERT_TRUE(PumpUntil([&] { return gm->GetMoves().size() >= 2; }));
  // The first player's engine is thinking; the board goes back to the start.
  gm->SelectRecordIndex(0);
  EXPECT_EQ(gm->GetRecord().CurrentIndex(), 0u);
  ASSERT_TRUE(PumpUntil([&] { return gm->GetMoves().size() >= 4; }, 10000ms)) << "the game stalled";
  const OV::GameRecord record = gm->GetRecord();
  EXPECT_EQ(record.CurrentIndex() + 1, record.Data().PositionCount());
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeGame);
  EXPECT_TRUE(EngineComplaints().empty());
}

// A handicap record loaded into a game against an engine would hand the
// engine the record's moves on the game's start, which it cannot play: the
// load is refused and the engine goes on with the game as played.
TEST_F(GameFlowTest, ALoadDuringAnEngineGameIsRefusedAndTheEngineKeepsTheGame) {
  auto gm = OVV::GameManager::GetInstance();
  ASSERT_TRUE(Load(1));
  ASSERT_TRUE(gm->StartGame(1, 0));
  ASSERT_TRUE(gm->PlayMove(OV::RecordMove(OV::Move::Board(6, 6, 6, 5, 0, false), 0, 0)));
  ASSERT_TRUE(PumpUntil([&] { return gm->GetMoves().size() >= 2; }));
  SendMessageW(hwnd_, WM_TIMER, OVV::GameManager::kFirstClockTimer, 0);
  const std::vector<OV::RecordMove> moves = gm->GetMoves();
  const OV::Position position = gm->GetPosition();
  const std::int64_t used = gm->GetPlayer(0).Clock().GetMainTimeUsed();
  ASSERT_GE(used, 1000);

  const std::filesystem::path lance = dir_ / "lance.ki2";
  std::ofstream(lance, std::ios::binary) << "手合割：香落ち\n△３四歩 ▲７六歩\n△８四歩\n";
  EXPECT_FALSE(gm->LoadRecordFrom(lance.wstring()));
  EXPECT_EQ(boxes_, std::vector<std::wstring>{L"対局中は棋譜を読み込めません。|確認"});
  const std::vector<OV::RecordMove> kept = gm->GetMoves();
  ASSERT_EQ(kept.size(), moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(kept[i].move, moves[i].move) << i;
  EXPECT_EQ(gm->GetPosition(), position);
  EXPECT_EQ(gm->GetSideToMove(), 0);
  EXPECT_EQ(gm->GetPlayer(0).Clock().GetMainTimeUsed(), used);
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeGame);

  // 2g2f: the engine is given the game as played, and answers it.
  ASSERT_TRUE(gm->PlayMove(OV::RecordMove(OV::Move::Board(1, 6, 1, 5, 0, false), 0, 0)));
  ASSERT_TRUE(PumpUntil([&] { return gm->GetMoves().size() >= 4; }));
  const std::vector<std::string> positions = Starting(Sent(1), "position");
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[1].rfind("position startpos moves 7g7f ", 0), 0u) << positions[1];
  EXPECT_EQ(positions[1].substr(positions[1].size() - 5), " 2g2f");
  EXPECT_TRUE(EngineComplaints().empty()) << EngineComplaints().front();
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeGame);
  EXPECT_FALSE(SawMessage(OVV::Msg_BattleFinish));
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(GameFlowTest, TheTimerHandlerEndsAGameOnTime) {
  auto gm = OVV::GameManager::GetInstance();
  gm->GetPlayer(0).Clock().SetLimit(60000);
  ASSERT_TRUE(gm->StartGame(0, 0));
  for (int i = 0; i < 69; ++i) SendMessageW(hwnd_, WM_TIMER, OVV::GameManager::kFirstClockTimer, 0);
  EXPECT_TRUE(gm->GetPlayer(0).Clock().IsInByoyomi());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeGame);
  SendMessageW(hwnd_, WM_TIMER, OVV::GameManager::kFirstClockTimer, 0);
  EXPECT_EQ(boxes_, std::vector<std::wstring>{L"後手の勝ちです。|確認"});
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
}

// A clock that runs out ends the game as every other end does: each engine
// hears "gameover" with its own result (the one thinking is stopped first)
// before it is told to quit.
TEST_F(GameFlowTest, ATimeLossTellsEachEngineItsResult) {
  setenv("FAKE_USI_THINK_MS", "3000", 1);
  struct Case {
    int late;  // the side whose clock runs out
    std::wstring box;
    std::vector<std::string> first, second;  // the last lines each engine was sent
  };
  const Case cases[] = {
      {0, L"後手の勝ちです。|確認", {"stop", "gameover lose", "quit"}, {"gameover win", "quit"}},
      {1, L"先手の勝ちです。|確認", {"stop", "gameover win", "quit"}, {"gameover lose", "quit"}},
  };
  auto gm = OVV::GameManager::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.late);
    boxes_.clear();
    gm->GetPlayer(c.late).Clock().SetLimit(60000);
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(Load(1));
    ASSERT_TRUE(gm->StartGame(3, 0));
    ASSERT_EQ(Starting(Sent(0), "go ").size(), 1u) << "the first engine thinks";
    // The second engine too has begun its game ("usinewgame" sent).
    ASSERT_TRUE(PumpUntil([&] { return gm->GetPlayer(1).Engine()->IsReadyOk(); }));
    // The dialogue copies go with the release.
    const std::shared_ptr<OV::USI_MessageCache> caches[2] = {gm->GetPlayer(0).GetMessageCache(),
                                                             gm->GetPlayer(1).GetMessageCache()};
    const UINT_PTR timer = c.late == 0 ? OVV::GameManager::kFirstClockTimer : OVV::GameManager::kSecondClockTimer;
    for (int i = 0; i < 70; ++i) SendMessageW(hwnd_, WM_TIMER, timer, 0);
    EXPECT_EQ(boxes_, std::vector<std::wstring>{c.box});
    EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side);
      const std::string to = side == 0 ? "S0:" : "S1:";
      std::vector<std::string> sent;
      std::string line;
      while (caches[side]->Pop(line))
        if (line.rfind(to, 0) == 0) sent.push_back(line.substr(3, line.size() - 4));
      const std::vector<std::string>& expected = side == 0 ? c.first : c.second;
      ASSERT_GE(sent.size(), expected.size());
      EXPECT_EQ(std::vector<std::string>(sent.end() - static_cast<std::ptrdiff_t>(expected.size()), sent.end()),
                expected);
    }
    sent_[0].clear();
    sent_[1].clear();
  }
}

// The whole game without a window: two engine processes, the clocks on the
// frame's timers, the result shown and the record saved.
TEST_F(GameFlowTest, AHeadlessGameBetweenTwoEnginesIsPlayedAndSaved) {
  setenv("FAKE_USI_RESIGN_AT", "40", 1);
  // One long think, so that a clock runs a full second.
  setenv("FAKE_USI_SLOW_AT", "10", 1);
  setenv("FAKE_USI_SLOW_MS", "2500", 1);
  auto gm = OVV::GameManager::GetInstance();
  ASSERT_TRUE(Load(0));
  ASSERT_TRUE(Load(1));
  PostMessageW(hwnd_, OVV::Msg_BattleStart, 3, 0);
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }, 60s));
  // The first player, to move after 40 moves, resigned.
  EXPECT_EQ(boxes_, std::vector<std::wstring>{L"後手の勝ちです。|確認"});
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
  EXPECT_FALSE(gm->GetPlayer(0).Engine());
  EXPECT_FALSE(gm->GetPlayer(1).Engine());
  const std::vector<OV::RecordMove> moves = gm->GetMoves();
  ASSERT_EQ(moves.size(), 40u);
  EXPECT_TRUE(EngineComplaints().empty()) << EngineComplaints().front();
  EXPECT_GE(gm->GetPlayer(0).Clock().GetMainTimeUsed(), 1000);
  EXPECT_EQ(gm->GetPlayer(0).Clock().GetMoveTime(), 0);
  // The engines were told the clocks as they stood: the first player's
  // long think is gone from its main time.
  const auto goes = Starting(Sent(0), "go btime ");
  ASSERT_FALSE(goes.empty());
  EXPECT_LE(std::stoll(goes.back().substr(9)), 1799000) << goes.back();

  const std::filesystem::path file = dir_ / "headless.ovr";
  pel::SetFileDialogResponder([&](bool save, const OPENFILENAMEW&, std::wstring& path) {
    EXPECT_TRUE(save);
    path = file.wstring();
    return true;
  });
  gm->SaveRecord();
  OV::GameRecord loaded;
  loaded.Start(OV::Position(OV::kStartEven), 1);
  ASSERT_TRUE(OVV::LoadRecordFile(loaded, file.wstring()));
  ASSERT_EQ(loaded.Data().MoveCount(), moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(loaded.Data().MoveAt(i).move, moves[i].move) << i;
}

// Learning games: the program's own engine path, kept engines, the
// learning update and the saved records, game after game.
class Learning : public OVV::LearningSettings_i {
 public:
  std::shared_ptr<OV::EvaluationParam3> first = std::make_shared<OV::EvaluationParam3>();
  std::shared_ptr<OV::EvaluationParam3> second = std::make_shared<OV::EvaluationParam3>();
  std::vector<int> games;
  float GetLearningAppend() const override { return 0.5f; }
  float GetLearningMultiply() const override { return 1.001f; }
  float GetLearningDecay() const override { return 0.95f; }
  int GetLearningSide() const override { return 3; }
  std::string GetAIName(int side) const override { return side == 0 ? "alpha" : "beta"; }
  std::shared_ptr<OV::EvaluationParam3> EvaluationOfAI(const std::string& name) override {
    return name == "alpha" ? first : name == "beta" ? second : nullptr;
  }
  bool SavesRecords() const override { return true; }
  void CountGame(int winner) override { games.push_back(winner); }
};

TEST_F(GameFlowTest, LearningGamesFollowEachOtherOnTheSameEngines) {
  setenv("FAKE_USI_RESIGN_AT", "12", 1);
  std::filesystem::create_directories(dir_ / "engine");
  std::filesystem::create_symlink(PEL_FAKE_ENGINE, dir_ / "engine" / "tovik");
  auto gm = OVV::GameManager::GetInstance();
  gm->SetRootDirectory(dir_.wstring());
  gm->GetPlayer(0).SetAIName("alpha");
  gm->GetPlayer(1).SetAIName("beta");
  auto learning = std::make_shared<Learning>();
  OVV::SetLearningSettings(learning);
  const auto untouched = OV::EvaluationParam3::Create();
  // A short gap between games keeps the test short.
  OVV::MainFrame::GetInstance()->SetLearningGap(100ms);

  PostMessageW(hwnd_, OVV::Msg_LearningStart, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return learning->games.size() >= 3; }, 60s));
  PostMessageW(hwnd_, OVV::Msg_LearningStop, 0, 0);
  Pump();
  OVV::MainFrame::GetInstance()->SetLearningGap(OVV::MainFrame::kDefaultLearningGap);
  gm->SetRootDirectory(L"");
  gm->GetPlayer(0).SetAIName("");
  gm->GetPlayer(1).SetAIName("");

  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);
  EXPECT_FALSE(gm->GetPlayer(0).Engine());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(EngineComplaints().empty()) << EngineComplaints().front();
  // The first player, to move after 12 moves, resigns every game.
  EXPECT_EQ(learning->games[0], 1);
  EXPECT_NE(std::memcmp(learning->first->Table(), untouched->Table(), sizeof untouched->positionWeights), 0);
  EXPECT_NE(std::memcmp(learning->second->Table(), untouched->Table(), sizeof untouched->positionWeights), 0);
  // Both engines were kept: one "usi", one "isready" and "usinewgame" per game.
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const auto& lines = Sent(side);
    EXPECT_EQ(Starting(lines, "usi").size() - Starting(lines, "usinewgame").size(), 1u);
    EXPECT_GE(Starting(lines, "isready").size(), 3u);
    EXPECT_GE(Starting(lines, "usinewgame").size(), 3u);
    EXPECT_EQ(Starting(lines, "setoption name AI_Name value ")[0],
              std::string("setoption name AI_Name value ") + (side == 0 ? "alpha" : "beta"));
    EXPECT_EQ(Starting(lines, "setoption name LogSave value false").size(), Starting(lines, "isready").size());
    // Each game after the first was announced by the end of the one before.
    std::size_t newGames = 0;
    bool over = false;
    for (const std::string& l : lines) {
      if (l.rfind("gameover ", 0) == 0) over = true;
      if (l != "usinewgame") continue;
      if (newGames++ > 0) EXPECT_TRUE(over) << "usinewgame " << newGames;
      over = false;
    }
    // The stop may come during the gap after the last game (no game follows).
    const std::size_t gameOvers = Starting(lines, "gameover " + std::string(side == 0 ? "lose" : "win")).size();
    EXPECT_TRUE(gameOvers == newGames || gameOvers + 1 == newGames) << gameOvers << " " << newGames;
  }
  // The records went under log/learning/<date>/.
  std::size_t records = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_ / "log" / "learning"))
    records += e.path().extension() == ".ovr";
  EXPECT_GE(records, 1u);
}

}  // namespace
