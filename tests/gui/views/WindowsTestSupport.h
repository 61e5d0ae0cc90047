// Frames for the tests of the basic window, the sub windows and the title
// strip: a host frame that is a real application frame (a sub-window frame on
// an off-screen window) recording the private messages it receives and
// reading back what it paints.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/frame/OVV_ChildFrame.h"
#include "platform/user.h"

namespace wintest {

// The program's graphics object with its device, made once.
std::shared_ptr<VTR::DX::Graphics> SharedGraphics();

struct Rgba {
  int r, g, b, a;
};
inline Rgba Unpack(std::uint32_t p) {
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>(p >> 24)};
}

// A frame of the application on its own window (no owner): private messages
// are noted, not passed on; a paint can be kept.
class HostFrame : public OVV::ChildFrame {
 public:
  using ChildFrame::ChildFrame;

  std::int64_t OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  std::int64_t OnPaint() override;

  struct Received {
    UINT message;
    WPARAM wParam;
    std::string frameName;  // Msg_ChangeSubWindow: the target named
    bool viewSet = false;
    LPARAM lParam = 0;
  };
  std::vector<Received> received;
  bool keepPixels = false;
  std::vector<std::uint32_t> pixels;  // RGBA8, red in the low byte
  UINT width = 0, height = 0;
};

// Makes the frame's window (client size given, shown) with its two layers.
std::shared_ptr<HostFrame> MakeHostFrame(const std::string& userId, int width, int height);

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Components of the tests go into layer 0's main area of the host.
  VTR::GUC::ComponentPtr Level0() const;
  HWND Hwnd() const { return host_->GetHwnd(); }

  void PumpPending();
  void MouseMove(int x, int y);
  void MouseDown(int x, int y, int button = 0);
  void MouseUp(int x, int y, int button = 0);
  void Click(int x, int y) {
    MouseMove(x, y);
    MouseDown(x, y);
    MouseUp(x, y);
  }
  std::vector<std::uint32_t> Paint();
  Rgba PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) const {
    return Unpack(pixels[static_cast<std::size_t>(y) * host_->width + x]);
  }

  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;

  std::shared_ptr<HostFrame> host_;

 private:
  long liveWindowsAtStart_ = 0;
  ID3D11Device* previousDevice_ = nullptr;
  std::shared_ptr<VTR::DX::FontDrawManager> previousFont_;
};

}  // namespace wintest
