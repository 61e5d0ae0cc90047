// A small demo of the drawing stack in a real window: an 8×8 board of
// sprites from a texture made at start-up, and two text lines ("将棋
// Pelmora" and what was typed). A left click toggles a square's tint, typed
// characters append to the second line, Escape closes the window. Prints
// READY after the first frame (the whole-program check waits for it).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_ComPtr.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Sprite.h"
#include "dx/VTR_DX_Window.h"
#include "platform/user.h"

namespace {

// Draws a clickable board and two text lines in a Direct3D window, always from a few fields of
// state. main creates the device first, because MakeTile and OnInitialize reach it through the
// VTR::DX globals, then runs one DemoFrame on it. OnInitialize builds the window, the tile and
// both font managers that OnPaint uses, and OnTerminate releases them. Input handlers only change
// toggled_ or text_ and invalidate the window; the next paint redraws the whole picture from those
// fields.
constexpr int kSquare = 48, kBoardLeft = 16, kBoardTop = 16, kSquares = 8;
// The board ends at 16 + 8 * 48 = 400 both ways, leaving 80 rows below it for the text rectangles
// at 404-434 and 440-470.
constexpr int kClientWidth = 420, kClientHeight = 480;
const VTR::DX::ColorType kToggled(0.4f, 0.8f, 1.0f, 1.0f);

// 48×48: a 2-pixel dark frame around a light square.
VTR::Core::ComPtr<ID3D11ShaderResourceView> MakeTile() {
  std::vector<std::uint32_t> texels(kSquare * kSquare);
  for (int y = 0; y < kSquare; ++y) {
    for (int x = 0; x < kSquare; ++x) {
      const bool frame = x < 2 || y < 2 || x >= kSquare - 2 || y >= kSquare - 2;
      // The format keeps red in the lowest byte, so on a little-endian machine the literal reads
      // alpha, blue, green, red: 0xFFBEDCE6 is 0xE6 = 230 red, 0xDC = 220 green, 0xBE = 190 blue.
      texels[y * kSquare + x] = frame ? 0xFF282828u : 0xFFBEDCE6u;  // (40,40,40) / (230,220,190)
    }
  }
  // An immutable texture cannot be written later, so its texels must be passed at creation through
  // init.
  D3D11_TEXTURE2D_DESC d{
      kSquare, kSquare, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE,
      0,       0};
  D3D11_SUBRESOURCE_DATA init{texels.data(), kSquare * 4, 0};
  VTR::Core::ComPtr<ID3D11Texture2D> texture;
  VTR::Core::ComPtr<ID3D11ShaderResourceView> view;
  // If either call fails, the view stays empty, and OnInitialize tests for that. The view holds
  // its own reference to the texture, so the local one may go on return.
  if (SUCCEEDED(VTR::DX::GetDevice()->CreateTexture2D(&d, &init, texture.ReleaseAndGetAddressOf())))
    VTR::DX::GetDevice()->CreateShaderResourceView(texture.Get(), nullptr, view.ReleaseAndGetAddressOf());
  return view;
}

class DemoFrame : public VTR::DX::FrameEvent {
 public:
  using FrameEvent::FrameEvent;

  bool OnInitialize() override {
    if (!Create(nullptr, {40, 30}, {kClientWidth, kClientHeight})) {
      SetStartFailure("vtr_demo: no Direct3D window");
      return false;
    }
    tile_ = MakeTile();
    if (!tile_) {
      SetStartFailure("vtr_demo: no tile texture");
      return false;
    }
    ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get();
    title_ = std::make_unique<VTR::DX::FontDrawManager>(context, L"ＭＳ ゴシック", 20);
    typed_ = std::make_unique<VTR::DX::FontDrawManager>(context, L"ＭＳ 明朝", 18);
    SetColorBG(RGB(128, 128, 128), false);
    SetTextW(L"vtr_demo");
    ShowWindow(GetHwnd(), SW_SHOW);
    InvalidateRect(GetHwnd(), nullptr, FALSE);
    return true;
  }
  // A Direct3D context keeps references to whatever is still bound to it; ClearState drops those
  // after the members have given up theirs.
  void OnTerminate() override {
    title_.reset();
    typed_.reset();
    tile_.Reset();
    VTR::DX::GetDeviceContext()->ClearState();
  }

  std::int64_t OnPaint() override {
    using namespace VTR::DX;
    for (int row = 0; row < kSquares; ++row) {
      for (int col = 0; col < kSquares; ++col) {
        const Color4p tint(toggled_[row * kSquares + col] ? kToggled : ColorType(1.0f));
        DrawSprite(sprites_, tile_.Get(), static_cast<float>(kBoardLeft + col * kSquare),
                   static_cast<float>(kBoardTop + row * kSquare), 0, 0, kSquare, kSquare, 0, tint, 0, 0, 1, 1, 0);
      }
    }
    FlushSprites(sprites_, false);
    const FontDrawManager::Packed4 white{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    title_->Draw(
        FontDrawManager::TextInfo(L"将棋 Pelmora", RectF(16, 404, 404, 434), 0, white, 0, {0, 0}, -1, 0, {1, 1}));
    typed_->Draw(
        FontDrawManager::TextInfo(text_.c_str(), RectF(16, 440, 404, 470), 0, white, 0, {0, 0}, -1, 0, {1, 1}));
    FlushText(*title_);
    FlushText(*typed_);
    // Printed once only. The flush matters when stdout is a pipe: the line would otherwise sit in
    // the buffer while the reader waits.
    if (!ready_) {
      ready_ = true;
      std::printf("READY\n");
      std::fflush(stdout);
    }
    return 0;
  }

  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) {
      // LOWORD and HIWORD are unsigned; the cast to short restores the sign, so a position of -1
      // does not turn into 65535.
      const int x = static_cast<short>(LOWORD(lParam)) - kBoardLeft, y = static_cast<short>(HIWORD(lParam)) - kBoardTop;
      // The sign test must come before the division, which rounds towards zero: -5 / 48 is 0 and
      // would toggle a square in the first column or row.
      if (x >= 0 && y >= 0 && x < kSquares * kSquare && y < kSquares * kSquare) {
        // Row-major, as in OnPaint: a click at (170, 120) gives x = 154, y = 104, so column 3, row
        // 2 and index 2 * 8 + 3 = 19.
        const int i = (y / kSquare) * kSquares + x / kSquare;
        toggled_[i] = !toggled_[i];
        InvalidateRect(GetHwnd(), nullptr, FALSE);
      }
    }
    return FrameEvent::WndProc(message, wParam, lParam);
  }
  // Control characters such as backspace (0x08) and Enter (0x0D) are dropped, so the text can only
  // grow.
  std::int64_t OnChar(std::uint16_t ch, std::uint32_t) override {
    if (ch >= 0x20 && ch != 0x7F) {
      text_ += static_cast<wchar_t>(ch);
      InvalidateRect(GetHwnd(), nullptr, FALSE);
    }
    return 1;
  }
  std::int64_t OnKeyDown(std::uint32_t key) override {
    if (key == VK_ESCAPE) {
      Destroy();
      return 1;
    }
    return 0;
  }

 private:
  VTR::DX::SpriteDrawManager sprites_;
  VTR::Core::ComPtr<ID3D11ShaderResourceView> tile_;
  std::unique_ptr<VTR::DX::FontDrawManager> title_, typed_;
  std::wstring text_;
  bool toggled_[kSquares * kSquares] = {};
  bool ready_ = false;
};

}  // namespace

int main() {
  auto graphics = std::make_shared<VTR::DX::Graphics>();
  VTR::DX::GraphicsDesc desc;
  desc.target = graphics.get();
  if (!graphics->Create(desc)) {
    std::fprintf(stderr, "vtr_demo: no Direct3D device\n");
    return 1;
  }
  // Declared after graphics, so it is destroyed first, while the device object still exists.
  DemoFrame frame(graphics, nullptr);
  return frame.Run();
}
