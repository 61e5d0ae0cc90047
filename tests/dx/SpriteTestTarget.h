// A render target of its own, viewport over it, cleared black, and textures
// made from pixels: the fixture of the sprite and text drawing tests.
#pragma once

#include "DxTestDevice.h"
#include "core/VTR_Core_ComPtr.h"

namespace dxtest {

// Gives each test an off-screen RGBA8 target whose pixels can be read back after drawing.
// MakeTarget has to run first, because Clear, Pixels and At all depend on the view, texture and
// width it stores. It also binds the target without a depth view, so draws land there until a test
// binds something else.
class TargetTest : public DeviceTest {
 protected:
  void MakeTarget(UINT width, UINT height) {
    width_ = width;
    height_ = height;
    D3D11_TEXTURE2D_DESC d{
        width, height, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    ASSERT_EQ(S_OK, device_->CreateTexture2D(&d, nullptr, target_.ReleaseAndGetAddressOf()));
    ASSERT_EQ(S_OK, device_->CreateRenderTargetView(target_.Get(), nullptr, rtv_.ReleaseAndGetAddressOf()));
    Clear();
    context_->OMSetRenderTargets(1, rtv_.GetAddressOf(), nullptr);
    D3D11_VIEWPORT vp{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    context_->RSSetViewports(1, &vp);
  }
  void Clear() {
    const float black[4] = {0, 0, 0, 1};
    context_->ClearRenderTargetView(rtv_.Get(), black);
  }
  void TearDown() override {
    // Unbinds the target first, so the context holds no reference when the members let go of it.
    context_->ClearState();
    rtv_.Reset();
    target_.Reset();
    DeviceTest::TearDown();
  }
  std::vector<std::uint32_t> Pixels() { return ReadPixels(target_.Get()); }
  // Rows are width_ texels long and nothing is bounds-checked: in a 160-wide target, (56, 56)
  // reads element 56 * 160 + 56 = 9016.
  std::uint32_t At(const std::vector<std::uint32_t>& px, int x, int y) const { return px[y * width_ + x]; }

  // An immutable RGBA8 texture (red in the low byte) and its view.
  VTR::Core::ComPtr<ID3D11ShaderResourceView> MakeTexture(UINT width, UINT height,
                                                          const std::vector<std::uint32_t>& texels) {
    D3D11_TEXTURE2D_DESC d{
        width, height, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE,
        0,     0};
    // Rows are tightly packed, so texels must hold width * height entries; a 64-wide texture has a
    // pitch of 256 bytes.
    D3D11_SUBRESOURCE_DATA init{texels.data(), width * 4, 0};
    VTR::Core::ComPtr<ID3D11Texture2D> texture;
    EXPECT_EQ(S_OK, device_->CreateTexture2D(&d, &init, texture.ReleaseAndGetAddressOf()));
    VTR::Core::ComPtr<ID3D11ShaderResourceView> view;
    // After a failed creation the test carries on and the caller gets a null view.
    if (texture)
      EXPECT_EQ(S_OK, device_->CreateShaderResourceView(texture.Get(), nullptr, view.ReleaseAndGetAddressOf()));
    return view;
  }

  UINT width_ = 0, height_ = 0;
  VTR::Core::ComPtr<ID3D11Texture2D> target_;
  VTR::Core::ComPtr<ID3D11RenderTargetView> rtv_;
};

inline int Channel(std::uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

}  // namespace dxtest
