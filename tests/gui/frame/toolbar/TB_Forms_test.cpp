// The two forms of the menu bar on their own in an off-screen frame: the
// size buttons send their command through the main frame's handler on any
// click (also for the size already shown), and the colour sliders write the
// side's colour and repaint everything.
#include <gtest/gtest.h>

#include <vector>

#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_ColorEditor.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "gui/dialogs/OVV_TB_ColorSetup.h"
#include "gui/dialogs/OVV_TB_SelectSize.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "tests/gui/frame/toolbar/ToolbarTestSupport.h"

namespace {

using OVV::GameManager;
using OVV::TB_ColorSetup;
using OVV::TB_SelectSize;
using VTR::GUC::PointF;

// A component of the views' layer that counts its redraws.
struct RedrawCounter : VTR::GUC::Component {
  explicit RedrawCounter(const VTR::GUC::ComponentPtr& parent) : Component(parent, PointF(0, 0), PointF(10, 10)) {}
  void Redraw() override {
    ++redraws;
    Component::Redraw();
  }
  int redraws = 0;
};

class TB_Forms : public toolbartest::ToolbarTest {
 protected:
  void TearDown() override {
    for (const VTR::GUC::ComponentPtr& c : made_)
      if (c) c->DetachSubtree(false);
    made_.clear();
    TB_SelectSize::GetInstance().reset();
    ToolbarTest::TearDown();
  }
  template <class T>
  std::shared_ptr<T> Make() {
    auto form = VTR::Core::Factory<T>::Create(Area());
    made_.push_back(form);
    return form;
  }
  static std::vector<bool> Shown(const TB_SelectSize& s) {
    std::vector<bool> out;
    for (int i = 0; i < 3; ++i) out.push_back(s.GetButton(i)->GetState().IsChecked());
    return out;
  }

  std::vector<VTR::GUC::ComponentPtr> made_;
};

TEST_F(TB_Forms, SizeButtonsStandInARowAndSendTheirCommandOnEveryClick) {
  const auto selector = Make<TB_SelectSize>();
  ASSERT_TRUE(selector);
  EXPECT_EQ(TB_SelectSize::GetInstance(), selector);
  EXPECT_TRUE(selector->GetButton(0)->GetText() == L"大");
  EXPECT_TRUE(selector->GetButton(1)->GetText() == L"中");
  EXPECT_TRUE(selector->GetButton(2)->GetText() == L"小");
  EXPECT_FLOAT_EQ(selector->GetButton(1)->GetPosition().x - selector->GetButton(0)->GetPosition().x, 50.0f);
  EXPECT_FLOAT_EQ(selector->GetButton(2)->GetPosition().x - selector->GetButton(1)->GetPosition().x, 50.0f);

  // The main frame's handler applies the size and shows it on the selector.
  ClickOn(selector->GetButton(1));
  EXPECT_EQ(commands, std::vector<WPARAM>{OVV::MID_BoardSize_Middle});
  EXPECT_EQ(GameManager::GetInstance()->GetBoardSizeMode(), 1);
  EXPECT_EQ(Shown(*selector), (std::vector<bool>{false, true, false}));
  // The size already shown still sends; so does the right button.
  ClickOn(selector->GetButton(1));
  ClickOn(selector->GetButton(2), 2);
  EXPECT_EQ(commands,
            (std::vector<WPARAM>{OVV::MID_BoardSize_Middle, OVV::MID_BoardSize_Middle, OVV::MID_BoardSize_Small}));
  EXPECT_EQ(GameManager::GetInstance()->GetBoardSizeMode(), 2);
  EXPECT_EQ(Shown(*selector), (std::vector<bool>{false, false, true}));
  // A click beside the buttons sends nothing.
  PointF corner[1] = {PointF(1, 1)};
  VTR::GUC::ConvertPoints(selector.get(), nullptr, corner, 1);
  Click(static_cast<int>(corner[0].x), static_cast<int>(corner[0].y));
  EXPECT_EQ(commands.size(), 3u);
}

TEST_F(TB_Forms, SelectSizeShowsOnTheLastSelectorAndIsHarmlessWithoutOne) {
  TB_SelectSize::GetInstance().reset();
  TB_SelectSize::SelectSize(1);  // nothing to show it on
  const auto first = Make<TB_SelectSize>();
  const auto last = Make<TB_SelectSize>();
  ASSERT_TRUE(first && last);
  TB_SelectSize::SelectSize(0);
  EXPECT_EQ(Shown(*last), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Shown(*first), (std::vector<bool>{false, false, false}));
  // Showing sends nothing.
  EXPECT_TRUE(commands.empty());
  // A size out of range shows none.
  last->Select(7);
  EXPECT_EQ(Shown(*last), (std::vector<bool>{false, false, false}));
}

TEST_F(TB_Forms, TheSecondPlayersRedSliderChangesOnlyTheSecondColourAndRepaintsEverything) {
  const auto gm = GameManager::GetInstance();
  const VTR::DX::ColorType first = gm->GetSideColor(0);
  const VTR::DX::ColorType second = gm->GetSideColor(1);
  // The form in the dialog layer, as in the menu bar; the views' layer
  // repaints only when the whole tree is redrawn.
  const auto form = VTR::Core::Factory<TB_ColorSetup>::Create(Layer(1)->GetContentContainer());
  made_.push_back(form);
  ASSERT_TRUE(form && form->GetBox(0) && form->GetBox(1));
  EXPECT_TRUE(form->GetBox(0)->GetTitle() == L"先手色");
  EXPECT_TRUE(form->GetBox(1)->GetTitle() == L"後手色");
  EXPECT_GT(form->GetBox(1)->GetPosition().y, form->GetBox(0)->GetRect().w) << "the second box stands below";
  const auto views = VTR::Core::Factory<RedrawCounter>::Create(Layer(0)->GetContentContainer());
  made_.push_back(views);

  const auto red = form->GetBox(1)->GetBox(VTR::GUC::ColorSetupBox::Red)->GetSlider();
  ASSERT_TRUE(red);
  red->SetValue(0, false);
  EXPECT_FLOAT_EQ(gm->GetSideColor(1).x, 0.0f);
  EXPECT_FLOAT_EQ(gm->GetSideColor(1).y, second.y);
  EXPECT_FLOAT_EQ(gm->GetSideColor(1).z, second.z);
  EXPECT_FLOAT_EQ(gm->GetSideColor(1).w, second.w);
  EXPECT_GE(views->redraws, 1) << "the change did not repaint the whole tree";
  red->SetValue(100, false);
  EXPECT_FLOAT_EQ(gm->GetSideColor(1).x, 1.0f);
  // The first player's colour is untouched throughout.
  EXPECT_EQ(gm->GetSideColor(0).ToRGBA8(), first.ToRGBA8());

  // The first box's blue slider writes side 0 only.
  form->GetBox(0)->GetBox(VTR::GUC::ColorSetupBox::Blue)->GetSlider()->SetValue(50, false);
  EXPECT_NEAR(gm->GetSideColor(0).z, 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(gm->GetSideColor(1).x, 1.0f);
}

}  // namespace
