// The frame's set-up, sizes, paint pass and end: the skeleton it builds,
// the MasterLayers' areas following the client size, level 1 painted over
// level 0, no paint while nothing changes (also when a component marks
// itself while drawing), and components that outlive their frame.
#include <gtest/gtest.h>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_State.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/RecordingComponent.h"

namespace {

using guctest::EventLog;
using guctest::RecordingComponent;
using VTR::Core::Factory;
using VTR::Core::Point2;
using Ptr = std::shared_ptr<VTR::GUC::Component>;

class FrameLifecycle : public guctest::GucFrameTest {};

TEST_F(FrameLifecycle, SetUpBuildsTheSkeletonAndRegistersTheFrame) {
  auto root = frame_->GetRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ(2u, root->GetChildCount());
  EXPECT_EQ(Ptr(Layer(0)), root->GetFirstChild());
  EXPECT_EQ(Ptr(Layer(1)), root->GetFirstChild()->GetNext());
  EXPECT_FALSE(Layer(-1));
  EXPECT_FALSE(Layer(2));
  // Each MasterLayer passes the client size to its main area.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Point2<float>(320, 240), Layer(i)->GetContentContainer()->GetSize());
  EXPECT_EQ(static_cast<VTR::GUC::FrameEvent*>(frame_.get()), root->GetFrameWindow());
  EXPECT_EQ(frame_, VTR::GUC::GetApplicationFrame());
  // The tooltip: one for the process, made by the first frame set up.
  auto tip = VTR::GUC::HoverState::Get().tooltip;
  ASSERT_TRUE(tip);
  EXPECT_EQ(1.0f, tip->GetFrameWidth());
  EXPECT_TRUE(tip->IsDrawBackground());
  EXPECT_TRUE(tip->IsDrawFrame());
  EXPECT_FALSE(tip->IsVisible());
  // A second set-up keeps the one tooltip.
  ASSERT_TRUE(frame_->InitializeLayers(guctest::SharedGraphics(), guctest::SharedFont(), 1));
  EXPECT_EQ(tip, VTR::GUC::HoverState::Get().tooltip);
  EXPECT_FALSE(Layer(1));
}

TEST_F(FrameLifecycle, ResizeGivesTheAreasTheClientSizeAndKeepsTheLayerRects) {
  frame_->SetSize({400, 300}, true, true);
  ASSERT_EQ(400, frame_->GetClientSize().x);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Point2<float>(400, 300), Layer(i)->GetContentContainer()->GetSize());
    EXPECT_EQ(Point2<float>(400, 300), Layer(i)->GetOverlay()->GetSize());
    EXPECT_EQ(VTR::GUC::RectF(0, 0, 1, 1), Layer(i)->GetRect());
  }
}

// A component whose drawing marks it dirty again, as render owners do.
class SelfMarking : public VTR::GUC::Component {
 public:
  using Component::Component;
  void DrawContent(const VTR::GUC::RectF& rect) override {
    ++draws;
    Redraw();
  }
  int draws = 0;
};

TEST_F(FrameLifecycle, SettledTreeGetsNoPaint) {
  auto marking = Factory<SelfMarking>::Create(Level0(), Point2<float>(10, 10), Point2<float>(40, 40), L"");
  Factory<VTR::GUC::Label>::Create(Level0(), Point2<float>(60, 10), Point2<float>(-1, -1), L"ラベル", 0, L"");
  marking->Redraw();
  PumpFor(200);
  EXPECT_GE(marking->draws, 1) << "the redraw was painted";
  frame_->paints = 0;
  PumpFor(1000);
  EXPECT_EQ(0, frame_->paints) << "an invalidation made while painting schedules no further paint";
}

TEST_F(FrameLifecycle, LevelOneIsPaintedOverLevelZero) {
  auto below = Factory<VTR::GUC::Label>::Create(Level0(), Point2<float>(20, 20), Point2<float>(60, 40), L"", 0, L"");
  auto above = Factory<VTR::GUC::Label>::Create(Layer(1), Point2<float>(50, 30), Point2<float>(60, 40), L"", 0, L"");
  below->SetColorBG(
      std::make_shared<VTR::GUC::DrawColorSet>(VTR::GUC::DrawColorSet::FromColor(VTR::GUC::Color::Color(1, 0, 0, 1))));
  above->SetColorBG(
      std::make_shared<VTR::GUC::DrawColorSet>(VTR::GUC::DrawColorSet::FromColor(VTR::GUC::Color::Color(0, 0, 1, 1))));
  below->SetDrawBackground(true);
  above->SetDrawBackground(true);
  const std::vector<std::uint32_t> px = Paint();
  ASSERT_EQ(320u * 240u, px.size());
  EXPECT_EQ(0xff0000ffu, At(px, 30, 30)) << "level 0 alone";
  EXPECT_EQ(0xffff0000u, At(px, 60, 40)) << "level 1 over level 0";
  EXPECT_EQ(0xffff0000u, At(px, 100, 60)) << "level 1 alone";
}

TEST_F(FrameLifecycle, ComponentsOutlivingTheFrameLoseTheirLink) {
  EventLog log;
  auto kept =
      Factory<RecordingComponent>::Create(Level0(), "A", &log, Point2<float>(10, 10), Point2<float>(20, 20), L"");
  auto level = Layer(0);
  ASSERT_EQ(static_cast<VTR::GUC::FrameEvent*>(frame_.get()), kept->GetFrameWindow());
  frame_->Destroy();
  frame_.reset();
  EXPECT_FALSE(VTR::GUC::GetApplicationFrame());
  EXPECT_EQ(nullptr, kept->GetFrameWindow());
  EXPECT_EQ(nullptr, level->GetFrameWindow());
  EXPECT_FALSE(kept->GetRelative(1)) << "the tree was taken apart";
  // Nothing reaches the freed frame.
  EXPECT_EQ(0u, kept->StartTimer(3, 10));
  kept->Redraw();
  kept->PostToWindow(WM_USER, 0, 0);
  kept->BroadcastMessage(kept, WM_USER, 0, 0, 3);
}

}  // namespace
