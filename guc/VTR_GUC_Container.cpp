/*
 * Draws, measures, enables and copies a component that holds children, by walking the child list
 * from the first to the last. Draw paints the component itself and hands the origin it gets back
 * to DrawChildren, which turns the target's area into child coordinates and skips children that
 * need no painting. SetEnable and GetExtent walk the same list and go deeper through the
 * children's own overrides.
 */
#include "guc/VTR_GUC_Container.h"

#include <algorithm>
#include <typeinfo>

#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_FrameLink.h"
#include "guc/VTR_GUC_Layer.h"

namespace VTR::GUC {

Container::Container(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& hint)
    : Component(parent, position, size, hint) {
  SetFrameWidthRaw(2.0f);
  SetDrawFlags(false, false, false);
  SetClassLevel(ClassLevel2);
}

Container::Container(FrameEvent* frame, const PointF& position, const PointF& size) : Component(frame, position, size) {
  SetFrameWidthRaw(2.0f);
  SetDrawFlags(false, false, false);
  SetClassLevel(ClassLevel2);
}

Container::Container(const Container& source) : Component(source) { CloneChildren(source, GetSelf()); }

Container::~Container() = default;

void Container::SetEnable(bool enable) {
  // When the flag does not change, the walk is skipped, so a child that was switched on its own
  // keeps its state.
  if (!ChangeFlag(kFlagEnabled, enable)) return;
  for (ComponentPtr c = GetFirstChild(); c; c = c->GetNext()) c->SetEnable(enable);
  Redraw();
}

PointF Container::GetExtent(bool includeHidden) {
  PointF extent(0, 0);
  for (ComponentPtr c = GetFirstChild(); c; c = c->GetNext()) {
    if (c->IsExcludedFromExtent()) continue;
    if (!includeHidden && !c->IsVisible()) continue;
    // A plain child at (10, 5) sized 80 by 20 reaches (90, 25). The maximum starts at 0, so
    // children at negative positions never make the extent negative.
    const PointF corner =
        c->GetPosition() + (dynamic_cast<Layer*>(c.get()) != nullptr ? c->GetExtent(includeHidden) : c->GetSize());
    extent.x = std::max(extent.x, corner.x);
    extent.y = std::max(extent.y, corner.y);
  }
  if (IsDrawFrame()) extent += PointF(GetFrameWidth(), GetFrameWidth());
  return extent;
}

ComponentPtr Container::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<Container>(*this, parent, offset);
}

PointF Container::Draw(const ComponentPtr& target, const PointF& offset) {
  const PointF origin = Component::Draw(target, offset);
  DrawChildren(target, origin);
  return origin;
}

void Container::DrawChildren(const ComponentPtr& target, const PointF& origin) {
  const ComponentPtr self = GetSelf();
  const Component* clipOwner = target ? target.get() : this;
  const PointF clipSize = clipOwner->GetSize();
  const bool cull = clipOwner->IsRenderBox();
  RectF clip(0, 0, clipSize.x, clipSize.y);
  // With the same component as parent and owner, subtracting the origin is enough: a 200 by 100
  // target and origin (30, 10) give the clip (-30, -10, 170, 90). Otherwise the corners go through
  // the full conversion.
  if (GetParent() == GetRelative(kRelationOwner)) {
    clip = RectF(clip.x - origin.x, clip.y - origin.y, clip.z - origin.x, clip.w - origin.y);
  } else {
    PointF corners[2] = {PointF(clip.x, clip.y), PointF(clip.z, clip.w)};
    ConvertPoints(clipOwner, this, corners, 2);
    clip = RectF(corners[0], corners[1]);
  }
  for (ComponentPtr c = GetFirstChild(); c; c = c->GetNext()) {
    if (!c->IsVisible()) continue;
    // In a pass over part of the frame or of a box's picture, what lies
    // wholly outside it is not drawn: its pixels are kept from before.
    if (zzz_::IsOutsidePaintPass(GetFrameWindow(), *c, target.get())) continue;
    // The exact type is compared, so a class derived from Layer is still culled by its own
    // rectangle.
    if (cull && typeid(*c) != typeid(Layer)) {
      const RectF r = c->GetRect();
      if (r.x > clip.z || clip.x > r.z || r.y > clip.w || clip.y > r.w) continue;
    }
    c->Draw(target, origin);
  }
}

}  // namespace VTR::GUC
