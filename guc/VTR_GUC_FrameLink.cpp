/*
 * Forwards component requests to a frame window and gives each a neutral answer when the frame
 * pointer is null, so callers need no test of their own and only the frame's forward declaration.
 */
#include "guc/VTR_GUC_FrameLink.h"

#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"

namespace VTR::GUC::zzz_ {

HWND FrameHandle(const FrameEvent* frame) { return frame != nullptr ? frame->GetHwnd() : nullptr; }

void InvalidateFrame(FrameEvent* frame) {
  if (frame != nullptr) frame->Redraw(true);
}

Core::Point2<int> FrameClientSize(const FrameEvent* frame) {
  return frame != nullptr ? frame->GetClientSize() : Core::Point2<int>();
}

void DamageComponent(FrameEvent* frame, const Component& component) {
  if (frame != nullptr) frame->DamageComponent(component);
}

void DamageArea(FrameEvent* frame, const Component& component, const Core::Point4<float>& area) {
  if (frame != nullptr) frame->DamageArea(component, area);
}

bool IsFrameRoot(const FrameEvent* frame, const Component& component) {
  return frame != nullptr && frame->GetRoot().get() == &component;
}

// With no frame the answer is false: the component is then not reported as outside the pass.
bool IsOutsidePaintPass(const FrameEvent* frame, const Component& component, const Component* target) {
  return frame != nullptr && frame->IsOutsidePaintPass(component, target);
}

}  // namespace VTR::GUC::zzz_
