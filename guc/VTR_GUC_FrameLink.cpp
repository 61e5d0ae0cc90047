#include "guc/VTR_GUC_FrameLink.h"

#include "guc/VTR_GUC_Frame.h"

namespace VTR::GUC::zzz_ {

HWND FrameHandle(const FrameEvent* frame) { return frame != nullptr ? frame->GetHwnd() : nullptr; }

void InvalidateFrame(FrameEvent* frame) {
  if (frame != nullptr) frame->Redraw(true);
}

Core::Point2<int> FrameClientSize(const FrameEvent* frame) {
  return frame != nullptr ? frame->GetClientSize() : Core::Point2<int>();
}

}  // namespace VTR::GUC::zzz_
