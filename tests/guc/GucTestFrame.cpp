/*
 * Runs each frame test between a set-up that opens the window, adds the layers and drains the
 * first messages, and a tear-down that destroys the frame before the process state is restored.
 * Input helpers send messages synchronously, so handlers have run when they return. Timers and
 * posted messages need PumpFor, while Paint takes its pixels straight from the frame.
 */
#include "tests/guc/GucTestFrame.h"

#include <chrono>

#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_State.h"
#include "platform/testing.h"

namespace guctest {

std::int64_t TestFrame::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++paints;
  return FrameEvent::WndProc(message, wParam, lParam);
}

void GucFrameTest::SetUp() {
  std::shared_ptr<VTR::DX::Graphics> graphics = SharedGraphics();
  ASSERT_TRUE(graphics) << "no Direct3D device";
  NoteProcessState();
  glErrorsAtStart_ = pel::D3DGlErrors();
  frame_ = std::make_shared<TestFrame>(graphics, nullptr);
  ASSERT_TRUE(frame_->Create(nullptr, {0, 0}, {kClientWidth, kClientHeight}, true,
                             VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
  ASSERT_EQ(kClientWidth, frame_->GetClientSize().x);
  ASSERT_EQ(kClientHeight, frame_->GetClientSize().y);
  ASSERT_TRUE(frame_->InitializeLayers(graphics, SharedFont(), 2));
  VTR::GUC::SetApplicationFrame(frame_);
  ShowWindow(Hwnd(), SW_SHOW);
  PumpPending();
}

void GucFrameTest::TearDown() {
  // A fatal assertion early in SetUp leaves frame_ null, and gtest still calls TearDown.
  if (frame_) {
    frame_->Destroy();
    frame_.reset();
  }
  // Whatever the frame left queued (its closing WM_QUIT among it) goes.
  RestoreProcessState();
  EXPECT_EQ(glErrorsAtStart_, pel::D3DGlErrors()) << "GL reported errors";
}

std::shared_ptr<VTR::GUC::Component> GucFrameTest::Level0() const { return Layer(0); }

void GucFrameTest::PumpFor(int milliseconds) {
  // A message ends the wait early, so the time left is worked out anew from a fixed deadline; the
  // last PumpPending also serves a zero or negative duration.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (pel::WaitMessageFor(static_cast<DWORD>(left.count()))) PumpPending();
  }
  PumpPending();
}

void GucFrameTest::Wheel(int delta, WORD keys) {
  // The point of a wheel message is in screen coordinates; the frame does
  // not read it.
  SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta))), 0);
}

void GucFrameTest::KeyDown(UINT key) { SendMessageW(Hwnd(), WM_KEYDOWN, key, 1); }
void GucFrameTest::KeyUp(UINT key) { SendMessageW(Hwnd(), WM_KEYUP, key, 0xC0000001); }
void GucFrameTest::Char(wchar_t ch) { SendMessageW(Hwnd(), WM_CHAR, static_cast<WPARAM>(ch), 1); }

// At() indexes rows by kClientWidth, so a back buffer of another width would make it read the
// wrong pixels.
std::vector<std::uint32_t> GucFrameTest::Paint() {
  std::vector<std::uint32_t> pixels = frame_->PaintAndRead();
  EXPECT_EQ(static_cast<UINT>(kClientWidth), frame_->width);
  EXPECT_EQ(static_cast<UINT>(kClientHeight), frame_->height);
  return pixels;
}

}  // namespace guctest
