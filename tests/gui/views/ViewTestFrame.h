// The views' test frame: a GUC frame on an off-screen window with two
// MasterLayers, the shared font, one sprite manager and the image store
// loaded from the images the build made. The Msg_ ids that reach the window
// are recorded (with the input step at that moment), input goes in through
// the window procedure, and a paint pass is read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Sprite.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/views/OVV_ImageStore.h"
#include "platform/user.h"
#include "tests/guc/support/FrameTestSupport.h"

namespace viewtest {

using frametest::SharedGraphics;
// The build folder with a trailing '/': image/ lies below it.
std::wstring BuildRoot();
// The image store over the build's images, made once.
std::shared_ptr<OVV::ImageStore> SharedImages();

using frametest::Rgba;
using frametest::Unpack;

class ViewFrame : public frametest::PixelFrame<VTR::GUC::FrameEvent> {
 public:
  using PixelFrame::PixelFrame;

  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  struct Received {
    UINT message;
    int inputStep;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  std::vector<Received> received;
};

class ViewTest : public frametest::FrameTestBase {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 760;

  void SetUp() override;
  void TearDown() override;

  HWND Hwnd() const override { return frame_->GetHwnd(); }
  std::shared_ptr<VTR::GUC::MasterLayer> Layer(int index) const { return frame_->GetLayer(index); }

  // One paint pass, read back.
  std::vector<std::uint32_t> Paint();
  static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * kWidth + x];
  }
  static Rgba PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) { return Unpack(At(pixels, x, y)); }
  // A component's rect in frame pixels.
  static VTR::GUC::RectF InFrame(const VTR::GUC::Component& c);

  std::shared_ptr<ViewFrame> frame_;
  std::shared_ptr<VTR::DX::SpriteDrawManager> sprites_;
  std::shared_ptr<OVV::ImageStore> images_;
};

// The game manager back at the start: even game, no game running, nothing
// selected or hovered, default options and colours, the large board.
void ResetGame();

}  // namespace viewtest
