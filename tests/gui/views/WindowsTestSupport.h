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
#include "tests/guc/support/FrameTestSupport.h"

namespace wintest {

using frametest::Rgba;
using frametest::SharedGraphics;
using frametest::Unpack;

// A frame of the application on its own window (no owner): private messages
// are noted, not passed on; a paint can be kept.
class HostFrame : public frametest::PixelFrame<OVV::ChildFrame> {
 public:
  using PixelFrame::PixelFrame;

  std::int64_t OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  struct Received {
    UINT message;
    WPARAM wParam;
    std::string frameName;  // Msg_ChangeSubWindow: the target named
    bool viewSet = false;
    LPARAM lParam = 0;
  };
  std::vector<Received> received;
};

// Makes the frame's window (client size given, shown) with its two layers.
std::shared_ptr<HostFrame> MakeHostFrame(const std::string& userId, int width, int height);

class WindowsTest : public frametest::FrameTestBase {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Components of the tests go into layer 0's main area of the host.
  VTR::GUC::ComponentPtr Level0() const;
  HWND Hwnd() const override { return host_->GetHwnd(); }

  std::vector<std::uint32_t> Paint() { return host_->PaintAndRead(); }
  Rgba PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) const {
    return Unpack(pixels[static_cast<std::size_t>(y) * host_->width + x]);
  }

  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;

  std::shared_ptr<HostFrame> host_;
};

}  // namespace wintest
