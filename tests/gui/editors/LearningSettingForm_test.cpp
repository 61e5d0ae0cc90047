// The learning settings form: the side and AI choices, the learning values
// and where they go, start and stop, the counters, and the menu mark, on an
// off-screen host frame with real mouse and keyboard input.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Selector.h"
#include "guc/VTR_GUC_State.h"
#include "gui/editors/OVV_LearningSettingForm.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "tests/gui/views/WindowsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using OVV::LearningSettingForm;
using VTR::GUC::ComponentPtr;
using VTR::GUC::PointF;

// What the main frame's window sees of the form's start and stop.
struct FrameLog {
  // One start or stop message as it arrived. The names are copied, so later changes to the players
  // do not alter the entry.
  struct Seen {
    UINT message;
    bool duringClick;
    std::string first, second;  // the players' AI names at that moment
  };
  std::vector<Seen> seen;
  // Raised by the test around a click, and copied into each entry to tell whether the message was
  // handled before the flag came down again.
  bool inClick = false;
};
// A window procedure has no access to the fixture, so it finds the running test's log here. Null
// means nobody is listening.
FrameLog* gLog = nullptr;

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only start and stop are logged, and only while a log is set; everything else gets the system's
  // default handling, including the messages that create and destroy the window.
  if (gLog != nullptr && (message == OVV::Msg_LearningStart || message == OVV::Msg_LearningStop)) {
    const auto game = OVV::GameManager::GetInstance();
    gLog->seen.push_back({message, gLog->inClick, game->GetPlayer(0).GetAIName(), game->GetPlayer(1).GetAIName()});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Hosts one form over a scratch root. The AI list, evaluation manager, game manager and main frame
// are shared by the whole process, so what a test changes in them is put back or blanked in
// TearDown.
class LearningFormTest : public wintest::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    if (HasFatalFailure()) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() / ("pel_lform_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "engine" / "aip");
    OVV::GameManager::GetInstance()->SetRootDirectory(root_.wstring() + L"/");
    ai_ = OVV::AIParamListManager::GetInstance();
    ai_->Clear();
    eva_ = OVV::EvaluationEditManager::GetInstance();
    // Taken before the defaults go in. TearDown relies on this order: append, multiply, decay.
    saved_ = {eva_->GetLearningAppend(), eva_->GetLearningMultiply(), eva_->GetLearningDecay()};
    // Set before the form is created, so that values left by an earlier test cannot affect what
    // the form starts with.
    eva_->SetLearningAppend(OVV::EvaluationEditManager::kDefaultAppend);
    eva_->SetLearningMultiply(OVV::EvaluationEditManager::kDefaultMultiply);
    eva_->SetLearningDecay(OVV::EvaluationEditManager::kDefaultDecay);
    form_ = VTR::Core::Factory<LearningSettingForm>::Create(Level0(), PointF(10, 10), PointF(-1, -1));
    ASSERT_TRUE(form_);
    PumpPending();
  }
  void TearDown() override {
    // The log is a member of this fixture, so the pointer is dropped before the window goes and
    // before the fixture itself does.
    gLog = nullptr;
    // The main frame gives up the handle before the window is destroyed, so it is not left holding
    // a dead one.
    OVV::MainFrame::GetInstance()->SetHWnd(nullptr);
    if (frameWindow_ != nullptr) DestroyWindow(frameWindow_);
    if (form_) form_->DetachSubtree(false);
    form_.reset();
    ai_->Clear();
    eva_->SetLearningAppend(saved_[0]);
    eva_->SetLearningMultiply(saved_[1]);
    eva_->SetLearningDecay(saved_[2]);
    // Choosing an AI in the form writes its name to the player record, which outlives the form.
    for (int side : {0, 1}) OVV::GameManager::GetInstance()->GetPlayer(side).SetAIName("");
    OVV::GameManager::GetInstance()->SetRootDirectory(L"");
    std::error_code ec;
    fs::remove_all(root_, ec);
    WindowsTest::TearDown();
  }
  // The main frame's messages go to a window of the test's own.
  void RouteFrameMessages() {
    // A window class stays registered for the life of the process, and registering the same name
    // twice fails, so this happens once however many tests call it.
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = FrameProc;
      wc.lpszClassName = L"PelLearningFrameTarget";
      ASSERT_NE(RegisterClassExW(&wc), 0);
      registered = true;
    }
    // A parent of HWND_MESSAGE makes a message-only window: it is never shown and needs no size,
    // but it receives sent and posted messages.
    frameWindow_ =
        CreateWindowExW(0, L"PelLearningFrameTarget", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(frameWindow_, nullptr);
    OVV::MainFrame::GetInstance()->SetHWnd(frameWindow_);
    gLog = &log_;
  }
  // Takes a point in c's own coordinates to the frame's, which is what the mouse helpers expect.
  PointF ToFrame(const ComponentPtr& c, const PointF& p) {
    PointF q[1] = {p};
    VTR::GUC::ConvertPoints(c.get(), nullptr, q, 1);
    return q[0];
  }
  void ClickAt(const PointF& p) {
    Click(static_cast<int>(p.x), static_cast<int>(p.y));
    // Posted messages are handled before this returns. A test that must see the state before that
    // calls Click itself.
    PumpPending();
  }
  void ClickOn(const ComponentPtr& c) { ClickAt(ToFrame(c, c->GetSize() * 0.5f)); }
  // Opens the selector's list and clicks its row.
  void Choose(const std::shared_ptr<VTR::GUC::CaptionSelector>& selector, int row) {
    // Works with real clicks: the first opens the list, the second picks the row, and the list has
    // to be closed again afterwards.
    const auto s = selector->GetSelector();
    ClickOn(s);
    const auto list = s->GetList();
    ASSERT_TRUE(list->IsVisible());
    // Rows are taken as 20 high, and the extra 10 aims at the middle of one. Row 2 is hit 50 below
    // the list's frame and padding.
    const float y = list->GetFrameWidth() + VTR::GUC::GetPadding() + 20.0f * static_cast<float>(row) + 10;
    ClickAt(ToFrame(list, PointF(40, y)));
    ASSERT_FALSE(list->IsVisible());
  }
  void TypeInto(const std::shared_ptr<VTR::GUC::CaptionNumBox>& box, const std::wstring& text) {
    // The range 0 to -1 covers the whole text, so typing 3 over 1.2 leaves 3.
    box->GetNumBox()->SetSelection(0, -1);
    VTR::GUC::Component::SetFocus(box->GetNumBox());
    for (wchar_t c : text) SendMessageW(Hwnd(), WM_CHAR, static_cast<WPARAM>(c), 1);
    // Focus is let go so that later keys do not land in this box.
    VTR::GUC::Component::SetFocus(nullptr);
  }
  static std::wstring Text(const std::shared_ptr<VTR::GUC::CaptionMessage>& counter) {
    return counter->GetMessage()->GetText().Str();
  }

  fs::path root_;
  std::shared_ptr<OVV::AIParamListManager> ai_;
  std::shared_ptr<OVV::EvaluationEditManager> eva_;
  std::array<float, 3> saved_{};
  std::shared_ptr<LearningSettingForm> form_;
  HWND frameWindow_ = nullptr;
  FrameLog log_;
};

TEST_F(LearningFormTest, BuildsItsControlsAndHandsItsValuesToTheLearning) {
  EXPECT_EQ(L"強化学習", form_->GetTitle().Str());
  EXPECT_EQ(L"開始", form_->GetStartButton()->GetText().Str());
  EXPECT_EQ(L"停止", form_->GetStopButton()->GetText().Str());
  // The side is a set of bits, 1 and 2 for the single sides, so 3 is both.
  EXPECT_EQ(3, form_->GetLearningSide());
  EXPECT_TRUE(form_->IsSaveRecordChecked());
  // Compared as doubles, so the form has to keep full precision: 0.3 passed through a float
  // becomes about 0.30000001 and would fail. The manager's own values are floats and are compared
  // as such.
  EXPECT_DOUBLE_EQ(0.3, form_->GetAppendValue());
  EXPECT_DOUBLE_EQ(1.2, form_->GetMultiplyValue());
  EXPECT_DOUBLE_EQ(0.95, form_->GetDecayValue());
  // What the form shows is what the first learning game uses.
  EXPECT_FLOAT_EQ(0.3f, eva_->GetLearningAppend());
  EXPECT_FLOAT_EQ(1.2f, eva_->GetLearningMultiply());
  EXPECT_FLOAT_EQ(0.95f, eva_->GetLearningDecay());
  for (const auto& [counter, caption] :
       {std::pair{form_->GetGameCounter(), L"対局数"}, std::pair{form_->GetFirstWinsCounter(), L"先手勝利数"},
        std::pair{form_->GetSecondWinsCounter(), L"後手勝利数"}, std::pair{form_->GetDrawsCounter(), L"引き分け数"}})
    EXPECT_EQ(caption, counter->GetCaption()->GetText().Str());

  // Start and stop side by side, every other control across the content,
  // the counters stacked without a gap; nothing outside the window.
  const auto box = form_->GetContentContainer();
  const float w = box->GetSize().x;
  // The two buttons leave 4 between them around the middle, and 4 at the right edge. With a
  // content width of 200, start ends at 98, stop begins at 102 and ends at 196.
  EXPECT_FLOAT_EQ(w * 0.5f - 2, form_->GetStartButton()->GetRect().z);
  EXPECT_FLOAT_EQ(w * 0.5f + 2, form_->GetStopButton()->GetRect().x);
  EXPECT_FLOAT_EQ(w - 4, form_->GetStopButton()->GetRect().z);
  EXPECT_FLOAT_EQ(w - 4, form_->GetDecayBox()->GetRect().z);
  // The bottom of one counter is the top of the next.
  EXPECT_FLOAT_EQ(form_->GetGameCounter()->GetRect().w, form_->GetFirstWinsCounter()->GetRect().y);
  EXPECT_LE(form_->GetDrawsCounter()->GetRect().w, box->GetSize().y);
  // After widening, the size is read from the container again, since w still holds the old width.
  form_->SetSize(PointF(form_->GetSize().x + 100, form_->GetSize().y));
  EXPECT_FLOAT_EQ(box->GetSize().x - 4, form_->GetSecondAISelector()->GetRect().z);
  EXPECT_FLOAT_EQ(box->GetSize().x - 4, form_->GetStopButton()->GetRect().z);
}

TEST_F(LearningFormTest, TheSideSelectorSetsTheSideFlags) {
  // Row 0 comes last on purpose of the check: the form starts at 3, so going 1, 2, 3 makes every
  // pick change the value.
  const struct { int row, side; } cases[] = {{1, 1}, {2, 2}, {0, 3}};
  for (const auto& c : cases) {
    Choose(form_->GetSideSelector(), c.row);
    EXPECT_EQ(c.side, form_->GetLearningSide()) << c.row;
  }
}

TEST_F(LearningFormTest, ValueBoxesFeedTheLearningTypedAsTypedSetClamped) {
  // Typed: stored as typed, out of range or not.
  TypeInto(form_->GetMultiplyBox(), L"3");
  // 3 is above the 2 that the box allows when set by program, yet typing keeps it.
  EXPECT_DOUBLE_EQ(3.0, form_->GetMultiplyValue());
  EXPECT_FLOAT_EQ(3.0f, eva_->GetLearningMultiply());
  TypeInto(form_->GetAppendBox(), L"0.5");
  EXPECT_FLOAT_EQ(0.5f, eva_->GetLearningAppend());
  // Set by the settings file: clamped by the box, and followed.
  const struct {
    // Each case pairs a setter of the form with the manager's getter, so the check covers the
    // whole way from one to the other. 3.0 comes out as 2.0, 0.0 as 0.001 and 0.05 as 0.1, while
    // 1.5 is within range and passes unchanged.
    void (LearningSettingForm::*set)(double);
    double value, shown;
    float (OVV::EvaluationEditManager::*read)() const;
  } cases[] = {
      {&LearningSettingForm::SetMultiplyValue, 3.0, 2.0, &OVV::EvaluationEditManager::GetLearningMultiply},
      {&LearningSettingForm::SetMultiplyValue, 1.5, 1.5, &OVV::EvaluationEditManager::GetLearningMultiply},
      {&LearningSettingForm::SetAppendValue, 0.0, 0.001, &OVV::EvaluationEditManager::GetLearningAppend},
      {&LearningSettingForm::SetDecayValue, 0.05, 0.1, &OVV::EvaluationEditManager::GetLearningDecay},
  };
  for (const auto& c : cases) {
    ((*form_).*c.set)(c.value);
    EXPECT_FLOAT_EQ(static_cast<float>(c.shown), ((*eva_).*c.read)()) << c.value;
  }

  // The record check: by program and by a click.
  form_->SetSaveRecordCheck(false);
  EXPECT_FALSE(form_->IsSaveRecordChecked());
  // The check was just cleared by program, so one click has to turn it on again.
  ClickOn(form_->GetSaveRecordButton());
  EXPECT_TRUE(form_->IsSaveRecordChecked());
}

TEST_F(LearningFormTest, AIChoicesAreRefilledKeepingTheChosenNamesAsUtf8) {
  // Added out of order on purpose: sorted they are a, b, 速い, which puts them in rows 0, 1 and 2.
  for (const char* name : {"b", "速い", "a"}) ASSERT_TRUE(ai_->Add(name));
  form_->RefreshAIList();
  // Name order, nothing chosen yet.
  ASSERT_EQ(3, form_->GetFirstAISelector()->Count());
  EXPECT_EQ(L"a", form_->GetFirstAISelector()->ItemText(0).Str());
  EXPECT_EQ(L"速い", form_->GetSecondAISelector()->ItemText(2).Str());
  EXPECT_EQ("", form_->GetAIName(0));
  EXPECT_EQ("", form_->GetAIName(1));

  Choose(form_->GetFirstAISelector(), 2);
  Choose(form_->GetSecondAISelector(), 0);
  EXPECT_EQ("速い", form_->GetAIName(0));
  EXPECT_EQ("a", form_->GetAIName(1));
  // A choice reaches the player record at once.
  EXPECT_EQ("速い", OVV::GameManager::GetInstance()->GetPlayer(0).GetAIName());
  EXPECT_EQ("a", OVV::GameManager::GetInstance()->GetPlayer(1).GetAIName());

  // The new name sorts before 速い and moves it from row 2 to row 3. A choice remembered by row
  // would now read c, so this shows that it is kept by name.
  ASSERT_TRUE(ai_->Add("c"));
  form_->RefreshAIList();
  EXPECT_EQ(4, form_->GetFirstAISelector()->Count());
  EXPECT_EQ("速い", form_->GetAIName(0));
  EXPECT_EQ("a", form_->GetAIName(1));
  // The second side's choice is gone from the list, so it becomes empty instead of sliding to b,
  // the new row 0. The first side keeps its name although its row moves back to 2.
  ASSERT_TRUE(ai_->Delete("a"));
  form_->RefreshAIList();
  EXPECT_EQ("速い", form_->GetAIName(0));
  EXPECT_EQ("", form_->GetAIName(1));
}

TEST_F(LearningFormTest, StartSetsTheNamesAndWaitsStopReturnsAtOnce) {
  RouteFrameMessages();
  for (const char* name : {"x", "y"}) ASSERT_TRUE(ai_->Add(name));
  form_->RefreshAIList();
  // Chosen against the list's order, so that swapped sides or a fallback to the first row would
  // show up in the logged names.
  form_->GetFirstAISelector()->SelectText(L"y");
  form_->GetSecondAISelector()->SelectText(L"x");

  // The flag stays up through all of ClickOn, which also pumps the queue, so it covers the click
  // and that pump together.
  log_.inClick = true;
  ClickOn(form_->GetStartButton());
  log_.inClick = false;
  ASSERT_EQ(1u, log_.seen.size());
  EXPECT_EQ(static_cast<UINT>(OVV::Msg_LearningStart), log_.seen[0].message);
  EXPECT_TRUE(log_.seen[0].duringClick);
  EXPECT_EQ("y", log_.seen[0].first);
  EXPECT_EQ("x", log_.seen[0].second);

  // The stop is posted: nothing during the click, handled from the queue.
  const PointF stop = ToFrame(form_->GetStopButton(), form_->GetStopButton()->GetSize() * 0.5f);
  // Plain Click is used here because ClickOn would pump the queue while the flag is still up, and
  // the posted stop would then be logged as part of the click.
  log_.inClick = true;
  Click(static_cast<int>(stop.x), static_cast<int>(stop.y));
  log_.inClick = false;
  // Still only the start entry: the stop is waiting in the queue until the next pump.
  EXPECT_EQ(1u, log_.seen.size());
  PumpPending();
  ASSERT_EQ(2u, log_.seen.size());
  EXPECT_EQ(static_cast<UINT>(OVV::Msg_LearningStop), log_.seen[1].message);
  EXPECT_FALSE(log_.seen[1].duringClick);
}

TEST_F(LearningFormTest, CountersFollowTheEvaluationListOnAnyRedraw) {
  // The counts belong to the shared manager and are not reset by the fixture, so the test measures
  // from wherever they stand.
  const int games = eva_->GetGameCount(), first = eva_->GetFirstWins(), second = eva_->GetSecondWins();
  eva_->CountGame();
  eva_->CountFirstWin();
  eva_->CountGame();
  eva_->CountGame();
  eva_->CountSecondWin();
  // A control inside redraws: the form refreshes its counters.
  form_->GetFirstAISelector()->Redraw();
  EXPECT_EQ(std::to_wstring(games + 3), Text(form_->GetGameCounter()));
  EXPECT_EQ(std::to_wstring(first + 1), Text(form_->GetFirstWinsCounter()));
  EXPECT_EQ(std::to_wstring(second + 1), Text(form_->GetSecondWinsCounter()));
  // Draws are the games that neither side won. Counting from zero, 3 games with one win each leave
  // 1.
  EXPECT_EQ(std::to_wstring(games + 3 - first - 1 - second - 1), Text(form_->GetDrawsCounter()));
  // And it paints them.
  const auto pixels = Paint();
  ASSERT_FALSE(pixels.empty());
}

TEST_F(LearningFormTest, ShowingAndHidingMarksTheMenuItem) {
  // Drops what the host recorded while the form was being built, so only the two changes below are
  // counted.
  host_->received.clear();
  form_->SetVisible(false);
  form_->SetVisible(true);
  std::vector<WPARAM> marks;
  for (const auto& r : host_->received)
    if (r.message == OVV::Msg_CheckMenu) marks.push_back(r.wParam);
  // Hiding and showing send the same id, so wParam names the menu item and not the new state.
  EXPECT_EQ((std::vector<WPARAM>{OVV::MID_View_Window_Learning, OVV::MID_View_Window_Learning}), marks);
}

}  // namespace
