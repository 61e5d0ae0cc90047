/*
 * Loads an image file through WIC into a shader resource view, emptying the caller's pointer first
 * so that no earlier texture survives a failure.
 */
#include "gui/frame/OVV_Texture.h"

#include "dx/VTR_DX_Graphics.h"

namespace OVV {

bool LoadTexture(const std::wstring& path, VTR::Core::ComPtr<ID3D11ShaderResourceView>& out) {
  out.Reset();
  ID3D11Device* device = VTR::DX::GetDevice().Get();
  if (device == nullptr) return false;
  return SUCCEEDED(DirectX::CreateWICTextureFromFile(device, path.c_str(), nullptr, out.ReleaseAndGetAddressOf())) &&
         out;
}

}  // namespace OVV
