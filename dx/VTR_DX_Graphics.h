// The process's Direct3D 11 device: the holders of the device and its
// immediate context, the graphics object with its list of Direct3D windows,
// the DXGI factory and the texts of DXGI error codes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VTR_Core_BaseObject.h"
#include "core/VTR_Core_ComPtr.h"
#include "platform/d3d11.h"

namespace VTR::DX {

class Window;

// The device and context holders: empty until Graphics::Create succeeds,
// released at process exit.
Core::ComPtr<ID3D11Device>& GetDevice();
Core::ComPtr<ID3D11DeviceContext>& GetDeviceContext();

struct GraphicsDesc {
  void* target = nullptr;  // must not be null: the frame passes itself
  std::int32_t reserved = 1;
  float reservedX = 4.0f;
  float reservedY = 4.0f;
  std::uint32_t flags = 0;  // D3D11_CREATE_DEVICE flags
  HMODULE software = nullptr;
  D3D_FEATURE_LEVEL featureLevel = D3D_FEATURE_LEVEL_9_1;  // out
};

class Graphics_i_ : public Core::BaseObject {
 public:
  // With both a device and a context, puts them into the holders.
  Graphics_i_(ID3D11Device* device = nullptr, ID3D11DeviceContext* context = nullptr);
  virtual ~Graphics_i_() = default;

  virtual Window* GetWindow(std::size_t index) = 0;
  virtual bool Create(GraphicsDesc& desc) = 0;
  virtual void Idle() = 0;
  virtual HRESULT AddWindow(Window* window) = 0;
  virtual std::size_t GetWindowCount() = 0;
  virtual void RemoveWindow(Window* window) = 0;
  virtual std::int32_t EnumAdapters(std::vector<Core::ComPtr<IDXGIAdapter>>& adapters) = 0;
};

class Graphics : public Graphics_i_ {
 public:
  Graphics() = default;
  ~Graphics() override;

  Window* GetWindow(std::size_t index) override;
  // Makes the device (hardware, then WARP, then reference driver) and puts
  // it and its context into the holders.
  bool Create(GraphicsDesc& desc) override;
  void Idle() override {}
  // E_FAIL for null; otherwise appended and 0.
  HRESULT AddWindow(Window* window) override;
  std::size_t GetWindowCount() override { return windows_.size(); }
  // Removes the last occurrence; nothing when absent.
  void RemoveWindow(Window* window) override;
  // The number appended, or -1 when the factory cannot be made.
  std::int32_t EnumAdapters(std::vector<Core::ComPtr<IDXGIAdapter>>& adapters) override;

 private:
  std::vector<Window*> windows_;  // not owned
};

// With a device: its adapter's factory; without: a new factory. Throws
// ExceptionHR ("\t - Create GIFactory error!\n") on failure.
void CreateFactory(Core::ComPtr<IDXGIFactory>& out, ID3D11Device* device);

// "NAME:description" for the fifteen DXGI error codes; null for any other.
const char* GetDxgiErrorText(HRESULT hr);
// Writes "  - <text>\n" when the code has a text; nothing otherwise.
void PrintDxgiError(HRESULT hr);

}  // namespace VTR::DX
