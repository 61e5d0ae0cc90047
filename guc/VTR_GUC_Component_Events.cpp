// The component's own reactions to its events, the dispatch entry points
// and the keyboard focus.
#include "guc/VTR_GUC_Component.h"
#include "guc/VTR_GUC_EditBase.h"
#include "guc/VTR_GUC_FrameLink.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"

namespace VTR::GUC {

namespace {
// The caret blink of an edit control, 500 ms.
constexpr std::uint32_t kCaretPeriodMs = 500;
}  // namespace

// Events of owned components climb through here too, so the source test keeps a click on a child
// from also moving the focus to its owner. The result sends the event on to the event owner in
// either case.
EventResult Component::OnMouseDown(const ComponentPtr& source, float, float, int&) {
  if (source.get() == this) {
    BringToFront(false);
    SetFocus(source);
    Redraw();
  }
  return kEventToOwner;
}

EventResult Component::OnMouseUp(const ComponentPtr& source, float, float, int&) {
  if (source.get() == this) Redraw();
  return kEventToOwner;
}

// Restarts the frame's hover timer and hides the tooltip: a pause over this
// component shows its hint.
EventResult Component::OnMouseMove(const ComponentPtr& source, float, float) {
  // Only the component the pointer is over restarts the timer; owners reached by the climb leave
  // it alone.
  if (source.get() == this) {
    HoverState& hover = HoverState::Get();
    // Setting a timer whose id already runs on the window replaces it, so each move starts the
    // delay afresh and it runs out only after a pause. Without a window handle no timer is set,
    // but the tooltip is still hidden.
    if (HWND h = zzz_::FrameHandle(frame_)) {
      ::SetTimer(h, GucMessage::TimerTooltip, static_cast<UINT>(hover.delay.count()), nullptr);
    }
    if (hover.tooltip) hover.tooltip->SetVisible(false);
  }
  return kEventToOwner;
}

// The colour row depends on the hovered component, so entering must repaint; leaving does the same
// to drop the highlight.
EventResult Component::OnMouseEnter(const ComponentPtr& source, const ComponentPtr&) {
  if (source.get() == this) Redraw();
  return kEventToOwner;
}

EventResult Component::OnMouseLeave(const ComponentPtr& source, const ComponentPtr&) {
  if (source.get() == this) Redraw();
  return kEventToOwner;
}

EventResult Component::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  // A hidden component must not keep the keyboard. Going through SetFocus also stops the caret
  // timer if this is an edit control. OnVisibleTree reports each descendant as its own source, so
  // a focused child of a hidden panel gives up the focus here too.
  if (source.get() == this && !visible && GetFocus().get() == this) SetFocus(nullptr);
  return kEventToOwner;
}

// --- entry points --------------------------------------------------------------------

bool Component::NotifyMouseDown(const ComponentPtr& source, float x, float y, int& button) {
  // The button is passed on by reference, so a value changed by one handler is what the next
  // recipient of the climb sees.
  return DispatchEvent(GetSelf(), true, &MouseEventInterface::OnMouseDown, source, x, y, button);
}
bool Component::NotifyMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  return DispatchEvent(GetSelf(), true, &MouseEventInterface::OnMouseUp, source, x, y, button);
}
bool Component::NotifyMouseMove(const ComponentPtr& source, float x, float y) {
  return DispatchEvent(GetSelf(), true, &MouseEventInterface::OnMouseMove, source, x, y);
}
bool Component::NotifyMouseWheel(const ComponentPtr& source, int keys, int delta) {
  return DispatchEvent(GetSelf(), true, &MouseEventInterface::OnMouseWheel, source, keys, delta);
}
bool Component::NotifyMouseEnter(const ComponentPtr& source, const ComponentPtr& other) {
  return DispatchEvent(GetSelf(), true, &MouseEventInterface::OnMouseEnter, source, other);
}
bool Component::NotifyMouseLeave(const ComponentPtr& source, const ComponentPtr& other) {
  return DispatchEvent(GetSelf(), true, &MouseEventInterface::OnMouseLeave, source, other);
}
bool Component::NotifyKeyDown(const ComponentPtr& source, std::uint32_t key) {
  return DispatchEvent(GetSelf(), true, &KeyEventInterface::OnKeyDown, source, key);
}
bool Component::NotifyKeyUp(const ComponentPtr& source, std::uint32_t key) {
  return DispatchEvent(GetSelf(), true, &KeyEventInterface::OnKeyUp, source, key);
}
bool Component::NotifyChar(const ComponentPtr& source, std::uint16_t character, LPARAM lParam) {
  return DispatchEvent(GetSelf(), true, &WindowEventInterface::OnChar, source, character, lParam);
}
// The enabled check is off, so a disabled component still learns of its new size and can keep its
// layout right.
bool Component::NotifyResize(const ComponentPtr& source) {
  return DispatchEvent(GetSelf(), false, &WindowEventInterface::OnResize, source);
}
bool Component::NotifyMove(const ComponentPtr& source) {
  return DispatchEvent(GetSelf(), false, &WindowEventInterface::OnMove, source);
}
bool Component::NotifyMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  return DispatchEvent(GetSelf(), true, &WindowEventInterface::OnMessage, source, message, wParam, lParam);
}

// An empty component is skipped by the dispatch, yet the children of source are still visited. An
// empty source ends the walk after the first dispatch.
void Component::OnVisibleTree(const ComponentPtr& component, const ComponentPtr& source, bool visible) {
  DispatchEvent(component, false, &WindowEventInterface::OnVisibleChanged, source, visible);
  if (!source) return;
  // A snapshot: a handler may detach children.
  std::vector<ComponentPtr> children;
  for (ComponentPtr c = source->GetFirstChild(); c; c = c->GetNext()) children.push_back(c);
  // The strong references in the snapshot keep a child alive, and it is still told, even if an
  // earlier handler detached it. Each child walks its own children before the next sibling's turn.
  for (const ComponentPtr& c : children) OnVisibleTree(c, c, visible);
}

// --- focus ---------------------------------------------------------------------------

ComponentPtr Component::GetFocus() { return GetFocusedComponent(); }
ComponentPtr Component::GetCapture() { return GetCapturedComponent(); }

// The old caret timer is stopped before the new focus is recorded. Focusing the edit control that
// already has the focus therefore stops its timer and starts it again, beginning a new blink
// period. An empty component just clears the focus.
void Component::SetFocus(const ComponentPtr& component) {
  if (ComponentPtr old = GetFocusedComponent(); old && dynamic_cast<EditBase*>(old.get())) {
    old->StopTimer(GucMessage::TimerCaret);
    old->Redraw();
  }
  SetFocusedComponent(component);
  // Only edit controls have a caret, so other components take the focus without a timer or a
  // redraw from here.
  if (component && dynamic_cast<EditBase*>(component.get())) {
    component->StartTimer(GucMessage::TimerCaret, kCaretPeriodMs);
    component->Redraw();
  }
}

}  // namespace VTR::GUC
