// Render fragments: every object that changes the pipeline state binds
// itself on a device context; a collection applies its fragments in order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d11.h"

namespace VTR::DX {

namespace Buffer {
class DynamicEX;
}

class RenderFragment_i_ {
 public:
  virtual ~RenderFragment_i_() = default;
  // 0 for success; only dynamic buffers can fail (a negative HRESULT).
  virtual std::int32_t Apply(ID3D11DeviceContext* context) = 0;
};

class RenderCollection : public RenderFragment_i_ {
 public:
  RenderCollection() = default;
  ~RenderCollection() override;

  // Appends the fragment (shared; the same one may be added again).
  bool Add(const std::shared_ptr<RenderFragment_i_>& fragment);
  // The chaining form: collection.Add(a).Add(b) ...
  template <class T>
  RenderCollection& Add(std::shared_ptr<T> fragment) {
    Add(std::shared_ptr<RenderFragment_i_>(std::move(fragment)));
    return *this;
  }

  // Applies every fragment in insertion order, ignoring their results.
  std::int32_t Apply(ID3D11DeviceContext* context) override;

  std::size_t GetCount() const { return fragments_.size(); }
  const std::shared_ptr<RenderFragment_i_>& GetAt(std::size_t i) const { return fragments_[i]; }

  // The n-th (from 0) vertex or index buffer of the collection: shares it
  // into out and returns its position; -1 (out unchanged) when there are
  // fewer.
  static std::int32_t FindVertexBuffer(const RenderCollection& collection, std::shared_ptr<Buffer::DynamicEX>& out,
                                       std::int32_t n);
  static std::int32_t FindIndexBuffer(const RenderCollection& collection, std::shared_ptr<Buffer::DynamicEX>& out,
                                      std::int32_t n);

 private:
  std::vector<std::shared_ptr<RenderFragment_i_>> fragments_;
};

}  // namespace VTR::DX
