// The toolkit's test frame: a GUC frame on an off-screen window of 320 x 240
// client pixels with two MasterLayers and the shared font ("ＭＳ ゴシック"
// 12), registered as the application frame. Input goes in as Win32 messages
// through the window procedure, so the input state is kept exactly as for
// real input; a bounded pump delivers timers and paints; a paint pass can be
// read back pixel by pixel from the back buffer.
//
// One device and one font manager serve the whole test program (one GL
// context per process).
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

namespace guctest {

constexpr int kClientWidth = 320;
constexpr int kClientHeight = 240;

// The program's graphics object with the device made once; empty when no
// device can be made.
std::shared_ptr<VTR::DX::Graphics> SharedGraphics();
// The program's font manager ("ＭＳ ゴシック", 12).
std::shared_ptr<VTR::DX::FontDrawManager> SharedFont();

// The frame of the tests: counts the paints it gets and, when asked, copies
// the back buffer before it is presented.
class TestFrame : public VTR::GUC::FrameEvent {
 public:
  using FrameEvent::FrameEvent;

  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::int64_t OnPaint() override;

  int paints = 0;
  bool keepPixels = false;
  // RGBA8 (red in the low byte), rows top first.
  std::vector<std::uint32_t> pixels;
  UINT width = 0, height = 0;
};

class GucFrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND Hwnd() const { return frame_->GetHwnd(); }
  std::shared_ptr<VTR::GUC::MasterLayer> Layer(int index) const { return frame_->GetLayer(index); }
  // Where components of a test go: MasterLayer 0 (its main area).
  std::shared_ptr<VTR::GUC::Component> Level0() const;

  // Pumps the thread's messages for the given time (timers, paints, posts).
  void PumpFor(int milliseconds);
  // Pumps until nothing is waiting (no wait).
  void PumpPending();

  // Input, sent through the window procedure.
  void MouseMove(int x, int y);
  void MouseDown(int x, int y, int button = 0);
  void MouseUp(int x, int y, int button = 0);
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
  long liveWindowsAtStart_ = 0;
  long glErrorsAtStart_ = 0;
  ID3D11Device* previousDevice_ = nullptr;
  std::shared_ptr<VTR::DX::FontDrawManager> previousFont_;
};

}  // namespace guctest
