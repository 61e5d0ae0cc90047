// What a component needs of its frame window: the Win32 handle it times and
// sends with, the repaint request and the client size. Kept in one place so
// that the rest of the component code needs only the frame's name.
#pragma once

#include "core/VTR_Core_Point.h"
#include "platform/win32_types.h"

namespace VTR::GUC {
class FrameEvent;
}

namespace VTR::GUC::zzz_ {

// Null for a null frame or one without a window.
HWND FrameHandle(const FrameEvent* frame);
// Invalidates the whole frame window (erase on).
void InvalidateFrame(FrameEvent* frame);
// Whole client pixels; (0, 0) without a frame.
Core::Point2<int> FrameClientSize(const FrameEvent* frame);

}  // namespace VTR::GUC::zzz_
