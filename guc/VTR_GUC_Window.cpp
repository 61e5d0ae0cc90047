/*
 * Draws a window with a caption, title and close button, and turns mouse events into moving,
 * resizing, stacking and hiding. Hovering decides what a later press does: OnMouseMove stores the
 * edges under the pointer in edgeMarks_, and a drag then resizes those edges, or moves the window
 * when none is marked. Capture is the held state: OnMouseDown takes it, OnMouseUp gives it back,
 * and the background and frame colours are chosen from it. Layout runs through Relayout, which a
 * size event reaches by way of OnResize.
 */
#include "guc/VTR_GUC_Window.h"

#include <algorithm>
#include <cstdint>

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Palette.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_State.h"
#include "win/VTR_WIN_Input.h"

namespace VTR::GUC {

namespace {

// Content size of a new window: one less than the window (less the caption
// in height), or 10 when the window gives no size.
PointF InitialContentSize(const PointF& size) {
  return PointF(size.x > 1 ? size.x - 1 : 10.0f, size.y > 1 ? size.y - 1 - GetCaptionHeight() : 10.0f);
}

}  // namespace

Window::Window(const ComponentPtr& parent, const PointF& position, const PointF& size)
    : RenderOwner(parent, position, size, PointF(2, 2 + GetCaptionHeight()), InitialContentSize(size)) {
  SetDrawFlags(true, true, true);
  close_ = Core::Factory<CloseButton>::Create(GetSelf(), PointF(GetSize().x - 18, GetFrameWidth() + 2));
  // OnResize does nothing below ClassLevel4, so the level has to be raised before the call that
  // follows. The close button must exist by then too, as that first layout gives it its final
  // place.
  SetClassLevel(ClassLevel4);
  OnResize(GetSelf());
}

Window::Window(const Window& source)
    : RenderOwner(source),
      title_(source.title_),
      edgeMarks_(source.edgeMarks_),
      fixedSize_(source.fixedSize_),
      titleAlign_(source.titleAlign_),
      press_(source.press_) {
  // close_ has to name this window's own copy. With the source's pointer, Relayout would move the
  // other window's button, and a release on the copied button would not match in OnMouseUp.
  close_ = FindCopiedChild<CloseButton>(*this, source.close_);
  if (close_) close_->SetDefaultUserID();
}

Window::~Window() {
  close_.reset();
  title_ = Core::String();
}

ColorSetPtr Window::GetDefaultColorBG() {
  static const ColorSetPtr shared =
      std::make_shared<DrawColorSet>(Core::kColorLightGray, Core::kColorLightYellow * DX::ColorType(1, 1, 1, 0.65f),
                                     Core::kColorLightBlue, Core::kColorGray);
  return shared;
}

ComponentPtr Window::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<Window>(*this, parent, offset);
}

// Compares with the window itself, so capture by a child control does not count as held.
bool Window::IsHeld() const { return GetCapturedComponent().get() == this; }

// Held is tested first, so a window that is both held and topmost takes the Highlight row.
int Window::BackgroundRow() const {
  return IsHeld() ? DrawColorSet::Highlight : IsTopmost() ? DrawColorSet::Active : DrawColorSet::Default;
}

void Window::DrawBackground(const RectF& rect) {
  const ColorSetPtr& set = GetColorBGRef();
  if (!set) return;
  FillRectGradient(rect, (*set)[BackgroundRow()]);
}

// Reads the same row as DrawBackground, so the answer follows the window's present state. The fill
// is a gradient between four corner colours, so one corner with alpha below 1 is enough for false.
bool Window::HasOpaqueBackground() const {
  const ColorSetPtr& set = GetColorBGRef();
  if (!IsDrawBackground() || !set) return false;
  const DX::Color4p& c = (*set)[BackgroundRow()];
  return c.x.w >= 1.0f && c.y.w >= 1.0f && c.z.w >= 1.0f && c.w.w >= 1.0f;
}

void Window::DrawFrame(const RectF& rect) {
  const DX::ColorType colour = IsHeld() ? Core::kColorOrange : IsTopmost() ? Core::kColorBlue : Core::kColorGray;
  if (edgeMarks_ != 0) {
    // Marks of 9 (top 1 plus right 8) give red for the top and right sides and black for the other
    // two.
    auto side = [this](int edge) { return (edgeMarks_ & edge) ? Core::kColorRed : Core::kColorBlack; };
    // The row's corners are read as the top, right, bottom and left sides.
    DrawFrameRectGradient(rect, ColorRow(side(kEdgeTop), side(kEdgeRight), side(kEdgeBottom), side(kEdgeLeft)));
  } else {
    DrawFrameRect(rect, colour);
  }
  const float fw = GetFrameWidth();
  DrawWindow(RectF(rect.x + fw, rect.y + fw, rect.z - fw, rect.y + fw + GetCaptionHeight()));
}

void Window::DrawContent(const RectF& rect) { FillRect(rect, Core::kColorLightGray); }

void Window::DrawWindow(const RectF& captionRect) {
  DX::ColorType colour(0.25f, 0.25f, 1.0f, 0.5f);
  if (!IsTopmost()) {
    // OnMouseDown sets this factor to 0.6 and OnMouseUp puts it back to 1. At 0.6 the blue part
    // drops from 1 to 0.6 and the alpha from 0.5 to 0.3.
    const float dragAlpha = *GetDragAlpha();
    colour.z *= dragAlpha;
    colour.w *= dragAlpha;
  }
  DrawWindowFrame(captionRect, colour);
  DrawTitle(captionRect, Core::kColorWhite, titleAlign_);
}

void Window::DrawWindowFrame(const RectF& rect, const DX::ColorType& c) {
  // For a topmost window's (0.25, 0.25, 1, 0.5) the lower edge is (0.0625, 0.0625, 0.5, 0.5):
  // darker, with the same alpha.
  const DX::ColorType bottom(c.x / 4, c.y / 4, c.z / 2, c.w);
  FillRectGradient(RectF(rect.x + 1, rect.y + 1, rect.z, rect.w), ColorRow(c, c, bottom, bottom));
}

void Window::DrawTitle(const RectF& rect, const DX::ColorType& color, int alignment) {
  if (Core::IsEmpty(title_)) return;
  const float fw = GetFrameWidth();
  const float closeWidth = close_ ? close_->GetSize().x : 0.0f;
  // Keeps the text area clear of the close button. With a button 16 wide and a frame of 2, 20
  // units stay free on the right.
  const RectF text(rect.x + fw, rect.y + 2, rect.z - (closeWidth + 2 * fw), rect.w);
  DrawText(text, title_.Data(), ColorRow(color), 0.0f, PointF(0, 0), static_cast<std::uint32_t>(alignment));
}

EventResult Window::OnCloseButton(const ComponentPtr&) {
  SetVisible(false);
  return kEventToOwner;
}

void Window::SetTitle(const Core::String& title) {
  title_ = title;
  Redraw();
}

void Window::SetOptionFlag(bool fixedSize) { fixedSize_ = fixedSize; }
// Writing through this pointer changes the title without the Redraw that SetTitle does, so the
// caller has to ask for one.
Core::String* Window::TitleField() { return &title_; }
Core::String Window::GetTitle() const { return title_; }
bool Window::GetOptionFlag() const { return fixedSize_; }

RectF Window::GetClientRect() const { return GetClientRect(GetRect()); }

// Only the width and height of r matter, since the result is in window space. A 200 by 100
// rectangle with a frame of 2 and a caption of 20 gives (2, 22, 198, 98).
RectF Window::GetClientRect(const RectF& r) const {
  const float fw = GetFrameWidth();
  return RectF(fw, fw + GetCaptionHeight(), r.Width() - fw, r.Height() - fw);
}

void Window::Relayout(const RectF* client, const RectF* content) {
  const std::shared_ptr<RenderBox> box = GetContentContainer();
  // Without a client the box keeps its rectangle and the view is set from that; GetClientRect is
  // the fallback when there is no box.
  RectF c = client ? *client : (box ? box->GetRect() : GetClientRect());
  if (client && box) box->SetRect(c, 15);
  const float inset = IsDrawFrame() ? GetFrameWidth() : 0.0f;
  // The button hangs on the right edge, so a change of width means placing it again. At width 200,
  // with a button 16 wide and an inset of 2, it goes to x = 182.
  if (close_) close_->SetPosition(PointF(GetSize().x - close_->GetSize().x - inset, 2 + inset));
  if (content) {
    SetViewAndContent(c, *content);
  } else {
    // The present content size is passed back in, so a plain resize changes the view and not the
    // content.
    SetView(c, GetContentSize());
  }
  Redraw();
}

EventResult Window::OnResize(const ComponentPtr& source) {
  if (source.get() == this && GetClassLevel() >= ClassLevel4) {
    const RectF client = GetClientRect();
    Relayout(&client, nullptr);
  }
  return kEventToOwner;
}

// The capture comes first because IsHeld reads it. The redraw comes last, so that it shows the new
// capture, stacking order and fade together.
EventResult Window::OnMouseDown(const ComponentPtr& source, float x, float y, int&) {
  if (source.get() == this) {
    // Through the focus rule, so an edit control losing the focus stops its
    // caret timer.
    SetCapturedComponent(source);
    SetFocus(source);
    BringToFront(false);
    // Kept in window space and left alone during the drag; OnMouseMove measures against it.
    press_ = PointF(x, y);
    *GetDragAlpha() = 0.6f;
    RedrawAll();
  } else if (source) {
    if (const ComponentPtr top = GetLast()) top->Redraw();
    Redraw();
  }
  return kEventToOwner;
}

EventResult Window::OnMouseUp(const ComponentPtr& source, float, float, int&) {
  if (source.get() == this) {
    // Capture, marks and fade are all undone before RedrawAll, or the windows would be drawn once
    // more in their dragged state.
    ReleaseCapture();
    edgeMarks_ = 0;
    *GetDragAlpha() = 1.0f;
    RedrawAll();
  } else if (source && source == close_) {
    OnCloseButton(GetSelf());
    Redraw();
  }
  return kEventToOwner;
}

EventResult Window::OnMouseMove(const ComponentPtr& source, float x, float y) {
  if (source.get() != this) return kEventToOwner;
  if (WIN::Input::IsLeftButtonDown() && IsHeld()) {
    if (edgeMarks_ == 0) {
      const PointF at = GetPosition();
      // x and y are relative to the window, which follows the pointer, so the difference from
      // press_ is the step still to make. Pressed at x = 30 and now at 34, the window moves 4 to
      // the right and the pointer is over 30 again.
      SetPosition(PointF(at.x + (x - press_.x), at.y + (y - press_.y)));
    } else if (!fixedSize_) {
      // Whole units, by the mouse's own movement since the last message.
      const int dx = static_cast<std::int16_t>(WIN::Input::GetMouseMoveX());
      const int dy = static_cast<std::int16_t>(WIN::Input::GetMouseMoveY());
      const RectF r = GetRect();
      int left = static_cast<std::int16_t>(r.x), top = static_cast<std::int16_t>(r.y);
      int right = static_cast<std::int16_t>(r.z), bottom = static_cast<std::int16_t>(r.w);
      if (edgeMarks_ & kEdgeTop) {
        // The opposite edge stays put and the dragged one stops kMinimumSize short of it. With
        // bottom 100, top 70 and dy 15 the top becomes min(85, 80) = 80.
        top = std::min(top + dy, bottom - kMinimumSize);
      } else if (edgeMarks_ & kEdgeBottom) {
        bottom = std::max(bottom + dy, top + kMinimumSize);
      }
      if (edgeMarks_ & kEdgeLeft) {
        left = std::min(left + dx, right - kMinimumSize);
      } else if (edgeMarks_ & kEdgeRight) {
        right = std::max(right + dx, left + kMinimumSize);
      }
      SetRect(RectF(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                    static_cast<float>(bottom)),
              15);
    }
    RequestRepaint();
    return kEventToOwner;
  }
  if (!fixedSize_) {
    const float border = GetFrameWidth() + 1;
    const PointF size = GetSize();
    int marks = 0;
    // Near a corner two marks combine, for instance left 4 and top 1 to 5, and a drag then resizes
    // in both directions.
    if (x <= border) marks |= kEdgeLeft;
    if (x >= size.x - border) marks |= kEdgeRight;
    if (y <= border) marks |= kEdgeTop;
    if (y >= size.y - border) marks |= kEdgeBottom;
    // Redraws only on a change, so moving about inside the window costs nothing.
    if (marks != edgeMarks_) {
      edgeMarks_ = marks;
      Redraw();
    }
  }
  return kEventToOwner;
}

EventResult Window::OnMouseLeave(const ComponentPtr& source, const ComponentPtr&) {
  if (source.get() == this) {
    // The marks describe where the pointer is; left set, the red sides would stay after it has
    // gone.
    edgeMarks_ = 0;
    Redraw();
  }
  return kEventToOwner;
}

}  // namespace VTR::GUC
