// Vertex, index and constant buffers as render fragments, and the vertex
// records of the colour and sprite pipelines.
//
// The dynamic kind most of the program uses (DynamicEX) keeps a CPU copy of
// the whole buffer: callers write into ordinary memory and the copy reaches
// the GPU once, whole, when the buffer is applied.
#pragma once

#include <cstdint>

#include "core/VTR_Core_Array.h"
#include "core/VTR_Core_Color.h"
#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_String.h"
#include "dx/VTR_DX_RenderFragment.h"

namespace VTR::DX {

namespace Layout {
class Buffer;
}

namespace Buffer {

class Interface_;
// Binds a buffer on a context at a slot (the buffer's slot, at least 0).
using ApplyCallback = void (*)(ID3D11DeviceContext* context, Interface_* buffer, std::int32_t slot);

class Interface_ : public RenderFragment_i_ {
 public:
  virtual HRESULT Create(std::uint64_t stride, std::uint64_t count, const void* data) = 0;
  virtual HRESULT Write(std::uint64_t first, const void* source, std::uint64_t count) = 0;
  virtual HRESULT Read(std::uint64_t first, void* destination, std::uint64_t count) = 0;
  virtual void Release() = 0;
  virtual HRESULT MapRead(void** out, UINT subresource) = 0;
  virtual HRESULT MapWrite(void** out, UINT subresource) = 0;
  virtual void Unmap() = 0;
  virtual std::uint64_t GetStride() const = 0;
  virtual std::uint64_t GetCount() const = 0;
  virtual std::uint64_t GetByteSize() const = 0;
  virtual const Core::FixedString64& GetName() const = 0;
  virtual void SetName(const char* text) = 0;
  virtual std::int32_t GetSlot() const = 0;
  virtual void SetSlot(std::int32_t slot) = 0;
  virtual ID3D11Buffer* GetBuffer() = 0;
  virtual ID3D11Buffer* GetBuffer() const = 0;
  virtual int SetApplyCallbacks(const ApplyCallback* callbacks, int n) = 0;
  virtual UINT GetUsage() const = 0;
  virtual UINT GetBindFlags() const = 0;
  virtual UINT GetCpuAccessFlags() const = 0;
  virtual UINT GetMiscFlags() const = 0;
  virtual UINT GetSysMemPitch() const = 0;
  virtual UINT GetSysMemSlicePitch() const = 0;
};

class BaseBuffer_ : public Interface_ {
 public:
  explicit BaseBuffer_(std::int32_t slot) : slot_(slot) {}
  ~BaseBuffer_() override = default;

  // Runs each apply callback with (context, this, max(slot, 0)); 0.
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  // E_INVALIDARG for stride or count 0, or a byte size beyond 32 bits (the
  // old buffer stays); E_POINTER without a device; else the device's result.
  HRESULT Create(std::uint64_t stride, std::uint64_t count, const void* data) override;
  void Release() override { buffer_.Reset(); }
  void Unmap() override;
  std::uint64_t GetStride() const override { return stride_; }
  std::uint64_t GetCount() const override { return count_; }
  std::uint64_t GetByteSize() const override { return stride_ * count_; }
  const Core::FixedString64& GetName() const override { return name_; }
  void SetName(const char* text) override { name_ = text; }
  std::int32_t GetSlot() const override { return slot_; }
  void SetSlot(std::int32_t slot) override { slot_ = slot; }
  ID3D11Buffer* GetBuffer() override { return buffer_.Get(); }
  ID3D11Buffer* GetBuffer() const override { return buffer_.Get(); }
  int SetApplyCallbacks(const ApplyCallback* callbacks, int n) override;

 protected:
  void StoreShape(std::uint64_t stride, std::uint64_t count) {
    stride_ = stride;
    count_ = count;
  }

 private:
  Core::ComPtr<ID3D11Buffer> buffer_;
  std::uint64_t stride_ = 0;
  std::uint64_t count_ = 0;
  std::int32_t slot_;
  Core::FixedString64 name_;
  ApplyCallback callbacks_[5] = {};  // null-terminated, at most four in use
};

// Dynamic usage, CPU write access, mapped through the immediate context.
// N is the bind flag: 0 (the base of DynamicEX) or 4 (constant buffer).
template <UINT N>
class Dynamic : public BaseBuffer_ {
 public:
  explicit Dynamic(std::int32_t slot) : BaseBuffer_(slot) {}
  // Creates at once; failure throws Core::Exception ("Filed to Create Buffer.").
  Dynamic(std::uint64_t stride, std::uint64_t count, const void* data, std::int32_t slot);

  // Maps (write-discard) and copies count × stride bytes to the start of the
  // mapping (cut at the buffer's end); stays mapped until Unmap.
  HRESULT Write(std::uint64_t first, const void* source, std::uint64_t count) override;
  HRESULT Read(std::uint64_t, void*, std::uint64_t) override { return E_NOINTERFACE; }
  HRESULT MapRead(void**, UINT) override { return E_NOINTERFACE; }
  HRESULT MapWrite(void** out, UINT subresource) override;
  UINT GetUsage() const override { return D3D11_USAGE_DYNAMIC; }
  UINT GetBindFlags() const override { return N; }
  UINT GetCpuAccessFlags() const override { return D3D11_CPU_ACCESS_WRITE; }
  UINT GetMiscFlags() const override { return 0; }
  UINT GetSysMemPitch() const override { return 0; }
  UINT GetSysMemSlicePitch() const override { return 0; }
};

extern template class Dynamic<0>;
extern template class Dynamic<4>;

// The CPU-shadowed buffer: bind kind 1 vertex, 2 index.
class DynamicEX : public Dynamic<0> {
 public:
  DynamicEX(std::uint16_t bindKind, std::int32_t slot) : Dynamic<0>(slot), bindKind_(bindKind) {}
  ~DynamicEX() override = default;

  // Uploads first when needed (a rebuild after a count change, or one
  // write-discard map of the whole copy when dirty), then binds.
  std::int32_t Apply(ID3D11DeviceContext* context) override;
  // Creates the GPU buffer and sizes the CPU copy (filled from data when
  // given); the flags do not change.
  HRESULT Create(std::uint64_t stride, std::uint64_t count, const void* data) override;
  // E_FAIL for stride or count 0 or a start at or past the end; a write past
  // the end is cut there. Sets the dirty flag.
  HRESULT Write(std::uint64_t first, const void* source, std::uint64_t count) override;
  HRESULT Read(std::uint64_t first, void* destination, std::uint64_t count) override;
  void Release() override;
  HRESULT MapRead(void** out, UINT subresource) override;
  HRESULT MapWrite(void** out, UINT subresource) override;
  void Unmap() override {}
  UINT GetBindFlags() const override { return bindKind_; }

  // A new element count: the CPU copy keeps its bytes (new ones zero) and
  // the GPU buffer is rebuilt at the next Apply. Nothing with stride 0.
  void Resize(std::uint64_t count);
  void SetDirty() { dirty_ = true; }
  bool IsDirty() const { return dirty_; }
  bool NeedsRecreate() const { return recreate_; }
  // Into the CPU copy at element × stride + byte offset.
  std::uint8_t* GetData(std::uint64_t element, std::uint64_t byteOffset);

 private:
  Core::Array::Dynamic<std::uint8_t> cpu_;
  std::uint16_t bindKind_;
  bool dirty_ = false;
  bool recreate_ = false;
};

namespace zzz_ {
template <std::uint16_t Kind>
class DynamicEX_Bind : public DynamicEX {
 public:
  explicit DynamicEX_Bind(std::int32_t slot) : DynamicEX(Kind, slot) {}
};
}  // namespace zzz_

}  // namespace Buffer

// A vertex of the colour pipeline: position already in clip space.
struct ColorVertex {
  float x = 0, y = 0, z = 0, w = 0;  // "POSITIONT"
  ColorType color;                   // "COLOR"
  ColorVertex() = default;
  ColorVertex(float x0, float y0, float z0, float w0, const ColorType& c) : x(x0), y(y0), z(z0), w(w0), color(c) {}
  // [PositionT, Color]: stride 32 in slot 0.
  static const Layout::Buffer& GetLayout();
};

// A vertex of the sprite pipeline.
struct SpriteVertex : ColorVertex {
  float u = 0, v = 0;  // "TEXCOORD"
  SpriteVertex() = default;
  SpriteVertex(float x0, float y0, float z0, float w0, const ColorType& c, float u0, float v0)
      : ColorVertex(x0, y0, z0, w0, c), u(u0), v(v0) {}
  // [PositionT, Color, TexCoord]: stride 40 in slot 0.
  static const Layout::Buffer& GetLayout();
};

static_assert(sizeof(ColorVertex) == 32 && sizeof(SpriteVertex) == 40, "vertex records have no gaps");

}  // namespace VTR::DX
