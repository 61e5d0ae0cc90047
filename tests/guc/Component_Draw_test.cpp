// What Draw hands to the three drawing steps, where children are drawn and
// which are culled inside a render box; no device needed.
#include <gtest/gtest.h>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_State.h"

using namespace VTR::GUC;
using namespace guc_test;

namespace {

struct DrawLog {
  std::vector<std::string> lines;
};

class Drawn : public Container {
 public:
  Drawn(const ComponentPtr& parent, const PointF& position, const PointF& size, DrawLog* log, const char* name)
      : Container(parent, position, size), log_(log), name_(name) {}
  void DrawBackground(const RectF& r) override { Add("bg", r); }
  void DrawFrame(const RectF& r) override { Add("frame", r); }
  void DrawContent(const RectF& r) override { Add("content", r); }
  PointF Draw(const ComponentPtr& target, const PointF& offset) override {
    log_->lines.push_back(std::string(name_) + " at " + std::to_string(static_cast<int>(offset.x)) + "," +
                          std::to_string(static_cast<int>(offset.y)));
    return Container::Draw(target, offset);
  }

 private:
  void Add(const char* what, const RectF& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %s %g %g %g %g", name_, what, r.x, r.y, r.z, r.w);
    log_->lines.push_back(text);
  }
  DrawLog* log_;
  const char* name_;
};

}  // namespace

TEST(ComponentDraw, FrameWidthInsetsBackgroundAndContent) {
  struct Case {
    float frameWidth;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1, {"c at 0,0", "c bg 1 1 9 9", "c frame 0 0 9 9", "c content 1 1 8 8"}},
      {2, {"c at 0,0", "c bg 2 2 8 8", "c frame 0 0 9 9", "c content 2 2 7 7"}},
  };
  for (const Case& k : cases) {
    DrawLog log;
    auto root = MakeRoot();
    auto c = Make<Drawn>(root, PointF(0, 0), PointF(9, 9), &log, "c");
    c->SetDrawFlags(true, true, true);
    c->SetFrameWidthRaw(k.frameWidth);
    EXPECT_EQ(c->Draw(nullptr, PointF(0, 0)), PointF(0, 0));
    EXPECT_EQ(log.lines, k.lines) << k.frameWidth;
  }
  // Each flag alone.
  DrawLog log;
  auto root = MakeRoot();
  auto c = Make<Drawn>(root, PointF(0, 0), PointF(9, 9), &log, "c");
  c->SetDrawFlags(false, true, false);
  c->Draw(nullptr, PointF(0, 0));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"c at 0,0", "c frame 0 0 9 9"}));
}

TEST(ComponentDraw, ChildrenDrawAtTheParentsTopLeftInListOrder) {
  DrawLog log;
  auto root = MakeRoot();
  auto master = Make<MasterLayer>(root);
  auto box = Make<Drawn>(master, PointF(10, 20), PointF(50, 50), &log, "box");
  box->SetDrawFlags(false, true, false);
  auto a = Make<Drawn>(box, PointF(1, 2), PointF(5, 5), &log, "a");
  auto b = Make<Drawn>(box, PointF(3, 4), PointF(5, 5), &log, "b");
  a->SetDrawFlags(false, true, false);
  b->SetDrawFlags(false, true, false);
  b->SetVisible(false);
  // The frame paints MasterLayers with their own position as offset.
  master->Draw(nullptr, master->GetPosition());
  // The box hangs in the main area but belongs to the MasterLayer: its rect
  // is converted through the owner chain rather than offset.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"box at 0,0", "box frame 10 20 60 70", "a at 10,20", "a frame 11 22 16 27"}));
}

TEST(ComponentDraw, RenderBoxTargetsCullChildrenWhollyOutsideButNeverLayers) {
  DrawLog log;
  auto root = MakeRoot();
  auto box = Make<Drawn>(root, PointF(0, 0), PointF(40, 40), &log, "box");
  box->SetRenderBoxFlag(true);
  Make<Drawn>(box, PointF(10, 10), PointF(5, 5), &log, "inside");
  Make<Drawn>(box, PointF(40, 0), PointF(5, 5), &log, "touching");
  Make<Drawn>(box, PointF(0, 41), PointF(5, 5), &log, "below");
  Make<Drawn>(box, PointF(-6, 0), PointF(5, 5), &log, "left");
  auto layer = Make<Layer>(box);
  layer->SetPosition(PointF(100, 100));
  // The layer lies outside the box, its child inside: the layer is still drawn.
  Make<Drawn>(layer, PointF(-95, -95), PointF(5, 5), &log, "in-layer");
  Make<Drawn>(layer, PointF(0, 0), PointF(5, 5), &log, "out-layer");
  box->DrawChildren(box, PointF(0, 0));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"inside at 0,0", "touching at 0,0", "in-layer at 100,100"}));
  // Without a render box as target nothing is culled.
  log.lines.clear();
  box->SetRenderBoxFlag(false);
  box->DrawChildren(nullptr, PointF(0, 0));
  EXPECT_EQ(log.lines.size(), 6u);
}
