/*
 * Describes vertex data to Direct3D 11 and turns the description into an input layout object.
 * Elements are chained with + into a list of shared copies; Buffer copies that list by value and
 * sums the bytes per input slot; Input hands the buffer and the vertex shader's compiled code to
 * the device and binds the result when applied. Unusable elements are kept at first and refused
 * only when the input layout is created, and the device holder must be filled by then.
 */
#include "dx/VTR_DX_Layout.h"
#include <algorithm>

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Graphics.h"

namespace VTR::DX::Layout {

const char* Element::PositionTName = "POSITIONT";
const char* Element::ColorName = "COLOR";
const char* Element::TexCoordName = "TEXCOORD";

const Element Element::PositionT(Element::PositionTName, 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0,
                                 D3D11_APPEND_ALIGNED_ELEMENT, 0, 0);
const Element Element::Color(Element::ColorName, 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, 0,
                             0);
const Element Element::TexCoord(Element::TexCoordName, 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, 0,
                                0);

D3D11_INPUT_ELEMENT_DESC Element::ToDesc() const {
  return D3D11_INPUT_ELEMENT_DESC{
      semanticName,    semanticIndex,     format,
      inputSlot,       alignedByteOffset, static_cast<D3D11_INPUT_CLASSIFICATION>(inputSlotClass),
      instanceStepRate};
}

ElementList operator+(const Element& a, const Element& b) {
  ElementList list;
  list.reserve(4);
  list.push_back(std::make_shared<Element>(a));
  list.push_back(std::make_shared<Element>(b));
  return list;
}

// Copies what each pointer refers to, so the new list shares no element with the old one. The
// pointers must not be null here, while Buffer's constructor skips null ones.
ElementList operator+(const ElementList& list, const Element& e) {
  ElementList out;
  out.reserve(std::max<std::size_t>(4, list.size() + 1));
  for (const auto& p : list) out.push_back(std::make_shared<Element>(*p));
  out.push_back(std::make_shared<Element>(e));
  return out;
}

// Looks the number up by ranges of DXGI_FORMAT values: R32G32B32A32_FLOAT is 2 and gives 16,
// R32G32_FLOAT is 16 and gives 8. Buffer treats zero and below as no usable size.
std::int32_t FormatSize(std::int32_t f) {
  if (f == 0) return 0;
  if (f >= 1 && f <= 4) return 16;
  if (f >= 5 && f <= 8) return 12;
  if (f >= 9 && f <= 22) return 8;
  if ((f >= 23 && f <= 47) || (f >= 67 && f <= 69) || (f >= 87 && f <= 93)) return 4;
  if ((f >= 48 && f <= 59) || f == 85 || f == 86) return 2;
  if (f >= 60 && f <= 66) return 1;
  if ((f >= 70 && f <= 84) || (f >= 94 && f <= 99)) return -2;
  return -1;
}

Buffer::Buffer(const ElementList& elements) {
  for (const auto& e : elements) {
    if (!e) continue;
    elements_.Add(*e);
    const std::int32_t size = FormatSize(e->format);
    // POSITIONT, COLOR and TEXCOORD in slot 0 give 16 + 16 + 8 = 40. Only sizes are added;
    // alignedByteOffset plays no part.
    if (e->inputSlot < kInputSlots && size > 0) strides_[e->inputSlot] += size;
  }
}

HRESULT Buffer::CreateInputLayout(ID3DBlob* code, ID3D11InputLayout** out) const {
  if (!code) return E_INVALIDARG;
  std::vector<D3D11_INPUT_ELEMENT_DESC> descs;
  for (const Element& e : elements_) {
    // Checked before the device is looked at, so a bad element gives E_INVALIDARG even without a
    // device.
    if (e.inputSlot >= kInputSlots || FormatSize(e.format) <= 0) {
      Core::DebugPrintF("VTR::DX::Layout::Buffer: element \"%s\" has slot %u or format %d out of range\n",
                        e.semanticName ? e.semanticName : "", e.inputSlot, static_cast<int>(e.format));
      return E_INVALIDARG;
    }
    descs.push_back(e.ToDesc());
  }
  ID3D11Device* device = GetDevice().Get();
  if (!device) return E_POINTER;
  return device->CreateInputLayout(descs.data(), static_cast<UINT>(descs.size()), code->GetBufferPointer(),
                                   code->GetBufferSize(), out);
}

Input::Input(const Buffer& layout, ID3DBlob* vertexShaderCode) {
  if (FAILED(layout.CreateInputLayout(vertexShaderCode, layout_.ReleaseAndGetAddressOf()))) {
    throw Core::Exception<std::exception>("The error occurred in VTR::DX::Layout::Input constructor!\n",
                                          "VTR_DX_Layout_Input", 35);
  }
}

std::int32_t Input::Apply(ID3D11DeviceContext* context) {
  context->IASetInputLayout(layout_.Get());
  return 0;
}

}  // namespace VTR::DX::Layout
