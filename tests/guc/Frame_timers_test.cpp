// Timers through the frame: component timers reach their component only
// (also when disabled, never climbing, never a later owner of a dead
// component's id), a component's running timers follow it to another
// frame, the caret timer follows the focus, and the hover timer
// shows the tooltip at cursor + (-2, 18) sized to its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_State.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/RecordingComponent.h"

namespace {

using guctest::EventLog;
using guctest::RecordingComponent;
using guctest::RecordingEdit;
using VTR::Core::Factory;
using VTR::Core::Point2;
using Ptr = std::shared_ptr<VTR::GUC::Component>;

constexpr std::uint32_t kCaret = 36884;
constexpr UINT_PTR kHover = 36889;

class FrameTimers : public guctest::GucFrameTest {
 protected:
  std::shared_ptr<RecordingComponent> Make(const Ptr& parent, const std::string& name, float x, float y, float w,
                                           float h, const wchar_t* hint = L"") {
    return Factory<RecordingComponent>::Create(parent, name, &log_, Point2<float>(x, y), Point2<float>(w, h), hint);
  }
  bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }
  // Pumps until the line is logged, at most the bound.
  bool PumpUntilLogged(const std::string& line, int boundMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!Logged(line) && std::chrono::steady_clock::now() < end) PumpFor(10);
    return Logged(line);
  }
  // Whether the frame window has a live timer of this id (killing it tells).
  bool KillIfLive(UINT_PTR id) { return KillTimer(Hwnd(), id) != FALSE; }

  std::shared_ptr<VTR::GUC::Label> Tooltip() const { return VTR::GUC::HoverState::Get().tooltip; }

  EventLog log_;
};

TEST_F(FrameTimers, ComponentTimersReachOnlyTheirComponent) {
  auto parent = Make(Level0(), "P", 0, 0, 200, 200);
  auto x = Make(parent, "X", 10, 10, 20, 20);
  // Delivered straight: no climbing, also when disabled.
  x->SetEnable(false);
  SendMessageW(Hwnd(), WM_TIMER, x->MakeTimerId(7), 0);
  SendMessageW(Hwnd(), WM_TIMER, x->MakeTimerId(kCaret), 0);
  EXPECT_EQ(log_, (EventLog{"X.timer(7)=0", "X.timer(36884)=0"}));
  log_.clear();
  // Frame-level ids other than the hover timer are nobody's.
  SendMessageW(Hwnd(), WM_TIMER, 1234, 0);
  EXPECT_TRUE(log_.empty());
  // A real timer through the loop.
  x->SetEnable(true);
  EXPECT_EQ(x->MakeTimerId(5), x->StartTimer(5, 10));
  EXPECT_TRUE(PumpUntilLogged("X.timer(5)=0"));
  EXPECT_TRUE(x->StopTimer(5));
}

TEST_F(FrameTimers, DestroyedComponentsTimerNeverReachesTheNextOwnerOfItsId) {
  auto x = Make(Level0(), "X", 10, 10, 20, 20);
  const auto id = x->GetId();
  const UINT_PTR timer = x->StartTimer(9, 10);
  ASSERT_NE(0u, timer);
  x->Detach(false);
  x.reset();
  auto y = Make(Level0(), "Y", 10, 10, 20, 20);
  ASSERT_EQ(id, y->GetId()) << "ids are handed out lowest-free first";
  EXPECT_FALSE(KillIfLive(timer)) << "the dead component's timer was killed with it";
  PumpFor(100);
  EXPECT_TRUE(log_.empty());
}

TEST_F(FrameTimers, RunningTimersMoveWithTheComponentToAnotherFrame) {
  auto other = std::make_shared<guctest::TestFrame>(guctest::SharedGraphics(), nullptr);
  ASSERT_TRUE(other->Create(nullptr, {0, 0}, {100, 80}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
  auto x = Make(Level0(), "X", 10, 10, 20, 20);
  const UINT_PTR timer = x->StartTimer(5, 10);
  ASSERT_NE(0u, timer);
  x->SetFrameWindow(other.get());
  EXPECT_FALSE(KillIfLive(timer)) << "nothing is left on the old window";
  EXPECT_TRUE(PumpUntilLogged("X.timer(5)=0")) << "it runs on the new one";
  // Between frames it waits, and the next frame runs it again.
  x->SetFrameWindow(nullptr);
  EXPECT_FALSE(KillTimer(other->GetHwnd(), timer));
  log_.clear();
  x->SetFrameWindow(frame_.get());
  EXPECT_TRUE(PumpUntilLogged("X.timer(5)=0"));
  // Stopping and destroying reach the window it runs on now.
  x->SetFrameWindow(other.get());
  EXPECT_TRUE(x->StopTimer(5));
  x->StartTimer(6, 10);
  x->SetFrameWindow(frame_.get());
  x->SetFrameWindow(other.get());
  x->Detach(false);
  x.reset();
  EXPECT_FALSE(KillTimer(other->GetHwnd(), timer + 1)) << "the destroyed component's timer went with it";
  EXPECT_FALSE(KillIfLive(timer + 1));
  other->Destroy();
}

TEST_F(FrameTimers, CaretTimerFollowsTheFocus) {
  auto edit = Factory<RecordingEdit>::Create(Level0(), "E", &log_, Point2<float>(10, 50), Point2<float>(100, 20));
  auto other = Make(Level0(), "K", 10, 10, 50, 20);
  const UINT_PTR caret = ((static_cast<UINT_PTR>(edit->GetId()) + 1) << 16) + kCaret;
  VTR::GUC::Component::SetFocus(edit);
  EXPECT_TRUE(PumpUntilLogged("E.timer(36884)=0")) << "the caret blinks every 500 ms";
  edit->ClearDirty();
  VTR::GUC::Component::SetFocus(other);
  EXPECT_FALSE(KillIfLive(caret)) << "losing the focus stops the caret";
  EXPECT_TRUE(edit->IsDirty()) << "and redraws the edit control";
  // A press gives the focus too.
  MouseDown(20, 55);
  MouseUp(20, 55);
  EXPECT_EQ(edit, VTR::GUC::Component::GetFocus());
  EXPECT_TRUE(KillIfLive(caret));
  VTR::GUC::Component::SetFocus(nullptr);
}

TEST_F(FrameTimers, HoverShowsTheHintBelowLeftOfTheCursorOnce) {
  ASSERT_TRUE(Tooltip());
  auto a = Make(Level0(), "A", 40, 30, 80, 20, L"ヒントの文字");
  MouseMove(60, 40);
  // The one real-time check: the component's own move reaction started the
  // 500 ms hover timer.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Tooltip()->IsVisible() && std::chrono::steady_clock::now() < end) PumpFor(20);
  ASSERT_TRUE(Tooltip()->IsVisible());
  EXPECT_EQ(Layer(0)->GetOverlay(), Tooltip()->GetRelative(1)) << "in the hovered level's overlay";
  EXPECT_EQ(Point2<float>(58, 58), Tooltip()->GetPosition());
  EXPECT_TRUE(Tooltip()->GetText() == L"ヒントの文字");
  const auto measured = guctest::SharedFont()->MeasureText(L"ヒントの文字");
  // The Label's extent (text + (2, 1) + frame width 1) plus the margin 6.
  EXPECT_EQ(
      Point2<float>(static_cast<float>(measured.first) + 2 + 1 + 6, static_cast<float>(measured.second) + 1 + 1 + 6),
      Tooltip()->GetSize());
  EXPECT_FALSE(KillIfLive(kHover)) << "the hover timer stops itself";
  MouseMove(61, 40);
  EXPECT_FALSE(Tooltip()->IsVisible()) << "the next move hides it";
  EXPECT_TRUE(KillIfLive(kHover)) << "and starts the delay again";
}

TEST_F(FrameTimers, HoverTimerWithoutAHintOrAfterLeavingShowsNothing) {
  auto plain = Make(Level0(), "A", 10, 10, 50, 20);
  auto hinted = Factory<RecordingComponent>::Create(Layer(1), "H", &log_, Point2<float>(100, 100),
                                                    Point2<float>(50, 20), L"上の層");
  MouseMove(20, 20);
  SendMessageW(Hwnd(), WM_TIMER, kHover, 0);
  EXPECT_FALSE(Tooltip()->IsVisible());
  EXPECT_FALSE(KillIfLive(kHover)) << "killed in every case";
  // Left for empty space before the delay passed: no hint there.
  MouseMove(110, 110);
  MouseMove(300, 10);
  EXPECT_FALSE(KillIfLive(kHover)) << "leaving for empty space drops the pending hint";
  SendMessageW(Hwnd(), WM_TIMER, kHover, 0);
  EXPECT_FALSE(Tooltip()->IsVisible());
  // Over a component of level 1: the hint shows in level 1's overlay.
  MouseMove(120, 105);
  SendMessageW(Hwnd(), WM_TIMER, kHover, 0);
  ASSERT_TRUE(Tooltip()->IsVisible());
  EXPECT_EQ(Layer(1)->GetOverlay(), Tooltip()->GetRelative(1));
  EXPECT_EQ(Point2<float>(118, 123), Tooltip()->GetPosition());
  MouseMove(121, 105);
  EXPECT_FALSE(Tooltip()->IsVisible());
}

}  // namespace
