// Pop-up pages on the test frame: placement and fitting, the auto-close
// tick, chains, the one-open-page rule, the form manager's pin, and pages
// that go with their owners.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GucTestFrame.h"
#include "RecordingComponent.h"
#include "guc/VTR_GUC_ActiveForm.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_State.h"

namespace {

using VTR::Core::Factory;
using VTR::GUC::ActiveForm;
using VTR::GUC::ActiveFormManager;
using VTR::GUC::ActiveManageComponent;
using VTR::GUC::Component;
using VTR::GUC::GucMessage;
using VTR::GUC::PointF;

// Fixture for the page tests. Every recording component made through MakeOwner writes to the one
// log_, so a test can count what its owners were told.
class ActiveFormTest : public guctest::GucFrameTest {
 protected:
  std::shared_ptr<guctest::RecordingComponent> MakeOwner(const std::string& name, PointF pos, PointF size) {
    return Factory<guctest::RecordingComponent>::Create(Level0(), name, &log_, pos, size);
  }
  // Looks for the id between a comma and the closing bracket, so it has to be the last argument of
  // the logged message. The two delimiters keep id 12 from matching 112 or 120.
  int CountMessages(std::uint32_t id) const {
    int n = 0;
    for (const auto& line : log_)
      if (line.find("message(") != std::string::npos && line.find("," + std::to_string(id) + ")") != std::string::npos)
        ++n;
    return n;
  }
  guctest::EventLog log_;
};

TEST_F(ActiveFormTest, PlacesByCodeAndFitsIntoTheClientArea) {
  struct Case {
    const char* what;
    PointF ownerPos;
    int code;
    PointF pagePos;  // given before showing (codes outside 1-8 keep it)
    // Relative to the owner, not to the client area: an owner at x 290 with a page at -30 puts the
    // page at 260..290.
    PointF expected;
  };
  // Owner 40 x 20, page 30 x 50, client 320 x 240.
  const Case cases[] = {
      {"left tops", {100, 100}, 1, {0, 0}, {-30, 0}},
      {"left bottoms", {100, 100}, 2, {0, 0}, {-30, -30}},
      {"right tops", {100, 100}, 3, {0, 0}, {40, 0}},
      {"right bottoms", {100, 100}, 4, {0, 0}, {40, -30}},
      {"above right", {100, 100}, 5, {0, 0}, {10, -50}},
      {"above left", {100, 100}, 6, {0, 0}, {0, -50}},
      {"below right", {100, 100}, 7, {0, 0}, {10, 20}},
      {"below left", {100, 100}, 8, {0, 0}, {0, 20}},
      {"code 0 keeps", {100, 100}, 0, {7, 9}, {7, 9}},
      {"code 9 keeps", {100, 100}, 9, {-7, 3}, {-7, 3}},
      {"right flips left", {290, 100}, 3, {0, 0}, {-30, 0}},
      {"left flips right", {10, 100}, 1, {0, 0}, {40, 0}},
      {"below rises to the owner's bottom", {100, 210}, 8, {0, 0}, {0, -30}},
      {"below right slides in", {300, 100}, 7, {0, 0}, {-10, 20}},
      {"above pushed to the client top", {100, 10}, 6, {0, 0}, {0, -10}},
      {"side pushed up from the bottom", {100, 220}, 3, {0, 0}, {40, -30}},
      {"kept position fitted", {100, 100}, 0, {250, 0}, {190, 0}},
      {"fit landing at (0, 0)", {0, 0}, 9, {-10, -10}, {0, 0}},
  };
  // Worked numbers: "right flips left" would cover 330..360 of a 320 wide client, so it goes to
  // the other side. "Below right slides in" would cover 310..340 and moves 20 left, from 10 to
  // -10. "Below rises" would end at 280 of 240, so its lower edge goes to the owner's bottom at
  // 230, which is 180 - 210 = -30.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto owner = MakeOwner("owner", c.ownerPos, {40, 20});
    auto page = Factory<ActiveForm>::Create(owner, c.code);
    ASSERT_TRUE(page);
    EXPECT_EQ(Layer(0)->GetOverlay(), page->GetParent());
    // The page is a child of the layer's overlay, so its owner is reachable only as a relation and
    // not as its parent.
    EXPECT_EQ(owner, page->GetRelative(VTR::GUC::kRelationOwner));
    EXPECT_FALSE(page->IsVisible());
    // Size and position are set while the page is hidden, because the placement under test is done
    // by the showing and needs both.
    page->SetSize({30, 50});
    page->SetPosition(c.pagePos);
    page->SetVisible(true);
    EXPECT_FLOAT_EQ(c.expected.x, page->GetPosition().x);
    EXPECT_FLOAT_EQ(c.expected.y, page->GetPosition().y);
    page->SetVisible(false);
    // Page and owner sit under different parents, so each is detached by itself before the next
    // case builds its own pair.
    page->DetachSubtree(false);
    owner->DetachSubtree(false);
  }
}

TEST_F(ActiveFormTest, FiveTicksAwayCloseFourAndOneNearDoNot) {
  auto owner = MakeOwner("owner", {100, 100}, {40, 20});
  auto page = Factory<ActiveForm>::Create(owner, 3);
  page->SetSize({30, 50});
  page->SetVisible(true);
  ASSERT_EQ(1u, page->GetOpenFormList()->size());
  MouseMove(5, 230);  // away from both
  // The ticks are called by hand, so the count is exact: four away ticks leave it at 4, one short
  // of closing.
  for (int i = 0; i < 4; ++i) page->OnTimer(GucMessage::TimerFormAutoClose);
  EXPECT_EQ(4, page->GetCloseTicks());
  MouseMove(150, 110);  // on the page (140..170, 100..150)
  page->OnTimer(GucMessage::TimerFormAutoClose);
  EXPECT_EQ(0, page->GetCloseTicks());
  MouseMove(100, 100);  // the owner's corner: edges count
  page->OnTimer(GucMessage::TimerFormAutoClose);
  EXPECT_EQ(0, page->GetCloseTicks());
  MouseMove(5, 230);
  log_.clear();
  // Nine away ticks have now passed in all, yet the page is still open, since the ticks near it
  // set the count back to 0. Only the fifth in a row closes it.
  for (int i = 0; i < 4; ++i) page->OnTimer(GucMessage::TimerFormAutoClose);
  EXPECT_TRUE(page->IsVisible());
  page->OnTimer(GucMessage::TimerFormAutoClose);
  EXPECT_FALSE(page->IsVisible());
  EXPECT_EQ(1, CountMessages(GucMessage::FormClosed));
  EXPECT_TRUE(page->GetOpenFormList()->empty());
  // Hiding a hidden page reports nothing.
  page->SetVisible(false);
  EXPECT_EQ(1, CountMessages(GucMessage::FormClosed));
}

TEST_F(ActiveFormTest, ClosesInRealTimeOnceTheCursorStaysAway) {
  auto owner = MakeOwner("owner", {100, 100}, {40, 20});
  auto page = Factory<ActiveForm>::Create(owner, 3);
  page->SetSize({30, 50});
  page->SetVisible(true);
  MouseMove(5, 230);
  // The page's own timer drives this test. The two pumps only bracket the closing time, so the
  // test does not depend on the exact tick length.
  PumpFor(250);
  EXPECT_TRUE(page->IsVisible());
  PumpFor(800);
  EXPECT_FALSE(page->IsVisible());
}

TEST_F(ActiveFormTest, SubPageAndParentPageKeepEachOtherOpen) {
  auto owner = MakeOwner("owner", {20, 20}, {40, 20});
  auto top = Factory<ActiveForm>::Create(owner, 8);
  top->SetSize({60, 60});
  // The sub-page's owner lies on the top page at (20, 40)-(80, 60). This makes the two pages a
  // chain, and they share one open-form list.
  auto inner = Factory<guctest::RecordingComponent>::Create(top, "inner", &log_, PointF(0, 0), PointF(60, 20));
  auto sub = Factory<ActiveForm>::Create(inner, 3);
  sub->SetSize({50, 50});
  EXPECT_EQ(top->GetOpenFormList(), sub->GetOpenFormList());
  top->SetVisible(true);  // (20, 40)-(80, 100)
  sub->SetVisible(true);  // (80, 40)-(130, 90)
  EXPECT_EQ(2u, top->GetOpenFormList()->size());
  MouseMove(120, 60);  // on the sub-page only
  // Six ticks are one more than closes a lone page, so only the cursor on the sub-page can be
  // holding the top page open.
  for (int i = 0; i < 6; ++i) top->OnTimer(GucMessage::TimerFormAutoClose);
  EXPECT_TRUE(top->IsVisible());
  // The point is also below the inner component, which ends at y 60. The sub-page is therefore
  // held by its parent page and not by its own owner.
  MouseMove(30, 95);  // on the top page only
  for (int i = 0; i < 6; ++i) sub->OnTimer(GucMessage::TimerFormAutoClose);
  EXPECT_TRUE(sub->IsVisible());
}

TEST_F(ActiveFormTest, ASecondReportedPageHidesTheFirstBeforeItIsRecorded) {
  auto m1 = Factory<ActiveManageComponent>::Create(Level0(), PointF(10, 10), PointF(30, 20));
  auto m2 = Factory<ActiveManageComponent>::Create(Level0(), PointF(100, 10), PointF(30, 20));
  auto a = Factory<ActiveForm>::Create(m1, 8);
  auto b = Factory<ActiveForm>::Create(m2, 8);
  a->SetVisible(true);
  // The message is delivered by hand, with the page both as the source and as the pointer in the
  // last argument.
  m1->OnMessage(a, GucMessage::FormOpened, 0, reinterpret_cast<LPARAM>(a.get()));
  EXPECT_EQ(a, ActiveManageComponent::GetCurrentForm());
  b->SetVisible(true);
  // The order inside the manager matters. Hiding a page sends FormClosed to its owner, and a
  // manager answers that by hiding the recorded page, so recording b before a is hidden would
  // close b as well.
  m2->OnMessage(b, GucMessage::FormOpened, 0, reinterpret_cast<LPARAM>(b.get()));
  EXPECT_FALSE(a->IsVisible());
  EXPECT_TRUE(b->IsVisible());
  EXPECT_EQ(b, ActiveManageComponent::GetCurrentForm());
  // Any FormClosed reaching a manager hides whatever is recorded.
  m1->OnMessage(a, GucMessage::FormClosed, 0, reinterpret_cast<LPARAM>(a.get()));
  EXPECT_FALSE(b->IsVisible());
  EXPECT_FALSE(ActiveManageComponent::GetCurrentForm());
}

TEST_F(ActiveFormTest, ManagerWithoutPinNeverOpensAndIgnoresResize) {
  auto content = Factory<Component>::Create(Level0(), PointF(0, 0), PointF(50, 30));
  auto manager =
      Factory<ActiveFormManager>::Create(Level0(), PointF(10, 10), VTR::Core::String(L"Tools"), content, -1, 8);
  EXPECT_FALSE(manager->GetPinButton());
  EXPECT_FLOAT_EQ(20.0f, content->GetPosition().y);
  // With -1 in place of the pin state there is no button, and entering must not open the page. The
  // same call does open it in the pin test, which passes 0.
  manager->OnMouseEnter(manager, nullptr);
  EXPECT_FALSE(manager->GetPopup()->IsVisible());
  manager->SetSize({200, 90});
  EXPECT_FLOAT_EQ(90.0f, manager->GetSize().y);  // not cut to the caption bar
}

TEST_F(ActiveFormTest, PinButtonDocksTheContentAndTakesItBack) {
  auto content = Factory<Component>::Create(Level0(), PointF(0, 0), PointF(50, 30));
  auto manager =
      Factory<ActiveFormManager>::Create(Level0(), PointF(10, 10), VTR::Core::String(L"Tools"), content, 0, 8);
  auto pin = manager->GetPinButton();
  ASSERT_TRUE(pin);
  EXPECT_TRUE(pin->GetText() == L"＋");
  EXPECT_EQ(PointF(2, 2), pin->GetPosition());
  // Entering shows the content on the page.
  manager->OnMouseEnter(manager, nullptr);
  auto page = manager->GetPopup();
  EXPECT_TRUE(page->IsVisible());
  // The content has one parent at a time: the page while it pops up, the manager while it is
  // pinned.
  EXPECT_EQ(page, content->GetParent());
  int left = 0;
  // A release with the pin button as its source toggles the pin. Docking also hides the page, as
  // its content has moved to the manager.
  manager->OnMouseUp(pin, 1, 1, left);
  EXPECT_EQ(1, manager->IsPinned());
  EXPECT_TRUE(pin->GetText() == L"−");
  EXPECT_FALSE(page->IsVisible());
  EXPECT_EQ(std::static_pointer_cast<Component>(manager), content->GetParent());
  EXPECT_FLOAT_EQ(VTR::GUC::GetUnitHeight(), content->GetPosition().y);
  manager->OnMouseUp(pin, 1, 1, left);
  EXPECT_EQ(0, manager->IsPinned());
  EXPECT_TRUE(pin->GetText() == L"＋");
  // Unpinned, the manager shrinks back to its caption bar.
  EXPECT_FLOAT_EQ(VTR::GUC::GetCaptionHeight(), manager->GetSize().y);
}

TEST_F(ActiveFormTest, PageGoesWithItsOwner) {
  auto overlay = Layer(0)->GetOverlay();
  const auto before = overlay->GetChildCount();
  // Held weakly, so the test itself does not keep the page alive and expired() shows that nothing
  // else does.
  std::weak_ptr<ActiveForm> weakPage;
  {
    auto content = Factory<Component>::Create(Level0(), PointF(0, 0), PointF(50, 30));
    auto manager = Factory<ActiveFormManager>::Create(Level0(), PointF(10, 10), VTR::Core::String(L"x"), content, 0, 8);
    manager->OnMouseEnter(manager, nullptr);
    weakPage = manager->GetPopup();
    ASSERT_TRUE(weakPage.lock()->IsVisible());
    EXPECT_EQ(before + 1, overlay->GetChildCount());
    manager->DetachSubtree(false);
    // Entering moved the content onto the page, so it is no longer in the manager's subtree and is
    // detached separately.
    content->DetachSubtree(false);
  }
  EXPECT_TRUE(weakPage.expired());
  EXPECT_EQ(before, overlay->GetChildCount());
  PumpFor(300);  // no tick reaches freed memory
}

}  // namespace
