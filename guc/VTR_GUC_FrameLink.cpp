#include "guc/VTR_GUC_FrameLink.h"

// The frame class lands beside this file; until it does, components have no
// frame window to reach.
#if __has_include("guc/VTR_GUC_Frame.h")
#include "guc/VTR_GUC_Frame.h"
#define VTR_GUC_HAVE_FRAME 1
#endif

namespace VTR::GUC::zzz_ {

#ifdef VTR_GUC_HAVE_FRAME
HWND FrameHandle(const FrameEvent* frame) { return frame != nullptr ? frame->GetHwnd() : nullptr; }
void InvalidateFrame(FrameEvent* frame) {
  if (frame != nullptr) frame->Redraw(true);
}
Core::Point2<int> FrameClientSize(const FrameEvent* frame) {
  return frame != nullptr ? frame->GetClientSize() : Core::Point2<int>();
}
#else
HWND FrameHandle(const FrameEvent*) { return nullptr; }
void InvalidateFrame(FrameEvent*) {}
Core::Point2<int> FrameClientSize(const FrameEvent*) { return {}; }
#endif

}  // namespace VTR::GUC::zzz_
