#include "tests/gui/views/ViewTestFrame.h"

#include <cstring>

#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_String.h"
#include "guc/VTR_GUC_State.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/testing.h"

namespace viewtest {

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

std::wstring BuildRoot() {
  const char* dir = std::getenv("PEL_BUILD_DIR");
  std::string root = dir != nullptr ? dir : PEL_BUILD_DIR;
  std::wstring wide(root.begin(), root.end());
  return wide + L"/";
}

std::shared_ptr<OVV::ImageStore> SharedImages() {
  static std::shared_ptr<OVV::ImageStore> images = std::make_shared<OVV::ImageStore>(BuildRoot());
  return images;
}

namespace {
std::shared_ptr<VTR::DX::FontDrawManager> SharedFont() {
  static std::shared_ptr<VTR::DX::FontDrawManager> font =
      std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 14);
  return font;
}
}  // namespace

std::int64_t ViewFrame::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 43008 && message <= 43088) {
    received.push_back({message, OVV::GameManager::GetInstance()->GetInputStep(), wParam, lParam});
    return 0;
  }
  return FrameEvent::WndProc(message, wParam, lParam);
}

std::int64_t ViewFrame::OnPaint() {
  const std::int64_t r = FrameEvent::OnPaint();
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

void ResetGame() {
  const std::shared_ptr<OVV::GameManager> gm = OVV::GameManager::GetInstance();
  gm->SetGameMode(OVV::GameManager::kModeNone);
  gm->SetStartPosition(OV::kStartEven);
  gm->SetInputStep(OVV::GameManager::kSelect);
  gm->ClearTargetMap();
  gm->SetHoverSquare({-1, -1});
  gm->GetViewSupportFlags() = OVV::ViewSupportFlags{};
  gm->SetSideColor(0, VTR::DX::ColorType(0, 0, 1, 1));
  gm->SetSideColor(1, VTR::DX::ColorType(1, 0, 0, 1));
  gm->SetBoardSizeMode(0);
  gm->GetPlayer(0).SetName(L"");
  gm->GetPlayer(1).SetName(L"");
}

void ViewTest::SetUp() {
  std::shared_ptr<VTR::DX::Graphics> graphics = SharedGraphics();
  ASSERT_TRUE(graphics) << "no Direct3D device";
  previousDevice_ = *VTR::GUC::GetDeviceSlot();
  previousFont_ = VTR::GUC::GetSharedFontDrawManagerCopy();
  liveWindowsAtStart_ = static_cast<long>(pel::LiveWindowCount());
  frame_ = std::make_shared<ViewFrame>(graphics, nullptr);
  ASSERT_TRUE(frame_->Create(nullptr, {0, 0}, {kWidth, kHeight}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
  ASSERT_TRUE(frame_->InitializeLayers(graphics, SharedFont(), 2));
  VTR::GUC::SetApplicationFrame(frame_);
  ShowWindow(Hwnd(), SW_SHOW);
  PumpPending();
  sprites_ = std::make_shared<VTR::DX::SpriteDrawManager>();
  images_ = SharedImages();
  ASSERT_EQ(3 + 29, images_->LoadedCount()) << "the build's images did not all load";
  ResetGame();
}

void ViewTest::TearDown() {
  if (frame_) {
    frame_->Destroy();
    frame_.reset();
  }
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
  VTR::DX::GetDeviceContext()->ClearState();
  VTR::GUC::Component::SetFocus(nullptr);
  VTR::GUC::ReleaseCapture();
  VTR::GUC::SetDevice(previousDevice_);
  VTR::GUC::SetFontManager(previousFont_);
  sprites_.reset();
  ResetGame();
  EXPECT_EQ(liveWindowsAtStart_, static_cast<long>(pel::LiveWindowCount())) << "windows left alive";
}

void ViewTest::PumpPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) continue;
    DispatchMessageW(&m);
  }
}

void ViewTest::MouseMove(int x, int y) { SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

void ViewTest::MouseDown(int x, int y, int button) {
  const UINT msg = button == 0 ? WM_LBUTTONDOWN : button == 1 ? WM_MBUTTONDOWN : WM_RBUTTONDOWN;
  const WPARAM keys = button == 0 ? MK_LBUTTON : button == 1 ? MK_MBUTTON : MK_RBUTTON;
  SendMessageW(Hwnd(), msg, keys, MAKELPARAM(x, y));
}

void ViewTest::MouseUp(int x, int y, int button) {
  const UINT msg = button == 0 ? WM_LBUTTONUP : button == 1 ? WM_MBUTTONUP : WM_RBUTTONUP;
  SendMessageW(Hwnd(), msg, 0, MAKELPARAM(x, y));
}

std::vector<std::uint32_t> ViewTest::Paint() {
  frame_->keepPixels = true;
  frame_->pixels.clear();
  frame_->Render();
  frame_->keepPixels = false;
  EXPECT_EQ(static_cast<UINT>(kWidth), frame_->width);
  EXPECT_EQ(static_cast<UINT>(kHeight), frame_->height);
  return frame_->pixels;
}

}  // namespace viewtest
