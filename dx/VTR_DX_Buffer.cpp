/*
 * Creates GPU buffers, fills them and binds them when a render fragment is applied.
 * BaseBuffer_::Create checks the shape, builds the D3D11 buffer and picks the bind callback that
 * Apply later runs. Dynamic maps GPU memory directly, while DynamicEX edits a CPU copy: Write sets
 * dirty_, Resize sets recreate_, and the next Apply uploads or rebuilds before binding. The copy
 * therefore has to match the GPU buffer's size unless recreate_ is set. The last part finds
 * buffers in a collection and supplies the vertex layouts.
 */
#include "dx/VTR_DX_Buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_AutoMap.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Layout.h"

namespace VTR::DX::Buffer {

namespace {

// a × b, or false when it does not fit 64 bits.
bool Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t* out) { return !__builtin_mul_overflow(a, b, out); }

void BindInputAssembler(ID3D11DeviceContext* context, Interface_* buffer, std::int32_t slot) {
  ID3D11Buffer* b = buffer->GetBuffer();
  if (buffer->GetBindFlags() == D3D11_BIND_VERTEX_BUFFER) {
    const UINT stride = static_cast<UINT>(buffer->GetStride());
    const UINT offset = 0;
    context->IASetVertexBuffers(static_cast<UINT>(slot), 1, &b, &stride, &offset);
  } else if (buffer->GetBindFlags() == D3D11_BIND_INDEX_BUFFER) {
    context->IASetIndexBuffer(b, DXGI_FORMAT_R32_UINT, 0);  // indices are always 32-bit
  }
}

void BindShaderStage(ID3D11DeviceContext* context, Interface_* buffer, std::int32_t slot) {
  if (buffer->GetBindFlags() & D3D11_BIND_CONSTANT_BUFFER) {
    ID3D11Buffer* b = buffer->GetBuffer();
    context->VSSetConstantBuffers(static_cast<UINT>(slot), 1, &b);  // vertex stage only
  } else {
    Core::DebugPrintF("VTR::DX::Buffer: a shader-resource buffer cannot be bound; nothing bound\n");
  }
}

}  // namespace

std::int32_t BaseBuffer_::Apply(ID3D11DeviceContext* context) {
  for (int i = 0; i < 4 && callbacks_[i]; ++i) callbacks_[i](context, this, std::max(slot_, 0));
  return 0;
}

HRESULT BaseBuffer_::Create(std::uint64_t stride, std::uint64_t count, const void* data) {
  if (stride == 0 || count == 0) return E_INVALIDARG;
  // The GPU buffer's width is 32 bits: a larger product would leave the GPU
  // buffer smaller than the CPU copy that is uploaded into it.
  std::uint64_t bytes = 0;
  // With stride 40, a count of 107,374,182 (4,294,967,280 bytes) still passes and one more is
  // refused.
  if (!Multiply(stride, count, &bytes) || bytes > std::numeric_limits<UINT>::max()) {
    Core::DebugPrintF("VTR::DX::Buffer::Create: %llu x %llu bytes do not fit 32 bits\n",
                      static_cast<unsigned long long>(stride), static_cast<unsigned long long>(count));
    return E_INVALIDARG;
  }
  ID3D11Device* device = GetDevice().Get();
  if (!device) return E_POINTER;
  // Every refusal above leaves the old buffer and shape intact. From here on the old buffer is
  // gone, and if CreateBuffer fails, stride and count already describe the new one.
  buffer_.Reset();
  StoreShape(stride, count);
  D3D11_BUFFER_DESC desc{};
  desc.ByteWidth = static_cast<UINT>(bytes);
  desc.Usage = static_cast<D3D11_USAGE>(GetUsage());
  desc.BindFlags = GetUsage() == D3D11_USAGE_STAGING ? 0 : GetBindFlags();
  desc.CPUAccessFlags = GetCpuAccessFlags();
  desc.MiscFlags = GetMiscFlags();
  desc.StructureByteStride = static_cast<UINT>(stride);
  const D3D11_SUBRESOURCE_DATA initial{data, GetSysMemPitch(), GetSysMemSlicePitch()};
  const bool withData = data != nullptr || GetUsage() == D3D11_USAGE_IMMUTABLE;
  const HRESULT hr = device->CreateBuffer(&desc, withData ? &initial : nullptr, buffer_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const UINT bind = desc.BindFlags;
  // Bits 1 and 2 (vertex, index) go to the input assembler, 4 and 8 (constant, shader resource) to
  // the shader stage. A staging buffer has flags 0 and gets no binder.
  const ApplyCallback binder = (bind & 3u) ? BindInputAssembler : (bind & 12u) ? BindShaderStage : nullptr;
  // The whole list is replaced, also when DynamicEX::Apply rebuilds, so callbacks from
  // SetApplyCallbacks last only until the next successful Create.
  std::fill(std::begin(callbacks_), std::end(callbacks_), nullptr);
  callbacks_[0] = binder;
  return S_OK;
}

void BaseBuffer_::Unmap() {
  if (ID3D11DeviceContext* context = GetDeviceContext().Get(); context && buffer_) context->Unmap(buffer_.Get(), 0);
}

int BaseBuffer_::SetApplyCallbacks(const ApplyCallback* callbacks, int n) {
  const int k = std::clamp(n, 0, 4);
  std::fill(std::begin(callbacks_), std::end(callbacks_), nullptr);
  for (int i = 0; i < k; ++i) callbacks_[i] = callbacks[i];
  return k;
}

// --- Dynamic<N> ---

template <UINT N>
Dynamic<N>::Dynamic(std::uint64_t stride, std::uint64_t count, const void* data, std::int32_t slot)
    : BaseBuffer_(slot) {
  // Virtual calls made during construction stop at this class, so Create sees N as the bind flag,
  // not a derived class's override.
  if (FAILED(Create(stride, count, data)))
    throw Core::Exception<std::exception>("Filed to Create Buffer.", "VTR_DX_Buffer", 86);
}

template <UINT N>
HRESULT Dynamic<N>::MapWrite(void** out, UINT subresource) {
  if (!out) return E_HANDLE;
  ID3D11DeviceContext* context = GetDeviceContext().Get();
  if (!context || !GetBuffer()) return E_POINTER;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Discard hands out memory with undefined contents, so the caller has to write every byte the
  // GPU will read.
  const HRESULT hr = context->Map(GetBuffer(), subresource, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
  *out = mapped.pData;
  return hr;
}

template <UINT N>
HRESULT Dynamic<N>::Write(std::uint64_t, const void* source, std::uint64_t count) {
  void* mapped = nullptr;
  const HRESULT hr = MapWrite(&mapped, 0);
  if (FAILED(hr)) return hr;
  std::uint64_t bytes = 0;
  if (!Multiply(count, GetStride(), &bytes)) bytes = GetByteSize();
  // Never past the mapping's end.
  std::memcpy(mapped, source, static_cast<std::size_t>(std::min(bytes, GetByteSize())));
  return S_OK;
}

// The header declares these two as extern templates and the bodies live here, so another N needs a
// line in both places.
template class Dynamic<0>;
template class Dynamic<4>;

// --- DynamicEX ---

std::int32_t DynamicEX::Apply(ID3D11DeviceContext* context) {
  if (recreate_) {
    // Create skips its memcpy because data is the copy's own memory here. On failure recreate_
    // stays set and the next Apply tries again; after a Resize to 0 that fails with E_INVALIDARG
    // until a larger count arrives.
    const HRESULT hr = Create(GetStride(), GetCount(), cpu_.First());
    if (FAILED(hr)) return hr;
    recreate_ = false;
    dirty_ = false;
  } else if (dirty_ && GetBuffer()) {
    // The whole copy fits, since a count changed by Resize takes the branch above. If Map fails,
    // AutoMap throws and dirty_ stays set. Its scope ends before the bind, so the buffer is
    // unmapped by then.
    AutoMap map(GetBuffer(), D3D11_MAP_WRITE_DISCARD, 0, 1);
    if (cpu_.Count() != 0) std::memcpy(map.Row(0), cpu_.First(), static_cast<std::size_t>(cpu_.Count()));
    dirty_ = false;
  }
  return BaseBuffer_::Apply(context);
}

HRESULT DynamicEX::Create(std::uint64_t stride, std::uint64_t count, const void* data) {
  const HRESULT hr = BaseBuffer_::Create(stride, count, data);
  if (FAILED(hr)) return hr;
  try {
    cpu_.Resize(GetByteSize(), 0);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  if (cpu_.Count() != GetByteSize()) return E_FAIL;
  if (data && data != cpu_.First()) std::memcpy(cpu_.First(), data, static_cast<std::size_t>(GetByteSize()));
  return S_OK;
}

HRESULT DynamicEX::Write(std::uint64_t first, const void* source, std::uint64_t count) {
  const std::uint64_t size = cpu_.Count();
  std::uint64_t offset = 0, bytes = 0;
  if (GetStride() == 0 || count == 0 || !source) return E_FAIL;
  if (!Multiply(first, GetStride(), &offset) || offset >= size) return E_FAIL;
  // Stride 32 and 4 elements give size 128: first 3 and count 2 mean offset 96 and 64 bytes, cut
  // to the 32 that remain. An overflowing product becomes size and is cut the same way.
  if (!Multiply(count, GetStride(), &bytes)) bytes = size;
  std::memcpy(cpu_.At(offset), source, static_cast<std::size_t>(std::min(bytes, size - offset)));
  dirty_ = true;
  return S_OK;
}

HRESULT DynamicEX::Read(std::uint64_t first, void* destination, std::uint64_t count) {
  const std::uint64_t size = cpu_.Count();
  std::uint64_t offset = 0, bytes = 0;
  if (GetStride() == 0 || count == 0 || !destination) return E_FAIL;
  if (!Multiply(first, GetStride(), &offset) || offset >= size) return E_FAIL;
  if (!Multiply(count, GetStride(), &bytes)) bytes = size;
  std::memcpy(destination, cpu_.At(offset), static_cast<std::size_t>(std::min(bytes, size - offset)));
  return S_OK;
}

void DynamicEX::Release() {
  BaseBuffer_::Release();
  cpu_.Clear();
  dirty_ = false;
  recreate_ = false;
}

HRESULT DynamicEX::MapRead(void** out, UINT) {
  if (!out) return E_HANDLE;
  *out = cpu_.First();
  return S_OK;
}

// Writing through this pointer does not set dirty_; call SetDirty afterwards, or the next Apply
// may not upload the change.
HRESULT DynamicEX::MapWrite(void** out, UINT) {
  if (!out) return E_HANDLE;
  *out = cpu_.First();
  return S_OK;
}

void DynamicEX::Resize(std::uint64_t count) {
  if (GetStride() == 0) return;
  std::uint64_t bytes = 0;
  if (!Multiply(count, GetStride(), &bytes) || bytes > std::numeric_limits<UINT>::max()) {
    Core::DebugPrintF("VTR::DX::Buffer::DynamicEX::Resize: %llu elements do not fit 32 bits of bytes\n",
                      static_cast<unsigned long long>(count));
    return;
  }
  recreate_ = true;
  cpu_.Resize(bytes, 0);
  StoreShape(GetStride(), count);
}

std::uint8_t* DynamicEX::GetData(std::uint64_t element, std::uint64_t byteOffset) {
  // The range is not checked. For sprite vertices, element 2 and byte offset 32 (u) give 2 × 40 +
  // 32 = 112.
  return cpu_.First() ? cpu_.First() + element * GetStride() + byteOffset : nullptr;
}

}  // namespace VTR::DX::Buffer

namespace VTR::DX {

namespace {

template <std::uint16_t Kind>
std::int32_t FindBuffer(const RenderCollection& collection, std::shared_ptr<Buffer::DynamicEX>& out, std::int32_t n) {
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < collection.GetCount(); ++i) {
    const auto& f = collection.GetAt(i);
    // The exact type has to match, so a plain DynamicEX of the same bind kind is passed over.
    if (!f || typeid(*f) != typeid(Buffer::zzz_::DynamicEX_Bind<Kind>)) continue;
    // n counts matches from 0, but the result is the collection index: with index, vertex, vertex,
    // Kind 1 and n 1 give 2. Without a match out stays untouched.
    if (seen++ == n) {
      out = std::static_pointer_cast<Buffer::DynamicEX>(f);
      return static_cast<std::int32_t>(i);
    }
  }
  return -1;
}

}  // namespace

std::int32_t RenderCollection::FindVertexBuffer(const RenderCollection& collection,
                                                std::shared_ptr<Buffer::DynamicEX>& out, std::int32_t n) {
  return FindBuffer<1>(collection, out, n);
}

std::int32_t RenderCollection::FindIndexBuffer(const RenderCollection& collection,
                                               std::shared_ptr<Buffer::DynamicEX>& out, std::int32_t n) {
  return FindBuffer<2>(collection, out, n);
}

const Layout::Buffer& ColorVertex::GetLayout() {
  // Built on the first call and shared afterwards; the element order follows the struct's field
  // order.
  static const Layout::Buffer layout(Layout::Element::PositionT + Layout::Element::Color);
  return layout;
}

const Layout::Buffer& SpriteVertex::GetLayout() {
  static const Layout::Buffer layout(Layout::Element::PositionT + Layout::Element::Color + Layout::Element::TexCoord);
  return layout;
}

}  // namespace VTR::DX
