// Keeps a resource mapped on the immediate context for a scope.
#pragma once

#include <cstdint>

#include "core/VTR_Core_ComPtr.h"
#include "platform/d3d11.h"

namespace VTR::DX {

class AutoMap {
 public:
  // Maps the resource; a failed Map throws Core::ExceptionCode with the
  // HRESULT ("AutoMap error!\n").
  AutoMap(ID3D11Resource* resource, D3D11_MAP type, UINT subresource, std::int32_t rowStep);
  ~AutoMap();
  AutoMap(const AutoMap&) = delete;
  AutoMap& operator=(const AutoMap&) = delete;

  // data + y × row step + x bytes.
  std::uint8_t* Row(std::int64_t y, std::int64_t x) const;
  std::uint8_t* Row(std::int64_t y) const { return Row(y, 0); }
  const D3D11_MAPPED_SUBRESOURCE& Mapped() const { return mapped_; }

 private:
  Core::ComPtr<ID3D11Resource> resource_;
  std::int32_t rowStep_;
  D3D11_MAPPED_SUBRESOURCE mapped_{};
};

}  // namespace VTR::DX
