/*
 * Queues textured quads per shader resource view and draws them later in batches. Draw maps the
 * unit square through a pixel matrix into NDC at once, using the viewport bound at that moment,
 * and appends the quad to its view's list. Flush binds the shared pipeline, drops quads past the
 * bound target's edge, uploads each remaining list and draws it, then empties the queue. So the
 * viewport must be set before Draw and the render target before Flush. The pipeline is one per
 * process; lists and buffers belong to the Entity, which copies of a manager share.
 */
#include "dx/VTR_DX_Sprite.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>
#include <exception>
#include <mutex>

#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Layout.h"
#include "dx/VTR_DX_RenderFragment.h"
#include "dx/VTR_DX_Shader.h"
#include "dx/VTR_DX_Shader_Fragments.h"
#include "dx/VTR_DX_State.h"

namespace VTR::DX {

// --- Color4p ------------------------------------------------------------------

Color4p Color4p::FromRGBA8(const std::uint32_t packed[4]) {
  return Color4p(ColorType::FromRGBA8(packed[0]), ColorType::FromRGBA8(packed[1]), ColorType::FromRGBA8(packed[2]),
                 ColorType::FromRGBA8(packed[3]));
}

void Color4p::ToRGBA8(std::uint32_t packed[4]) const {
  for (std::size_t k = 0; k < 4; ++k) packed[k] = (*this)[k].ToRGBA8();
}

Core::zzz::Tag Color4p::ToTag() const {
  auto corner = [](const ColorType& c) { return Core::zzz::Tag("Color", c.x, c.y, c.z, c.w); };
  return Core::zzz::Tag("Color4p", corner(x), corner(y), corner(z), corner(w));
}

// A value that does not parse leaves its component alone but still uses up its position: with "1",
// "x", "0.5" the corner gets a new red and blue and keeps its green.
void Color4p::FromTag(const Core::zzz::Tag& tag) {
  std::size_t k = 0;
  for (const auto& child : tag.Children()) {
    if (k == 4) break;
    std::size_t i = 0;
    for (const auto& value : child->Children()) {
      if (i == 4) break;
      float v = 0;
      if (Core::zzz::Tag::TextToFloat(value->GetName(), v)) (*this)[k][i] = v;
      ++i;
    }
    ++k;
  }
}

// --- the pipeline ---------------------------------------------------------------

namespace {

// The shader source, the input layout and the vertex stride in Flush all come from this one
// object. It has to match SpriteVertex, because Flush copies quads as raw memory: 4 position, 4
// colour and 2 texture floats make 40 bytes, and four vertices the 160 of a Quad.
const Layout::Buffer& SpriteLayout() {
  static const Layout::Buffer layout(Layout::Element::PositionT + Layout::Element::Color + Layout::Element::TexCoord);
  return layout;
}

// A failed build leaves usable false and the collection empty, yet still counts in builds.
struct SpritePipeline {
  RenderCollection collection;
  bool usable = false;
  int builds = 0;
};

// Exceptions end here on purpose: one escaping through call_once would leave its flag unset, and
// every later flush would try the build again. The collection is stored only after all its parts
// exist.
void BuildPipeline(SpritePipeline& p) {
  ++p.builds;
  try {
    using namespace Shader;
    auto vs = std::make_shared<VertexShader>(
        *BuildVertexShaderSource("VS_Main", VSF::VertexLayout(SpriteLayout()) + VSF::ImmediateInputPositionT(0) +
                                                VSF::ImmediateInputColor(0, 0) + VSF::ImmediateTextureCoord(0, 0)));
    // The input layout is matched against the compiled vertex shader's signature, so the shader
    // has to exist first.
    auto layout = std::make_shared<Layout::Input>(SpriteLayout(), vs->GetCode());
    auto ps = std::make_shared<PixelShader>(
        *BuildPixelShaderSource("PS_Main", PSF::Input_SV_Position(0) + PSF::Texture(1), CodeItem::Semantic("")));

    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
    // With the zero left by the initialiser, sampling would be held to the most detailed mip
    // level.
    sampler.MaxLOD = FLT_MAX;
    D3D11_RASTERIZER_DESC raster{};
    raster.FillMode = D3D11_FILL_SOLID;
    // A negative scale mirrors a quad and reverses its winding; with culling on, such sprites
    // would vanish.
    raster.CullMode = D3D11_CULL_NONE;
    raster.FrontCounterClockwise = TRUE;
    raster.DepthClipEnable = TRUE;
    D3D11_BLEND_DESC blend{};
    // Colour is source × alpha + target × (1 - alpha): 1.0 at alpha 0.5 over 0.2 gives 0.6. Alpha
    // is source alpha squared plus target alpha: 0.5 over 0.25 gives 0.5.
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
    // Equal depth passes, so among sprites at one depth the later drawn covers the earlier.
    depth.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    depth.StencilReadMask = depth.StencilWriteMask = 0xFF;
    depth.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    depth.BackFace = depth.FrontFace;

    RenderCollection c;
    c.Add(layout)
        .Add(vs)
        .Add(ps)
        .Add(std::make_shared<SamplerState>(&sampler))
        .Add(std::make_shared<RasterizerState>(&raster))
        .Add(std::make_shared<BlendState>(&blend))
        .Add(std::make_shared<DepthStencilState>(&depth, 0));
    p.collection = c;
    p.usable = true;
  } catch (const std::exception& e) {
    Core::DebugPrintF("VTR::DX::SpriteDrawManager: the sprite pipeline cannot be built: %s\n", e.what());
  } catch (...) {
    Core::DebugPrintF("VTR::DX::SpriteDrawManager: the sprite pipeline cannot be built\n");
  }
}

// Built on the first flush of any manager, never again.
SpritePipeline& Pipeline(bool build) {
  static SpritePipeline pipeline;
  static std::once_flag once;
  // Threads that flush at the same time wait here until the one build is over. With build false
  // the state is only read, so asking for the build count does not create the pipeline.
  if (build) std::call_once(once, [] { BuildPipeline(pipeline); });
  return pipeline;
}

// How far right and down, in the NDC space that Draw maps to, the bound
// render target reaches. A render box's texture is often smaller than the
// viewport its sprites are placed against; a quad wholly past the target's
// edge covers no pixel. No limit without a viewport or a colour target.
struct TargetLimit {
  float right = FLT_MAX;
  float bottom = -FLT_MAX;
};

TargetLimit BoundTargetLimit(ID3D11DeviceContext* context) {
  TargetLimit limit;
  D3D11_VIEWPORT vp{};
  UINT n = 1;
  context->RSGetViewports(&n, &vp);
  // The negated comparisons also reject NaN, which a plain "<= 0" would let through to the
  // divisions below.
  if (n == 0 || !(vp.Width > 0) || !(vp.Height > 0)) return limit;
  Core::ComPtr<ID3D11RenderTargetView> view;
  context->OMGetRenderTargets(1, view.ReleaseAndGetAddressOf(), nullptr);
  if (!view) return limit;
  Core::ComPtr<ID3D11Resource> resource;
  view->GetResource(resource.ReleaseAndGetAddressOf());
  Core::ComPtr<ID3D11Texture2D> texture;
  if (!resource ||
      FAILED(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(texture.ReleaseAndGetAddressOf()))))
    return limit;
  D3D11_TEXTURE2D_DESC d{};
  texture->GetDesc(&d);
  // The same pixel-to-NDC mapping as in Draw, applied to the target's far edges. A 512 × 384
  // target under a 1024 × 512 viewport at the origin gives right = 512 * 2 / 1024 - 1 = 0 and
  // bottom = 1 - 384 * 2 / 512 = -0.5.
  limit.right = (static_cast<float>(d.Width) - vp.TopLeftX) * 2.0f / vp.Width - 1.0f;
  limit.bottom = 1.0f - (static_cast<float>(d.Height) - vp.TopLeftY) * 2.0f / vp.Height;
  return limit;
}

// All four corners count, since rotation or mirroring can make any of them the leftmost or
// topmost. NDC y points up, so the topmost corner has the largest y. The default limits reject no
// ordinary quad.
bool IsPast(const SpriteDrawManager::Entity::Quad& q, const TargetLimit& limit) {
  float minX = q.corner[0].x, maxY = q.corner[0].y;
  for (int k = 1; k < 4; ++k) {
    minX = std::min(minX, q.corner[k].x);
    maxY = std::max(maxY, q.corner[k].y);
  }
  return minX >= limit.right || maxY <= limit.bottom;
}

}  // namespace

int GetSpritePipelineBuildCount() { return Pipeline(false).builds; }

// --- lists ------------------------------------------------------------------------

SpriteDrawManager::Entity::DrawTexSprList::DrawTexSprList(ID3D11ShaderResourceView* view) {
  D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
  view->GetDesc(&desc);
  if (desc.ViewDimension != D3D11_SRV_DIMENSION_TEXTURE2D)
    throw Core::Exception<std::exception>("テクスチャとしてサポートしていないリソースです。", "VTR_DX_Sprite", 313);
  Core::ComPtr<ID3D11Resource> resource;
  view->GetResource(resource.ReleaseAndGetAddressOf());
  Core::ComPtr<ID3D11Texture2D> texture2d;
  if (!resource || FAILED(resource->QueryInterface(IID_ID3D11Texture2D,
                                                   reinterpret_cast<void**>(texture2d.ReleaseAndGetAddressOf()))))
    throw Core::Exception<std::exception>("テクスチャとしてサポートしていないリソースです。", "VTR_DX_Sprite", 313);
  D3D11_TEXTURE2D_DESC td{};
  texture2d->GetDesc(&td);
  width = static_cast<float>(td.Width);
  height = static_cast<float>(td.Height);
  // The reference is taken after the checks that throw, because a destructor does not run for an
  // object whose constructor failed.
  texture = view;
  texture->AddRef();
  quads.reserve(32);
}

// Each copy owns a reference of its own, so the temporary list in Draw can be destroyed without
// taking the stored one's view with it.
SpriteDrawManager::Entity::DrawTexSprList::DrawTexSprList(const DrawTexSprList& other)
    : texture(other.texture), width(other.width), height(other.height), quads(other.quads) {
  if (texture != nullptr) texture->AddRef();
}

SpriteDrawManager::Entity::DrawTexSprList& SpriteDrawManager::Entity::DrawTexSprList::operator=(
    const DrawTexSprList& other) {
  if (this == &other) return *this;
  // AddRef comes before Release: both lists may hold the same view, and releasing first could drop
  // its last reference.
  if (other.texture != nullptr) other.texture->AddRef();
  if (texture != nullptr) texture->Release();
  texture = other.texture;
  width = other.width;
  height = other.height;
  quads = other.quads;
  return *this;
}

SpriteDrawManager::Entity::DrawTexSprList::~DrawTexSprList() {
  if (texture != nullptr) texture->Release();
}

// The vertex buffer made here only keeps the pointer non-null; Flush replaces it with the buffer
// of a size class.
SpriteDrawManager::Entity::Entity()
    : lists(4),
      vertices(std::make_shared<Buffer::zzz_::DynamicEX_Bind<1>>(-1)),
      indices(std::make_shared<Buffer::zzz_::DynamicEX_Bind<2>>(-1)) {}

SpriteDrawManager::SpriteDrawManager() : entity_(Core::Factory<Entity>::Create()) {}

// --- queueing -----------------------------------------------------------------------

void SpriteDrawManager::Draw(ID3D11ShaderResourceView* view, const Core::Matrix3& matrix, const RectF& source,
                             float depth, const Color4p& colors, const RectF* clip) {
  if (view == nullptr) return;  // nothing to sample: nothing to draw
  Entity& e = *entity_;
  Entity::DrawTexSprList* list = nullptr;
  // Lists are keyed by view pointer and stand in order of first use. Queueing A, B, A therefore
  // draws both A quads before B in a forward flush, so call order between different textures is
  // not kept.
  for (auto& l : e.lists) {
    if (l.texture == view) {
      list = &l;
      break;
    }
  }
  if (list == nullptr) {
    Entity::DrawTexSprList made(view);  // throws for a view that is no 2D texture
    // The list stays even if the quad is dropped further down; Flush skips lists without quads.
    list = e.lists.Add(made);
    if (list == nullptr) return;
  }

  ID3D11DeviceContext* context = GetDeviceContext().Get();
  D3D11_VIEWPORT vp{};
  UINT n = 1;
  if (context != nullptr) context->RSGetViewports(&n, &vp);
  if (context == nullptr || n == 0 || !(vp.Width > 0) || !(vp.Height > 0)) {
    static std::atomic<bool> said{false};
    // exchange returns the old value, so only the first caller in the process prints the message.
    if (!said.exchange(true))
      Core::DebugPrintF("VTR::DX::SpriteDrawManager::Draw: no viewport on the context; sprites dropped\n");
    return;
  }
  // Pixels count from the viewport's top-left corner with y down, hence the negative sy. In an 800
  // × 600 viewport pixel (400, 150) becomes (400 * 2 / 800 - 1, 150 * -2 / 600 + 1) = (0, 0.5).
  const float sx = 2.0f / vp.Width, sy = -2.0f / vp.Height;
  // Texels become fractions of the texture size: 64 to 128 in a 256 wide texture gives u 0.25 to
  // 0.5.
  const float u[2] = {source.x / list->width, source.z / list->width};
  const float v[2] = {source.y / list->height, source.w / list->height};
  Entity::Quad q;
  // Bit 0 of k selects right and bit 1 bottom, which gives the corner order of Color4p. Corner 2
  // is the point (0, 1), bottom-left, with u[0] and v[1].
  for (int k = 0; k < 4; ++k) {
    Core::Point2<float> p(static_cast<float>(k & 1), static_cast<float>(k >> 1));
    p.Transform(matrix);
    q.corner[k] = SpriteVertex(p.x * sx - 1.0f, p.y * sy + 1.0f, depth, 1.0f, colors[k], u[k & 1], v[k >> 1]);
  }
  // A quad wholly outside the viewport draws nothing: leave it out, so a long
  // text line scrolled past the target's edge costs no vertices.
  float minX = q.corner[0].x, maxX = minX, minY = q.corner[0].y, maxY = minY;
  for (int k = 1; k < 4; ++k) {
    minX = std::min(minX, q.corner[k].x);
    maxX = std::max(maxX, q.corner[k].x);
    minY = std::min(minY, q.corner[k].y);
    maxY = std::max(maxY, q.corner[k].y);
  }
  // This tests the bounding box, so a rotated quad that misses the viewport by a corner may stay
  // in, which costs only its vertices.
  if (maxX < -1.0f || minX > 1.0f || maxY < -1.0f || minY > 1.0f) return;
  if (clip != nullptr) {
    // Turns NDC back into pixels to compare with clip: at height 600 hh is -300, and y 0.5 gives
    // (0.5 - 1) * -300 = 150. Corner 0 stands for left and top, 1 for right, 2 for bottom. A quad
    // partly inside is queued whole, not trimmed.
    const float hw = vp.Width * 0.5f, hh = -vp.Height * 0.5f;
    if (clip->x > (q.corner[1].x + 1) * hw || (q.corner[0].x + 1) * hw > clip->z ||
        clip->y > (q.corner[2].y - 1) * hh || clip->w < (q.corner[0].y - 1) * hh)
      return;
  }
  list->quads.push_back(q);
}

// --- drawing ------------------------------------------------------------------------

namespace {
constexpr std::uint64_t kSmallestClass = 16;  // quads in the smallest vertex buffer
}  // namespace

void SpriteDrawManager::Flush(bool backToFront) {
  Entity& e = *entity_;
  // Stands before the empty check, so a flush with nothing queued already builds the pipeline.
  SpritePipeline& pipeline = Pipeline(true);
  if (e.lists.Count() == 0) return;
  if (!pipeline.usable) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
      Core::DebugPrintF("VTR::DX::SpriteDrawManager::Flush: no sprite pipeline; sprites dropped\n");
    // The queue is emptied even when nothing can be drawn; otherwise it would grow with each frame
    // and keep its textures alive.
    e.lists.RemoveAll();
    return;
  }
  Core::ComPtr<ID3D11DeviceContext> context = GetDeviceContext();
  if (!context) {
    e.lists.RemoveAll();
    return;
  }
  // Flush does not put the previous topology, shaders or states back, so later drawing must set
  // its own.
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  pipeline.collection.Apply(context.Get());

  const TargetLimit limit = BoundTargetLimit(context.Get());
  const std::uint64_t count = e.lists.Count();
  for (std::uint64_t i = 0; i < count; ++i) {
    Entity::DrawTexSprList& list = *e.lists.At(backToFront ? count - 1 - i : i);
    // erase_if keeps the order of the remaining quads, which the copy below relies on.
    std::erase_if(list.quads, [&limit](const Entity::Quad& quad) { return IsPast(quad, limit); });
    const std::uint64_t q = list.quads.size();
    if (list.texture == nullptr || q == 0) continue;

    // Finds the smallest class that holds q quads: for q = 40 the sizes 16 and 32 fail and 64
    // fits, so class 2 with room for 256 vertices.
    std::size_t sizeClass = 0;
    while ((kSmallestClass << sizeClass) < q) ++sizeClass;
    if (e.vertexClasses.size() <= sizeClass) e.vertexClasses.resize(sizeClass + 1);
    auto& vertices = e.vertexClasses[sizeClass];
    if (!vertices) vertices = std::make_shared<Buffer::zzz_::DynamicEX_Bind<1>>(-1);
    const std::uint64_t capacity = 4 * (kSmallestClass << sizeClass);
    if (vertices->GetCount() != capacity) vertices->Create(SpriteLayout().GetStride(0), capacity, nullptr);
    e.vertices = vertices;
    auto* out = reinterpret_cast<Entity::Quad*>(e.vertices->GetData(0, 0));
    if (out == nullptr || e.vertices->GetCount() != capacity) {
      Core::DebugPrintF("VTR::DX::SpriteDrawManager::Flush: no vertex buffer for %llu sprites\n",
                        static_cast<unsigned long long>(q));
      // Only this list is lost; the others are still drawn.
      continue;
    }
    if (backToFront)
      std::reverse_copy(list.quads.begin(), list.quads.end(), out);
    else
      std::copy(list.quads.begin(), list.quads.end(), out);
    // The quads were written straight through the GetData pointer, so the buffer has to be told of
    // the change before Apply.
    e.vertices->SetDirty();

    // The index pattern depends only on a quad's position in the buffer, so all lists share one
    // buffer and only the missing tail is written. With 60 indices present and q = 15 the loop
    // fills quads 10 to 14, relying on Resize to keep the first 60.
    const std::uint64_t have = e.indices->GetCount();
    if (have < 6 * q) {
      if (have == 0) e.indices->Create(4, 6 * q, nullptr);
      e.indices->Resize(6 * q);
      auto* index = reinterpret_cast<std::uint32_t*>(e.indices->GetData(0, 0));
      if (index == nullptr || e.indices->GetCount() < 6 * q) {
        Core::DebugPrintF("VTR::DX::SpriteDrawManager::Flush: no index buffer for %llu sprites\n",
                          static_cast<unsigned long long>(q));
        continue;
      }
      for (std::uint64_t k = have / 6; k < q; ++k) {
        const auto h = static_cast<std::uint32_t>(4 * k);
        // Two triangles that share the top-right to bottom-left diagonal and wind the same way;
        // quad 1 gives 4, 5, 6 and 5, 7, 6. Being 32-bit, the indices also reach past 16384 quads,
        // where 16-bit ones would run out.
        const std::uint32_t six[6] = {h, h + 1, h + 2, h + 1, h + 3, h + 2};
        std::memcpy(index + 6 * k, six, sizeof six);
      }
    }
    e.vertices->Apply(context.Get());
    e.indices->Apply(context.Get());
    context->PSSetShaderResources(0, 1, &list.texture);
    // The count comes from q, not from the buffer sizes: both buffers may hold leftovers of a
    // larger list behind the part in use.
    context->DrawIndexed(static_cast<UINT>(6 * q), 0, 0);
  }
  // Destroying the lists releases their views; the vertex and index buffers stay for the next
  // flush.
  e.lists.RemoveAll();
}

// --- free functions -------------------------------------------------------------------

Core::Matrix3 MakeSpriteMatrix(float x, float y, float sourceWidth, float sourceHeight, float pivotX, float pivotY,
                               float scaleX, float scaleY, float angle) {
  Core::Matrix3 m;
  // The steps apply in the order written. The pivot is in source pixels and the scale follows the
  // rotation, so the pivot lands at x + pivotX * scaleX for any angle: x 100, pivot 32, scale 2
  // give 164. Unequal scales skew a rotated sprite.
  m.Scale(sourceWidth, sourceHeight)
      .Translate(-pivotX, -pivotY)
      .Rotate(angle)
      .Translate(pivotX, pivotY)
      .Scale(scaleX, scaleY)
      .Translate(x, y);
  return m;
}

void DrawSprite(SpriteDrawManager& manager, ID3D11ShaderResourceView* view, float x, float y, float sourceLeft,
                float sourceTop, float sourceWidth, float sourceHeight, float depth, const Color4p& colors,
                float pivotX, float pivotY, float scaleX, float scaleY, float angle, const RectF* clip) {
  // The source size also sizes the quad, so at scale 1 one texel covers one pixel.
  manager.Draw(view, MakeSpriteMatrix(x, y, sourceWidth, sourceHeight, pivotX, pivotY, scaleX, scaleY, angle),
               RectF(sourceLeft, sourceTop, sourceLeft + sourceWidth, sourceTop + sourceHeight), depth, colors, clip);
}

void DrawSpriteRect(SpriteDrawManager& manager, ID3D11ShaderResourceView* view, const Core::Point2<float>& position,
                    const RectF& source, float depth, const Color4p& colors, const Core::Point2<float>& pivot,
                    const Core::Point2<float>& scale, float angle, const RectF* clip) {
  manager.Draw(view,
               MakeSpriteMatrix(position.x, position.y, source.Width(), source.Height(), pivot.x, pivot.y, scale.x,
                                scale.y, angle),
               source, depth, colors, clip);
}

void DrawSpriteMatrix(SpriteDrawManager& manager, ID3D11ShaderResourceView* view, const Core::Matrix3& matrix,
                      const RectF& source, float depth, const Color4p& colors, const RectF* clip) {
  // The matrix must contain the sprite's size, since Draw feeds it the unit square; an identity
  // matrix gives a quad of one pixel.
  manager.Draw(view, matrix, source, depth, colors, clip);
}

void FlushSprites(SpriteDrawManager& manager, bool backToFront) { manager.Flush(backToFront); }

}  // namespace VTR::DX
