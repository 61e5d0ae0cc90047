/*
 * Keeps the process-wide Direct3D device and context, creates them, lists adapters, tracks windows
 * and puts DXGI error codes into words. The device and context live in function-local statics that
 * other code reaches by reference; they are empty until Graphics::Create succeeds or a Graphics_i_
 * is built from an existing pair. Failures in CreateFactory are printed and then thrown as
 * ExceptionHR, which EnumAdapters turns into a return value.
 */
#include "dx/VTR_DX_Graphics.h"

#include <algorithm>
#include <string>

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Exception.h"

namespace VTR::DX {

// Returns the shared pointer itself, so assigning through the reference changes the device for
// every user. Callers must expect it to be empty.
Core::ComPtr<ID3D11Device>& GetDevice() {
  static Core::ComPtr<ID3D11Device> device;
  return device;
}

Core::ComPtr<ID3D11DeviceContext>& GetDeviceContext() {
  static Core::ComPtr<ID3D11DeviceContext> context;
  return context;
}

Graphics_i_::Graphics_i_(ID3D11Device* device, ID3D11DeviceContext* context) {
  // Both or neither: a context belongs to one device, so a half-filled pair is ignored and the
  // current one stays.
  if (device && context) {
    GetDevice() = device;
    GetDeviceContext() = context;
  }
}

// Only the pointers are dropped; the windows are not deleted here.
Graphics::~Graphics() { windows_.clear(); }

Window* Graphics::GetWindow(std::size_t index) { return index < windows_.size() ? windows_[index] : nullptr; }

HRESULT Graphics::AddWindow(Window* window) {
  if (!window) return E_FAIL;
  // Duplicates are accepted, and a window added twice needs two removals.
  windows_.push_back(window);
  return S_OK;
}

void Graphics::RemoveWindow(Window* window) {
  // Searches from the back, so the latest entry of a window goes first. A reverse iterator's base
  // lies one past its element, hence the next: in [A, B, A], removing A erases index 2.
  auto it = std::find(windows_.rbegin(), windows_.rend(), window);
  if (it != windows_.rend()) windows_.erase(std::next(it).base());
}

std::int32_t Graphics::EnumAdapters(std::vector<Core::ComPtr<IDXGIAdapter>>& adapters) {
  try {
    Core::ComPtr<IDXGIFactory> factory;
    CreateFactory(factory, nullptr);
    std::int32_t n = 0;
    for (UINT i = 0;; ++i) {
      Core::ComPtr<IDXGIAdapter> adapter;
      // Any failure ends the enumeration with what was found so far.
      if (FAILED(factory->EnumAdapters(i, adapter.ReleaseAndGetAddressOf()))) break;
      // Appends to whatever the caller's list holds, while the result counts only this call's
      // adapters. A factory failure gives -1.
      adapters.push_back(adapter);
      ++n;
    }
    return n;
  } catch (...) {
    return -1;
  }
}

bool Graphics::Create(GraphicsDesc& desc) {
  if (!desc.target) return false;
  std::vector<Core::ComPtr<IDXGIAdapter>> adapters;
  EnumAdapters(adapters);  // listed only; the device goes on the default adapter
  // Highest first, because the runtime takes the first level it supports.
  static const D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
  // Falls back from the graphics hardware to the WARP software renderer and then to the reference
  // device.
  for (D3D_DRIVER_TYPE type : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP, D3D_DRIVER_TYPE_REFERENCE}) {
    Core::ComPtr<ID3D11Device> device;
    Core::ComPtr<ID3D11DeviceContext> context;
    // A driver type other than UNKNOWN is only allowed with a null adapter, so passing a listed
    // adapter here would also mean changing the type.
    if (SUCCEEDED(D3D11CreateDevice(nullptr, type, desc.software, desc.flags, kLevels, 3, D3D11_SDK_VERSION,
                                    device.ReleaseAndGetAddressOf(), &desc.featureLevel,
                                    context.ReleaseAndGetAddressOf()))) {
      // The shared pair is replaced only after success; if every type fails, it stays as it was.
      GetDevice() = device;
      GetDeviceContext() = context;
      return true;
    }
  }
  return false;
}

void CreateFactory(Core::ComPtr<IDXGIFactory>& out, ID3D11Device* device) {
  // Prints the description before throwing. All steps share this throw and so report the same
  // line; the HRESULT is what tells failures apart.
  auto check = [](HRESULT hr) {
    PrintDxgiError(hr);
    if (FAILED(hr)) throw ExceptionHR(hr, "\t - Create GIFactory error!\n", "VTR_DX_Factory", __LINE__);
  };
  Core::ComPtr<IDXGIFactory> factory;
  // Walks from the device through its adapter up to the factory that made it, the one a swap chain
  // for that device has to come from.
  if (device) {
    Core::ComPtr<IDXGIDevice> dxgiDevice;
    Core::ComPtr<IDXGIAdapter> adapter;
    check(device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(dxgiDevice.ReleaseAndGetAddressOf())));
    check(dxgiDevice->GetParent(IID_IDXGIAdapter, reinterpret_cast<void**>(adapter.ReleaseAndGetAddressOf())));
    check(adapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())));
  } else {
    check(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())));
  }
  // Assigned last, so a throw above leaves the caller's pointer untouched.
  out = factory;
}

namespace {

constexpr const char kUnsupported[] = "要求された機能は、このシステムではサポートされていません。";

// A null text marks a code whose description is built in SharedText.
struct DxgiText {
  HRESULT code;
  const char* text;
};

// In code order. Four codes share the description of DXGI_ERROR_UNSUPPORTED.
#define PEL_DXGI_TEXT(name, description) \
  { name, #name ":" description }
const DxgiText kDxgiTexts[] = {
    PEL_DXGI_TEXT(DXGI_ERROR_INVALID_CALL,
                  "アプリケーションが無効なパラメーターを指定したか、呼び出しの順序が正しくありません。"),
    PEL_DXGI_TEXT(DXGI_ERROR_NOT_FOUND, "指定したリソースまたはオブジェクトが見つかりませんでした。"),
    PEL_DXGI_TEXT(DXGI_ERROR_MORE_DATA, "アプリケーションが渡したバッファーが、データを格納するには小さすぎます。"),
    {DXGI_ERROR_UNSUPPORTED, nullptr},
    PEL_DXGI_TEXT(DXGI_ERROR_DEVICE_REMOVED,
                  "ビデオ カードが取り外されたか、ドライバーの更新によって使えなくなりました。"),
    PEL_DXGI_TEXT(DXGI_ERROR_DEVICE_HUNG,
                  "アプリケーションが送った不正なコマンドのため、デバイスが応答しなくなりました。"),
    PEL_DXGI_TEXT(DXGI_ERROR_DEVICE_RESET, "不正なコマンドのため、デバイスがリセットされました。"),
    PEL_DXGI_TEXT(DXGI_ERROR_WAS_STILL_DRAWING, "GPU がまだ前の処理を実行中のため、すぐには完了できませんでした。"),
    {DXGI_ERROR_FRAME_STATISTICS_DISJOINT, nullptr},
    {DXGI_ERROR_GRAPHICS_VIDPN_SOURCE_IN_USE, nullptr},
    PEL_DXGI_TEXT(DXGI_ERROR_DRIVER_INTERNAL_ERROR, "ドライバーで内部エラーが発生しました。"),
    PEL_DXGI_TEXT(DXGI_ERROR_NONEXCLUSIVE, "グローバル カウンター リソースは使用中のため、今は使えません。"),
    {DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, nullptr},
    PEL_DXGI_TEXT(DXGI_ERROR_REMOTE_CLIENT_DISCONNECTED, "リモート デスクトップ クライアントの接続が切れました。"),
    PEL_DXGI_TEXT(DXGI_ERROR_REMOTE_OUTOFMEMORY, "リモート デスクトップ クライアントのメモリが足りません。"),
};
#undef PEL_DXGI_TEXT

// The shared description, each with its own name first.
const char* SharedText(HRESULT hr) {
  // Static strings, so the pointers returned stay valid after the call.
  static const std::string unsupported = std::string("DXGI_ERROR_UNSUPPORTED:") + kUnsupported;
  static const std::string disjoint = std::string("DXGI_ERROR_FRAME_STATISTICS_DISJOINT:") + kUnsupported;
  static const std::string vidpn = std::string("DXGI_ERROR_GRAPHICS_VIDPN_SOURCE_IN_USE:") + kUnsupported;
  static const std::string notAvailable = std::string("DXGI_ERROR_NOT_CURRENTLY_AVAILABLE:") + kUnsupported;
  switch (hr) {
    case DXGI_ERROR_UNSUPPORTED:
      return unsupported.c_str();
    case DXGI_ERROR_FRAME_STATISTICS_DISJOINT:
      return disjoint.c_str();
    case DXGI_ERROR_GRAPHICS_VIDPN_SOURCE_IN_USE:
      return vidpn.c_str();
    // Stands for DXGI_ERROR_NOT_CURRENTLY_AVAILABLE, the one null entry without a case. A further
    // null entry in the table needs its own case, or it would be given this name.
    default:
      return notAvailable.c_str();
  }
}

}  // namespace

// Returns null for codes outside the table, S_OK and E_FAIL among them, so PrintDxgiError can be
// called on every result and stays silent on success.
const char* GetDxgiErrorText(HRESULT hr) {
  for (const DxgiText& t : kDxgiTexts) {
    if (t.code == hr) return t.text ? t.text : SharedText(hr);
  }
  return nullptr;
}

void PrintDxgiError(HRESULT hr) {
  if (const char* text = GetDxgiErrorText(hr)) Core::DebugPrintF("  - %s\n", text);
}

}  // namespace VTR::DX
