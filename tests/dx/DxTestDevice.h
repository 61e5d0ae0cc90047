// The device fixture of the Direct3D tests: the process-wide device made
// through Graphics::Create once, the live COM object count and the GL error
// count checked after every test, and read-back through staging textures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dx/VTR_DX_Graphics.h"
#include "platform/testing.h"

namespace dxtest {

inline bool MakeDevice() {
  if (VTR::DX::GetDevice()) return true;
  static VTR::DX::Graphics graphics;
  VTR::DX::GraphicsDesc desc;
  desc.target = &graphics;
  return graphics.Create(desc);
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeDevice());
    device_ = VTR::DX::GetDevice().Get();
    context_ = VTR::DX::GetDeviceContext().Get();
    liveAtStart_ = pel::D3DLiveObjects();
    glErrorsAtStart_ = pel::D3DGlErrors();
  }
  void TearDown() override {
    context_->ClearState();  // the context's bindings hold references
    EXPECT_EQ(liveAtStart_, pel::D3DLiveObjects()) << "COM objects left alive";
    EXPECT_EQ(glErrorsAtStart_, pel::D3DGlErrors()) << "GL reported errors";
  }

  // Every pixel of a texture (4 bytes each), read back through a staging copy.
  std::vector<std::uint32_t> ReadPixels(ID3D11Texture2D* texture) {
    D3D11_TEXTURE2D_DESC d;
    texture->GetDesc(&d);
    d.Usage = D3D11_USAGE_STAGING;
    d.BindFlags = 0;
    d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    VTR::Core::ComPtr<ID3D11Texture2D> staging;
    EXPECT_EQ(S_OK, device_->CreateTexture2D(&d, nullptr, staging.ReleaseAndGetAddressOf()));
    if (!staging) return {};
    context_->CopyResource(staging.Get(), texture);
    D3D11_MAPPED_SUBRESOURCE m{};
    EXPECT_EQ(S_OK, context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &m));
    std::vector<std::uint32_t> out(static_cast<std::size_t>(d.Width) * d.Height);
    for (UINT y = 0; y < d.Height; ++y)
      std::memcpy(&out[y * d.Width], static_cast<std::uint8_t*>(m.pData) + y * m.RowPitch, d.Width * 4);
    context_->Unmap(staging.Get(), 0);
    return out;
  }

  // The bytes of a buffer, read back through a staging copy.
  std::vector<std::uint8_t> ReadBuffer(ID3D11Buffer* buffer) {
    D3D11_BUFFER_DESC d;
    buffer->GetDesc(&d);
    D3D11_BUFFER_DESC sd{d.ByteWidth, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    VTR::Core::ComPtr<ID3D11Buffer> staging;
    EXPECT_EQ(S_OK, device_->CreateBuffer(&sd, nullptr, staging.ReleaseAndGetAddressOf()));
    if (!staging) return {};
    context_->CopyResource(staging.Get(), buffer);
    D3D11_MAPPED_SUBRESOURCE m{};
    EXPECT_EQ(S_OK, context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &m));
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(m.pData),
                                  static_cast<std::uint8_t*>(m.pData) + d.ByteWidth);
    context_->Unmap(staging.Get(), 0);
    return out;
  }

  ID3D11Device* device_ = nullptr;
  ID3D11DeviceContext* context_ = nullptr;
  long liveAtStart_ = 0;
  long glErrorsAtStart_ = 0;
};

// Empties the device holders for a test's scope (no device yet), and puts
// the device back afterwards.
class NoDeviceScope {
 public:
  NoDeviceScope() : device_(VTR::DX::GetDevice()), context_(VTR::DX::GetDeviceContext()) {
    VTR::DX::GetDevice().Reset();
    VTR::DX::GetDeviceContext().Reset();
  }
  ~NoDeviceScope() {
    VTR::DX::GetDevice() = device_;
    VTR::DX::GetDeviceContext() = context_;
  }

 private:
  VTR::Core::ComPtr<ID3D11Device> device_;
  VTR::Core::ComPtr<ID3D11DeviceContext> context_;
};

}  // namespace dxtest
