// The hub on the main frame's own window (off-screen): messages and
// commands through the window procedure, the view menu on an attached
// view, and the engine-line drain on the window's own 200 ms timer. One
// frame per process, as in the program.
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
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class HubWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pel::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    frame_ = OVV::MainFrame::GetInstance();
    started_ =
        frame_->OnInitialize() && pel_test::PumpUntil([] { return IsWindowVisible(frame_->GetHwnd()) != FALSE; }, 10s);
  }
  static void TearDownTestSuite() {
    if (frame_->GetHwnd() != nullptr) DestroyWindow(frame_->GetHwnd());
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
    frame_->OnTerminate();
    frame_.reset();
    pel::SetMessageBoxResponder(nullptr);
  }
  void SetUp() override { ASSERT_TRUE(started_) << "the main window could not be made"; }

  static inline std::shared_ptr<OVV::MainFrame> frame_;
  static inline bool started_ = false;
};

struct LineSink : OVV::EngineLineSink_i {
  std::vector<std::wstring> lines;
  void AppendEngineLines(const std::vector<std::wstring>& added) override {
    lines.insert(lines.end(), added.begin(), added.end());
  }
};

// Messages and commands through the window procedure, and the drain on
// the window's own 200 ms timer.
TEST_F(HubWindow, AnswersThroughTheWindowProcedure) {
  auto frame = frame_;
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

}  // namespace
