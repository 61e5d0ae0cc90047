// The basic window: its move-menu button (place, look), the move menu and
// the choices it sends, and the frame name kept in "DisposeForm".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Tag.h"
#include "guc/VTR_GUC_ActiveForm.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Menu.h"
#include "guc/VTR_GUC_State.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/views/OVV_BasicWindow.h"
#include "tests/gui/views/WindowsTestSupport.h"

namespace {

using OVV::BasicWindow;
using VTR::Core::Factory;
using VTR::GUC::PointF;

class BasicWindowTest : public wintest::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // code below would go on with a host that was not set up.
    if (HasFatalFailure()) return;
    view_ = Factory<BasicWindow>::Create(Level0(), PointF(20, 30), PointF(200, 150));
    ASSERT_TRUE(view_);
    view_->SetTitle(VTR::Core::String(L"テスト"));
  }
  void TearDown() override {
    view_.reset();
    WindowsTest::TearDown();
  }

  // The Msg_ChangeSubWindow the host received (menus also broadcast their
  // help texts to every top-level window).
  std::vector<wintest::HostFrame::Received> Moves() const {
    // The matching messages are copied in order of arrival, so the result stays valid after a test
    // clears host_->received.
    std::vector<wintest::HostFrame::Received> out;
    for (const auto& r : host_->received)
      if (r.message == OVV::Msg_ChangeSubWindow) out.push_back(r);
    return out;
  }

  // The button's centre in the frame's client coordinates.
  PointF ButtonCentre() const {
    const PointF at = view_->GetPosition() + view_->GetMoveMenuButton()->GetPosition();
    return PointF(at.x + 8, at.y + 8);
  }

  std::shared_ptr<BasicWindow> view_;
};

TEST_F(BasicWindowTest, ButtonSitsLeftOfTheCloseButtonAndTheViewIsTheClientArea) {
  for (const PointF size : {PointF(200, 150), PointF(321, 97)}) {
    view_->SetSize(size);
    const PointF close = view_->GetCloseButton()->GetPosition();
    const PointF button = view_->GetMoveMenuButton()->GetPosition();
    // The button is 16 wide, so starting 20 to the left of the close button leaves a gap of 4.
    EXPECT_FLOAT_EQ(close.x - 20, button.x);
    EXPECT_FLOAT_EQ(close.y - 1, button.y);
    EXPECT_EQ(PointF(16, 16), view_->GetMoveMenuButton()->GetSize());
    const float fw = view_->GetFrameWidth();
    const float cap = VTR::GUC::GetCaptionHeight();
    const VTR::GUC::RectF v = view_->GetView();
    EXPECT_FLOAT_EQ(fw, v.x);
    EXPECT_FLOAT_EQ(fw + cap, v.y);
    // z and w are the right and bottom edges, not a width and height. Were the frame 4 wide and
    // the caption 20 high, a 200 x 150 window would give the view 4, 24, 196, 146 and a content
    // size of 192 x 122.
    EXPECT_FLOAT_EQ(size.x - fw, v.z);
    EXPECT_FLOAT_EQ(size.y - fw, v.w);
    EXPECT_EQ(PointF(size.x - 2 * fw, size.y - 2 * fw - cap), view_->GetContentSize());
  }
  // A child's resize leaves both alone.
  const PointF button = view_->GetMoveMenuButton()->GetPosition();
  const VTR::GUC::RectF view = view_->GetView();
  auto child = Factory<VTR::GUC::Component>::Create(VTR::GUC::ComponentPtr(view_->GetContentTarget()), PointF(0, 0),
                                                    PointF(10, 10));
  // The button is first put somewhere the layout would not put it. At its normal place, a layout
  // run by OnResize would leave it where it was and the check could not notice.
  view_->GetMoveMenuButton()->SetPosition(PointF(3, 3));
  view_->OnResize(child);
  EXPECT_EQ(PointF(3, 3), view_->GetMoveMenuButton()->GetPosition());
  EXPECT_EQ(view, view_->GetView());
  view_->GetMoveMenuButton()->SetPosition(button);
}

// The button is two mirrored cells of the image strip drawn upside down: an
// arrow pointing down inside a rounded frame, white, blue while hovered. A
// mirrored quad culled as back-facing would draw nothing at all.
TEST_F(BasicWindowTest, ButtonShowsADownwardArrowTintedByItsLook) {
  const PointF c = ButtonCentre();
  const int left = static_cast<int>(c.x) - 8, top = static_cast<int>(c.y) - 8;
  // Light in all three channels, which white passes and the blue of the hovered look does not.
  auto covered = [](const wintest::Rgba& p) { return p.r > 180 && p.g > 180 && p.b > 180; };
  auto rowWidth = [&](const std::vector<std::uint32_t>& px, int y, auto&& test) {
    int n = 0;
    for (int x = left + 3; x <= left + 12; ++x) n += test(PixelAt(px, x, y)) ? 1 : 0;
    return n;
  };
  MouseMove(5, kHeight - 5);
  const std::vector<std::uint32_t> normal = Paint();
  ASSERT_FALSE(normal.empty());
  EXPECT_TRUE(covered(PixelAt(normal, left + 8, top + 4))) << "arrow body below the top edge";
  // A downward arrow narrows towards its tip, so the upper row must have at least three more light
  // pixels than the one seven rows below.
  EXPECT_GT(rowWidth(normal, top + 4, covered), rowWidth(normal, top + 11, covered) + 2) << "wide at the top";
  // The frame's left side, one pixel in from the button's edge.
  int frameLeft = 0;
  // The line may fall on either of two columns, so one light pixel of the pair is enough. Rows top
  // + 5 to top + 10 are six, the count expected below.
  for (int y = top + 5; y <= top + 10; ++y)
    frameLeft += (PixelAt(normal, left + 2, y).r > 150 || PixelAt(normal, left + 3, y).r > 150) ? 1 : 0;
  EXPECT_EQ(6, frameLeft);

  MouseMove(static_cast<int>(c.x), static_cast<int>(c.y));
  const std::vector<std::uint32_t> hovered = Paint();
  const wintest::Rgba p = PixelAt(hovered, left + 8, top + 4);
  EXPECT_GT(p.b, 180);
  EXPECT_LT(p.r, 90);
  EXPECT_LT(p.g, 90);
}

TEST_F(BasicWindowTest, MoveMenuWithoutSubWindowsHoldsTheMainFrameOnly) {
  const PointF c = ButtonCentre();
  Click(static_cast<int>(c.x), static_cast<int>(c.y));
  std::shared_ptr<VTR::GUC::ActiveMenu> menu = BasicWindow::OpenMoveMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(OVV::MID_WinMoveMenu, std::abs(menu->GetMenuId()));
  ASSERT_EQ(1u, menu->GetItems().size());
  EXPECT_EQ(std::wstring(L"メインウィンドウ"), std::wstring(menu->GetItems()[0]->GetCaption().Data()));
  EXPECT_EQ(OVV::MID_ChangeWin_MainFrame, menu->GetItems()[0]->GetMenuId());
  const auto page = menu->GetPopup();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->IsVisible());
  EXPECT_EQ(view_->GetMoveMenuButton(), page->GetRelative(VTR::GUC::kRelationOwner));
  // Just below the button.
  const VTR::GUC::RectF onFrame = page->GetFrameRect();
  // The centre less 8 is the button's left edge and the centre plus 8 its bottom edge; half a
  // pixel is allowed for rounding.
  EXPECT_NEAR(c.x - 8, onFrame.x, 0.5f);
  EXPECT_NEAR(c.y + 8, onFrame.y, 0.5f);

  // A second press makes a new menu; the old one leaves the overlay and
  // goes.
  const auto overlay = view_->GetMasterLayer()->GetOverlay();
  // Counted while the first menu is open. The same count after the second press means that one
  // took the place of the other and nothing piled up.
  const std::uint64_t before = overlay->GetChildCount();
  const std::weak_ptr<VTR::GUC::ActiveMenu> first = menu;
  // The test's own reference has to go, or the weak pointer could not expire.
  menu.reset();
  Click(static_cast<int>(c.x), static_cast<int>(c.y));
  EXPECT_TRUE(BasicWindow::OpenMoveMenu());
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(before, overlay->GetChildCount());
}

TEST_F(BasicWindowTest, ChoosingAnEntrySendsTheTargetFrameToTheHoldingFrame) {
  const PointF c = ButtonCentre();
  Click(static_cast<int>(c.x), static_cast<int>(c.y));
  const auto menu = BasicWindow::OpenMoveMenu();
  ASSERT_TRUE(menu);
  const auto entry = menu->GetItems()[0];
  const std::weak_ptr<VTR::GUC::ActiveForm> page = menu->GetPopup();
  PointF corners[2] = {PointF(0, 0), entry->GetSize()};
  // The entry's corners start in its own coordinates and are converted to those Click takes; the
  // click lands halfway between them, so corners 30, 60 and 130, 80 would give 80, 70.
  VTR::GUC::ConvertPoints(entry.get(), nullptr, corners, 2);
  Click(static_cast<int>((corners[0].x + corners[1].x) / 2), static_cast<int>((corners[0].y + corners[1].y) / 2));
  const auto moves = Moves();
  ASSERT_EQ(1u, moves.size());
  EXPECT_EQ("MainFrame", moves[0].frameName);
  EXPECT_TRUE(moves[0].viewSet);
  EXPECT_FALSE(BasicWindow::OpenMoveMenu()) << "the choice closes the menu";
  // The page may be destroyed or just hidden. expired() is asked first, so lock() is not used on a
  // page that is gone.
  EXPECT_TRUE(page.expired() || !page.lock()->IsVisible());

  // The ids of the sub windows name them; the menu's own id and the one
  // after the last pass on untouched.
  host_->received.clear();
  const struct {
    WPARAM id;
    const char* frame;
  } cases[] = {{OVV::MID_ChangeWin_SubWindow1, "SubWindow1"},
               {OVV::MID_ChangeWin_SubWindow5, "SubWindow5"},
               {OVV::MID_ChangeWin_SubWindow8, "SubWindow8"},
               {OVV::MID_WinMoveMenu, nullptr},
               {OVV::MID_ChangeWin_SubWindow8 + 1, nullptr}};
  for (const auto& k : cases) {
    host_->received.clear();
    const VTR::GUC::EventResult r = view_->OnMessage(view_, WM_COMMAND, k.id, 0);
    if (k.frame != nullptr) {
      ASSERT_EQ(1u, Moves().size()) << k.id;
      EXPECT_EQ(k.frame, Moves()[0].frameName);
      EXPECT_EQ(0, r);
    } else {
      EXPECT_TRUE(Moves().empty()) << k.id;
      // The qualified name calls the base class's version directly, so equal results fit a message
      // that was handed on.
      EXPECT_EQ(view_->VTR::GUC::RenderOwner::OnMessage(view_, WM_COMMAND, k.id, 0), r) << k.id;
    }
  }
}

TEST_F(BasicWindowTest, DisposeFormNamesTheHoldingFrame) {
  VTR::Core::zzz::Tag tag("ViewTest");
  view_->SaveToTag(tag, 0x1);
  VTR::Core::zzz::Tag::Ptr dispose;
  for (auto c = tag.GetFirstChild(); c; c = c->GetNext())
    if (c->GetName() == "DisposeForm") dispose = c;
  ASSERT_TRUE(dispose);
  ASSERT_TRUE(dispose->GetFirstChild());
  EXPECT_EQ("MainFrame", dispose->GetFirstChild()->GetName());
  EXPECT_FALSE(dispose->GetFirstChild()->GetNext());
  EXPECT_EQ("MainFrame", view_->GetHoldingFrameName());
}

// Loading sends the move to the main frame's window, only when the view is
// elsewhere; a tag without a child and other tags do nothing.
TEST_F(BasicWindowTest, LoadingDisposeFormMovesOnlyAViewThatIsElsewhere) {
  const std::shared_ptr<OVV::MainFrame> main = OVV::MainFrame::GetInstance();
  const HWND previous = main->GetHWnd();
  // The message goes to the main frame's window, so that frame borrows the test host's handle for
  // host_ to receive it.
  main->SetHWnd(Hwnd());
  // The child is wrapped in a parent tag before loading, and clearing first means the result holds
  // just what this call sent.
  auto load = [&](VTR::Core::zzz::Tag&& child) {
    VTR::Core::zzz::Tag tag("ViewTest");
    tag.AddChild(std::move(child));
    host_->received.clear();
    view_->LoadFromTag(tag, 0);
    return Moves();
  };
  // The view is already held by MainFrame, so this load has nothing to move.
  EXPECT_TRUE(load(VTR::Core::zzz::Tag("DisposeForm", VTR::Core::zzz::Tag("MainFrame"))).empty());
  EXPECT_TRUE(load(VTR::Core::zzz::Tag("DisposeForm")).empty());
  EXPECT_TRUE(load(VTR::Core::zzz::Tag("Other", VTR::Core::zzz::Tag("SubWindow2"))).empty());
  const auto moved = load(VTR::Core::zzz::Tag("DisposeForm", VTR::Core::zzz::Tag("SubWindow2")));
  // The handle is put back before the assertion, because a failing ASSERT leaves the test at once
  // and the shared main frame would keep this test's window.
  main->SetHWnd(previous);
  ASSERT_EQ(1u, moved.size());
  EXPECT_EQ(OVV::Msg_ChangeSubWindow, moved[0].message);
  EXPECT_EQ("SubWindow2", moved[0].frameName);
}

TEST(FormMargin, IsFour) { EXPECT_FLOAT_EQ(4.0f, OVV::GetFormMargin()); }

}  // namespace
