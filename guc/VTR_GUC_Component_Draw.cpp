// Drawing a component: background, frame and content by its flags, in the
// colour row its state asks for; and the primitives, forwarded to the
// shared render resources.
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Component.h"
#include "guc/VTR_GUC_State.h"
#include "win/VTR_WIN_Input.h"

namespace VTR::GUC {

// Disabled is tested first, so a disabled component keeps the Invalid row even under the pointer.
// The button state is read at the time of the call and not tied to where the press began: a button
// held down elsewhere also gives Active once this component is the hovered one.
int Component::GetStateRowIndex() const {
  if (!IsEnabled()) return DrawColorSet::Invalid;
  if (GetHoveredComponent().get() == this) {
    return WIN::Input::IsLeftButtonDown() ? DrawColorSet::Active : DrawColorSet::Highlight;
  }
  return DrawColorSet::Default;
}

PointF Component::Draw(const ComponentPtr& target, const PointF& offset) {
  const float fw = GetFrameWidth();
  RectF r = GetRect();
  const ComponentPtr parent = GetParent();
  const ComponentPtr owner = owner_.lock();
  // With parent and owner the same (or both empty), offset is added directly: rect (10, 20, 110,
  // 60) with offset (100, 50) becomes (110, 70, 210, 110). Otherwise the rect lies in the owner's
  // space, which offset does not describe, so both corners are converted along the owner chain
  // instead.
  if (parent == owner) {
    r = RectF(r.x + offset.x, r.y + offset.y, r.z + offset.x, r.w + offset.y);
  } else {
    PointF corners[2] = {PointF(r.x, r.y), PointF(r.z, r.w)};
    ConvertPoints(owner, target, corners, 2);
    r = RectF(corners[0], corners[1]);
  }
  // Background, then frame, then content, so later parts cover earlier ones. The frame gets the
  // whole rect and the others are inset by its width. With width 1 and x from 10 to 50, the
  // background gets 11 to 50 and the content 11 to 49.
  if (IsDrawBackground()) DrawBackground(RectF(r.x + fw, r.y + fw, r.z + 1 - fw, r.w + 1 - fw));
  if (IsDrawFrame()) DrawFrame(r);
  if (IsDrawContent()) DrawContent(RectF(r.x + fw, r.y + fw, r.z - fw, r.w - fw));
  // The last component of a top-level list: nothing queued may stay behind.
  if (!parent && !GetNext()) {
    PaintResources& res = GetPaintResources();
    if (res.fontManager) DX::FlushText(*res.fontManager);
    DX::FlushSprites(res.sprites, false);
  }
  return PointF(r.x, r.y);
}

// The row is looked up at each draw, so a state change needs only a Redraw to show. Without a
// colour set nothing is filled.
void Component::DrawBackground(const RectF& rect) {
  if (colorBG_) FillRectGradient(rect, (*colorBG_)[GetStateRowIndex()]);
}

void Component::DrawFrame(const RectF& rect) {
  if (colorFrame_) DrawFrameRectGradient(rect, (*colorFrame_)[GetStateRowIndex()]);
}

void Component::DrawContent(const RectF&) {}

std::uint32_t Component::DrawPrimitives(const ColorVertex* vertices, std::uint32_t vertexCount,
                                        const std::uint32_t* indices, std::uint32_t indexCount,
                                        D3D11_PRIMITIVE_TOPOLOGY topology, const Core::Matrix3& transform) {
  return Paint::DrawPrimitives(GetPaintResources(), vertices, vertexCount, indices, indexCount, topology, transform);
}
void Component::FillRect(const RectF& rect, const DX::ColorType& color) {
  Paint::FillRect(GetPaintResources(), rect, color);
}
void Component::FillRectGradient(const RectF& rect, const ColorRow& row) {
  Paint::FillRectGradient(GetPaintResources(), rect, row);
}
void Component::DrawFrameRect(const RectF& rect, const DX::ColorType& color) {
  // The same width insets the background and content in Draw, so an override of GetFrameWidth
  // moves the border and the interior together.
  Paint::DrawFrameRect(GetPaintResources(), rect, color, GetFrameWidth());
}
void Component::DrawFrameRectGradient(const RectF& rect, const ColorRow& row) {
  Paint::DrawFrameRectGradient(GetPaintResources(), rect, row, GetFrameWidth());
}
void Component::DrawPolyline(const PolylinePoint* points, std::uint32_t count, bool closed,
                             const Core::Matrix3& transform) {
  Paint::DrawPolyline(GetPaintResources(), points, count, closed, transform);
}
void Component::DrawText(const RectF& rect, const wchar_t* text, const ColorRow& row, float rotation,
                         const PointF& pivot, std::uint32_t alignment,
                         const std::shared_ptr<DX::FontDrawManager>& font) {
  // The font is lent as a raw pointer for this call; the caller's shared pointer keeps it alive
  // meanwhile.
  Paint::DrawText(GetPaintResources(), rect, text, row, rotation, pivot, alignment, font.get());
}
void Component::DrawIcon(const PointF& position, int cell, const ColorRow& row, const PointF& scale, int quarterTurns) {
  Paint::DrawIcon(GetPaintResources(), position, cell, row, scale, quarterTurns);
}
void Component::DrawCircle(const PointF& centre, float radius, const DX::ColorType& color, bool filled) {
  Paint::DrawCircle(GetPaintResources(), centre, radius, color, filled);
}

}  // namespace VTR::GUC
