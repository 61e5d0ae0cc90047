/*
 * Turns shapes given in target pixels into indexed draws on one shared colour pipeline, and sends
 * text and icons through the font and sprite managers. EnsureRenderResources has to succeed first;
 * until then the shape primitives return without drawing. A shape scales its points to clip space
 * with the current viewport, writes them from the start of the collection's shared vertex and
 * index buffers and draws at once, so the next shape can overwrite them. Rectangles, frames and
 * circles go through DrawPrimitives, while DrawPolyline fills the buffers itself. Text can also be
 * queued and flushed later by the caller.
 */
#include "guc/VTR_GUC_Paint.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Buffer.h"
#include "dx/VTR_DX_Shader.h"
#include "dx/VTR_DX_Shader_Fragments.h"
#include "dx/VTR_DX_State.h"

namespace VTR::GUC {

// --- degrees ------------------------------------------------------------------------

namespace {

// Cosines of the 360 whole degrees, which also serve as sines through a shift of 90. Rounding to
// six decimals turns near misses into exact values: cos 90 comes out of the library as about 6e-17
// and is stored as 0, so points on the axes stay exactly on them.
struct DegreeTable {
  float cosine[360];
  DegreeTable() {
    const double pi = std::acos(-1.0);
    for (int d = 0; d < 360; ++d) cosine[d] = static_cast<float>(std::round(std::cos(d * pi / 180.0) * 1e6) / 1e6);
  }
};

// Built at the first call and shared from then on; a function-local static is initialised once
// even when threads race for it.
const DegreeTable& Degrees() {
  static const DegreeTable table;
  return table;
}

// The % operator keeps the sign of the dividend, so -90 gives -90 and needs the extra 360 to
// become index 270; 450 gives 90 directly.
int WrapDegrees(int d) {
  const int r = d % 360;
  return r < 0 ? r + 360 : r;
}

}  // namespace

float CosDeg(int degrees) { return Degrees().cosine[WrapDegrees(degrees)]; }
// Uses sin(a) = cos(a - 90): for 30 the index is -60 wrapped to 300, and cos 300 = 0.5.
float SinDeg(int degrees) { return Degrees().cosine[WrapDegrees(degrees - 90)]; }

// --- resources ----------------------------------------------------------------------

PaintResources::PaintResources() = default;

// The members go in reverse order of declaration: vertex layout, image
// strip, sprite batch, font manager, render collection.
PaintResources::~PaintResources() = default;

bool BuildRenderResources(PaintResources& res) {
  if (res.built) return true;
  if (res.device == nullptr) return false;
  // Everything is made in local pointers first, so a throw at any step releases what exists and
  // leaves res as it was.
  try {
    using namespace DX;
    using namespace DX::Shader;
    auto collection = std::make_shared<RenderCollection>();
    // Must describe the same fields as DX::ColorVertex, which the primitives write into the vertex
    // buffer and whose size is the buffer's stride.
    auto layout = std::make_shared<Layout::Buffer>(Layout::Element::PositionT + Layout::Element::Color);
    auto vs = std::make_shared<VertexShader>(*BuildVertexShaderSource(
        "VS_Main", VSF::VertexLayout(*layout) + VSF::ImmediateInputPositionT(0) + VSF::ImmediateInputColor(0, 0)));
    auto ps = std::make_shared<PixelShader>(*BuildPixelShaderSource(
        "PS_Main", PSF::Input_SV_Position(0) + PSF::ImmediateInputColor(), CodeItem::Semantic("")));
    // Direct3D checks an input layout against the vertex shader's compiled code, so the shader has
    // to exist before this line.
    auto input = std::make_shared<Layout::Input>(*layout, vs->GetCode());
    // Reserve sizes these two at drawing time: it creates a buffer whose count is 0 and resizes
    // one that is too small.
    auto vertices = std::make_shared<Buffer::zzz_::DynamicEX_Bind<1>>(-1);
    auto indices = std::make_shared<Buffer::zzz_::DynamicEX_Bind<2>>(-1);

    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sampler.MinLOD = 0;
    sampler.MaxLOD = FLT_MAX;
    D3D11_RASTERIZER_DESC raster{};
    raster.FillMode = D3D11_FILL_SOLID;
    // Without culling the winding of a triangle does not matter, so a mirroring transform or a
    // polyline that turns back on itself still shows.
    raster.CullMode = D3D11_CULL_NONE;
    raster.FrontCounterClockwise = TRUE;
    raster.DepthClipEnable = TRUE;
    raster.AntialiasedLineEnable = TRUE;
    D3D11_BLEND_DESC blend{};
    // Colour is mixed by source alpha. The target's alpha becomes a * a + old alpha, so a shape
    // with alpha 0.5 on a cleared target leaves 0.25, and drawing over opaque pixels does not make
    // them transparent.
    blend.RenderTarget[0] = {TRUE,
                             D3D11_BLEND_SRC_ALPHA,
                             D3D11_BLEND_INV_SRC_ALPHA,
                             D3D11_BLEND_OP_ADD,
                             D3D11_BLEND_SRC_ALPHA,
                             D3D11_BLEND_ONE,
                             D3D11_BLEND_OP_ADD,
                             D3D11_COLOR_WRITE_ENABLE_ALL};
    D3D11_DEPTH_STENCIL_DESC depth{};
    depth.DepthEnable = TRUE;
    depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    // The shapes here mostly share z 0. Equal depth has to pass, or a later shape would be
    // rejected wherever an earlier one has written depth, and call order would no longer be
    // painting order.
    depth.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    depth.StencilEnable = FALSE;
    depth.StencilReadMask = depth.StencilWriteMask = 0xFF;
    depth.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    depth.BackFace = depth.FrontFace;

    collection->Add(input)
        .Add(vertices)
        .Add(indices)
        .Add(std::make_shared<SamplerState>(&sampler))
        .Add(std::make_shared<RasterizerState>(&raster))
        .Add(std::make_shared<BlendState>(&blend))
        .Add(std::make_shared<DepthStencilState>(&depth, 0))
        .Add(vs)
        .Add(ps);
    res.renderCollection = std::move(collection);
    res.vertexLayout = std::move(layout);
    // Set last, because Ready and the early return above take it as proof that the collection is
    // complete.
    res.built = true;
    return true;
  } catch (const std::exception& e) {
    Core::DebugPrintF("VTR::GUC::BuildRenderResources: the colour pipeline cannot be built: %s\n", e.what());
  } catch (...) {
    Core::DebugPrintF("VTR::GUC::BuildRenderResources: the colour pipeline cannot be built\n");
  }
  return false;
}

bool LoadImageStrip(PaintResources& res) {
  if (res.imageStrip) return true;
  if (res.device == nullptr || GetImageStripSize() == 0) return false;
  Core::ComPtr<ID3D11ShaderResourceView> view;
  // No texture pointer is requested, since the view holds its own reference to the texture it
  // shows.
  const HRESULT hr = DirectX::CreateWICTextureFromMemory(res.device, GetImageStripBytes(), GetImageStripSize(), nullptr,
                                                         view.ReleaseAndGetAddressOf(), 0);
  if (FAILED(hr) || !view) {
    Core::DebugPrintF("VTR::GUC::LoadImageStrip: the image strip cannot be decoded (0x%08x)\n",
                      static_cast<unsigned>(hr));
    return false;
  }
  res.imageStrip = std::move(view);
  return true;
}

// A missing strip does not fail the call: DrawIcon draws nothing without it, and each later call
// tries to load it again.
bool EnsureRenderResources(PaintResources& res) {
  if (!BuildRenderResources(res)) return false;
  if (!res.imageStrip) LoadImageStrip(res);
  return true;
}

// --- primitives ---------------------------------------------------------------------

namespace Paint {

namespace {

using DX::ColorType;

// GetImmediateContext hands out a counted reference, which the returned pointer releases; it is
// empty when there is no device.
Core::ComPtr<ID3D11DeviceContext> ContextOf(const PaintResources& res) {
  Core::ComPtr<ID3D11DeviceContext> context;
  if (res.device != nullptr) res.device->GetImmediateContext(context.ReleaseAndGetAddressOf());
  return context;
}

// The scale from target pixels to clip space: 2 / W and -2 / H of the
// current viewport; false when there is none.
bool ViewportScale(ID3D11DeviceContext* context, float& sx, float& sy) {
  D3D11_VIEWPORT vp{};
  // On input the count is the room in vp, on output the number of viewports bound, so 0 afterwards
  // means none is set.
  UINT n = 1;
  context->RSGetViewports(&n, &vp);
  if (n == 0 || !(vp.Width > 0) || !(vp.Height > 0)) {
    Core::DebugPrintF("VTR::GUC::Paint: no viewport on the context; nothing drawn\n");
    return false;
  }
  // Clip space is 2 wide and 2 high with y upwards, hence the negative vertical scale. An 800 x
  // 600 viewport gives sx = 0.0025 and sy = -0.00333.
  sx = 2.0f / vp.Width;
  sy = -2.0f / vp.Height;
  return true;
}

// The collection's growing buffers, at least count elements of stride each.
DX::Buffer::DynamicEX* Reserve(const PaintResources& res, bool vertex, std::uint64_t stride, std::uint64_t count) {
  std::shared_ptr<DX::Buffer::DynamicEX> buffer;
  if (vertex)
    DX::RenderCollection::FindVertexBuffer(*res.renderCollection, buffer, 0);
  else
    DX::RenderCollection::FindIndexBuffer(*res.renderCollection, buffer, 0);
  if (!buffer) return nullptr;
  // The stride is used when the buffer is first created; later calls only enlarge it, so a small
  // shape after a large one reuses the larger storage.
  if (buffer->GetCount() == 0) {
    if (FAILED(buffer->Create(stride, count, nullptr))) return nullptr;
  } else if (buffer->GetCount() < count) {
    buffer->Resize(count);
  }
  // The outcome of Resize is judged by the count, so a buffer that is still too small is refused
  // before anything is written past its end.
  if (buffer->GetCount() < count) return nullptr;
  return buffer.get();  // the collection keeps it alive
}

// Uploads the written vertices and indices, binds the pipeline and issues
// one indexed draw.
std::uint32_t Issue(const PaintResources& res, ID3D11DeviceContext* context, DX::Buffer::DynamicEX* vb,
                    DX::Buffer::DynamicEX* ib, std::uint32_t indexCount, D3D11_PRIMITIVE_TOPOLOGY topology) {
  // Both marks have to precede Apply, which otherwise has no sign that the contents changed since
  // the last draw.
  vb->SetDirty();
  ib->SetDirty();
  res.renderCollection->Apply(context);
  context->IASetPrimitiveTopology(topology);
  context->DrawIndexed(indexCount, 0, 0);
  return indexCount;
}

// The primitives test this before Reserve and Issue dereference the collection.
bool Ready(const PaintResources& res) { return res.device != nullptr && res.built && res.renderCollection; }

ColorType MeanOf(const ColorType& a, const ColorType& b) { return (a + b) / 2.0f; }

}  // namespace

std::uint32_t DrawPrimitives(PaintResources& res, const ColorVertex* vertices, std::uint32_t vertexCount,
                             const std::uint32_t* indices, std::uint32_t indexCount, D3D11_PRIMITIVE_TOPOLOGY topology,
                             const Core::Matrix3& transform) {
  if (!Ready(res) || vertices == nullptr || indices == nullptr || vertexCount == 0 || indexCount == 0) return 0;
  Core::ComPtr<ID3D11DeviceContext> context = ContextOf(res);
  float sx = 0, sy = 0;
  if (!context || !ViewportScale(context.Get(), sx, sy)) return 0;
  DX::Buffer::DynamicEX* vb = Reserve(res, true, sizeof(DX::ColorVertex), vertexCount);
  DX::Buffer::DynamicEX* ib = Reserve(res, false, sizeof(std::uint32_t), indexCount);
  if (vb == nullptr || ib == nullptr) return 0;
  // The pointer is taken after Reserve, because growing a buffer may move its storage.
  auto* out = reinterpret_cast<DX::ColorVertex*>(vb->GetData(0, 0));
  for (std::uint32_t i = 0; i < vertexCount; ++i) {
    // The transform works in pixels, before the scaling to clip space, so a rotation is not skewed
    // by a viewport that is wider than high.
    Core::Point2<float> p(vertices[i].x, vertices[i].y);
    p.Transform(transform);
    // In an 800 x 600 viewport the pixel position (400, 150) becomes 400 * 0.0025 - 1 = 0 and 150
    // * -0.00333 + 1 = 0.5.
    out[i] = DX::ColorVertex(p.x * sx - 1.0f, p.y * sy + 1.0f, vertices[i].z, 1.0f, vertices[i].color);
  }
  std::memcpy(ib->GetData(0, 0), indices, sizeof(std::uint32_t) * indexCount);
  return Issue(res, context.Get(), vb, ib, indexCount, topology);
}

void FillRect(PaintResources& res, const RectF& r, const ColorType& c) {
  // Adding 1 turns the inclusive right and bottom pixels into outer edges: columns 10 to 19 span x
  // = 10 to 20, ten pixels. Without it the last column and row would be missing.
  const float l = r.x, t = r.y, rr = r.z + 1, b = r.w + 1;
  const ColorVertex v[4] = {{l, t, 0, c}, {rr, t, 0, c}, {l, b, 0, c}, {rr, b, 0, c}};
  static const std::uint32_t kIndices[6] = {0, 1, 2, 2, 1, 3};
  DrawPrimitives(res, v, 4, kIndices, 6, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

void FillRectGradient(PaintResources& res, const RectF& r, const ColorRow& row) {
  const float l = r.x, t = r.y, rr = r.z + 1, b = r.w + 1;
  // The centre vertex makes the blend symmetrical; with two triangles the colours would run along
  // one diagonal and the other two corners would not meet.
  const ColorType mean = (row.x + row.y + row.z + row.w) / 4.0f;
  const ColorVertex v[5] = {{(r.x + r.z) / 2, (r.y + r.w) / 2, 0, mean},
                            {l, t, 0, row.x},
                            {rr, t, 0, row.y},
                            {l, b, 0, row.z},
                            {rr, b, 0, row.w}};
  // A fan around vertex 0 in the order top, right, bottom, left. The corners are stored left to
  // right, then top to bottom, so the bottom triangle is 0, 4, 3.
  static const std::uint32_t kIndices[12] = {0, 1, 2, 0, 2, 4, 0, 4, 3, 0, 3, 1};
  DrawPrimitives(res, v, 5, kIndices, 12, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

namespace {

// The 24 vertices of the frame band, four bands of six, with each band's
// colour; the outer corners take the mean of the two bands meeting there.
void DrawFrameBands(PaintResources& res, const RectF& r, const ColorType side[4], float fw) {
  // Outer and inner edges of the band. For the rect (10, 20, 109, 69) and a width of 4, x runs 11,
  // 15, 106, 110 and y runs 21, 25, 66, 70.
  const float x0 = r.x + 1, x1 = x0 + fw, x2 = r.z + 1 - fw, x3 = r.z + 1;
  const float y0 = r.y + 1, y1 = y0 + fw, y2 = r.w + 1 - fw, y3 = r.w + 1;
  const ColorType& top = side[0];
  const ColorType& right = side[1];
  const ColorType& bottom = side[2];
  const ColorType& left = side[3];
  const ColorType topLeft = MeanOf(left, top), topRight = MeanOf(top, right);
  const ColorType bottomRight = MeanOf(right, bottom), bottomLeft = MeanOf(bottom, left);
  // Each band lists an inner corner, the outer corner, two points on the outer edge, the next
  // outer corner and the other inner corner. Points shared by two bands are repeated because a
  // vertex has one colour; the blending towards the mean thus stays in the end triangles. Keep
  // this order, as the index pattern below depends on it.
  const ColorVertex v[24] = {
      // top
      {x1, y1, 0, top},
      {x0, y0, 0, topLeft},
      {x1, y0, 0, top},
      {x2, y0, 0, top},
      {x3, y0, 0, topRight},
      {x2, y1, 0, top},
      // right
      {x2, y1, 0, right},
      {x3, y0, 0, topRight},
      {x3, y1 + 1, 0, right},
      {x3, y2 - 2, 0, right},
      {x3 - 1, y3 - 1, 0, bottomRight},
      {x2, y2, 0, right},
      // bottom
      {x2, y2, 0, bottom},
      {x3 - 1, y3 - 1, 0, bottomRight},
      {x2 - 2, y3, 0, bottom},
      {x1 + 1, y3, 0, bottom},
      {x0, y3 - 1, 0, bottomLeft},
      {x1, y2, 0, bottom},
      // left
      {x1, y2, 0, left},
      {x0, y3 - 1, 0, bottomLeft},
      {x0, y2 - 1, 0, left},
      {x0, y1, 0, left},
      {x0, y0, 0, topLeft},
      {x1, y1, 0, left},
  };
  static const std::uint32_t* kIndices = [] {
    static std::uint32_t idx[48];
    // Four triangles cover the six points of a band, and adding 6 * b moves the pattern on: the
    // right side starts with 6, 7, 8. The array is static, so the pointer outlives the lambda.
    const std::uint32_t band[12] = {0, 1, 2, 0, 2, 5, 2, 3, 5, 3, 4, 5};
    for (std::uint32_t b = 0; b < 4; ++b)
      for (int k = 0; k < 12; ++k) idx[12 * b + k] = 6 * b + band[k];
    return idx;
  }();
  DrawPrimitives(res, v, 24, kIndices, 48, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

}  // namespace

void DrawFrameRect(PaintResources& res, const RectF& r, const ColorType& c, float frameWidth) {
  // With four equal sides the corner means equal the same colour, so the band is plain.
  const ColorType side[4] = {c, c, c, c};
  DrawFrameBands(res, r, side, frameWidth);
}

void DrawFrameRectGradient(PaintResources& res, const RectF& r, const ColorRow& row, float frameWidth) {
  // Here the row is read clockwise by side, whereas FillRectGradient reads z as bottom left and w
  // as bottom right.
  const ColorType side[4] = {row.x, row.y, row.z, row.w};
  DrawFrameBands(res, r, side, frameWidth);
}

void DrawPolyline(PaintResources& res, const PolylinePoint* points, std::uint32_t n, bool closed,
                  const Core::Matrix3& transform) {
  if (points == nullptr || n < 2 || !Ready(res)) return;
  Core::ComPtr<ID3D11DeviceContext> context = ContextOf(res);
  float sx = 0, sy = 0;
  if (!context || !ViewportScale(context.Get(), sx, sy)) return;
  // Each point gives a pair of vertices, and a closed line repeats the first pair. Between
  // neighbouring pairs lies a quad of six indices, so count / 2 - 1 quads need 3 * count - 6:
  // three open points give 6 vertices and 12 indices, three closed ones 8 and 18.
  const std::uint32_t count = closed ? 2 * n + 2 : 2 * n;
  const std::uint32_t indexCount = 3 * count - 6;
  DX::Buffer::DynamicEX* vb = Reserve(res, true, sizeof(DX::ColorVertex), count);
  DX::Buffer::DynamicEX* ib = Reserve(res, false, sizeof(std::uint32_t), indexCount);
  if (vb == nullptr || ib == nullptr) return;

  using P = Core::Point2<float>;
  std::vector<P> p(n);
  // Points are transformed before the width is applied, so a scaling transform moves the line but
  // leaves its thickness in target pixels.
  for (std::uint32_t i = 0; i < n; ++i) p[i] = P(points[i].x, points[i].y).Transform(transform);
  // Mirrors the neighbour through the end point, giving an open line a phantom segment in the same
  // direction; its ends are then cut square. This needs at least two points.
  const P before = p[0] * 2.0f - p[1];
  const P after = p[n - 1] * 2.0f - p[n - 2];

  auto* out = reinterpret_cast<DX::ColorVertex*>(vb->GetData(0, 0));
  auto clip = [&](const P& q, const PolylinePoint& src) {
    return DX::ColorVertex(q.x * sx - 1.0f, q.y * sy + 1.0f, src.z, 1.0f, src.color);
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    const P prev = i == 0 ? (closed ? p[n - 1] : before) : p[i - 1];
    const P next = i == n - 1 ? (closed ? p[0] : after) : p[i + 1];
    const P d1 = p[i] - prev, d2 = next - p[i];
    // Normals of the incoming and outgoing segments. They are brought to unit length before being
    // added, so a long segment does not pull the joint towards itself. Going right and then down
    // gives (0, 1) and (-1, 0), and the joint lies along (-0.707, 0.707).
    P e1(-d1.y, d1.x), e2(-d2.y, d2.x);
    e1.Normalize();
    e2.Normalize();
    P m = e1 + e2;
    m.Normalize();
    const P offset = m * (points[i].width / 4.0f);
    out[2 * i] = clip(p[i] + offset, points[i]);
    out[2 * i + 1] = clip(p[i] - offset, points[i]);
  }
  if (closed) {
    // The copied pair lets the last quad run back to the first point without wrapping the indices.
    out[2 * n] = out[0];
    out[2 * n + 1] = out[1];
  }
  auto* index = reinterpret_cast<std::uint32_t*>(ib->GetData(0, 0));
  std::uint32_t k = 0;
  for (std::uint32_t K = 2; K < count; K += 2) {
    // Two triangles between the previous pair and this one; K = 2 gives 0, 2, 1 and 1, 2, 3.
    const std::uint32_t six[6] = {K - 2, K, K - 1, K - 1, K, K + 1};
    for (std::uint32_t s : six) index[k++] = s;
  }
  Issue(res, context.Get(), vb, ib, indexCount, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

void DrawText(PaintResources& res, const RectF& rect, const wchar_t* text, const ColorRow& row, float rotation,
              const Core::Point2<float>& pivot, std::uint32_t alignment, DX::FontDrawManager* font) {
  // Resolved here as well as in QueueText, so that the manager flushed is the one queued on. The
  // flush also sends out text queued on it earlier.
  DX::FontDrawManager* manager = font != nullptr ? font : res.fontManager.get();
  if (manager == nullptr) return;
  QueueText(res, rect, text, row, rotation, pivot, alignment, manager);
  DX::FlushText(*manager);
}

void QueueText(PaintResources& res, const RectF& rect, const wchar_t* text, const ColorRow& row, float rotation,
               const Core::Point2<float>& pivot, std::uint32_t alignment, DX::FontDrawManager* font) {
  DX::FontDrawManager* manager = font != nullptr ? font : res.fontManager.get();
  if (manager == nullptr) return;
  // A placeholder, since the colours are overwritten before each of the two Draw calls.
  DX::FontDrawManager::Packed4 white{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  DX::FontDrawManager::TextInfo info(text, rect, 0.0f, white, rotation, pivot, -1, alignment,
                                     Core::Point2<float>(1, 1));
  // The shadow contrasts with each corner: dark under light text.
  auto contrast = [](float v) { return v > 0.5f ? 0.0f : 1.0f; };
  ColorRow shadow;
  // Decided per channel, so text (1, 0.2, 0.2) gets a shadow of (0, 1, 1). The shadow is opaque
  // whatever the alpha of the text.
  for (int k = 0; k < 4; ++k) shadow[k] = ColorType(contrast(row[k].x), contrast(row[k].y), contrast(row[k].z), 1.0f);
  info.area = RectF(rect.x + 1, rect.y + 1, rect.z + 1, rect.w + 1);
  shadow.ToRGBA8(info.color.data());
  // The shadow is queued first so that the text covers it where they overlap.
  manager->Draw(info);
  info.area = rect;
  row.ToRGBA8(info.color.data());
  manager->Draw(info);
}

void DrawIcon(PaintResources& res, const Core::Point2<float>& position, int cell, const ColorRow& row,
              const Core::Point2<float>& scale, int quarterTurns) {
  if (!res.imageStrip || cell < 0 || cell >= kImageStripCells) return;
  const ColorRow colors = row * ColorRow(ColorType(1.0f, 1.0f, 1.0f, res.dragAlpha));
  // Cells follow one another along the strip, so cell 3 starts at 3 * 64 = 192. Half a cell is the
  // pivot, and one quarter turn is about 1.5708 radians.
  const float size = static_cast<float>(kImageStripCellSize);
  const float angle = static_cast<float>(quarterTurns) * 90.0f * 3.141592f / 180.0f;
  DX::DrawSprite(res.sprites, res.imageStrip.Get(), position.x, position.y, 0.0f, size * static_cast<float>(cell), size,
                 size, 0.0f, colors, size / 2, size / 2, scale.x, scale.y, angle);
  // Flushed straight away, or a shape drawn next would reach the target before the icon.
  DX::FlushSprites(res.sprites, false);
}

void DrawCircle(PaintResources& res, const Core::Point2<float>& centre, float radius, const ColorType& color,
                bool filled) {
  if (!ContextOf(res)) return;
  ColorVertex v[17];
  for (int i = 0; i < 16; ++i) {
    // Integer division drops the half degrees: the steps are 0, 22, 45, 67, 90 and so on, with the
    // four axis points exact.
    const int a = i * 360 / 16;
    v[i] = {centre.x + CosDeg(a) * radius, centre.y + SinDeg(a) * radius, 0, color};
  }
  v[16] = {centre.x, centre.y, 0, color};
  static const std::uint32_t* kOutline = [] {
    // Index 16 wraps to 0, which brings the strip back to its start.
    static std::uint32_t idx[17];
    for (std::uint32_t i = 0; i < 17; ++i) idx[i] = i % 16;
    return idx;
  }();
  static const std::uint32_t* kFilled = [] {
    static std::uint32_t idx[48];
    for (std::uint32_t i = 0; i < 16; ++i) {
      idx[3 * i] = 16;
      idx[3 * i + 1] = i;
      // The last triangle joins point 15 to point 0. The centre is vertex 16, which the outline
      // leaves out by passing 16 vertices.
      idx[3 * i + 2] = (i + 1) % 16;
    }
    return idx;
  }();
  if (filled)
    DrawPrimitives(res, v, 17, kFilled, 48, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  else
    DrawPrimitives(res, v, 16, kOutline, 17, D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
}

}  // namespace Paint

}  // namespace VTR::GUC
