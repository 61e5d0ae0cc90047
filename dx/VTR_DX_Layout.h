// Input layouts: elements laid out as D3D11_INPUT_ELEMENT_DESC, element
// lists, the per-slot strides of a layout, and the input-layout fragment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/VTR_Core_Array.h"
#include "core/VTR_Core_BaseObject.h"
#include "core/VTR_Core_ComPtr.h"
#include "dx/VTR_DX_RenderFragment.h"

namespace VTR::DX::Layout {

struct Element {
  const char* semanticName = nullptr;  // outlives the element
  UINT semanticIndex = 0;
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  UINT inputSlot = 0;
  UINT alignedByteOffset = 0;       // D3D11_APPEND_ALIGNED_ELEMENT appends
  std::int32_t inputSlotClass = 0;  // 0 per vertex, 1 per instance
  UINT instanceStepRate = 0;

  Element() = default;
  Element(const char* name, UINT index, DXGI_FORMAT fmt, UINT slot, UINT offset, std::int32_t slotClass, UINT step)
      : semanticName(name),
        semanticIndex(index),
        format(fmt),
        inputSlot(slot),
        alignedByteOffset(offset),
        inputSlotClass(slotClass),
        instanceStepRate(step) {}

  D3D11_INPUT_ELEMENT_DESC ToDesc() const;

  // Semantic index 0, slot 0, appended, per vertex.
  static const Element PositionT;  // "POSITIONT", R32G32B32A32_FLOAT
  static const Element Color;      // "COLOR", R32G32B32A32_FLOAT
  static const Element TexCoord;   // "TEXCOORD", R32G32_FLOAT
  // The semantic names of the three, process-wide.
  static const char* PositionTName;
  static const char* ColorName;
  static const char* TexCoordName;
};

static_assert(sizeof(Element) == sizeof(D3D11_INPUT_ELEMENT_DESC) && sizeof(Element) == 32);
static_assert(offsetof(Element, inputSlot) == offsetof(D3D11_INPUT_ELEMENT_DESC, InputSlot));
static_assert(offsetof(Element, instanceStepRate) == offsetof(D3D11_INPUT_ELEMENT_DESC, InstanceDataStepRate));

using ElementList = std::vector<std::shared_ptr<Element>>;

// New lists, by copying: two elements, or a list and one more element.
ElementList operator+(const Element& a, const Element& b);
ElementList operator+(const ElementList& list, const Element& e);

// Bytes of one element of a format: 16, 12, 8, 4, 2 or 1 for formats 1-99,
// 0 for format 0, -2 for block-compressed formats, -1 for -1 and for values
// outside the table.
std::int32_t FormatSize(std::int32_t format);

inline constexpr std::size_t kInputSlots = 32;

class Buffer : public Core::BaseObject {
 public:
  // Copies the elements and sums the element sizes per input slot. An
  // element with a slot outside 0-31 or a format without a size adds
  // nothing (and is refused by CreateInputLayout).
  explicit Buffer(const ElementList& elements);
  Buffer(const Buffer& other) = default;
  Buffer& operator=(const Buffer& other) = default;

  // The stride of one input slot; 0 outside 0-31.
  std::int32_t GetStride(std::size_t slot) const { return slot < kInputSlots ? strides_[slot] : 0; }
  const Core::Array::Dynamic<Element>& GetElements() const { return elements_; }

  // E_INVALIDARG for null code or an element out of range; E_POINTER
  // without a device; else the device's CreateInputLayout.
  HRESULT CreateInputLayout(ID3DBlob* code, ID3D11InputLayout** out) const;

 private:
  Core::Array::Dynamic<Element> elements_;
  std::int32_t strides_[kInputSlots] = {};
};

class Input : public RenderFragment_i_ {
 public:
  // Throws Core::Exception when the layout cannot be made.
  Input(const Buffer& layout, ID3DBlob* vertexShaderCode);
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  ID3D11InputLayout* Get() const { return layout_.Get(); }

 private:
  Core::ComPtr<ID3D11InputLayout> layout_;
};

}  // namespace VTR::DX::Layout
