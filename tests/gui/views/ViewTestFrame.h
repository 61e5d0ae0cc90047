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

namespace viewtest {

// The program's graphics object with its device, made once.
std::shared_ptr<VTR::DX::Graphics> SharedGraphics();
// The build folder with a trailing '/': image/ lies below it.
std::wstring BuildRoot();
// The image store over the build's images, made once.
std::shared_ptr<OVV::ImageStore> SharedImages();

struct Rgba {
  int r, g, b, a;
};
inline Rgba Unpack(std::uint32_t p) {
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>(p >> 24)};
}

class ViewFrame : public VTR::GUC::FrameEvent {
 public:
  using FrameEvent::FrameEvent;

  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::int64_t OnPaint() override;

  struct Received {
    UINT message;
    int inputStep;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  std::vector<Received> received;
  bool keepPixels = false;
  std::vector<std::uint32_t> pixels;  // RGBA8, red in the low byte
  UINT width = 0, height = 0;
};

class ViewTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 760;

  void SetUp() override;
  void TearDown() override;

  HWND Hwnd() const { return frame_->GetHwnd(); }
  std::shared_ptr<VTR::GUC::MasterLayer> Layer(int index) const { return frame_->GetLayer(index); }

  void PumpPending();
  void MouseMove(int x, int y);
  void MouseDown(int x, int y, int button = 0);
  void MouseUp(int x, int y, int button = 0);
  void Click(int x, int y, int button = 0) {
    MouseMove(x, y);
    MouseDown(x, y, button);
    MouseUp(x, y, button);
  }

  // One paint pass, read back.
  std::vector<std::uint32_t> Paint();
  static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * kWidth + x];
  }
  static Rgba PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) { return Unpack(At(pixels, x, y)); }

  std::shared_ptr<ViewFrame> frame_;
  std::shared_ptr<VTR::DX::SpriteDrawManager> sprites_;
  std::shared_ptr<OVV::ImageStore> images_;

 private:
  long liveWindowsAtStart_ = 0;
  ID3D11Device* previousDevice_ = nullptr;
  std::shared_ptr<VTR::DX::FontDrawManager> previousFont_;
};

// The game manager back at the start: even game, no game running, nothing
// selected or hovered, default options and colours, the large board.
void ResetGame();

}  // namespace viewtest
