// The toolkit's test frame: a GUC frame on an off-screen window of 320 x 240
// client pixels with two MasterLayers and the shared font ("ＭＳ ゴシック"
// 12), registered as the application frame. Input goes in as Win32 messages
// through the window procedure, so the input state is kept exactly as for
// real input; a bounded pump delivers timers and paints; a paint pass can be
// read back pixel by pixel from the back buffer. The frame tests of the
// program build on the same support (tests/guc/support).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"
#include "platform/user.h"
#include "tests/guc/support/FrameTestSupport.h"

namespace guctest {

constexpr int kClientWidth = 320;
constexpr int kClientHeight = 240;

using frametest::SharedGraphics;
// The toolkit's font manager ("ＭＳ ゴシック", 12).
inline std::shared_ptr<VTR::DX::FontDrawManager> SharedFont() { return frametest::SharedFont(L"ＭＳ ゴシック", 12); }

// The frame of the tests: counts the paints it gets and, when asked, copies
// the back buffer before it is presented.
class TestFrame : public frametest::PixelFrame<VTR::GUC::FrameEvent> {
 public:
  using PixelFrame::PixelFrame;

  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int paints = 0;
};

class GucFrameTest : public frametest::FrameTestBase {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND Hwnd() const override { return frame_->GetHwnd(); }
  std::shared_ptr<VTR::GUC::MasterLayer> Layer(int index) const { return frame_->GetLayer(index); }
  // Where components of a test go: MasterLayer 0 (its main area).
  std::shared_ptr<VTR::GUC::Component> Level0() const;

  // Pumps the thread's messages for the given time (timers, paints, posts).
  void PumpFor(int milliseconds);

  // Input, sent through the window procedure (the mouse's from the base).
  void Wheel(int delta, WORD keys = 0);
  void KeyDown(UINT key);
  void KeyUp(UINT key);
  void Char(wchar_t ch);

  // One paint pass, read back: every pixel of the client area.
  std::vector<std::uint32_t> Paint();
  static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * kClientWidth + x];
  }

  std::shared_ptr<TestFrame> frame_;
  long glErrorsAtStart_ = 0;
};

}  // namespace guctest
