// Direct3D 11 and DXGI subset over OpenGL 4.5 core (Mesa), with the
// WIC-style texture loader over stb_image.
//
// COM model: objects derive from IUnknown and count references; IIDs are
// named constants (there is no __uuidof). QueryInterface answers only the
// interfaces an object really has (E_NOINTERFACE otherwise).
//
// One GL 4.5 core context serves every device and every window. It lives on
// a hidden SDL window made with the same GL attributes as every top-level
// window, so it can be made current on any of them; all rendering goes to
// framebuffer objects, and IDXGISwapChain::Present blits the back buffer to
// the window with a vertical flip. glClipControl(GL_UPPER_LEFT,
// GL_ZERO_TO_ONE) makes depth 0..1 and row 0 the top, as in Direct3D.
//
// The device and everything made from it belong to the thread that started
// SDL video (see platform/user.h); another thread's D3D11CreateDevice fails.
// Unsupported formats, usages, flags and arguments fail with an error result
// and one debug line; nothing draws a plausible wrong picture.
#pragma once

#include "platform/win32_types.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// COM basics

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

// The layer's own interface ids: only compared, never stored.
#define PEL_D3D_IID(name, n) \
  inline constexpr IID name{0x70e10000u + (n), 0xd3d1, 0x1100, {'p', 'e', 'l', 'm', 'o', 'r', 'a', 0}};
PEL_D3D_IID(IID_IUnknown, 1)
PEL_D3D_IID(IID_ID3D11DeviceChild, 2)
PEL_D3D_IID(IID_ID3D11Resource, 3)
PEL_D3D_IID(IID_ID3D11Buffer, 4)
PEL_D3D_IID(IID_ID3D11Texture2D, 5)
PEL_D3D_IID(IID_ID3D11View, 6)
PEL_D3D_IID(IID_ID3D11ShaderResourceView, 7)
PEL_D3D_IID(IID_ID3D11RenderTargetView, 8)
PEL_D3D_IID(IID_ID3D11DepthStencilView, 9)
PEL_D3D_IID(IID_ID3D11BlendState, 10)
PEL_D3D_IID(IID_ID3D11DepthStencilState, 11)
PEL_D3D_IID(IID_ID3D11RasterizerState, 12)
PEL_D3D_IID(IID_ID3D11SamplerState, 13)
PEL_D3D_IID(IID_ID3D11InputLayout, 14)
PEL_D3D_IID(IID_ID3D11VertexShader, 15)
PEL_D3D_IID(IID_ID3D11PixelShader, 16)
PEL_D3D_IID(IID_ID3D11Device, 17)
PEL_D3D_IID(IID_ID3D11DeviceContext, 18)
PEL_D3D_IID(IID_IDXGIObject, 19)
PEL_D3D_IID(IID_IDXGIFactory, 20)
PEL_D3D_IID(IID_IDXGIAdapter, 21)
PEL_D3D_IID(IID_IDXGIDevice, 22)
PEL_D3D_IID(IID_IDXGISwapChain, 23)
PEL_D3D_IID(IID_ID3D10Blob, 24)
PEL_D3D_IID(IID_ID3D11ClassLinkage, 25)
PEL_D3D_IID(IID_ID3D11ClassInstance, 26)
PEL_D3D_IID(IID_ID3D11DeviceContext1, 27)
PEL_D3D_IID(IID_IDXGISwapChain1, 28)
#undef PEL_D3D_IID
#define IID_ID3DBlob IID_ID3D10Blob

#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define E_HANDLE (static_cast<HRESULT>(0x80070006u))
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005u))
#define HRESULT_FROM_WIN32(x)                             \
  (static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x) \
                                : static_cast<HRESULT>((static_cast<DWORD>(x) & 0x0000FFFFu) | 0x80070000u))

#define DXGI_ERROR_INVALID_CALL (static_cast<HRESULT>(0x887A0001u))
#define DXGI_ERROR_NOT_FOUND (static_cast<HRESULT>(0x887A0002u))
#define DXGI_ERROR_MORE_DATA (static_cast<HRESULT>(0x887A0003u))
#define DXGI_ERROR_UNSUPPORTED (static_cast<HRESULT>(0x887A0004u))
#define DXGI_ERROR_DEVICE_REMOVED (static_cast<HRESULT>(0x887A0005u))
#define DXGI_ERROR_DEVICE_HUNG (static_cast<HRESULT>(0x887A0006u))
#define DXGI_ERROR_DEVICE_RESET (static_cast<HRESULT>(0x887A0007u))
#define DXGI_ERROR_WAS_STILL_DRAWING (static_cast<HRESULT>(0x887A000Au))
#define DXGI_ERROR_FRAME_STATISTICS_DISJOINT (static_cast<HRESULT>(0x887A000Bu))
#define DXGI_ERROR_GRAPHICS_VIDPN_SOURCE_IN_USE (static_cast<HRESULT>(0x887A000Cu))
#define DXGI_ERROR_DRIVER_INTERNAL_ERROR (static_cast<HRESULT>(0x887A0020u))
#define DXGI_ERROR_NONEXCLUSIVE (static_cast<HRESULT>(0x887A0021u))
#define DXGI_ERROR_NOT_CURRENTLY_AVAILABLE (static_cast<HRESULT>(0x887A0022u))
#define DXGI_ERROR_REMOTE_CLIENT_DISCONNECTED (static_cast<HRESULT>(0x887A0023u))
#define DXGI_ERROR_REMOTE_OUTOFMEMORY (static_cast<HRESULT>(0x887A0024u))

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// Compiled code and error texts (D3DCompile's results).
struct ID3D10Blob : IUnknown {
  virtual LPVOID GetBufferPointer() = 0;
  virtual SIZE_T GetBufferSize() = 0;
};
using ID3DBlob = ID3D10Blob;

// ---------------------------------------------------------------------------
// Formats and descriptions (public values)

enum DXGI_FORMAT : std::int32_t {
  DXGI_FORMAT_UNKNOWN = 0,
  DXGI_FORMAT_R32G32B32A32_FLOAT = 2,
  DXGI_FORMAT_R32G32B32_FLOAT = 6,
  DXGI_FORMAT_R32G32_FLOAT = 16,
  DXGI_FORMAT_R8G8B8A8_UNORM = 28,
  DXGI_FORMAT_R32_FLOAT = 41,
  DXGI_FORMAT_R32_UINT = 42,
  DXGI_FORMAT_D24_UNORM_S8_UINT = 45,
  DXGI_FORMAT_R16_UINT = 57,
  DXGI_FORMAT_B8G8R8A8_UNORM = 87,
};

struct DXGI_SAMPLE_DESC {
  UINT Count;
  UINT Quality;
};

struct DXGI_RATIONAL {
  UINT Numerator;
  UINT Denominator;
};

enum DXGI_MODE_SCANLINE_ORDER : int { DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED = 0 };
enum DXGI_MODE_SCALING : int { DXGI_MODE_SCALING_UNSPECIFIED = 0 };

struct DXGI_MODE_DESC {
  UINT Width;
  UINT Height;
  DXGI_RATIONAL RefreshRate;
  DXGI_FORMAT Format;
  DXGI_MODE_SCANLINE_ORDER ScanlineOrdering;
  DXGI_MODE_SCALING Scaling;
};

using DXGI_USAGE = UINT;
#define DXGI_USAGE_SHADER_INPUT 0x00000010u
#define DXGI_USAGE_RENDER_TARGET_OUTPUT 0x00000020u

enum DXGI_SWAP_EFFECT : int { DXGI_SWAP_EFFECT_DISCARD = 0, DXGI_SWAP_EFFECT_SEQUENTIAL = 1 };

struct DXGI_SWAP_CHAIN_DESC {
  DXGI_MODE_DESC BufferDesc;
  DXGI_SAMPLE_DESC SampleDesc;
  DXGI_USAGE BufferUsage;
  UINT BufferCount;
  HWND OutputWindow;
  BOOL Windowed;
  DXGI_SWAP_EFFECT SwapEffect;
  UINT Flags;
};

// What changed in the presented back buffer (DXGI 1.2). Scrolling is not
// supported.
struct DXGI_PRESENT_PARAMETERS {
  UINT DirtyRectsCount;
  RECT* pDirtyRects;
  RECT* pScrollRect;
  POINT* pScrollOffset;
};

struct LUID {
  DWORD LowPart;
  LONG HighPart;
};

struct DXGI_ADAPTER_DESC {
  WCHAR Description[128];
  UINT VendorId;
  UINT DeviceId;
  UINT SubSysId;
  UINT Revision;
  SIZE_T DedicatedVideoMemory;
  SIZE_T DedicatedSystemMemory;
  SIZE_T SharedSystemMemory;
  LUID AdapterLuid;
};

enum D3D_DRIVER_TYPE : int {
  D3D_DRIVER_TYPE_UNKNOWN = 0,
  D3D_DRIVER_TYPE_HARDWARE = 1,
  D3D_DRIVER_TYPE_REFERENCE = 2,
  D3D_DRIVER_TYPE_NULL = 3,
  D3D_DRIVER_TYPE_SOFTWARE = 4,
  D3D_DRIVER_TYPE_WARP = 5,
};

enum D3D_FEATURE_LEVEL : int {
  D3D_FEATURE_LEVEL_9_1 = 0x9100,
  D3D_FEATURE_LEVEL_9_2 = 0x9200,
  D3D_FEATURE_LEVEL_9_3 = 0x9300,
  D3D_FEATURE_LEVEL_10_0 = 0xa000,
  D3D_FEATURE_LEVEL_10_1 = 0xa100,
  D3D_FEATURE_LEVEL_11_0 = 0xb000,
  D3D_FEATURE_LEVEL_11_1 = 0xb100,
};

#define D3D11_SDK_VERSION 7u

enum D3D11_PRIMITIVE_TOPOLOGY : int {
  D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
  D3D11_PRIMITIVE_TOPOLOGY_POINTLIST = 1,
  D3D11_PRIMITIVE_TOPOLOGY_LINELIST = 2,
  D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
  D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
  D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
};

enum D3D11_USAGE : int {
  D3D11_USAGE_DEFAULT = 0,
  D3D11_USAGE_IMMUTABLE = 1,
  D3D11_USAGE_DYNAMIC = 2,
  D3D11_USAGE_STAGING = 3,
};

enum D3D11_BIND_FLAG : UINT {
  D3D11_BIND_VERTEX_BUFFER = 0x1,
  D3D11_BIND_INDEX_BUFFER = 0x2,
  D3D11_BIND_CONSTANT_BUFFER = 0x4,
  D3D11_BIND_SHADER_RESOURCE = 0x8,
  D3D11_BIND_STREAM_OUTPUT = 0x10,
  D3D11_BIND_RENDER_TARGET = 0x20,
  D3D11_BIND_DEPTH_STENCIL = 0x40,
  D3D11_BIND_UNORDERED_ACCESS = 0x80,
};

enum D3D11_CPU_ACCESS_FLAG : UINT {
  D3D11_CPU_ACCESS_WRITE = 0x10000,
  D3D11_CPU_ACCESS_READ = 0x20000,
};

enum D3D11_MAP : int {
  D3D11_MAP_READ = 1,
  D3D11_MAP_WRITE = 2,
  D3D11_MAP_READ_WRITE = 3,
  D3D11_MAP_WRITE_DISCARD = 4,
  D3D11_MAP_WRITE_NO_OVERWRITE = 5,
};

enum D3D11_CLEAR_FLAG : UINT {
  D3D11_CLEAR_DEPTH = 0x1,
  D3D11_CLEAR_STENCIL = 0x2,
};

enum D3D11_RESOURCE_DIMENSION : int {
  D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
  D3D11_RESOURCE_DIMENSION_BUFFER = 1,
  D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
};

struct D3D11_BUFFER_DESC {
  UINT ByteWidth;
  D3D11_USAGE Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
  UINT StructureByteStride;
};

struct D3D11_TEXTURE2D_DESC {
  UINT Width;
  UINT Height;
  UINT MipLevels;
  UINT ArraySize;
  DXGI_FORMAT Format;
  DXGI_SAMPLE_DESC SampleDesc;
  D3D11_USAGE Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
};

struct D3D11_SUBRESOURCE_DATA {
  const void* pSysMem;
  UINT SysMemPitch;
  UINT SysMemSlicePitch;
};

struct D3D11_MAPPED_SUBRESOURCE {
  void* pData;
  UINT RowPitch;
  UINT DepthPitch;
};

struct D3D11_BOX {
  UINT left;
  UINT top;
  UINT front;
  UINT right;
  UINT bottom;
  UINT back;
};

struct D3D11_VIEWPORT {
  float TopLeftX;
  float TopLeftY;
  float Width;
  float Height;
  float MinDepth;
  float MaxDepth;
};

using D3D11_RECT = RECT;

enum D3D11_SRV_DIMENSION : int { D3D11_SRV_DIMENSION_UNKNOWN = 0, D3D11_SRV_DIMENSION_TEXTURE2D = 4 };
enum D3D11_RTV_DIMENSION : int { D3D11_RTV_DIMENSION_UNKNOWN = 0, D3D11_RTV_DIMENSION_TEXTURE2D = 4 };
enum D3D11_DSV_DIMENSION : int { D3D11_DSV_DIMENSION_UNKNOWN = 0, D3D11_DSV_DIMENSION_TEXTURE2D = 3 };

struct D3D11_TEX2D_SRV {
  UINT MostDetailedMip;
  UINT MipLevels;
};
struct D3D11_TEX2D_RTV {
  UINT MipSlice;
};
struct D3D11_TEX2D_DSV {
  UINT MipSlice;
};

struct D3D11_SHADER_RESOURCE_VIEW_DESC {
  DXGI_FORMAT Format;
  D3D11_SRV_DIMENSION ViewDimension;
  union {
    D3D11_TEX2D_SRV Texture2D;
    UINT Reserved[4];
  };
};

struct D3D11_RENDER_TARGET_VIEW_DESC {
  DXGI_FORMAT Format;
  D3D11_RTV_DIMENSION ViewDimension;
  union {
    D3D11_TEX2D_RTV Texture2D;
    UINT Reserved[3];
  };
};

struct D3D11_DEPTH_STENCIL_VIEW_DESC {
  DXGI_FORMAT Format;
  D3D11_DSV_DIMENSION ViewDimension;
  UINT Flags;
  union {
    D3D11_TEX2D_DSV Texture2D;
    UINT Reserved[3];
  };
};

enum D3D11_INPUT_CLASSIFICATION : int {
  D3D11_INPUT_PER_VERTEX_DATA = 0,
  D3D11_INPUT_PER_INSTANCE_DATA = 1,
};
#define D3D11_APPEND_ALIGNED_ELEMENT 0xffffffffu

struct D3D11_INPUT_ELEMENT_DESC {
  LPCSTR SemanticName;
  UINT SemanticIndex;
  DXGI_FORMAT Format;
  UINT InputSlot;
  UINT AlignedByteOffset;
  D3D11_INPUT_CLASSIFICATION InputSlotClass;
  UINT InstanceDataStepRate;
};

// Blend state
enum D3D11_BLEND : int {
  D3D11_BLEND_ZERO = 1,
  D3D11_BLEND_ONE = 2,
  D3D11_BLEND_SRC_COLOR = 3,
  D3D11_BLEND_INV_SRC_COLOR = 4,
  D3D11_BLEND_SRC_ALPHA = 5,
  D3D11_BLEND_INV_SRC_ALPHA = 6,
  D3D11_BLEND_DEST_ALPHA = 7,
  D3D11_BLEND_INV_DEST_ALPHA = 8,
  D3D11_BLEND_DEST_COLOR = 9,
  D3D11_BLEND_INV_DEST_COLOR = 10,
  D3D11_BLEND_SRC_ALPHA_SAT = 11,
  D3D11_BLEND_BLEND_FACTOR = 14,
  D3D11_BLEND_INV_BLEND_FACTOR = 15,
};
enum D3D11_BLEND_OP : int {
  D3D11_BLEND_OP_ADD = 1,
  D3D11_BLEND_OP_SUBTRACT = 2,
  D3D11_BLEND_OP_REV_SUBTRACT = 3,
  D3D11_BLEND_OP_MIN = 4,
  D3D11_BLEND_OP_MAX = 5,
};
enum D3D11_COLOR_WRITE_ENABLE : std::uint8_t {
  D3D11_COLOR_WRITE_ENABLE_RED = 1,
  D3D11_COLOR_WRITE_ENABLE_GREEN = 2,
  D3D11_COLOR_WRITE_ENABLE_BLUE = 4,
  D3D11_COLOR_WRITE_ENABLE_ALPHA = 8,
  D3D11_COLOR_WRITE_ENABLE_ALL = 15,
};
struct D3D11_RENDER_TARGET_BLEND_DESC {
  BOOL BlendEnable;
  D3D11_BLEND SrcBlend;
  D3D11_BLEND DestBlend;
  D3D11_BLEND_OP BlendOp;
  D3D11_BLEND SrcBlendAlpha;
  D3D11_BLEND DestBlendAlpha;
  D3D11_BLEND_OP BlendOpAlpha;
  std::uint8_t RenderTargetWriteMask;
};
struct D3D11_BLEND_DESC {
  BOOL AlphaToCoverageEnable;
  BOOL IndependentBlendEnable;
  D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

// Depth-stencil state
enum D3D11_COMPARISON_FUNC : int {
  D3D11_COMPARISON_NEVER = 1,
  D3D11_COMPARISON_LESS = 2,
  D3D11_COMPARISON_EQUAL = 3,
  D3D11_COMPARISON_LESS_EQUAL = 4,
  D3D11_COMPARISON_GREATER = 5,
  D3D11_COMPARISON_NOT_EQUAL = 6,
  D3D11_COMPARISON_GREATER_EQUAL = 7,
  D3D11_COMPARISON_ALWAYS = 8,
};
enum D3D11_DEPTH_WRITE_MASK : int { D3D11_DEPTH_WRITE_MASK_ZERO = 0, D3D11_DEPTH_WRITE_MASK_ALL = 1 };
enum D3D11_STENCIL_OP : int {
  D3D11_STENCIL_OP_KEEP = 1,
  D3D11_STENCIL_OP_ZERO = 2,
  D3D11_STENCIL_OP_REPLACE = 3,
  D3D11_STENCIL_OP_INCR_SAT = 4,
  D3D11_STENCIL_OP_DECR_SAT = 5,
  D3D11_STENCIL_OP_INVERT = 6,
  D3D11_STENCIL_OP_INCR = 7,
  D3D11_STENCIL_OP_DECR = 8,
};
struct D3D11_DEPTH_STENCILOP_DESC {
  D3D11_STENCIL_OP StencilFailOp;
  D3D11_STENCIL_OP StencilDepthFailOp;
  D3D11_STENCIL_OP StencilPassOp;
  D3D11_COMPARISON_FUNC StencilFunc;
};
struct D3D11_DEPTH_STENCIL_DESC {
  BOOL DepthEnable;
  D3D11_DEPTH_WRITE_MASK DepthWriteMask;
  D3D11_COMPARISON_FUNC DepthFunc;
  BOOL StencilEnable;
  std::uint8_t StencilReadMask;
  std::uint8_t StencilWriteMask;
  D3D11_DEPTH_STENCILOP_DESC FrontFace;
  D3D11_DEPTH_STENCILOP_DESC BackFace;
};

// Rasterizer state
enum D3D11_FILL_MODE : int { D3D11_FILL_WIREFRAME = 2, D3D11_FILL_SOLID = 3 };
enum D3D11_CULL_MODE : int { D3D11_CULL_NONE = 1, D3D11_CULL_FRONT = 2, D3D11_CULL_BACK = 3 };
struct D3D11_RASTERIZER_DESC {
  D3D11_FILL_MODE FillMode;
  D3D11_CULL_MODE CullMode;
  BOOL FrontCounterClockwise;
  INT DepthBias;
  float DepthBiasClamp;
  float SlopeScaledDepthBias;
  BOOL DepthClipEnable;
  BOOL ScissorEnable;
  BOOL MultisampleEnable;
  BOOL AntialiasedLineEnable;
};

// Sampler state
enum D3D11_FILTER : int {
  D3D11_FILTER_MIN_MAG_MIP_POINT = 0,
  D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x1,
  D3D11_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x4,
  D3D11_FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x5,
  D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
  D3D11_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
  D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
  D3D11_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
  D3D11_FILTER_ANISOTROPIC = 0x55,
};
enum D3D11_TEXTURE_ADDRESS_MODE : int {
  D3D11_TEXTURE_ADDRESS_WRAP = 1,
  D3D11_TEXTURE_ADDRESS_MIRROR = 2,
  D3D11_TEXTURE_ADDRESS_CLAMP = 3,
  D3D11_TEXTURE_ADDRESS_BORDER = 4,
  D3D11_TEXTURE_ADDRESS_MIRROR_ONCE = 5,
};
#define D3D11_FLOAT32_MAX 3.402823466e+38f
struct D3D11_SAMPLER_DESC {
  D3D11_FILTER Filter;
  D3D11_TEXTURE_ADDRESS_MODE AddressU;
  D3D11_TEXTURE_ADDRESS_MODE AddressV;
  D3D11_TEXTURE_ADDRESS_MODE AddressW;
  float MipLODBias;
  UINT MaxAnisotropy;
  D3D11_COMPARISON_FUNC ComparisonFunc;
  float BorderColor[4];
  float MinLOD;
  float MaxLOD;
};

// ---------------------------------------------------------------------------
// Direct3D 11 interfaces

struct ID3D11DeviceChild : IUnknown {};

struct ID3D11Resource : ID3D11DeviceChild {
  virtual void GetType(D3D11_RESOURCE_DIMENSION* dimension) = 0;
};

struct ID3D11Buffer : ID3D11Resource {
  virtual void GetDesc(D3D11_BUFFER_DESC* desc) = 0;
};

struct ID3D11Texture2D : ID3D11Resource {
  virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;
};

struct ID3D11View : ID3D11DeviceChild {
  // The viewed resource, with a reference added.
  virtual void GetResource(ID3D11Resource** resource) = 0;
};

struct ID3D11ShaderResourceView : ID3D11View {
  virtual void GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) = 0;
};
struct ID3D11RenderTargetView : ID3D11View {
  virtual void GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* desc) = 0;
};
struct ID3D11DepthStencilView : ID3D11View {
  virtual void GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* desc) = 0;
};

struct ID3D11BlendState : ID3D11DeviceChild {
  virtual void GetDesc(D3D11_BLEND_DESC* desc) = 0;
};
struct ID3D11DepthStencilState : ID3D11DeviceChild {
  virtual void GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) = 0;
};
struct ID3D11RasterizerState : ID3D11DeviceChild {
  virtual void GetDesc(D3D11_RASTERIZER_DESC* desc) = 0;
};
struct ID3D11SamplerState : ID3D11DeviceChild {
  virtual void GetDesc(D3D11_SAMPLER_DESC* desc) = 0;
};

struct ID3D11InputLayout : ID3D11DeviceChild {};
struct ID3D11VertexShader : ID3D11DeviceChild {};
struct ID3D11PixelShader : ID3D11DeviceChild {};
// Class linkage is not supported: pass null.
struct ID3D11ClassLinkage : ID3D11DeviceChild {};
struct ID3D11ClassInstance : ID3D11DeviceChild {};

struct ID3D11DeviceContext : ID3D11DeviceChild {
  // Input assembler
  virtual void IASetInputLayout(ID3D11InputLayout* layout) = 0;
  virtual void IASetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                  const UINT* offsets) = 0;
  virtual void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) = 0;
  virtual void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) = 0;
  virtual void IAGetInputLayout(ID3D11InputLayout** layout) = 0;
  virtual void IAGetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers, UINT* strides, UINT* offsets) = 0;
  virtual void IAGetIndexBuffer(ID3D11Buffer** buffer, DXGI_FORMAT* format, UINT* offset) = 0;
  virtual void IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) = 0;

  // Shader stages
  virtual void VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
  virtual void PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
  virtual void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
  virtual void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
  virtual void PSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) = 0;
  virtual void PSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) = 0;
  virtual void VSGetShader(ID3D11VertexShader** shader, ID3D11ClassInstance** instances, UINT* count) = 0;
  virtual void PSGetShader(ID3D11PixelShader** shader, ID3D11ClassInstance** instances, UINT* count) = 0;
  virtual void VSGetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers) = 0;
  virtual void PSGetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers) = 0;
  virtual void PSGetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView** views) = 0;
  virtual void PSGetSamplers(UINT startSlot, UINT count, ID3D11SamplerState** samplers) = 0;

  // Rasterizer and output merger
  virtual void RSSetState(ID3D11RasterizerState* state) = 0;
  virtual void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) = 0;
  virtual void RSSetScissorRects(UINT count, const D3D11_RECT* rects) = 0;
  virtual void RSGetState(ID3D11RasterizerState** state) = 0;
  // count in: room in viewports; out: the number set. A null array asks the number.
  virtual void RSGetViewports(UINT* count, D3D11_VIEWPORT* viewports) = 0;
  virtual void RSGetScissorRects(UINT* count, D3D11_RECT* rects) = 0;
  // Only view 0 is supported: every other view must be null.
  virtual void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) = 0;
  virtual void OMSetBlendState(ID3D11BlendState* state, const float blendFactor[4], UINT sampleMask) = 0;
  virtual void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) = 0;
  virtual void OMGetRenderTargets(UINT count, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depth) = 0;
  virtual void OMGetBlendState(ID3D11BlendState** state, float blendFactor[4], UINT* sampleMask) = 0;
  virtual void OMGetDepthStencilState(ID3D11DepthStencilState** state, UINT* stencilRef) = 0;

  // Drawing
  virtual void Draw(UINT vertexCount, UINT startVertex) = 0;
  virtual void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) = 0;

  // Resources
  virtual HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
                      D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
  virtual void Unmap(ID3D11Resource* resource, UINT subresource) = 0;
  virtual void UpdateSubresource(ID3D11Resource* dst, UINT dstSubresource, const D3D11_BOX* box, const void* data,
                                 UINT rowPitch, UINT depthPitch) = 0;
  virtual void CopyResource(ID3D11Resource* dst, ID3D11Resource* src) = 0;
  // Textures only (not depth), one format, the box inside both.
  virtual void CopySubresourceRegion(ID3D11Resource* dst, UINT dstSubresource, UINT dstX, UINT dstY, UINT dstZ,
                                     ID3D11Resource* src, UINT srcSubresource, const D3D11_BOX* srcBox) = 0;
  // Clears ignore write masks and the scissor, as Direct3D's do.
  virtual void ClearRenderTargetView(ID3D11RenderTargetView* view, const float color[4]) = 0;
  virtual void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, float depth, std::uint8_t stencil) = 0;

  // Unbinds everything: every state back to its default.
  virtual void ClearState() = 0;
  virtual void Flush() = 0;
};

// Direct3D 11.1's context: the immediate context answers it.
struct ID3D11DeviceContext1 : ID3D11DeviceContext {
  // Rectangles of a render target view (all of it with none) set to one
  // colour, ignoring write masks and the scissor. Unlike a copy into the
  // texture, the clear joins the draws around it in one pass.
  virtual void ClearView(ID3D11View* view, const float color[4], const D3D11_RECT* rects, UINT count) = 0;
};

struct ID3D11Device : IUnknown {
  virtual HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                               ID3D11Buffer** buffer) = 0;
  virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                  ID3D11Texture2D** texture) = 0;
  virtual HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                           ID3D11ShaderResourceView** view) = 0;
  virtual HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                         ID3D11RenderTargetView** view) = 0;
  virtual HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                         ID3D11DepthStencilView** view) = 0;
  virtual HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* code,
                                    SIZE_T codeSize, ID3D11InputLayout** layout) = 0;
  virtual HRESULT CreateVertexShader(const void* code, SIZE_T codeSize, ID3D11ClassLinkage* linkage,
                                     ID3D11VertexShader** shader) = 0;
  virtual HRESULT CreatePixelShader(const void* code, SIZE_T codeSize, ID3D11ClassLinkage* linkage,
                                    ID3D11PixelShader** shader) = 0;
  virtual HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) = 0;
  virtual HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) = 0;
  virtual HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) = 0;
  virtual HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) = 0;
  virtual D3D_FEATURE_LEVEL GetFeatureLevel() = 0;
  virtual void GetImmediateContext(ID3D11DeviceContext** context) = 0;
};

// ---------------------------------------------------------------------------
// DXGI

struct IDXGIObject : IUnknown {
  virtual HRESULT GetParent(REFIID riid, void** parent) = 0;
};

struct IDXGIAdapter : IDXGIObject {
  // Description: GL_RENDERER.
  virtual HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) = 0;
};

struct IDXGISwapChain : IDXGIObject {
  // Flags other than 0 are not supported. Blits the back buffer to the
  // window (flipped, stretched when the sizes differ) and swaps.
  virtual HRESULT Present(UINT syncInterval, UINT flags) = 0;
  virtual HRESULT GetBuffer(UINT index, REFIID riid, void** surface) = 0;
  virtual HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) = 0;
  // New storage for the back buffer; textures taken before keep the old one.
  // Width or height 0 take the window's client size.
  virtual HRESULT ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) = 0;
};

// DXGI 1.2's swap chain: every swap chain answers it.
struct IDXGISwapChain1 : IDXGISwapChain {
  // Present with the rectangles of the back buffer that changed since the
  // last present (right and bottom exclusive; none: all of it). Where the
  // window is known to keep what was presented before (a GLX window that
  // can copy parts of its back buffer, or an EGL pbuffer), only they are
  // put on it; elsewhere the whole buffer is. A scroll is not supported.
  virtual HRESULT Present1(UINT syncInterval, UINT flags, const DXGI_PRESENT_PARAMETERS* parameters) = 0;
};

struct IDXGIFactory : IDXGIObject {
  // One adapter (index 0), then DXGI_ERROR_NOT_FOUND.
  virtual HRESULT EnumAdapters(UINT index, IDXGIAdapter** adapter) = 0;
  // OutputWindow: a top-level window of platform/user.h; format 28, one
  // buffer, DXGI_SWAP_EFFECT_DISCARD, one sample, windowed.
  virtual HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) = 0;
};

struct IDXGIDevice : IDXGIObject {
  virtual HRESULT GetAdapter(IDXGIAdapter** adapter) = 0;
};

HRESULT CreateDXGIFactory(REFIID riid, void** factory);

// HARDWARE and WARP (or UNKNOWN with the adapter of EnumAdapters) give the
// GL device at feature level 11_0 (or the first lower level asked for);
// REFERENCE and NULL give DXGI_ERROR_UNSUPPORTED; flags other than 0 give
// E_INVALIDARG. A device or context out pointer may be null. When the GL
// device cannot be made, the last error tells why: ERROR_DEVICE_NOT_AVAILABLE
// for no display, ERROR_NOT_SUPPORTED for a display without GL 4.5 core.
HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                          const D3D_FEATURE_LEVEL* featureLevels, UINT featureLevelCount, UINT sdkVersion,
                          ID3D11Device** device, D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** context);

// ---------------------------------------------------------------------------
// WIC-style texture loading: PNG and JPEG (stb_image) into an R8G8B8A8_UNORM
// texture of one level, with an optional shader-resource view. maxSize 0 is
// no limit; a larger image fails (E_INVALIDARG). A decode failure gives
// E_FAIL and a debug line naming the cause.

namespace DirectX {

HRESULT CreateWICTextureFromMemory(ID3D11Device* device, const std::uint8_t* data, std::size_t size,
                                   ID3D11Resource** texture, ID3D11ShaderResourceView** view, std::size_t maxSize = 0);
HRESULT CreateWICTextureFromFile(ID3D11Device* device, const wchar_t* fileName, ID3D11Resource** texture,
                                 ID3D11ShaderResourceView** view, std::size_t maxSize = 0);

// loadFlags: 0 only.
HRESULT CreateWICTextureFromMemoryEx(ID3D11Device* device, const std::uint8_t* data, std::size_t size,
                                     std::size_t maxSize, D3D11_USAGE usage, UINT bindFlags, UINT cpuAccessFlags,
                                     UINT miscFlags, UINT loadFlags, ID3D11Resource** texture,
                                     ID3D11ShaderResourceView** view);
HRESULT CreateWICTextureFromFileEx(ID3D11Device* device, const wchar_t* fileName, std::size_t maxSize,
                                   D3D11_USAGE usage, UINT bindFlags, UINT cpuAccessFlags, UINT miscFlags,
                                   UINT loadFlags, ID3D11Resource** texture, ID3D11ShaderResourceView** view);

}  // namespace DirectX
