// What every off-screen frame test shares: the process-wide graphics object
// and fonts, the back buffer read back before Present, Win32 input sent
// through the window procedure, and a fixture base that notes the
// process-wide state a frame binds (device, font, live windows) and puts it
// back after the test.
//
// One device serves the whole test program (one GL context per process).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "platform/d3d11.h"
#include "platform/user.h"

namespace frametest {

// The program's graphics object with the device made once; empty when no
// device can be made.
std::shared_ptr<VTR::DX::Graphics> SharedGraphics();
// One font manager per face and size, made once each.
std::shared_ptr<VTR::DX::FontDrawManager> SharedFont(const wchar_t* face, int size);

// RGBA8 pixels: red in the low byte, rows top first.
struct Rgba {
  int r, g, b, a;
};
inline Rgba Unpack(std::uint32_t p) {
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>(p >> 24)};
}

// Copies the swap chain's back buffer through a staging texture; false (and
// nothing changed) when any step fails.
bool ReadBackBuffer(IDXGISwapChain* swapChain, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height);

// A frame whose paint, when asked, is copied before it is presented.
template <class Frame>
class PixelFrame : public Frame {
 public:
  using Frame::Frame;

  std::int64_t OnPaint() override {
    const std::int64_t r = Frame::OnPaint();
    if (keepPixels) ReadBackBuffer(this->GetSwapChain().Get(), pixels, width, height);
    return r;
  }
  // One paint pass, read back.
  std::vector<std::uint32_t> PaintAndRead() {
    keepPixels = true;
    pixels.clear();
    this->Render();
    keepPixels = false;
    // A frame whose damage was all covered draws nothing: the window shows
    // the picture the back buffer kept.
    if (pixels.empty()) ReadBackBuffer(this->GetSwapChain().Get(), pixels, width, height);
    return pixels;
  }

  bool keepPixels = false;
  std::vector<std::uint32_t> pixels;
  UINT width = 0, height = 0;
};

// Input as the window procedure gets it: button 0 left, 1 middle, 2 right.
void SendMouseMove(HWND hwnd, int x, int y);
void SendMouseDown(HWND hwnd, int x, int y, int button = 0);
void SendMouseUp(HWND hwnd, int x, int y, int button = 0);

// Dispatches what the thread has queued (no wait); a WM_QUIT a frame posts
// on its way out is dropped.
void PumpPending();
// Drops what the thread has queued.
void DropPending();

class FrameTestBase : public ::testing::Test {
 protected:
  virtual HWND Hwnd() const = 0;

  // Before a frame is made: the frame's set-up binds the device and the font
  // process-wide, and tests without a frame expect neither.
  void NoteProcessState();
  // After the frame is gone: queued messages dropped, the context's
  // bindings (which hold the frame's views), focus and capture cleared,
  // device and font put back; no window may be left alive.
  void RestoreProcessState();

  void PumpPending() { frametest::PumpPending(); }
  void MouseMove(int x, int y) { SendMouseMove(Hwnd(), x, y); }
  void MouseDown(int x, int y, int button = 0) { SendMouseDown(Hwnd(), x, y, button); }
  void MouseUp(int x, int y, int button = 0) { SendMouseUp(Hwnd(), x, y, button); }
  void Click(int x, int y, int button = 0) {
    MouseMove(x, y);
    MouseDown(x, y, button);
    MouseUp(x, y, button);
  }

 private:
  long liveWindowsAtStart_ = 0;
  ID3D11Device* previousDevice_ = nullptr;
  std::shared_ptr<VTR::DX::FontDrawManager> previousFont_;
};

}  // namespace frametest
