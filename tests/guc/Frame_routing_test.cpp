// The frame's routing of window messages to components, checked through the
// window procedure with recording components: enter/leave/move order,
// capture, climbing, disabled parents, keys against characters, the wheel,
// presses where only layers lie, and components that go away while their
// own handler runs.
#include <gtest/gtest.h>

#include "core/VTR_Core_Factory.h"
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

class FrameRouting : public guctest::GucFrameTest {
 protected:
  std::shared_ptr<RecordingComponent> Make(const Ptr& parent, const std::string& name, float x, float y, float w,
                                           float h, const wchar_t* hint = L"") {
    auto c = Factory<RecordingComponent>::Create(parent, name, &log_, Point2<float>(x, y), Point2<float>(w, h), hint);
    c->Answer("down", 0);
    c->Answer("up", 0);
    c->Answer("move", 0);
    c->Answer("enter", 0);
    c->Answer("leave", 0);
    c->Answer("wheel", 0);
    c->Answer("keydown", 0);
    c->Answer("keyup", 0);
    return c;
  }
  EventLog Take() {
    EventLog out;
    out.swap(log_);
    return out;
  }

  EventLog log_;
};

TEST_F(FrameRouting, MovesGiveLeaveEnterMoveInOrder) {
  auto a = Make(Level0(), "A", 10, 10, 50, 40);
  auto b = Make(Level0(), "B", 100, 10, 50, 40);
  MouseMove(20, 25);
  EXPECT_EQ(Take(), (EventLog{"A.enter(A,A)=0", "A.move(A,10,15)=0"}));
  EXPECT_EQ(a, VTR::GUC::GetHoveredComponent());
  MouseMove(30, 26);
  EXPECT_EQ(Take(), (EventLog{"A.move(A,20,16)=0"})) << "moving within A gives only a move";
  MouseMove(150, 50);  // B's bottom-right corner counts as inside
  EXPECT_EQ(Take(), (EventLog{"A.leave(A,B)=0", "B.enter(B,B)=0", "B.move(B,50,40)=0"}));
  EXPECT_EQ(b, VTR::GUC::GetHoveredComponent());
  // Onto empty space: B is left and nothing stays hovered.
  MouseMove(200, 200);
  EXPECT_EQ(Take(), (EventLog{"B.leave(B,-)=0"}));
  EXPECT_FALSE(VTR::GUC::GetHoveredComponent());
  MouseMove(210, 200);
  EXPECT_TRUE(Take().empty());
  MouseMove(100, 10);
  EXPECT_EQ(Take(), (EventLog{"B.enter(B,B)=0", "B.move(B,0,0)=0"}));
}

TEST_F(FrameRouting, PressReleaseAndWheelGoToTheHitComponent) {
  auto a = Make(Level0(), "A", 10, 10, 50, 40);
  MouseMove(15, 20);
  Take();
  MouseDown(15, 20, 0);
  MouseUp(16, 21, 0);
  MouseDown(17, 22, 2);
  MouseUp(17, 22, 2);
  MouseDown(17, 22, 1);
  MouseUp(17, 22, 1);
  EXPECT_EQ(Take(), (EventLog{"A.down(A,5,10,0)=0", "A.up(A,6,11,0)=0", "A.down(A,7,12,2)=0", "A.up(A,7,12,2)=0",
                              "A.down(A,7,12,1)=0", "A.up(A,7,12,1)=0"}));
  // The delta word is signed; the key-state word is not.
  Wheel(-120);
  Wheel(120, MK_SHIFT | MK_CONTROL);
  Wheel(-240, 0x8000);
  EXPECT_EQ(Take(), (EventLog{"A.wheel(A,0,-120)=0", "A.wheel(A,12,120)=0", "A.wheel(A,32768,-240)=0"}));
  // A component made under the resting pointer is hit but was never
  // hovered: it is the wheel's source itself.
  MouseMove(200, 100);
  Take();
  auto b = Make(Level0(), "B", 190, 90, 20, 20);
  Wheel(-120);
  EXPECT_EQ(Take(), (EventLog{"B.wheel(B,0,-120)=0"}));
  // Presses where only layers lie reach nobody.
  MouseMove(300, 200);
  Take();
  MouseDown(300, 200);
  MouseUp(300, 200);
  Wheel(-120);
  EXPECT_TRUE(Take().empty());
}

TEST_F(FrameRouting, CapturedComponentGetsEverythingInItsOwnSpace) {
  auto a = Make(Level0(), "A", 10, 10, 50, 40);
  auto b = Make(Level0(), "B", 100, 100, 50, 40);
  MouseMove(20, 20);
  Take();
  VTR::GUC::SetCapture(a);
  MouseMove(120, 110);  // over B, far outside A
  MouseMove(310, 230);
  MouseDown(310, 230);
  MouseUp(-5, -8);
  Wheel(-120);
  EXPECT_EQ(Take(), (EventLog{"A.move(A,110,100)=0", "A.move(A,300,220)=0", "A.down(A,300,220,0)=0",
                              "A.up(A,-15,-18,0)=0", "A.wheel(A,0,-120)=0"}));
  EXPECT_EQ(a, VTR::GUC::GetHoveredComponent()) << "hover does not change while captured";
  VTR::GUC::ReleaseCapture();
  MouseMove(120, 110);
  EXPECT_EQ(Take(), (EventLog{"A.leave(A,B)=0", "B.enter(B,B)=0", "B.move(B,20,10)=0"}));
}

TEST_F(FrameRouting, ResultsClimbToOwnerAndParentAsAnswered) {
  // C lies in P; its event owner is O, which sits at P's place so that the
  // two spaces agree.
  auto p = Make(Level0(), "P", 0, 0, 200, 200);
  auto o = Make(Level0(), "O", 0, 0, 10, 10);
  auto c = Make(p, "C", 20, 20, 40, 40);
  c->Attach(o, 2);
  auto d = Make(p, "D", 100, 20, 40, 40);
  p->Answer("down", 0);
  o->Answer("down", 0);
  struct Case {
    std::shared_ptr<RecordingComponent> target;
    int answer;
    EventLog expect;
  } cases[] = {
      {c, 0, {"C.down(C,5,5,0)=0"}},
      {c, 1, {"C.down(C,5,5,0)=1", "P.down(C,5,5,0)=0"}},
      {c, 2, {"C.down(C,5,5,0)=2", "O.down(C,5,5,0)=0"}},
      // The owner's chain first, then the parent's.
      {c, 3, {"C.down(C,5,5,0)=3", "O.down(C,5,5,0)=0", "P.down(C,5,5,0)=0"}},
      // Owner and parent are the same: delivered once.
      {d, 3, {"D.down(D,5,5,0)=3", "P.down(D,5,5,0)=0"}},
      {d, 2, {"D.down(D,5,5,0)=2", "P.down(D,5,5,0)=0"}},
  };
  for (const Case& k : cases) {
    k.target->Answer("down", k.answer);
    const Point2<float> at = k.target->GetPosition();
    MouseDown(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5);
    std::erase_if(log_, [](const std::string& s) { return s.find(".down(") == std::string::npos; });
    EXPECT_EQ(Take(), k.expect) << k.target->Name() << " answering " << k.answer;
    MouseUp(0, 0);
    Take();
  }
}

TEST_F(FrameRouting, DisabledParentStopsMouseButNotResize) {
  auto p = Make(Level0(), "P", 0, 0, 200, 200);
  auto c = Make(p, "C", 20, 20, 40, 40);
  c->Answer("down", 1);
  c->Answer("resize", 1);
  p->Answer("resize", 0);
  p->SetEnable(false);
  MouseDown(30, 30);
  std::erase_if(log_, [](const std::string& s) { return s.find(".down(") == std::string::npos; });
  EXPECT_EQ(Take(), (EventLog{"C.down(C,10,10,0)=1"}));
  MouseUp(30, 30);
  Take();
  c->SetSize(Point2<float>(50, 50));
  EXPECT_EQ(Take(), (EventLog{"C.resize(C)=1", "P.resize(C)=0"}));
  // A disabled component itself swallows its own events.
  c->SetEnable(false);
  MouseDown(30, 30);
  MouseUp(30, 30);
  EXPECT_TRUE(Take().empty());
}

TEST_F(FrameRouting, KeysGoToTheFocusCharactersOnlyToAnEditControl) {
  auto button = Make(Level0(), "K", 10, 10, 50, 20);
  auto edit = Factory<RecordingEdit>::Create(Level0(), "E", &log_, Point2<float>(10, 50), Point2<float>(100, 20));
  KeyDown('A');
  Char(L'a');
  EXPECT_TRUE(Take().empty()) << "nothing focused";
  VTR::GUC::Component::SetFocus(button);
  KeyDown('A');
  Char(L'a');
  KeyUp('A');
  EXPECT_EQ(Take(), (EventLog{"K.keydown(K,65)=0", "K.keyup(K,65)=0"})) << "the character is dropped";
  VTR::GUC::Component::SetFocus(edit);
  Char(L'b');
  Char(L'あ');
  EXPECT_EQ(Take(), (EventLog{"E.char(E,98)=0", "E.char(E,12354)=0"}));
  VTR::GUC::Component::SetFocus(nullptr);
}

TEST_F(FrameRouting, HandlerThatDetachesItsOwnComponentIsSafe) {
  auto level = Level0();
  const auto before = level->GetChildCount();
  {
    auto a = Make(level, "A", 10, 10, 50, 40);
    a->Answer("down", 3);
    a->hook = [](RecordingComponent& self, const std::string& handler) {
      if (handler == "down") self.Detach(false);
    };
  }
  // Only the tree holds A now: detaching drops the last owner mid-dispatch.
  MouseMove(20, 20);
  MouseDown(20, 20);
  MouseUp(20, 20);
  MouseMove(25, 20);
  EXPECT_EQ(before, level->GetChildCount());
  EXPECT_EQ(Take().front(), "A.enter(A,A)=0");
  // The same from a timer, which the frame calls directly.
  UINT_PTR timer = 0;
  {
    auto t = Make(level, "T", 10, 10, 50, 40);
    t->hook = [](RecordingComponent& self, const std::string& handler) {
      if (handler == "timer") self.Detach(false);
    };
    timer = t->MakeTimerId(3);
  }
  SendMessageW(Hwnd(), WM_TIMER, timer, 0);
  EXPECT_EQ(Take(), (EventLog{"T.timer(3)=0"}));
  EXPECT_EQ(before, level->GetChildCount());
}

TEST_F(FrameRouting, MouseBeforeSetUpDoesNothing) {
  auto bare = std::make_shared<guctest::TestFrame>(guctest::SharedGraphics(), nullptr);
  ASSERT_TRUE(bare->Create(nullptr, {0, 0}, {100, 80}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
  const HWND h = bare->GetHwnd();
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  SendMessageW(h, WM_TIMER, 36889, 0);
  SendMessageW(h, WM_SIZE, 0, MAKELPARAM(100, 80));
  EXPECT_EQ(0, bare->Render());
  EXPECT_FALSE(bare->InitializeLayers(nullptr, guctest::SharedFont(), 2));
  EXPECT_FALSE(bare->InitializeLayers(guctest::SharedGraphics(), guctest::SharedFont(), 0));
  EXPECT_FALSE(bare->GetRoot());
  bare->Destroy();
}

}  // namespace
