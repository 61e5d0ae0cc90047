#include "gui/game/OVV_EngineProcessUSI.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameNotifier.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Posted {
  UINT msg;
  WPARAM wParam;
  std::wstring text;  // Msg_UpdateParam's text
};

std::vector<Posted>* gPosted = nullptr;

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg >= OVV::kID_VTR_USER && gPosted != nullptr) {
    Posted p{msg, w, {}};
    if (msg == OVV::Msg_UpdateParam && l != 0) p.text = reinterpret_cast<const wchar_t*>(l);
    gPosted->push_back(p);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

using pel_test::ReadFileText;

// The test thread plays the main frame: a message-only window receives what
// the engine link posts and sends.
class EngineLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gPosted = &posted_;
    hwnd_ = pel_test::MakeFrameWindow(L"PelTestMainFrame", FrameProc);
    ASSERT_NE(hwnd_, nullptr);
    logPath_ = std::string(::testing::TempDir()) + "pel_fake_usi_" + std::to_string(getpid()) + ".log";
    std::remove(logPath_.c_str());
    setenv("FAKE_USI_LOG", logPath_.c_str(), 1);
    unsetenv("FAKE_USI_MODE");
    unsetenv("FAKE_USI_DELAY_MS");
    unsetenv("FAKE_USI_BESTMOVE");
    unsetenv("FAKE_USI_INFO");
    auto gm = OVV::GameManager::GetInstance();
    gm->SetPosition(OV::Position(OV::kStartEven), 0);
    for (int side = 0; side < 2; ++side) {
      OVV::PlayerRecord& p = gm->GetPlayer(side);
      if (p.ScoreCount() == 0) {
        p.AddScoreEntry(OVV::ScoreEntry{});
        p.AddScoreEntry(OVV::ScoreEntry{});
      }
      p.SetScoreValue(0, 0.0f);
    }
  }
  void TearDown() override {
    auto gm = OVV::GameManager::GetInstance();
    gm->GetPlayer(0).SetEngine(nullptr);
    gm->GetPlayer(1).SetEngine(nullptr);
    pel_test::DropFrameWindow(hwnd_);
    gPosted = nullptr;
    std::remove(logPath_.c_str());
  }

  // Runs the message loop until the condition holds or the bound passes.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 5000ms) {
    return pel_test::PumpUntil(done, bound);
  }
  bool SawMessage(UINT msg, WPARAM* w = nullptr) const { return pel_test::Saw(posted_, msg, w); }
  // The lines the fake engine has read.
  std::vector<std::string> EngineLog() const {
    std::vector<std::string> lines;
    std::stringstream ss(ReadFileText(logPath_));
    std::string l;
    while (std::getline(ss, l)) lines.push_back(l);
    return lines;
  }
  bool WaitEngineLog(const std::string& line, std::chrono::milliseconds bound = 5000ms) {
    return PumpUntil(
        [&] {
          for (const auto& l : EngineLog())
            if (l == line) return true;
          return false;
        },
        bound);
  }
  static std::vector<std::string> Drain(const std::shared_ptr<OV::USI_MessageCache>& c) {
    std::vector<std::string> out;
    std::string s;
    while (c && c->Pop(s)) out.push_back(s);
    return out;
  }

  std::vector<Posted> posted_;
  HWND hwnd_ = nullptr;
  std::string logPath_;
};

TEST_F(EngineLinkTest, LoadsAnEngineAndKeepsWhatItDeclares) {
  auto gm = OVV::GameManager::GetInstance();
  OVV::PlayerRecord& player = gm->GetPlayer(0);
  std::wstring failure;
  auto engine = OVV::LoadEngine(player, PEL_FAKE_ENGINE, 0, &failure);
  ASSERT_TRUE(engine) << std::string(failure.begin(), failure.end());
  EXPECT_EQ(player.Engine(), engine);
  EXPECT_EQ(engine->GetPath(), PEL_FAKE_ENGINE);
  EXPECT_EQ(engine->GetSide(), 0);
  const OV::EngineInfo& info = engine->GetEngineInfo();
  EXPECT_EQ(info.name, "Fake Engine 1.0");
  EXPECT_EQ(info.author, "Usi Link");
  OV::USI_OptionMap expected = {
      {"Book File", {"book/main book.db", "filename"}},
      {"Clear Hash", {"", "button"}},
      {"Comment", {"", "string"}},
      {"Style", {"Normal", "combo"}},
      {"Threads", {"4", "spin"}},
      {"USI_Hash", {"256", "spin"}},
      {"USI_Ponder", {"true", "check"}},
      {"Use Book", {"true", "check"}},
  };
  EXPECT_EQ(info.options, expected);
  auto copy = Drain(player.GetMessageCache());
  ASSERT_GE(copy.size(), 3u);
  EXPECT_EQ(copy.front(), "S0:usi\n");
  EXPECT_EQ(copy[1], "C0:id name Fake Engine 1.0\n");
  EXPECT_EQ(copy.back(), "C0:usiok\n");

  // The rows go back as the engine declared them; its button was not
  // pressed, so it is not sent.
  engine->SendEngineOptions();
  ASSERT_TRUE(WaitEngineLog("isready"));
  ASSERT_TRUE(PumpUntil([&] { return engine->IsReadyOk(); }));
  engine->SendPosition(false, {}, 0);
  ASSERT_TRUE(WaitEngineLog("position startpos"));
  EXPECT_EQ(EngineLog(),
            (std::vector<std::string>{"usi", "setoption name Book File value book/main book.db",
                                      "setoption name Comment value <empty>", "setoption name Style value Normal",
                                      "setoption name Threads value 4", "setoption name USI_Hash value 256",
                                      "setoption name USI_Ponder value true", "setoption name Use Book value true",
                                      "isready", "usinewgame", "position startpos"}));
}

TEST_F(EngineLinkTest, TheLinkLogGoesBesideTheProgramWhateverTheWorkingFolder) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path(::testing::TempDir()) / ("pel_usi_log_" + std::to_string(getpid()));
  const fs::path program = base / "program", elsewhere = base / "elsewhere";
  fs::create_directories(program);
  fs::create_directories(elsewhere);
  auto gm = OVV::GameManager::GetInstance();
  const std::wstring oldRoot = gm->GetRootDirectory();
  const fs::path oldFolder = fs::current_path();
  gm->SetRootDirectory(program.wstring() + L"/");
  fs::current_path(elsewhere);
  EXPECT_EQ(OVV::ServerLogPath(), program.wstring() + L"/usi_log_svr.txt");
  auto engine = OVV::LoadEngine(gm->GetPlayer(0), PEL_FAKE_ENGINE, 0);
  fs::current_path(oldFolder);
  gm->SetRootDirectory(oldRoot);
  EXPECT_TRUE(engine);
  gm->GetPlayer(0).SetEngine(nullptr);
  engine.reset();
  EXPECT_TRUE(fs::exists(program / "usi_log_svr.txt"));
  EXPECT_FALSE(fs::exists(elsewhere / "usi_log_svr.txt"));
  fs::remove_all(base);
}

TEST_F(EngineLinkTest, ScoresInCentipawnsAndMates) {
  struct Case {
    std::vector<std::string> group;
    bool ok;
    int cp;
  };
  const Case cases[] = {
      {{"score", "cp", "35"}, true, 35},        {{"score", "cp", "-120", "lowerbound"}, true, -120},
      {{"score", "cp", "+7"}, true, 7},         {{"score", "mate", "3"}, true, 9997},
      {{"score", "mate", "-3"}, true, -9997},   {{"score", "mate", "+"}, true, 10000},
      {{"score", "mate", "-"}, true, -10000},   {{"score", "mate", "-0"}, true, -10000},
      {{"score", "cp", "abc"}, false, 0},       {{"score", "cp", "99999999999"}, false, 0},
      {{"score", "mate", "x"}, false, 0},       {{"score", "cp"}, false, 0},
      {{"score", "lowerbound", "3"}, false, 0},
  };
  for (const auto& tc : cases) {
    int cp = 0;
    std::string text;
    for (const auto& w : tc.group) text += w + " ";
    SCOPED_TRACE(text);
    EXPECT_EQ(OVV::EngineProcessUSI::ScoreOf(tc.group, cp), tc.ok);
    if (tc.ok) {
      EXPECT_EQ(cp, tc.cp);
    }
  }
}

TEST_F(EngineLinkTest, SlowSplitAndCrlfAnswersAreRead) {
  setenv("FAKE_USI_MODE", "split,crlf,nul,long", 1);
  setenv("FAKE_USI_DELAY_MS", "300", 1);
  OVV::PlayerRecord& player = OVV::GameManager::GetInstance()->GetPlayer(1);
  auto engine = OVV::LoadEngine(player, PEL_FAKE_ENGINE, 1);
  ASSERT_TRUE(engine);
  EXPECT_EQ(engine->GetEngineInfo().name, "NulEngine");
  EXPECT_EQ(engine->GetEngineInfo().options.at("Style"), OV::USI_OptionRow("Normal", "combo"));
  auto copy = Drain(player.GetMessageCache());
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(copy.front(), "S1:usi\n");
  EXPECT_EQ(copy.back(), "C1:usiok\n");
}

TEST_F(EngineLinkTest, FailuresAreReportedAndLeaveNoEngineRunning) {
  struct Case {
    const char* mode;
    const char* path;
    const wchar_t* text;
    std::chrono::milliseconds bound;   // for "usiok"
    std::chrono::milliseconds within;  // the whole load
  };
  const std::wstring fake = std::wstring(PEL_FAKE_ENGINE, PEL_FAKE_ENGINE + std::string(PEL_FAKE_ENGINE).size());
  const Case cases[] = {
      {"", "/nonexistent/engine", L"エンジンのロードに失敗しました。(/nonexistent/engine)\n", 500ms, 2000ms},
      {"", "/etc/hostname", L"エンジンのロードに失敗しました。(/etc/hostname)\n", 500ms, 2000ms},
      // Ends at once: noticed long before the bound.
      {"exit", PEL_FAKE_ENGINE, nullptr, 30000ms, 10000ms},
      // Never answers and ignores "quit": released after the bound.
      {"silent,ignorequit", PEL_FAKE_ENGINE, nullptr, 500ms, 6000ms},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.mode) + " " + tc.path);
    posted_.clear();
    setenv("FAKE_USI_MODE", tc.mode, 1);
    OVV::PlayerRecord& player = OVV::GameManager::GetInstance()->GetPlayer(0);
    std::wstring failure;
    const auto t0 = std::chrono::steady_clock::now();
    auto engine = OVV::LoadEngine(player, tc.path, 0, &failure, tc.bound);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, tc.within);
    EXPECT_FALSE(engine);
    EXPECT_FALSE(player.Engine());
    const std::wstring want =
        tc.text != nullptr ? std::wstring(tc.text)
                           : (std::string(tc.mode) == "exit" ? L"エンジンのロードに失敗しました。(" + fake + L")\n"
                                                             : L"エンジンが応答しませんでした。(" + fake + L")\n");
    EXPECT_EQ(failure, want);
    // The frame was told synchronously, with the text.
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_EQ(posted_[0].msg, static_cast<UINT>(OVV::Msg_UpdateParam));
    EXPECT_EQ(posted_[0].text, want);
  }
}

TEST_F(EngineLinkTest, ReleaseEndsAnEngineThatIgnoresQuit) {
  setenv("FAKE_USI_MODE", "ignorequit", 1);
  OVV::PlayerRecord& player = OVV::GameManager::GetInstance()->GetPlayer(0);
  auto engine = OVV::LoadEngine(player, PEL_FAKE_ENGINE, 0);
  ASSERT_TRUE(engine);
  EXPECT_FALSE(engine->HasExited());
  const auto t0 = std::chrono::steady_clock::now();
  player.SetEngine(nullptr);
  engine.reset();
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(took, OVV::EngineProcessUSI::kQuitBound - 100ms);
  EXPECT_LT(took, OVV::EngineProcessUSI::kQuitBound + 3000ms);
  EXPECT_TRUE(WaitEngineLog("quit"));
}

// A process that runs (a zombie counts as gone) and its parent.
bool IsRunning(long pid, long* parent = nullptr) {
  const std::string stat = ReadFileText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  long ppid = 0;
  rest >> state >> ppid;
  if (parent != nullptr) *parent = ppid;
  return state != 'Z' && state != 'X';
}

// A shell script that starts the fake engine as its own child (so that the
// engine is not ours), with the file the engine writes its pid to; both go
// with it. They are kept in the temporary folder, out of the build's program
// folders.
struct WrapperScript {
  explicit WrapperScript(const char* name)
      : path((std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()) + ".sh"))
                 .string()),
        pidFile(path + ".pid") {
    {
      std::ofstream f(path, std::ios::binary);
      f << "#!/bin/sh\n'" << PEL_FAKE_ENGINE << "'\n";
    }
    EXPECT_EQ(chmod(path.c_str(), 0755), 0);
    std::remove(pidFile.c_str());
  }
  ~WrapperScript() {
    std::remove(path.c_str());
    std::remove(pidFile.c_str());
  }
  // Loads it as the player's engine; the engine behind it writes its pid.
  std::shared_ptr<OVV::EngineProcessUSI> Load(OVV::PlayerRecord& player, int id) const {
    setenv("FAKE_USI_PID_FILE", pidFile.c_str(), 1);
    auto engine = OVV::LoadEngine(player, path.c_str(), id);
    unsetenv("FAKE_USI_PID_FILE");
    return engine;
  }
  long EnginePid() const { return std::atol(ReadFileText(pidFile).c_str()); }

  const std::string path, pidFile;
};

// The engine behind a wrapper script ignores "quit"; killing the wrapper
// alone would leave it running with no parent of ours.
TEST_F(EngineLinkTest, ReleaseEndsTheEngineBehindAWrapperScript) {
  const WrapperScript wrapper("pel_wrapper");
  setenv("FAKE_USI_MODE", "ignorequit", 1);
  OVV::PlayerRecord& player = OVV::GameManager::GetInstance()->GetPlayer(0);
  auto engine = wrapper.Load(player, 0);
  ASSERT_TRUE(engine);
  const long child = wrapper.EnginePid();
  long parent = 0;
  ASSERT_TRUE(IsRunning(child, &parent));
  // The engine is the wrapper's child, not ours.
  EXPECT_NE(parent, static_cast<long>(getpid()));
  player.SetEngine(nullptr);
  engine.reset();
  EXPECT_TRUE(PumpUntil([&] { return !IsRunning(child); }, 3000ms));
  if (IsRunning(child)) kill(static_cast<pid_t>(child), SIGKILL);
}

// A window that takes no engine answer: the reader handing one over waits
// until released, as one posting to a window whose lock is held would.
class StuckWindow : public OVV::GameNotifier {
 public:
  HWND Window() const override { return nullptr; }
  void RecordChanged() override {}
  void TitleChanged() override {}
  void ScoreChanged() override {}
  void ScoreSetup() override {}
  void RedrawAll() override {}
  void GameFinished(int) override {}
  void EngineFailed(const std::wstring&) override {}
  void EngineAnswerWaiting() override {
    std::unique_lock<std::mutex> lock(lock_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  bool WaitEntered(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(lock_);
    return changed_.wait_for(lock, bound, [this] { return entered_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(lock_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

std::size_t KilledLines(const pel::DebugCapture& debug) {
  std::size_t n = 0;
  for (const std::string& text : debug.Texts())
    if (text == "EngineProcessUSI : the engine did not end after quit and was killed\n") ++n;
  return n;
}

// A lost display ends the engines from whichever thread found the loss,
// while the window thread serves nothing and a reader is stuck handing an
// answer to the window: the end waits for neither.
TEST_F(EngineLinkTest, EndRunningEnginesNeedsNeitherTheWindowNorTheReaders) {
  auto window = std::make_shared<StuckWindow>();
  OVV::SetGameNotifier(window);
  OVV::PlayerRecord& player = OVV::GameManager::GetInstance()->GetPlayer(0);
  auto engine = OVV::LoadEngine(player, PEL_FAKE_ENGINE, 0);
  ASSERT_TRUE(engine);
  engine->SendGo(1000, 1000, 0);
  const bool stuck = window->WaitEntered(5000ms);
  pel::DebugCapture debug;
  auto ended = std::async(std::launch::async, [] { OVV::EndRunningEngines(); });
  const bool inTime = stuck && ended.wait_for(OVV::EngineProcessUSI::kQuitBound + 3000ms) == std::future_status::ready;
  // Released before any check, so that a failing end cannot hang the test.
  window->Release();
  OVV::SetGameNotifier(OVV::MainFrame::GetInstance());
  ASSERT_TRUE(stuck) << "the reader never handed \"bestmove\" over";
  EXPECT_TRUE(inTime);
  ended.wait();
  EXPECT_TRUE(engine->HasExited());
  EXPECT_TRUE(WaitEngineLog("quit"));
  // It went by itself after "quit".
  EXPECT_EQ(KilledLines(debug), 0u);
  // The release that follows still works, the reader free again.
  player.SetEngine(nullptr);
  engine.reset();
}

// Engines that ignore "quit", one behind a wrapper script, share one bound
// and are killed with their process groups before the program's own end
// after a lost display comes; their releases then have nothing to wait for.
TEST_F(EngineLinkTest, EndRunningEnginesEndsEnginesThatIgnoreQuitWithinTheDisplayBound) {
  const WrapperScript wrapper("pel_end_wrapper");
  setenv("FAKE_USI_MODE", "ignorequit", 1);
  auto gm = OVV::GameManager::GetInstance();
  auto plain = OVV::LoadEngine(gm->GetPlayer(0), PEL_FAKE_ENGINE, 0);
  auto wrapped = wrapper.Load(gm->GetPlayer(1), 1);
  ASSERT_TRUE(plain);
  ASSERT_TRUE(wrapped);
  const long child = wrapper.EnginePid();
  ASSERT_TRUE(IsRunning(child));

  pel::DebugCapture debug;
  const auto t0 = std::chrono::steady_clock::now();
  OVV::EndRunningEngines();
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(took, OVV::EngineProcessUSI::kQuitBound - 100ms);
  EXPECT_LT(took, std::chrono::milliseconds(pel::kDisplayLostBoundMs));
  EXPECT_EQ(KilledLines(debug), 2u);
  EXPECT_TRUE(plain->HasExited());
  EXPECT_TRUE(wrapped->HasExited());
  EXPECT_TRUE(PumpUntil([&] { return !IsRunning(child); }, 3000ms));
  if (IsRunning(child)) kill(static_cast<pid_t>(child), SIGKILL);

  const auto t1 = std::chrono::steady_clock::now();
  gm->GetPlayer(0).SetEngine(nullptr);
  gm->GetPlayer(1).SetEngine(nullptr);
  plain.reset();
  wrapped.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t1, 1000ms);
  // Released engines are off the list: this end finds nothing to touch.
  OVV::EndRunningEngines();
}

TEST_F(EngineLinkTest, AnEngineThatDiesMidGameNeverBlocksTheProgram) {
  setenv("FAKE_USI_MODE", "dieongo", 1);
  OVV::PlayerRecord& player = OVV::GameManager::GetInstance()->GetPlayer(0);
  auto engine = OVV::LoadEngine(player, PEL_FAKE_ENGINE, 0);
  ASSERT_TRUE(engine);
  engine->SendGo(1000, 1000, 0);
  ASSERT_TRUE(PumpUntil([&] { return engine->HasExited(); }));
  ASSERT_TRUE(PumpUntil([&] { return engine->IsEngineGone(); }));
  // Far more than a pipe holds: every write fails quietly.
  const std::string big = "position startpos" + std::string(100000, ' ') + "\n";
  for (int i = 0; i < 5; ++i) engine->Send(big);
  const auto t0 = std::chrono::steady_clock::now();
  player.SetEngine(nullptr);
  engine.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1000ms);
}

}  // namespace
