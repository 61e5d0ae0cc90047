// WIC-style texture loading: PNG and JPEG through stb_image into RGBA8.
#include "platform/d3d11/internal.h"
#include "platform/crt.h"
#include "platform/kernel.h"

#include <stb_image.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace pel::d3d11 {
namespace {

// Decodes the image, makes a texture with a single mip level and, if asked, a view of it. The
// caller owns one reference to each object returned. `what` is the public function's name, used in
// the debug lines.
HRESULT LoadFromMemory(const char* what, ID3D11Device* device, const std::uint8_t* data, std::size_t size,
                       std::size_t maxSize, D3D11_USAGE usage, UINT bindFlags, UINT cpuAccessFlags, UINT miscFlags,
                       UINT loadFlags, ID3D11Resource** texture, ID3D11ShaderResourceView** view) {
  // Cleared before any check, so the early failures below leave null in both.
  if (texture) *texture = nullptr;
  if (view) *view = nullptr;
  if (!device || !data || size == 0 || (!texture && !view)) {
    DebugLine("%s: no device, no data or nothing to return", what);
    return E_INVALIDARG;
  }
  // stb_image takes the length as an int, so the limit must be tested before the cast further
  // down.
  if (size > static_cast<std::size_t>(INT_MAX) || loadFlags != 0) {
    DebugLine("%s: data over 2 GiB, or load flags 0x%x (none are supported)", what, loadFlags);
    return E_INVALIDARG;
  }
  // Tested before decoding, so a request that cannot succeed costs no decoding work.
  if (view && (bindFlags & D3D11_BIND_SHADER_RESOURCE) == 0) {
    DebugLine("%s: a view needs the shader-resource bind flag", what);
    return E_INVALIDARG;
  }
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds; an RGB JPEG gets opaque
  // alpha. `channels` receives the file's own count and is not used afterwards.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4), stbi_image_free);
  if (!pixels) {
    DebugLine("%s: cannot decode the image: %s", what, stbi_failure_reason());
    return E_FAIL;
  }
  // An oversized image is refused, not scaled down. A limit of 0 means none, and either side alone
  // can exceed it.
  if (maxSize != 0 && (static_cast<std::size_t>(w) > maxSize || static_cast<std::size_t>(h) > maxSize)) {
    DebugLine("%s: %dx%d is larger than the limit %zu", what, w, h, maxSize);
    return E_INVALIDARG;
  }
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(w);
  desc.Height = static_cast<UINT>(h);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = usage;
  desc.BindFlags = bindFlags;
  desc.CPUAccessFlags = cpuAccessFlags;
  desc.MiscFlags = miscFlags;
  // Rows are tightly packed at 4 bytes a pixel: a 300x200 image has a row pitch of 1200 and 240000
  // bytes in all.
  const D3D11_SUBRESOURCE_DATA initial{pixels.get(), desc.Width * 4, desc.Width * desc.Height * 4};
  ID3D11Texture2D* made = nullptr;
  HRESULT hr = device->CreateTexture2D(&desc, &initial, &made);
  if (FAILED(hr)) return hr;
  if (view) {
    hr = device->CreateShaderResourceView(made, nullptr, view);
    if (FAILED(hr)) {
      // Nobody else has been given the texture yet, so the reference from its creation must be
      // dropped here; *texture is still null.
      made->Release();
      return hr;
    }
  }
  // The creation reference passes to the caller as it is, without an AddRef.
  if (texture) {
    *texture = made;
  } else {
    made->Release();  // the view keeps it
  }
  return S_OK;
}

// Reads the whole file into memory and leaves the decoding to LoadFromMemory, whose checks and
// results then apply.
HRESULT LoadFromFile(const char* what, ID3D11Device* device, const wchar_t* fileName, std::size_t maxSize,
                     D3D11_USAGE usage, UINT bindFlags, UINT cpuAccessFlags, UINT miscFlags, UINT loadFlags,
                     ID3D11Resource** texture, ID3D11ShaderResourceView** view) {
  // Cleared here too, because opening or reading can fail before LoadFromMemory is reached.
  if (texture) *texture = nullptr;
  if (view) *view = nullptr;
  if (!fileName) {
    DebugLine("%s: no file name", what);
    return E_INVALIDARG;
  }
  const std::string path = Utf16ToUtf8(fileName);
  // The deleter is not run on a null pointer, so a failed open needs no special care, and the file
  // is closed on each return path.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    DebugLine("%s: cannot open \"%s\"", what, path.c_str());
    // Every failed open gives this code, including one caused by missing permission.
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  std::vector<std::uint8_t> bytes;
  // The buffer grows by what each read returned: a 150000-byte file arrives as 65536, 65536 and
  // 18928 bytes.
  std::uint8_t chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 at the end and on an error alike, and only ferror tells them apart. An empty
  // file passes this test and is then refused by LoadFromMemory for its zero size.
  if (std::ferror(file.get())) {
    DebugLine("%s: cannot read \"%s\"", what, path.c_str());
    return E_FAIL;
  }
  return LoadFromMemory(what, device, bytes.data(), bytes.size(), maxSize, usage, bindFlags, cpuAccessFlags, miscFlags,
                        loadFlags, texture, view);
}

}  // namespace
}  // namespace pel::d3d11

namespace DirectX {

using pel::d3d11::LoadFromFile;
using pel::d3d11::LoadFromMemory;

// The short forms fix the usage to default and the binding to shader resource, which satisfies the
// bind check when a view is wanted.
HRESULT CreateWICTextureFromMemory(ID3D11Device* device, const std::uint8_t* data, std::size_t size,
                                   ID3D11Resource** texture, ID3D11ShaderResourceView** view, std::size_t maxSize) {
  return LoadFromMemory("CreateWICTextureFromMemory", device, data, size, maxSize, D3D11_USAGE_DEFAULT,
                        D3D11_BIND_SHADER_RESOURCE, 0, 0, 0, texture, view);
}

HRESULT CreateWICTextureFromFile(ID3D11Device* device, const wchar_t* fileName, ID3D11Resource** texture,
                                 ID3D11ShaderResourceView** view, std::size_t maxSize) {
  return LoadFromFile("CreateWICTextureFromFile", device, fileName, maxSize, D3D11_USAGE_DEFAULT,
                      D3D11_BIND_SHADER_RESOURCE, 0, 0, 0, texture, view);
}

// Here maxSize comes before the usage, while the short form takes it last; mind the order when
// changing a call from one to the other.
HRESULT CreateWICTextureFromMemoryEx(ID3D11Device* device, const std::uint8_t* data, std::size_t size,
                                     std::size_t maxSize, D3D11_USAGE usage, UINT bindFlags, UINT cpuAccessFlags,
                                     UINT miscFlags, UINT loadFlags, ID3D11Resource** texture,
                                     ID3D11ShaderResourceView** view) {
  return LoadFromMemory("CreateWICTextureFromMemoryEx", device, data, size, maxSize, usage, bindFlags, cpuAccessFlags,
                        miscFlags, loadFlags, texture, view);
}

// loadFlags must be 0, but that is tested in LoadFromMemory, so a missing file is reported before
// a bad flag.
HRESULT CreateWICTextureFromFileEx(ID3D11Device* device, const wchar_t* fileName, std::size_t maxSize,
                                   D3D11_USAGE usage, UINT bindFlags, UINT cpuAccessFlags, UINT miscFlags,
                                   UINT loadFlags, ID3D11Resource** texture, ID3D11ShaderResourceView** view) {
  return LoadFromFile("CreateWICTextureFromFileEx", device, fileName, maxSize, usage, bindFlags, cpuAccessFlags,
                      miscFlags, loadFlags, texture, view);
}

}  // namespace DirectX
