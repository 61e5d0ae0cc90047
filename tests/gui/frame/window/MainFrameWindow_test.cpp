// The main frame on its own window (off-screen): the order of the start-up
// load and of the close request, read from the frame's debug lines, and the
// hub reached through the window procedure. The frame is made once per
// process, as in the program; the close test ends it and comes last.
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/frame/OVV_EngineLines.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BasicWindow.h"
#include "platform/testing.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The frame's own lines ("MainFrame : " taken off), and the settings
// readers' calls among them.
struct Trace {
  std::mutex lock;
  std::vector<std::string> lines;

  void Add(std::string line) {
    std::lock_guard<std::mutex> guard(lock);
    lines.push_back(std::move(line));
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> guard(lock);
    return std::exchange(lines, {});
  }
};

Trace& FrameTrace() {
  static Trace trace;
  return trace;
}

// The frame, started as the program starts it: window made, then 10 ms
// later shown and the settings read. The start-up's lines stay in the trace.
std::shared_ptr<OVV::MainFrame> StartedFrame() {
  static const std::shared_ptr<OVV::MainFrame> frame = [] {
    pel::SetDebugSink([](std::string_view text) {
      constexpr std::string_view prefix = "MainFrame : ";
      if (text.substr(0, prefix.size()) != prefix) return;
      std::string line(text.substr(prefix.size()));
      if (!line.empty() && line.back() == '\n') line.pop_back();
      FrameTrace().Add(std::move(line));
    });
    pel::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    auto f = OVV::MainFrame::GetInstance();
    f->SetSettingsLoaders([] { FrameTrace().Add("(windata reader)"); }, [] { FrameTrace().Add("(sysdata reader)"); });
    EXPECT_TRUE(f->OnInitialize());
    return f;
  }();
  return frame;
}

bool Traced(const std::string& line) {
  std::lock_guard<std::mutex> guard(FrameTrace().lock);
  for (const std::string& l : FrameTrace().lines)
    if (l == line) return true;
  return false;
}

struct LineSink : OVV::EngineLineSink_i {
  std::vector<std::wstring> lines;
  void AppendEngineLines(const std::vector<std::wstring>& added) override {
    lines.insert(lines.end(), added.begin(), added.end());
  }
};

TEST(MainFrameWindow, StartUpShowsTheWindowThenReadsTheSettingsThenStartsTheDrain) {
  auto frame = StartedFrame();
  const HWND hwnd = frame->GetHwnd();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(frame->GetHWnd(), hwnd);
  ASSERT_TRUE(pel_test::PumpUntil([] { return Traced("startup: AI lists refreshed"); }, 10s));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  std::vector<std::string> startup;
  for (const std::string& l : FrameTrace().Take())
    if (l.rfind("startup: ", 0) == 0 || l.front() == '(') startup.push_back(l);
  EXPECT_EQ(startup, (std::vector<std::string>{"startup: shown", "startup: timer 103 stopped", "(windata reader)",
                                               "startup: windata read", "(sysdata reader)", "startup: sysdata read",
                                               "startup: timer 105 started", "startup: AI lists refreshed"}));
  // Timer 103 ran once.
  pel_test::PumpUntil([] { return false; }, 100ms);
  for (const std::string& l : FrameTrace().Take()) EXPECT_NE(l, "startup: shown");
}

// Messages and commands through the window procedure, and the drain on
// the window's own 200 ms timer.
TEST(MainFrameWindow, TheHubAnswersThroughTheWindow) {
  auto frame = StartedFrame();
  const HWND hwnd = frame->GetHwnd();
  ASSERT_NE(hwnd, nullptr);
  auto gm = OVV::GameManager::GetInstance();

  gm->SetGameMode(OVV::GameManager::kModeEdit);
  gm->SetInputStep(OVV::GameManager::kTarget);
  SendMessageW(hwnd, OVV::Msg_UpdateTitle, 0, 0);
  wchar_t title[256] = {};
  GetWindowTextW(hwnd, title, 256);
  EXPECT_EQ(std::wstring(title), OVV::MainFrame::TitleText());
  EXPECT_NE(std::wstring(title).find(L" [編集中] "), std::wstring::npos);

  gm->SetStartPosition(0);
  gm->SetGameMode(OVV::GameManager::kModeEdit);
  const OV::Move moves[] = {OV::Move::Board(2, 6, 2, 5, 0, false), OV::Move::Board(2, 2, 2, 3, 1, false),
                            OV::Move::Board(6, 6, 6, 5, 0, false)};
  for (const OV::Move& m : moves) ASSERT_TRUE(gm->PlayMove(OV::RecordMove(m, 0, 0)));
  SendMessageW(hwnd, WM_COMMAND, OVV::MID_CtrlTop, 0);
  EXPECT_EQ(gm->GetRecord().CurrentIndex(), 0u);
  SendMessageW(hwnd, WM_COMMAND, OVV::MID_CtrlNext, 0);
  EXPECT_EQ(gm->GetRecord().CurrentIndex(), 1u);
  SendMessageW(hwnd, WM_COMMAND, OVV::MID_CtrlEnd, 0);
  EXPECT_EQ(gm->GetRecord().CurrentIndex(), 3u);

  gm->SetSubState(3);
  PostMessageW(hwnd, OVV::Msg_SetupScore, 1000, static_cast<LPARAM>(-250));
  ASSERT_TRUE(pel_test::PumpUntil([&] { return gm->GetPlayer(0).GetScoreValue(1) == -0.25f; }, 5s));
  EXPECT_FLOAT_EQ(gm->GetPlayer(1).GetScoreValue(1), 0.25f);
  EXPECT_FLOAT_EQ(gm->GetPlayer(0).GetScoreValue(0), 1.0f);
  gm->SetSubState(0);

  // The view menu flips the view with the command's UserID, wherever it is.
  auto record = VTR::Core::Factory<OVV::BasicWindow>::Create(frame->GetLayer(0)->GetContentContainer(),
                                                             VTR::GUC::PointF(10, 10), VTR::GUC::PointF(120, 90));
  ASSERT_TRUE(record);
  record->SetUserID("ViewRecord");
  ASSERT_TRUE(frame->AttachView(record));
  const bool shown = record->IsVisible();
  SendMessageW(hwnd, WM_COMMAND, OVV::MID_View_Window_Record, 0);
  EXPECT_EQ(record->IsVisible(), !shown);
  SendMessageW(hwnd, WM_COMMAND, OVV::MID_View_Window_Values, 0);
  EXPECT_EQ(record->IsVisible(), !shown);
  SendMessageW(hwnd, WM_COMMAND, OVV::MID_View_Window_Record, 0);
  EXPECT_EQ(record->IsVisible(), shown);
  EXPECT_TRUE(frame->DetachView(record));

  auto sink = std::make_shared<LineSink>();
  frame->SetEngineLineSink(sink);
  auto cache = std::make_shared<OV::USI_MessageCache>(nullptr);
  gm->GetPlayer(1).SetMessageCache(cache);
  cache->Push("C1:info string \xE5\xBE\x8C\xE6\x89\x8B\n");
  EXPECT_TRUE(pel_test::PumpUntil([&] { return !sink->lines.empty(); }, 5s));
  EXPECT_EQ(sink->lines, std::vector<std::wstring>{L"C1:info string 後手\n"});
  frame->SetEngineLineSink(nullptr);
  gm->GetPlayer(1).SetMessageCache(nullptr);
}

// Break, then sysdata.dat, then windata.dat; abort in either keeps the
// window, ignore lets it close.
TEST(MainFrameWindow, TheCloseRequestBreaksThenWritesSysdataThenWindata) {
  auto frame = StartedFrame();
  const HWND hwnd = frame->GetHwnd();
  ASSERT_NE(hwnd, nullptr);
  auto gm = OVV::GameManager::GetInstance();
  struct Answers {
    int sys, win;
  };
  Answers answers{-1, 1};
  std::vector<std::string> saved;
  frame->SetSettingsSavers(
      [&] {
        saved.push_back("sysdata");
        return answers.sys;
      },
      [&] {
        saved.push_back("windata");
        return answers.win;
      });
  auto closeAndTrace = [&] {
    FrameTrace().Take();
    saved.clear();
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    pel_test::PumpUntil([] { return false; }, 50ms);
    std::vector<std::string> close;
    for (const std::string& l : FrameTrace().Take())
      if (l.rfind("close: ", 0) == 0) close.push_back(l);
    return close;
  };

  // A game in play ends even though the close is refused.
  gm->SetGameMode(OVV::GameManager::kModeGame);
  EXPECT_EQ(closeAndTrace(), (std::vector<std::string>{"close: game broken", "close: sysdata -1"}));
  EXPECT_EQ(saved, std::vector<std::string>{"sysdata"});
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(gm->GetGameMode(), OVV::GameManager::kModeEdit);

  answers = {1, -1};
  EXPECT_EQ(closeAndTrace(), (std::vector<std::string>{"close: game broken", "close: sysdata 1", "close: windata -1"}));
  EXPECT_EQ(saved, (std::vector<std::string>{"sysdata", "windata"}));
  EXPECT_TRUE(IsWindow(hwnd));

  // Ignore in the sysdata.dat box counts as written.
  answers = {0, 1};
  EXPECT_EQ(closeAndTrace(), (std::vector<std::string>{"close: game broken", "close: sysdata 0", "close: windata 1"}));
  EXPECT_FALSE(IsWindow(hwnd));
  frame->SetSettingsSavers(nullptr, nullptr);
  frame->OnTerminate();
}

}  // namespace
