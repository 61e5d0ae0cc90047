// What the Direct3D layer's own tests share: a holder that releases its COM
// object, a texture description in one call, and read-back of a colour
// texture through a staging copy.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d11.h"

namespace d3dtest {

template <class T>
struct Owned {  // releases what it holds
  T* p = nullptr;
  Owned() = default;
  Owned(const Owned&) = delete;
  ~Owned() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  operator T*() const { return p; }
};

inline D3D11_TEXTURE2D_DESC TexDesc(UINT w, UINT h, DXGI_FORMAT format, D3D11_USAGE usage, UINT bind, UINT cpu = 0) {
  D3D11_TEXTURE2D_DESC d{};
  d.Width = w;
  d.Height = h;
  d.MipLevels = 1;
  d.ArraySize = 1;
  d.Format = format;
  d.SampleDesc = {1, 0};
  d.Usage = usage;
  d.BindFlags = bind;
  d.CPUAccessFlags = cpu;
  return d;
}

// Straight alpha over what is there, every channel written.
inline D3D11_BLEND_DESC AlphaBlendDesc() {
  D3D11_BLEND_DESC d{};
  d.RenderTarget[0] = {TRUE,
                       D3D11_BLEND_SRC_ALPHA,
                       D3D11_BLEND_INV_SRC_ALPHA,
                       D3D11_BLEND_OP_ADD,
                       D3D11_BLEND_ONE,
                       D3D11_BLEND_INV_SRC_ALPHA,
                       D3D11_BLEND_OP_ADD,
                       D3D11_COLOR_WRITE_ENABLE_ALL};
  return d;
}

// Channel c (0 red .. 3 alpha) of an RGBA8 pixel.
inline int Channel(std::uint32_t pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 0xFF); }

// Each of the four channels within tolerance.
inline void ExpectNear(std::uint32_t pixel, std::uint32_t expected, int tolerance, const char* where) {
  for (int c = 0; c < 4; ++c) {
    EXPECT_LE(std::abs(Channel(pixel, c) - Channel(expected, c)), tolerance)
        << where << std::hex << ": got 0x" << pixel << " expected 0x" << expected;
  }
}

// Every pixel of a colour texture (4 bytes each), read back through a
// staging copy; empty when the copy cannot be made.
inline std::vector<std::uint32_t> ReadPixels(ID3D11Device* device, ID3D11DeviceContext* context,
                                             ID3D11Texture2D* texture) {
  D3D11_TEXTURE2D_DESC d;
  texture->GetDesc(&d);
  const D3D11_TEXTURE2D_DESC s = TexDesc(d.Width, d.Height, d.Format, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ);
  Owned<ID3D11Texture2D> staging;
  EXPECT_EQ(S_OK, device->CreateTexture2D(&s, nullptr, &staging));
  if (!staging.p) return {};
  context->CopyResource(staging, texture);
  D3D11_MAPPED_SUBRESOURCE m{};
  EXPECT_EQ(S_OK, context->Map(staging, 0, D3D11_MAP_READ, 0, &m));
  if (m.pData == nullptr) return {};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(d.Width) * d.Height);
  for (UINT y = 0; y < d.Height; ++y)
    std::memcpy(&out[static_cast<std::size_t>(y) * d.Width], static_cast<std::uint8_t*>(m.pData) + y * m.RowPitch,
                d.Width * 4);
  context->Unmap(staging, 0);
  return out;
}

}  // namespace d3dtest
