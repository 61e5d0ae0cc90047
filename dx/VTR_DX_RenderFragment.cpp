#include "dx/VTR_DX_RenderFragment.h"

namespace VTR::DX {

RenderCollection::~RenderCollection() {
  // Front to back, as the fragments were added.
  for (auto& f : fragments_) f.reset();
}

bool RenderCollection::Add(const std::shared_ptr<RenderFragment_i_>& fragment) {
  fragments_.push_back(fragment);
  return true;
}

std::int32_t RenderCollection::Apply(ID3D11DeviceContext* context) {
  for (auto& f : fragments_) {
    if (f) f->Apply(context);
  }
  return 0;
}

}  // namespace VTR::DX
