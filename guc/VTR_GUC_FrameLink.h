// What a component needs of its frame window: the Win32 handle it times and
// sends with, the repaint request and the client size. Kept in one place so
// that the rest of the component code needs only the frame's name.
#pragma once

#include "core/VTR_Core_Point.h"
#include "platform/win32_types.h"

namespace VTR::GUC {
class Component;
class FrameEvent;
}

namespace VTR::GUC::zzz_ {

// Null for a null frame or one without a window.
HWND FrameHandle(const FrameEvent* frame);
// Invalidates the whole frame window (erase on).
void InvalidateFrame(FrameEvent* frame);
// Whole client pixels; (0, 0) without a frame.
Core::Point2<int> FrameClientSize(const FrameEvent* frame);
// Damage of a component that will look different: where it and its
// descendants were last drawn and where they are now.
void DamageComponent(FrameEvent* frame, const Component& component);
// Damage of an area in the component's own space.
void DamageArea(FrameEvent* frame, const Component& component, const Core::Point4<float>& area);
// Whether the component is the root of the frame's tree.
bool IsFrameRoot(const FrameEvent* frame, const Component& component);
// Inside a pass over part of the frame (no target) or of a render box's
// picture: the component and everything under it lie outside that part, so
// drawing it changes nothing.
bool IsOutsidePaintPass(const FrameEvent* frame, const Component& component, const Component* target);

}  // namespace VTR::GUC::zzz_
