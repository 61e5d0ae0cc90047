/*
 * Maps a resource in the constructor and unmaps it in the destructor, so pointers from Row are
 * valid only while the object lives.
 */
#include "dx/VTR_DX_AutoMap.h"

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Graphics.h"

namespace VTR::DX {

AutoMap::AutoMap(ID3D11Resource* resource, D3D11_MAP type, UINT subresource, std::int32_t rowStep) : rowStep_(rowStep) {
  ID3D11DeviceContext* context = GetDeviceContext().Get();
  // A missing context or resource becomes E_POINTER and takes the same throw as a failed Map.
  const HRESULT hr =
      context && resource ? context->Map(resource, subresource, type, 0, &mapped_) : static_cast<HRESULT>(E_POINTER);
  if (FAILED(hr)) {
    throw Core::ExceptionCode<std::exception>(static_cast<std::uint64_t>(static_cast<std::int64_t>(hr)),
                                              "AutoMap error!\n", "VTR_DX_AutoMap", 91);
  }
  resource_ = resource;
}

AutoMap::~AutoMap() {
  if (resource_) {
    if (ID3D11DeviceContext* context = GetDeviceContext().Get()) context->Unmap(resource_.Get(), 0);
    resource_.Reset();
  }
}

std::uint8_t* AutoMap::Row(std::int64_t y, std::int64_t x) const {
  // The step is the caller's, not mapped_.RowPitch: step 256, y 2, x 8 gives byte 520.
  return static_cast<std::uint8_t*>(mapped_.pData) + y * rowStep_ + x;
}

}  // namespace VTR::DX
