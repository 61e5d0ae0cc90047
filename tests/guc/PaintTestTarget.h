// The fixture of the paint tests: the shared device and a render target of
// the dx tests, with a set of paint resources of the test's own (built on
// that device) and helpers that look at the pixels as the reference has
// them: pixel (i, j) is the square [i, i + 1) x [j, j + 1).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../dx/SpriteTestTarget.h"
#include "guc/VTR_GUC_Paint.h"

namespace guctest {

using dxtest::Channel;

// Channels differ by at most tolerance (of 255).
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int c = 0; c < 4; ++c)
    if (std::abs(Channel(a, c) - Channel(b, c)) > tolerance) return false;
  return true;
}

inline std::uint32_t Packed(const VTR::DX::ColorType& c) { return c.ToRGBA8(); }

class PaintTest : public dxtest::TargetTest {
 protected:
  void SetUp() override {
    // The sprite batch's process-wide pipeline is made once, before the
    // live-object count starts.
    ASSERT_TRUE(dxtest::MakeDevice());
    VTR::DX::SpriteDrawManager().Flush(false);
    TargetTest::SetUp();
    res_ = std::make_unique<VTR::GUC::PaintResources>();
    res_->device = device_;
    ASSERT_TRUE(VTR::GUC::BuildRenderResources(*res_));
    MakeTarget(64, 64);
  }
  void TearDown() override {
    res_.reset();
    TargetTest::TearDown();
  }

  // The set of pixels whose colour differs from the clear colour, as a
  // picture of '#' and '.' over the given area (rows top first).
  std::string Mask(const std::vector<std::uint32_t>& px, int width, int height,
                   std::uint32_t background = 0xFF000000u) const {
    std::string s;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) s += At(px, x, y) == background ? '.' : '#';
      s += '\n';
    }
    return s;
  }

  std::unique_ptr<VTR::GUC::PaintResources> res_;
};

}  // namespace guctest
