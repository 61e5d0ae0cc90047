// The device and its holders, the window list, adapters, the factory and
// the DXGI error texts.
#include "dx/VTR_DX_Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dx/VTR_DX_Exception.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "tests/dx/DxTestDevice.h"

namespace {

using VTR::DX::Graphics;
using VTR::DX::GraphicsDesc;

TEST(GraphicsTest, CreateNeedsATargetAndFillsTheHolders) {
  Graphics graphics;
  GraphicsDesc desc;
  {
    // The holders are process-wide and may be filled by earlier tests. Emptying them first lets
    // the check below show that a failed Create put nothing in; the scope's end restores them.
    dxtest::NoDeviceScope none;
    EXPECT_FALSE(graphics.Create(desc)) << "null target";
    EXPECT_FALSE(VTR::DX::GetDevice());
  }
  desc.target = &graphics;
  ASSERT_TRUE(graphics.Create(desc));
  // Create writes the level it obtained back into the caller's desc.
  EXPECT_EQ(D3D_FEATURE_LEVEL_11_0, desc.featureLevel);
  ASSERT_TRUE(VTR::DX::GetDevice());
  ASSERT_TRUE(VTR::DX::GetDeviceContext());
  // GetImmediateContext adds a reference, which this ComPtr gives back. The held context must be
  // the device's own immediate one, not a separate object.
  VTR::Core::ComPtr<ID3D11DeviceContext> immediate;
  VTR::DX::GetDevice()->GetImmediateContext(immediate.ReleaseAndGetAddressOf());
  EXPECT_EQ(VTR::DX::GetDeviceContext().Get(), immediate.Get());

  desc.flags = 0x2;  // a debug device is not available: every driver type fails
  // Kept as a raw pointer for comparison only; the holder owns the reference.
  ID3D11Device* before = VTR::DX::GetDevice().Get();
  EXPECT_FALSE(graphics.Create(desc));
  EXPECT_EQ(before, VTR::DX::GetDevice().Get()) << "the holders stay as they were";
}

TEST(GraphicsTest, WindowListAddsAndRemovesTheLastOccurrence) {
  Graphics graphics;
  // Made-up addresses that must not be dereferenced: the list may only store and compare them.
  auto* a = reinterpret_cast<VTR::DX::Window*>(0x10);
  auto* b = reinterpret_cast<VTR::DX::Window*>(0x20);
  EXPECT_EQ(E_FAIL, graphics.AddWindow(nullptr));
  EXPECT_EQ(0u, graphics.GetWindowCount());
  EXPECT_EQ(S_OK, graphics.AddWindow(a));
  EXPECT_EQ(S_OK, graphics.AddWindow(b));
  EXPECT_EQ(S_OK, graphics.AddWindow(a));
  // The list is a, b, a. Dropping the last a leaves a, b; dropping the first would leave b, a,
  // which the two GetWindow checks would catch.
  graphics.RemoveWindow(a);
  ASSERT_EQ(2u, graphics.GetWindowCount());
  EXPECT_EQ(a, graphics.GetWindow(0));
  EXPECT_EQ(b, graphics.GetWindow(1));
  // Removing a window that is not listed changes nothing, and an index past the end gives null.
  graphics.RemoveWindow(reinterpret_cast<VTR::DX::Window*>(0x30));
  EXPECT_EQ(2u, graphics.GetWindowCount());
  EXPECT_EQ(nullptr, graphics.GetWindow(5));
}

class GraphicsDeviceTest : public dxtest::DeviceTest {};

TEST_F(GraphicsDeviceTest, AdaptersAndFactories) {
  Graphics graphics;
  std::vector<VTR::Core::ComPtr<IDXGIAdapter>> adapters;
  EXPECT_EQ(1, graphics.EnumAdapters(adapters));
  ASSERT_EQ(1u, adapters.size());
  // The vector already holds one adapter, yet the call returns 1 again: the result counts what
  // this call found, not the vector's size.
  EXPECT_EQ(2, graphics.EnumAdapters(adapters) + 1) << "appends";
  adapters.clear();

  VTR::Core::ComPtr<IDXGIFactory> fromDevice, plain;
  // Both ways must yield a factory: the first starts from an existing device, the second has none
  // to start from.
  VTR::DX::CreateFactory(fromDevice, device_);
  VTR::DX::CreateFactory(plain, nullptr);
  EXPECT_TRUE(fromDevice);
  EXPECT_TRUE(plain);
}

TEST(DxgiTextTest, FifteenCodesAndNothingElse) {
  // Entry i here pairs with entry i of names below, and the loop runs to a literal 15. A new code
  // needs both arrays and that bound changed, and the fixed indexes after the loop checked.
  const HRESULT codes[] = {DXGI_ERROR_INVALID_CALL,
                           DXGI_ERROR_NOT_FOUND,
                           DXGI_ERROR_MORE_DATA,
                           DXGI_ERROR_UNSUPPORTED,
                           DXGI_ERROR_DEVICE_REMOVED,
                           DXGI_ERROR_DEVICE_HUNG,
                           DXGI_ERROR_DEVICE_RESET,
                           DXGI_ERROR_WAS_STILL_DRAWING,
                           DXGI_ERROR_FRAME_STATISTICS_DISJOINT,
                           DXGI_ERROR_GRAPHICS_VIDPN_SOURCE_IN_USE,
                           DXGI_ERROR_DRIVER_INTERNAL_ERROR,
                           DXGI_ERROR_NONEXCLUSIVE,
                           DXGI_ERROR_NOT_CURRENTLY_AVAILABLE,
                           DXGI_ERROR_REMOTE_CLIENT_DISCONNECTED,
                           DXGI_ERROR_REMOTE_OUTOFMEMORY};
  const char* names[] = {"DXGI_ERROR_INVALID_CALL:",
                         "DXGI_ERROR_NOT_FOUND:",
                         "DXGI_ERROR_MORE_DATA:",
                         "DXGI_ERROR_UNSUPPORTED:",
                         "DXGI_ERROR_DEVICE_REMOVED:",
                         "DXGI_ERROR_DEVICE_HUNG:",
                         "DXGI_ERROR_DEVICE_RESET:",
                         "DXGI_ERROR_WAS_STILL_DRAWING:",
                         "DXGI_ERROR_FRAME_STATISTICS_DISJOINT:",
                         "DXGI_ERROR_GRAPHICS_VIDPN_SOURCE_IN_USE:",
                         "DXGI_ERROR_DRIVER_INTERNAL_ERROR:",
                         "DXGI_ERROR_NONEXCLUSIVE:",
                         "DXGI_ERROR_NOT_CURRENTLY_AVAILABLE:",
                         "DXGI_ERROR_REMOTE_CLIENT_DISCONNECTED:",
                         "DXGI_ERROR_REMOTE_OUTOFMEMORY:"};
  std::vector<std::string> descriptions;
  for (int i = 0; i < 15; ++i) {
    const char* text = VTR::DX::GetDxgiErrorText(codes[i]);
    ASSERT_NE(nullptr, text) << names[i];
    const std::string s(text);
    // rfind with position 0 matches only at the start, so the text must begin with its own name.
    // The rest is stored apart, so that descriptions can be compared without the names.
    ASSERT_EQ(0u, s.rfind(names[i], 0)) << s;
    descriptions.push_back(s.substr(std::strlen(names[i])));
    EXPECT_FALSE(descriptions.back().empty());
  }
  // Index 3 is UNSUPPORTED. FRAME_STATISTICS_DISJOINT (8), GRAPHICS_VIDPN_SOURCE_IN_USE (9) and
  // NOT_CURRENTLY_AVAILABLE (12) must carry the same description; the check against index 0 rules
  // out one text for every code.
  const std::string shared = descriptions[3];
  EXPECT_EQ(shared, descriptions[8]);
  EXPECT_EQ(shared, descriptions[9]);
  EXPECT_EQ(shared, descriptions[12]);
  EXPECT_NE(shared, descriptions[0]);

  // 0x887A0008 has the DXGI facility but falls in the gap between DEVICE_RESET (0x887A0007) and
  // WAS_STILL_DRAWING (0x887A000A), so matching on the facility alone would fail here.
  for (HRESULT other : {S_OK, E_FAIL, static_cast<HRESULT>(0x887A0008u)}) {
    EXPECT_EQ(nullptr, VTR::DX::GetDxgiErrorText(other));
    // A fresh capture for each code ties any stray output to the code that caused it.
    pel::DebugCapture debug;
    VTR::DX::PrintDxgiError(other);
    EXPECT_TRUE(debug.Texts().empty());
  }
  pel::DebugCapture debug;
  VTR::DX::PrintDxgiError(DXGI_ERROR_NOT_FOUND);
  // Compares the joined output, so the line may arrive in one piece or several.
  EXPECT_EQ(std::string("  - ") + VTR::DX::GetDxgiErrorText(DXGI_ERROR_NOT_FOUND) + "\n", debug.Joined());
}

}  // namespace
