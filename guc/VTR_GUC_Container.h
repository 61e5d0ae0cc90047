// The component with children to draw and measure: every layer, control,
// window and form derives from it. It draws its children after itself in
// list order and, when drawing into an off-screen box, skips children that
// lie wholly outside it.
#pragma once

#include "guc/VTR_GUC_Component.h"

namespace VTR::GUC {

class Container : public Component {
 public:
  // Frame width 2, nothing drawn of its own, class level 2.
  Container(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& hint = {});
  // The root form, for the frame's root Layer only.
  Container(FrameEvent* frame, const PointF& position, const PointF& size);
  // Copies the component part, then clones every child of the source.
  Container(const Container& source);
  ~Container() override;

  // Sets the bit on every child too (the whole subtree follows).
  void SetEnable(bool enable) override;
  // The farthest corner of the counted children (a Layer counts with its own
  // extent), plus the frame width while the frame is drawn.
  PointF GetExtent(bool includeHidden) override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  PointF Draw(const ComponentPtr& target, const PointF& offset) override;

  // Draws the visible children at origin (this Container's top-left in the
  // target's space); culls only inside a render box, never a Layer.
  void DrawChildren(const ComponentPtr& target, const PointF& origin);
};

}  // namespace VTR::GUC
