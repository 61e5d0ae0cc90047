/*
 * Gives tests one graphics object and a set of fonts for the whole program, copies rendered pixels
 * to memory and feeds mouse input straight to a window procedure. A device has to exist before
 * SharedFont or ReadBackBuffer is used, because both take the device or its context from
 * process-wide state. NoteProcessState and RestoreProcessState form a pair around a frame: the
 * first stores what the second puts back or compares.
 */
#include "tests/guc/support/FrameTestSupport.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "core/VTR_Core_ComPtr.h"
#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_Component.h"
#include "guc/VTR_GUC_State.h"
#include "platform/testing.h"

namespace frametest {

std::shared_ptr<VTR::DX::Graphics> SharedGraphics() {
  // The lambda runs on the first call only, so a failed Create leaves the empty pointer in place
  // for later callers too; there is no second try.
  static std::shared_ptr<VTR::DX::Graphics> graphics = [] {
    auto g = std::make_shared<VTR::DX::Graphics>();
    if (!VTR::DX::GetDevice()) {
      VTR::DX::GraphicsDesc desc;
      desc.target = g.get();
      if (!g->Create(desc)) return std::shared_ptr<VTR::DX::Graphics>();
    }
    return g;
  }();
  return graphics;
}

std::shared_ptr<VTR::DX::FontDrawManager> SharedFont(const wchar_t* face, int size) {
  static std::map<std::pair<std::wstring, int>, std::shared_ptr<VTR::DX::FontDrawManager>> fonts;
  std::shared_ptr<VTR::DX::FontDrawManager>& font = fonts[{face, size}];
  if (!font) font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), face, size);
  return font;
}

bool ReadBackBuffer(IDXGISwapChain* swapChain, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height) {
  if (swapChain == nullptr) return false;
  VTR::Core::ComPtr<ID3D11Texture2D> back;
  if (FAILED(swapChain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf()))))
    return false;
  D3D11_TEXTURE2D_DESC d;
  back->GetDesc(&d);
  // A staging texture may have no bind flags. Size and format stay as in the back buffer, which
  // CopyResource requires.
  d.Usage = D3D11_USAGE_STAGING;
  d.BindFlags = 0;
  d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ID3D11Device* device = VTR::DX::GetDevice().Get();
  ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
  VTR::Core::ComPtr<ID3D11Texture2D> staging;
  if (FAILED(device->CreateTexture2D(&d, nullptr, staging.ReleaseAndGetAddressOf()))) return false;
  context->CopyResource(staging.Get(), back.Get());
  D3D11_MAPPED_SUBRESOURCE m{};
  if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &m))) return false;
  width = d.Width;
  height = d.Height;
  pixels.assign(static_cast<std::size_t>(d.Width) * d.Height, 0);
  // Rows are copied one by one because RowPitch can exceed Width * 4: a row 100 pixels wide fills
  // 400 bytes but may start 512 bytes after the one before.
  for (UINT y = 0; y < d.Height; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * d.Width], static_cast<std::uint8_t*>(m.pData) + y * m.RowPitch,
                d.Width * 4);
  context->Unmap(staging.Get(), 0);
  return true;
}

// SendMessageW returns only after the window procedure has run, so a test can check the effect on
// its next line.
void SendMouseMove(HWND hwnd, int x, int y) { SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

void SendMouseDown(HWND hwnd, int x, int y, int button) {
  const UINT msg = button == 0 ? WM_LBUTTONDOWN : button == 1 ? WM_MBUTTONDOWN : WM_RBUTTONDOWN;
  const WPARAM keys = button == 0 ? MK_LBUTTON : button == 1 ? MK_MBUTTON : MK_RBUTTON;
  SendMessageW(hwnd, msg, keys, MAKELPARAM(x, y));
}

void SendMouseUp(HWND hwnd, int x, int y, int button) {
  const UINT msg = button == 0 ? WM_LBUTTONUP : button == 1 ? WM_MBUTTONUP : WM_RBUTTONUP;
  SendMessageW(hwnd, msg, 0, MAKELPARAM(x, y));
}

void PumpPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) continue;
    DispatchMessageW(&m);
  }
}

void DropPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
}

void FrameTestBase::NoteProcessState() {
  previousDevice_ = *VTR::GUC::GetDeviceSlot();
  previousFont_ = VTR::GUC::GetSharedFontDrawManagerCopy();
  liveWindowsAtStart_ = static_cast<long>(pel::LiveWindowCount());
}

void FrameTestBase::RestoreProcessState() {
  DropPending();
  VTR::DX::GetDeviceContext()->ClearState();
  VTR::GUC::Component::SetFocus(nullptr);
  VTR::GUC::ReleaseCapture();
  VTR::GUC::SetDevice(previousDevice_);
  VTR::GUC::SetFontManager(previousFont_);
  // Compared with the count noted at the start, so windows that were open before the test don't
  // fail it.
  EXPECT_EQ(liveWindowsAtStart_, static_cast<long>(pel::LiveWindowCount())) << "windows left alive";
}

}  // namespace frametest
