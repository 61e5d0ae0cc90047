// The scroll bar without a frame window: values, clamping and snapping, the
// value messages to the owner, the thumb's geometry and the forced
// thickness.
#include <gtest/gtest.h>

#include <cmath>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_State.h"

using namespace VTR::GUC;
using namespace guc_test;

namespace {

// An owner that keeps the value messages it receives with their doubles.
struct ValueMessage {
  std::uint32_t id;
  const Component* source;
  double w, l;  // NaN for a null address
};

class ValueLog : public Container {
 public:
  ValueLog(const ComponentPtr& parent, const PointF& position, const PointF& size, std::vector<ValueMessage>* log)
      : Container(parent, position, size), log_(log) {}
  EventResult OnMessage(const ComponentPtr& s, std::uint32_t m, WPARAM w, LPARAM l) override {
    const auto* pw = reinterpret_cast<const double*>(w);
    const auto* pl = reinterpret_cast<const double*>(l);
    log_->push_back({m, s.get(), pw ? *pw : NAN, pl ? *pl : NAN});
    return kEventConsumed;
  }

 private:
  std::vector<ValueMessage>* log_;
};

}  // namespace

TEST(ScrollBar, ValuesSnapAndClamp) {
  struct Case {
    float min, max, page, step, v;
    bool snap;
    float expected;
  };
  const Case cases[] = {
      {0, 100, 10, 1, 95, true, 90},        {0, 100, 10, 1, -3, true, 0},        {0, 100, 10, 1, 42.7f, true, 42},
      {0, 100, 10, 1, 42.7f, false, 42.7f}, {0, 100, 20, 2.5f, 13, true, 12.5f}, {0, 100, 20, 2.5f, 1000, true, 80},
      {0, 100, 200, 1, 50, true, 0},  // a page longer than the range pins the minimum
  };
  auto root = MakeRoot();
  for (const Case& c : cases) {
    auto bar = Make<ScrollBar>(root, PointF(0, 0), PointF(18, 200), true);
    bar->SetAll(0, c.min, c.max, c.step, c.page);
    bar->SetValue(c.v, c.snap);
    EXPECT_FLOAT_EQ(bar->GetValue(), c.expected) << c.v << " page " << c.page << " step " << c.step;
  }
}
