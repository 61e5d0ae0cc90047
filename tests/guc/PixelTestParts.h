// Parts the toolkit's pixel tests share: a component filled with one colour,
// and the checks of read-back RGBA8 pixels (red in the low byte).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Container.h"

namespace guctest {

// A component filled with one colour (background only, no frame).
class Swatch : public VTR::GUC::Container {
 public:
  Swatch(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position, const VTR::GUC::PointF& size,
         const VTR::DX::ColorType& colour)
      : Container(parent, position, size), colour_(colour) {
    SetDrawFlags(false, false, true);
    SetFrameWidthRaw(0);  // the content is the whole rect
  }
  void DrawContent(const VTR::GUC::RectF& rect) override {
    ++draws;
    FillRect(VTR::GUC::RectF(rect.x, rect.y, rect.z - 1, rect.w - 1), colour_);
  }
  int draws = 0;

 private:
  VTR::DX::ColorType colour_;
};

inline std::uint8_t Channel(std::uint32_t p, int c) { return static_cast<std::uint8_t>(p >> (8 * c)); }

// Each of r, g, b within tolerance of the expected 0..1 values.
inline ::testing::AssertionResult Near(std::uint32_t pixel, float r, float g, float b, int tolerance = 1) {
  const float e[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) {
    const int want = static_cast<int>(std::lround(e[c] * 255.0f));
    if (std::abs(Channel(pixel, c) - want) > tolerance)
      return ::testing::AssertionFailure() << "pixel " << std::hex << pixel << " channel " << c << " is " << std::dec
                                           << int(Channel(pixel, c)) << ", expected " << want;
  }
  return ::testing::AssertionSuccess();
}
// The colour's r, g, b within one step.
inline bool IsColour(std::uint32_t p, const VTR::DX::ColorType& c) { return Near(p, c.x, c.y, c.z, 1); }

}  // namespace guctest
