// Buffers, their CPU copies and uploads, bindings, input layouts, AutoMap.
#include "dx/VTR_DX_Buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dx/VTR_DX_AutoMap.h"
#include "dx/VTR_DX_Layout.h"
#include "tests/dx/DxTestDevice.h"

namespace {

using namespace VTR::DX;
using VertexBuffer = Buffer::zzz_::DynamicEX_Bind<1>;
using IndexBuffer = Buffer::zzz_::DynamicEX_Bind<2>;

// The inherited TearDown compares live COM object counts, so a buffer leaked by a test fails that
// test.
class BufferTest : public dxtest::DeviceTest {};

// Takes one buffer of 4 elements of 8 bytes through its whole life. The steps build on each other:
// the bytes written early on are compared again after the upload and after the resize.
TEST_F(BufferTest, CreateWriteReadResizeAndUpload) {
  VertexBuffer vb(-1);
  EXPECT_EQ(nullptr, vb.GetBuffer()) << "nothing until Create";
  ASSERT_EQ(S_OK, vb.Create(8, 4, nullptr));
  ID3D11Buffer* first = vb.GetBuffer();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(32u, vb.GetByteSize());

  // Stride or count 0, and a byte size past 32 bits, keep the old buffer.
  EXPECT_EQ(E_INVALIDARG, vb.Create(0, 4, nullptr));
  EXPECT_EQ(E_INVALIDARG, vb.Create(8, 0, nullptr));
  // 2^31 × 4 is 2^33, too big for a 32-bit byte size. The next case, (2^64 - 1) × 3, overflows 64
  // bits as well, so a check made only after multiplying would see a wrapped product.
  EXPECT_EQ(E_INVALIDARG, vb.Create(1u << 31, 4, nullptr));
  EXPECT_EQ(E_INVALIDARG, vb.Create(~0ull, 3, nullptr));
  EXPECT_EQ(first, vb.GetBuffer());
  EXPECT_EQ(8u, vb.GetStride());
  EXPECT_EQ(4u, vb.GetCount());

  const std::uint64_t a[2] = {0x1111111111111111ull, 0x2222222222222222ull};
  struct Case {
    std::uint64_t first, count;
    HRESULT expected;
  } cases[] = {
      {0, 2, S_OK},        // elements 0 and 1
      {3, 2, S_OK},        // runs past the end: cut to element 3
      {4, 1, E_FAIL},      // starts at the end
      {0, 0, E_FAIL},      // nothing
      {~0ull, 1, E_FAIL},  // offset overflows
  };
  // Case 1 puts a[0] and a[1] in elements 0 and 1; case 2 has room for a[0] alone, in element 3.
  // Element 2 is not written and reads as zero, so the read-back below expects a[0], a[1], 0,
  // a[0].
  for (const Case& c : cases) EXPECT_EQ(c.expected, vb.Write(c.first, a, c.count)) << c.first;
  std::uint64_t back[4] = {};
  ASSERT_EQ(S_OK, vb.Read(0, back, 4));
  EXPECT_EQ(a[0], back[0]);
  EXPECT_EQ(a[1], back[1]);
  EXPECT_EQ(0u, back[2]);
  EXPECT_EQ(a[0], back[3]);
  // Like Write, a Read that starts at the end fails and is not cut down to nothing.
  EXPECT_EQ(E_FAIL, vb.Read(4, back, 1));
  EXPECT_TRUE(vb.IsDirty());

  // A dirty Apply uploads once; a clean one not at all.
  const long uploads = pel::D3DBufferUploads();
  EXPECT_EQ(0, vb.Apply(context_));
  EXPECT_EQ(uploads + 1, pel::D3DBufferUploads());
  EXPECT_FALSE(vb.IsDirty());
  EXPECT_EQ(0, vb.Apply(context_));
  EXPECT_EQ(uploads + 1, pel::D3DBufferUploads());
  std::vector<std::uint8_t> gpu = ReadBuffer(vb.GetBuffer());
  ASSERT_EQ(32u, gpu.size());
  EXPECT_EQ(0, std::memcmp(gpu.data(), back, 32));

  // Slot -1 binds at input slot 0 with the buffer's stride.
  VTR::Core::ComPtr<ID3D11Buffer> bound;
  // The offset starts at 9 so that the 0 expected below must have come from the context.
  UINT stride = 0, offset = 9;
  context_->IAGetVertexBuffers(0, 1, bound.ReleaseAndGetAddressOf(), &stride, &offset);
  EXPECT_EQ(vb.GetBuffer(), bound.Get());
  EXPECT_EQ(8u, stride);
  EXPECT_EQ(0u, offset);

  // Resizing, to the same count too, rebuilds at the next Apply; bytes kept.
  vb.Resize(4);
  EXPECT_TRUE(vb.NeedsRecreate());
  // 6 × 8 gives 48 bytes. The first 32 must match the old contents, and byte 40, the start of the
  // new element 5, must be zero.
  vb.Resize(6);
  EXPECT_EQ(0, vb.Apply(context_));
  EXPECT_FALSE(vb.NeedsRecreate());
  EXPECT_NE(nullptr, vb.GetBuffer());
  gpu = ReadBuffer(vb.GetBuffer());
  ASSERT_EQ(48u, gpu.size());
  EXPECT_EQ(0, std::memcmp(gpu.data(), back, 32));
  EXPECT_EQ(0u, gpu[40]);

  vb.Release();
  EXPECT_EQ(nullptr, vb.GetBuffer());
  // Starts as a non-null value to show that MapWrite clears it. After Release the call still
  // returns S_OK, so a caller has to test the pointer and not just the result.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(S_OK, vb.MapWrite(&p, 0));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(E_HANDLE, vb.MapWrite(nullptr, 0));
}

TEST_F(BufferTest, IndexAndConstantBuffersBindWhereTheyBelong) {
  IndexBuffer ib(3);
  const std::uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
  // A stride of 4 must be bound as 32-bit indices. Direct3D 11 has a single index buffer binding,
  // so the 3 given to the constructor does not show in the query below.
  ASSERT_EQ(S_OK, ib.Create(4, 6, indices));
  ib.Apply(context_);
  VTR::Core::ComPtr<ID3D11Buffer> bound;
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  UINT offset = 1;
  context_->IAGetIndexBuffer(bound.ReleaseAndGetAddressOf(), &format, &offset);
  EXPECT_EQ(ib.GetBuffer(), bound.Get());
  EXPECT_EQ(DXGI_FORMAT_R32_UINT, format);
  EXPECT_EQ(0u, offset);
  EXPECT_EQ(0, std::memcmp(ReadBuffer(ib.GetBuffer()).data(), indices, sizeof indices)) << "created with data";

  const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Two elements of 16 bytes hold the eight floats. The last argument is the slot, which is why
  // the buffer is looked up at constant buffer slot 2.
  Buffer::Dynamic<4> cb(16, 2, constants, 2);
  EXPECT_EQ(4u, cb.GetBindFlags());
  cb.Apply(context_);
  context_->VSGetConstantBuffers(2, 1, bound.ReleaseAndGetAddressOf());
  EXPECT_EQ(cb.GetBuffer(), bound.Get());
  EXPECT_EQ(E_NOINTERFACE, cb.Read(0, nullptr, 1));

  // Write maps and copies to the start; a count past the end is cut there.
  const float more[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_EQ(S_OK, cb.Write(0, more, 3));
  // The buffer must be unmapped before ReadBuffer copies it, as Direct3D 11 does not allow a copy
  // from a mapped resource. Three elements would be 48 bytes; only 32 fit, so f[7] is the last
  // float replaced.
  cb.Unmap();
  std::vector<std::uint8_t> gpu = ReadBuffer(cb.GetBuffer());
  ASSERT_EQ(32u, gpu.size());
  float f[8];
  std::memcpy(f, gpu.data(), 32);
  EXPECT_EQ(9.0f, f[7]);

  // A stride of 0, which Create reports as an error code, has to be thrown here because a
  // constructor returns none.
  EXPECT_THROW(Buffer::Dynamic<4>(0, 1, nullptr, 0), VTR::Core::Exception<std::exception>);
}

TEST_F(BufferTest, CollectionsFindTheirNthVertexAndIndexBuffer) {
  auto v0 = std::make_shared<VertexBuffer>(0);
  auto v1 = std::make_shared<VertexBuffer>(1);
  auto i0 = std::make_shared<IndexBuffer>(0);
  RenderCollection c;
  c.Add(v0).Add(i0).Add(v1);
  std::shared_ptr<Buffer::DynamicEX> out;
  // The argument counts vertex buffers only, but the result is the position in the whole
  // collection: v1 is vertex buffer 1 and sits at position 2, behind i0.
  EXPECT_EQ(2, RenderCollection::FindVertexBuffer(c, out, 1));
  EXPECT_EQ(v1, out);
  EXPECT_EQ(1, RenderCollection::FindIndexBuffer(c, out, 0));
  EXPECT_EQ(i0, out);
  // There is no third vertex buffer, so the result is -1 and out still holds i0 from the call
  // before.
  EXPECT_EQ(-1, RenderCollection::FindVertexBuffer(c, out, 2));
  EXPECT_EQ(i0, out) << "unchanged";
}

TEST(LayoutTest, StridesPerSlotAndUncheckedValuesAddNothing) {
  using Layout::Element;
  const Layout::Buffer sprite(Element::PositionT + Element::Color + Element::TexCoord);
  EXPECT_EQ(40, sprite.GetStride(0));
  for (std::size_t s = 1; s < 32; ++s) ASSERT_EQ(0, sprite.GetStride(s));
  EXPECT_EQ(40, SpriteVertex::GetLayout().GetStride(0));
  EXPECT_EQ(32, ColorVertex::GetLayout().GetStride(0));
  EXPECT_STREQ("POSITIONT", Element::PositionT.semanticName);

  // Input slot 40 lies past the 32 slots Direct3D 11 has. The three elements after it sit in slot
  // 1 with formats that have no usable size.
  const Element farSlot("TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 40, 0, 0, 0);
  const Element noFormat("TEXCOORD", 2, static_cast<DXGI_FORMAT>(-1), 1, 0, 0, 0);
  const Element compressed("TEXCOORD", 3, static_cast<DXGI_FORMAT>(71), 1, 0, 0, 0);
  const Element beyond("TEXCOORD", 4, static_cast<DXGI_FORMAT>(1000), 1, 0, 0, 0);
  const Layout::Buffer odd(Element::Color + farSlot + noFormat + compressed + beyond);
  // Only Color's 16 bytes count. The other four add to no stride, yet stay in the element list,
  // which therefore has 5 entries.
  EXPECT_EQ(16, odd.GetStride(0));
  EXPECT_EQ(0, odd.GetStride(1));
  EXPECT_EQ(0, odd.GetStride(40));
  EXPECT_EQ(5u, odd.GetElements().Count());

  struct Size {
    // Negative results are markers and not sizes: -2 for the compressed format 71, -1 for the
    // invalid value -1. Code that sums strides must leave them out.
    int format, bytes;
  } sizes[] = {{0, 0},  {2, 16}, {6, 12}, {16, 8},  {28, 4}, {42, 4},
               {57, 2}, {61, 1}, {66, 1}, {71, -2}, {87, 4}, {-1, -1}};
  for (const Size& s : sizes) EXPECT_EQ(s.bytes, Layout::FormatSize(s.format)) << s.format;
}

class LayoutDeviceTest : public dxtest::DeviceTest {};

TEST_F(LayoutDeviceTest, InputLayoutsNeedCodeAndValidElements) {
  const Layout::Buffer sprite = SpriteVertex::GetLayout();
  ID3D11InputLayout* layout = nullptr;
  // Without shader code the direct call returns an error, while the Layout::Input constructor
  // throws for the same reason.
  EXPECT_EQ(E_INVALIDARG, sprite.CreateInputLayout(nullptr, &layout));
  EXPECT_THROW(Layout::Input(sprite, nullptr), VTR::Core::Exception<std::exception>);
}

TEST_F(BufferTest, AutoMapKeepsAResourceMappedForAScope) {
  D3D11_BUFFER_DESC d{16, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE, 0, 0};
  VTR::Core::ComPtr<ID3D11Buffer> staging;
  ASSERT_EQ(S_OK, device_->CreateBuffer(&d, nullptr, staging.ReleaseAndGetAddressOf()));
  {
    // With 4 as the last argument, Row(2, 1) is 2 × 4 + 1 = byte 9. The second map uses 1, so its
    // Row(9) reaches the same byte. The first scope has to end before that, so that the buffer is
    // unmapped again.
    AutoMap map(staging.Get(), D3D11_MAP_WRITE, 0, 4);
    *map.Row(2, 1) = 0x5a;
    EXPECT_EQ(map.Row(0) + 9, map.Row(2, 1));
  }
  {
    AutoMap map(staging.Get(), D3D11_MAP_READ, 0, 1);
    EXPECT_EQ(0x5a, *map.Row(9));
  }
  try {
    AutoMap wrong(staging.Get(), D3D11_MAP_WRITE_DISCARD, 0, 1);
    ADD_FAILURE() << "a staging buffer does not map write-discard";
  } catch (const VTR::Core::ExceptionCode<std::exception>& e) {
    // The code is sign-extended on its way to 64 bits: 0x80070057 becomes 0xFFFFFFFF80070057. A
    // plain unsigned widening would not match.
    EXPECT_EQ(static_cast<std::uint64_t>(static_cast<std::int64_t>(E_INVALIDARG)), e.Code());
    EXPECT_STREQ("AutoMap error!\n", e.what());
  }
}

}  // namespace
