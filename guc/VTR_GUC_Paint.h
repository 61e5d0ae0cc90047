// The toolkit's drawing layer: the render resources every component draws
// with (one colour pipeline, the sprite batch, the shared font, the image
// strip) and the primitives on top of them. Every primitive is drawn at
// once, so the call order is the painting order.
//
// Coordinates are target pixels with no offset: pixel (i, j) is the square
// [i, i + 1) x [j, j + 1), the same mapping as the sprite batch, so shapes,
// text and icons line up. FillRect(l, t, r, b) covers columns l..r and rows
// t..b exactly.
#pragma once

#include <cstdint>
#include <memory>

#include "core/VTR_Core_Color.h"
#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_Point.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Layout.h"
#include "dx/VTR_DX_RenderFragment.h"
#include "dx/VTR_DX_Sprite.h"
#include "platform/d3d11.h"

namespace VTR::GUC {

using RectF = DX::RectF;  // left, top, right, bottom
using ColorRow = DX::Color4p;

// One vertex handed to DrawPrimitives: target pixels and a colour.
struct ColorVertex {
  float x = 0, y = 0, z = 0;
  DX::ColorType color;
};

// One point of a thick polyline: position, full width and colour.
struct PolylinePoint {
  float x = 0, y = 0, z = 0;
  float width = 1;
  DX::ColorType color;
};
using TextDrawParam = PolylinePoint;

namespace Color {
// A colour from its four channels (0..1).
inline DX::ColorType Color(float r, float g, float b, float a) { return DX::ColorType(r, g, b, a); }
// Red in the low byte; each channel x 255 truncated and clamped to 0..255.
inline std::uint32_t ToRGBA8(const DX::ColorType& c) { return c.ToRGBA8(); }
}  // namespace Color

// Sine and cosine of whole degrees (any integer), rounded to six decimals.
float SinDeg(int degrees);
float CosDeg(int degrees);

// What the primitives draw with. The toolkit's shared state holds one; the
// frame sets the device and the font, the first registration after that
// builds the rest.
struct PaintResources {
  PaintResources();
  ~PaintResources();
  PaintResources(const PaintResources&) = delete;
  PaintResources& operator=(const PaintResources&) = delete;

  ID3D11Device* device = nullptr;  // not owned; null until the frame's set-up
  std::shared_ptr<DX::RenderCollection> renderCollection;
  std::shared_ptr<DX::FontDrawManager> fontManager;
  DX::SpriteDrawManager sprites;  // draws the icons
  Core::ComPtr<ID3D11ShaderResourceView> imageStrip;
  float unit = 20.0f;
  float dragAlpha = 1.0f;  // 0.6 while a window's caption is held
  std::shared_ptr<DX::Layout::Buffer> vertexLayout;
  bool built = false;  // the pipeline of the render collection exists
};

// Builds the colour pipeline into the render collection: layout, the two
// generated shaders, the growing vertex and index buffers and the four
// states. Needs a device; false (and nothing kept) when it fails, so a later
// call tries again. True at once when already built.
bool BuildRenderResources(PaintResources& res);
// Decodes the embedded image strip into res.imageStrip; false without a
// device or when decoding fails (the strip stays null).
bool LoadImageStrip(PaintResources& res);
// What a registration does: builds what is missing once a device exists.
// True when the pipeline exists.
bool EnsureRenderResources(PaintResources& res);

// The embedded image strip: a 64 x 1024 RGBA PNG, 16 cells of 64 x 64.
const std::uint8_t* GetImageStripBytes();
std::size_t GetImageStripSize();
inline constexpr int kImageStripCellSize = 64;
inline constexpr int kImageStripCells = 16;

namespace Paint {

// Uploads the vertices and indices and issues one indexed draw. Topology 4
// (triangle list) or 3 (line strip). Returns the number of indices drawn:
// 0 without a device, without the pipeline, or for nothing to draw.
std::uint32_t DrawPrimitives(PaintResources& res, const ColorVertex* vertices, std::uint32_t vertexCount,
                             const std::uint32_t* indices, std::uint32_t indexCount, D3D11_PRIMITIVE_TOPOLOGY topology,
                             const Core::Matrix3& transform = Core::Matrix3());

// Right and bottom are inclusive pixel positions.
void FillRect(PaintResources& res, const RectF& rect, const DX::ColorType& color);
// Four triangles meeting at the centre, which takes the corners' mean.
void FillRectGradient(PaintResources& res, const RectF& rect, const ColorRow& row);
// A frame band of frameWidth inside the rect, starting one pixel right of
// and below its top-left corner; the two bottom corners are cut.
void DrawFrameRect(PaintResources& res, const RectF& rect, const DX::ColorType& color, float frameWidth);
// The same band, the row's corners read as the top, right, bottom and left
// sides; the outer corners take the mean of the two sides that meet there.
void DrawFrameRectGradient(PaintResources& res, const RectF& rect, const ColorRow& row, float frameWidth);
// A thick polyline (each point offset by a quarter of its width to both
// sides along the mitre). Nothing for fewer than two points.
void DrawPolyline(PaintResources& res, const PolylinePoint* points, std::uint32_t count, bool closed,
                  const Core::Matrix3& transform = Core::Matrix3());
// Text with a one-pixel shadow right and below in the contrasting colour.
// font null: the shared font of res; nothing when neither exists.
void DrawText(PaintResources& res, const RectF& rect, const wchar_t* text, const ColorRow& row, float rotation,
              const Core::Point2<float>& pivot, std::uint32_t alignment, DX::FontDrawManager* font = nullptr);
// The same, queued on the font without the flush: several texts drawn in a
// row go out in one draw (DX::FlushText), in the order they were queued.
void QueueText(PaintResources& res, const RectF& rect, const wchar_t* text, const ColorRow& row, float rotation,
               const Core::Point2<float>& pivot, std::uint32_t alignment, DX::FontDrawManager* font = nullptr);
// One 64 x 64 cell of the image strip with its top-left at position, scaled
// and turned by quarter turns about the cell centre; alpha x drag alpha.
void DrawIcon(PaintResources& res, const Core::Point2<float>& position, int cell, const ColorRow& row,
              const Core::Point2<float>& scale, int quarterTurns);
// A 16-segment circle: a filled fan or a closed line strip.
void DrawCircle(PaintResources& res, const Core::Point2<float>& centre, float radius, const DX::ColorType& color,
                bool filled);

}  // namespace Paint

}  // namespace VTR::GUC
