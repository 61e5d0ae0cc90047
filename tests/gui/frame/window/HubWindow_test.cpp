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
#include "gui/views/OVV_RecordViewer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "platform/testing.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Drives the program's main frame through its real window procedure and checks the effect on the
// game manager, the title, the record view and the engine-line sink. The suite makes the frame
// once and both tests share it, along with the game manager singleton, so each test sets the
// position and mode it needs and puts back what it attached. Sent messages are handled before the
// call returns and are checked at once; posted messages and timer work need the message loop
// pumped first.
class HubWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Answers each message box with OK, since nobody is there to press a button and a modal box
    // would stall the run.
    pel::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    frame_ = OVV::MainFrame::GetInstance();
    // The pump runs only if initialization succeeded; the window becomes visible later, from the
    // message loop.
    started_ =
        frame_->OnInitialize() && pel_test::PumpUntil([] { return IsWindowVisible(frame_->GetHwnd()) != FALSE; }, 10s);
  }
  static void TearDownTestSuite() {
    // The window ends while the responder is still set, so a box raised during closing is answered
    // too.
    pel_test::EndMainFrameWindow(frame_);
    pel::SetMessageBoxResponder(nullptr);
  }
  // A fatal failure here skips the test body, so no test touches a frame that never came up.
  void SetUp() override { ASSERT_TRUE(started_) << "the main window could not be made"; }

  static inline std::shared_ptr<OVV::MainFrame> frame_;
  static inline bool started_ = false;
};

// Batches are appended, so lines arriving over several timer ticks stay in order in one list.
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
  // Three moves leave the record at index 3, so the commands below step it to 0, then 1, then back
  // to 3.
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
  // Both scores arrive in thousandths: 1000 becomes 1.0 in slot 0, and -250 becomes -0.25 in slot
  // 1 for player 0 and 0.25 for player 1. The exact comparison works because -0.25 has an exact
  // float form.
  PostMessageW(hwnd, OVV::Msg_SetupScore, 1000, static_cast<LPARAM>(-250));
  ASSERT_TRUE(pel_test::PumpUntil([&] { return gm->GetPlayer(0).GetScoreValue(1) == -0.25f; }, 5s));
  EXPECT_FLOAT_EQ(gm->GetPlayer(1).GetScoreValue(1), 0.25f);
  EXPECT_FLOAT_EQ(gm->GetPlayer(0).GetScoreValue(0), 1.0f);
  gm->SetSubState(0);

  // The view menu flips the view with the command's UserID, wherever it is.
  const std::shared_ptr<OVV::BasicWindow> record = frame->recordViewer;
  ASSERT_TRUE(record);
  ASSERT_EQ("ViewRecord", record->GetUserID());
  const bool shown = record->IsVisible();
  SendMessageW(hwnd, WM_COMMAND, OVV::MID_View_Window_Record, 0);
  EXPECT_EQ(record->IsVisible(), !shown);
  // Another view's command must leave this one alone; the third command then restores the
  // visibility the test began with.
  SendMessageW(hwnd, WM_COMMAND, OVV::MID_View_Window_Values, 0);
  EXPECT_EQ(record->IsVisible(), !shown);
  SendMessageW(hwnd, WM_COMMAND, OVV::MID_View_Window_Record, 0);
  EXPECT_EQ(record->IsVisible(), shown);

  auto sink = std::make_shared<LineSink>();
  frame->SetEngineLineSink(sink);
  auto cache = std::make_shared<OV::USI_MessageCache>(nullptr);
  gm->GetPlayer(1).SetMessageCache(cache);
  // The escaped bytes are UTF-8 for the two characters expected below, so this also checks the
  // conversion to wide text.
  cache->Push("C1:info string \xE5\xBE\x8C\xE6\x89\x8B\n");
  EXPECT_TRUE(pel_test::PumpUntil([&] { return !sink->lines.empty(); }, 5s));
  EXPECT_EQ(sink->lines, std::vector<std::wstring>{L"C1:info string 後手\n"});
  // Frame and player outlive this test, so both are detached from its objects.
  frame->SetEngineLineSink(nullptr);
  gm->GetPlayer(1).SetMessageCache(nullptr);
}

// The record view in the program's frame: Msg_UpdateRecord rebuilds its
// rows only after a change, Msg_SelectRecordIdx selects the row and shows
// its position, and a real press on a row goes the same way.
TEST_F(HubWindow, RecordViewFollowsTheRecordAndTheChosenRow) {
  auto frame = frame_;
  const HWND hwnd = frame->GetHwnd();
  auto gm = OVV::GameManager::GetInstance();
  ASSERT_TRUE(frame->recordViewer);
  const auto& list = frame->recordViewer->GetListBox();
  ASSERT_TRUE(list);
  frame->recordViewer->SetVisible(true);
  frame->recordViewer->BringToFront(false);

  gm->SetStartPosition(0);
  gm->SetGameMode(OVV::GameManager::kModeEdit);
  ASSERT_TRUE(gm->PlayMove(OV::RecordMove(OV::Move::Board(6, 6, 6, 5, 0, false), 0, 0)));
  ASSERT_TRUE(gm->PlayMove(OV::RecordMove(OV::Move::Board(2, 2, 2, 3, 1, false), 0, 0)));
  SendMessageW(hwnd, OVV::Msg_UpdateRecord, 0, 0);
  // Two moves give three rows, because row 0 is the start position; row n shows the position after
  // n moves.
  ASSERT_EQ(3u, list->GetCount());
  EXPECT_TRUE(list->IsSelectedAt(2));
  // Kept to compare identity: a rebuild would put a different object in row 0.
  const VTR::GUC::ComponentPtr start = list->GetItem(0);
  SendMessageW(hwnd, OVV::Msg_UpdateRecord, 0, 0);
  EXPECT_EQ(start, list->GetItem(0)) << "nothing changed: nothing rebuilt";

  // A copy, so the expected positions don't depend on the record being stepped below.
  const OV::GameRecord played = gm->GetRecord();
  SendMessageW(hwnd, OVV::Msg_SelectRecordIdx, 1, 0);
  EXPECT_TRUE(list->IsSelectedAt(1));
  EXPECT_FALSE(list->IsSelectedAt(2));
  EXPECT_EQ(1u, gm->GetRecord().CurrentIndex());
  EXPECT_TRUE(gm->GetPosition() == played.Data().PositionAt(1));

  // The start row pressed with the mouse, in the window's client space.
  const VTR::GUC::ComponentPtr row = list->GetItem(0);
  const VTR::GUC::RectF r = row->GetRect();
  VTR::GUC::PointF corners[2] = {VTR::GUC::PointF(r.x, r.y), VTR::GUC::PointF(r.z, r.w)};
  // The row's rectangle is in its owner's space, while mouse messages carry window client
  // coordinates, so both corners are converted.
  VTR::GUC::ConvertPoints(row->GetRelative(VTR::GUC::kRelationOwner).get(), nullptr, corners, 2);
  // Ten units in from the left edge and halfway down: corners at y 40 and 60 would give 50.
  const int x = static_cast<int>(corners[0].x + 10), y = static_cast<int>((corners[0].y + corners[1].y) / 2);
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  // Row 1 was selected before, so a press that missed would fail here.
  EXPECT_TRUE(list->IsSelectedAt(0));
  EXPECT_EQ(0u, gm->GetRecord().CurrentIndex());
  EXPECT_TRUE(gm->GetPosition() == played.Data().PositionAt(0));
  gm->SetGameMode(OVV::GameManager::kModeNone);
}

}  // namespace
