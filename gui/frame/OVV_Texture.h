// Image files into textures on the graphics device.
#pragma once

#include <string>

#include "core/VTR_Core_ComPtr.h"
#include "platform/d3d11.h"

namespace OVV {

// PNG or JPEG into an RGBA8 texture of one level with its view. Any failure
// (no device, no file, a bad image) gives false and leaves out empty.
bool LoadTexture(const std::wstring& path, VTR::Core::ComPtr<ID3D11ShaderResourceView>& out);

}  // namespace OVV
