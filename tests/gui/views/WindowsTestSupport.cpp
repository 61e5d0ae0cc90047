#include "tests/gui/views/WindowsTestSupport.h"

#include <cstring>

#include "core/VTR_Core_ComPtr.h"
#include "dx/VTR_DX_Font.h"
#include "guc/VTR_GUC_State.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/views/OVV_BasicWindow.h"
#include "platform/testing.h"

namespace wintest {

std::shared_ptr<VTR::DX::Graphics> SharedGraphics() {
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

namespace {
std::shared_ptr<VTR::DX::FontDrawManager> TestFont() {
  static std::shared_ptr<VTR::DX::FontDrawManager> font =
      std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 14);
  return font;
}
}  // namespace

std::int64_t HostFrame::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  Received r{message, wParam, {}, false, lParam};
  if (message == OVV::Msg_ChangeSubWindow && lParam != 0) {
    const auto* param = reinterpret_cast<const OVV::ChangeSubWindowParam*>(lParam);
    r.frameName = param->frameName;
    r.viewSet = static_cast<bool>(param->view);
  }
  received.push_back(r);
  return 0;
}

std::int64_t HostFrame::OnPaint() {
  const std::int64_t r = ChildFrame::OnPaint();
  if (!keepPixels) return r;
  VTR::Core::ComPtr<ID3D11Texture2D> back;
  if (FAILED(
          GetSwapChain()->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf()))))
    return r;
  D3D11_TEXTURE2D_DESC d;
  back->GetDesc(&d);
  d.Usage = D3D11_USAGE_STAGING;
  d.BindFlags = 0;
  d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ID3D11Device* device = VTR::DX::GetDevice().Get();
  ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
  VTR::Core::ComPtr<ID3D11Texture2D> staging;
  if (FAILED(device->CreateTexture2D(&d, nullptr, staging.ReleaseAndGetAddressOf()))) return r;
  context->CopyResource(staging.Get(), back.Get());
  D3D11_MAPPED_SUBRESOURCE m{};
  if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &m))) return r;
  width = d.Width;
  height = d.Height;
  pixels.assign(static_cast<std::size_t>(d.Width) * d.Height, 0);
  for (UINT y = 0; y < d.Height; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * d.Width], static_cast<std::uint8_t*>(m.pData) + y * m.RowPitch,
                d.Width * 4);
  context->Unmap(staging.Get(), 0);
  return r;
}

std::shared_ptr<HostFrame> MakeHostFrame(const std::string& userId, int width, int height) {
  auto host = std::make_shared<HostFrame>(SharedGraphics());
  if (!host->Create(nullptr, VTR::Core::Point2<int>(0, 0), VTR::Core::Point2<int>(width, height), true,
                    VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)))
    return nullptr;
  // The frame's own create event builds the layers; a frame without them
  // gets them here.
  if (!host->GetLayer(0) && !host->InitializeLayers(SharedGraphics(), TestFont(), 2)) return nullptr;
  host->SetUserId(VTR::Core::String(std::wstring(userId.begin(), userId.end()).c_str()));
  ShowWindow(host->GetHwnd(), SW_SHOW);
  return host;
}

void WindowsTest::SetUp() {
  ASSERT_TRUE(SharedGraphics()) << "no Direct3D device";
  previousDevice_ = *VTR::GUC::GetDeviceSlot();
  previousFont_ = VTR::GUC::GetSharedFontDrawManagerCopy();
  liveWindowsAtStart_ = static_cast<long>(pel::LiveWindowCount());
  host_ = MakeHostFrame("MainFrame", kWidth, kHeight);
  ASSERT_TRUE(host_);
  ASSERT_EQ(kWidth, host_->GetClientSize().x);
  PumpPending();
}

void WindowsTest::TearDown() {
  OVV::BasicWindow::ReleaseMoveMenu();
  host_.reset();
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
  VTR::DX::GetDeviceContext()->ClearState();
  VTR::GUC::Component::SetFocus(nullptr);
  VTR::GUC::ReleaseCapture();
  VTR::GUC::SetDevice(previousDevice_);
  VTR::GUC::SetFontManager(previousFont_);
  EXPECT_EQ(liveWindowsAtStart_, static_cast<long>(pel::LiveWindowCount())) << "windows left alive";
}

VTR::GUC::ComponentPtr WindowsTest::Level0() const { return host_->GetLayer(0); }

void WindowsTest::PumpPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) continue;
    DispatchMessageW(&m);
  }
}

void WindowsTest::MouseMove(int x, int y) { SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
void WindowsTest::MouseDown(int x, int y, int button) {
  const UINT msg = button == 0 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  SendMessageW(Hwnd(), msg, button == 0 ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(x, y));
}
void WindowsTest::MouseUp(int x, int y, int button) {
  SendMessageW(Hwnd(), button == 0 ? WM_LBUTTONUP : WM_RBUTTONUP, 0, MAKELPARAM(x, y));
}

std::vector<std::uint32_t> WindowsTest::Paint() {
  host_->keepPixels = true;
  host_->pixels.clear();
  host_->Render();
  host_->keepPixels = false;
  return host_->pixels;
}

}  // namespace wintest
