/*
 * Scrolls a large content behind a smaller view rectangle. The sizing methods here end in
 * SetViewAndContent, which decides on the bars, hands them their range, sizes the content box and
 * last moves its layer. The scroll position is held by the bars alone; a change there comes back
 * through OnMessage, which moves the layer and has the box rendered again. Draw paints background
 * and frame, passes its dirty state to the box, then draws the children.
 */
#include "guc/VTR_GUC_RenderOwner.h"

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_ScrollBar.h"

namespace VTR::GUC {

// Starts at the component itself and climbs by tree parent, so with nested views the innermost one
// wins.
std::shared_ptr<RenderOwner> GetRenderOwner(const Component& component) {
  for (const Component* c = &component; c != nullptr;) {
    if (const auto* owner = dynamic_cast<const RenderOwner*>(c))
      return std::static_pointer_cast<RenderOwner>(const_cast<RenderOwner*>(owner)->GetSelf());
    const ComponentPtr parent = c->GetParent();
    c = parent.get();
  }
  return nullptr;
}

RenderOwner::RenderOwner(const ComponentPtr& parent, const PointF& position, const PointF& size,
                         const PointF& contentPosition, const PointF& contentSize)
    : Container(parent, position, size) {
  const ComponentPtr self = GetSelf();
  content_ = Core::Factory<RenderBox>::Create(self, contentPosition, contentSize);
  horizontal_ = Core::Factory<ScrollBar>::Create(self, PointF(0, 0), PointF(-1, -1), false);
  vertical_ = Core::Factory<ScrollBar>::Create(self, PointF(0, 0), PointF(-1, -1), true);
  Relayout();
  SetDrawFlags(false, true, false);
  // OnResize lays out only from this level on, so a resize of the view reported before this line
  // is passed on without a layout.
  SetClassLevel(ClassLevel3);
}

RenderOwner::RenderOwner(const RenderOwner& source)
    : Container(source), view_(source.view_), contentSize_(source.contentSize_) {
  content_ = FindCopiedChild<RenderBox>(*this, source.content_);
  horizontal_ = FindCopiedChild<ScrollBar>(*this, source.horizontal_);
  vertical_ = FindCopiedChild<ScrollBar>(*this, source.vertical_);
  if (content_) content_->SetDefaultUserID();
  if (horizontal_) horizontal_->SetDefaultUserID();
  if (vertical_) vertical_->SetDefaultUserID();
}

RenderOwner::~RenderOwner() {
  vertical_.reset();
  horizontal_.reset();
  content_.reset();
}

std::shared_ptr<ScrollBar> RenderOwner::GetHorizontalScrollBar() const { return horizontal_; }
std::shared_ptr<ScrollBar> RenderOwner::GetVerticalScrollBar() const { return vertical_; }
std::shared_ptr<RenderBox> RenderOwner::GetContentContainer() const { return content_; }

std::shared_ptr<Layer> RenderOwner::GetContentTarget() const { return content_ ? content_->GetLayer() : nullptr; }

// May do more than read: GetTarget first makes a texture that an earlier resize left pending.
DX::RenderTexture* RenderOwner::GetContentTargetField() const { return content_ ? content_->GetTarget() : nullptr; }

void RenderOwner::Relayout() { SetContentSize(contentSize_); }

void RenderOwner::SetContentSize(const PointF& size) {
  const float h = horizontal_ ? horizontal_->GetValue() : 0.0f;
  const float v = vertical_ ? vertical_->GetValue() : 0.0f;
  SetContentRect(RectF(-h, -v, -h + size.x, -v + size.y));
}

void RenderOwner::SetContentRect(const RectF& content) {
  const float fw = GetFrameWidth();
  const PointF size = GetSize();
  SetViewAndContent(RectF(fw, fw, size.x - fw, size.y - fw), content);
}

void RenderOwner::SetView(const RectF& view, const PointF& contentSize) {
  const float h = horizontal_ ? horizontal_->GetValue() : 0.0f;
  const float v = vertical_ ? vertical_->GetValue() : 0.0f;
  SetViewAndContent(view, RectF(view.x - h, view.y - v, view.x - h + contentSize.x, view.y - v + contentSize.y));
}

void RenderOwner::SetViewAndContent(const RectF& view, const RectF& content) {
  // Only the size of content is used; where it sits follows from the bars' values in
  // PlaceContentLayer.
  contentSize_ = PointF(content.Width(), content.Height());
  view_ = view;
  RectF v = view;
  // Each bar takes its own thickness: the horizontal bar's height from the
  // bottom, the vertical bar's width from the right.
  const float th = horizontal_ ? horizontal_->GetSize().y : 0.0f;
  const float tv = vertical_ ? vertical_->GetSize().x : 0.0f;
  bool needH = contentSize_.x > view.Width();
  bool needV = contentSize_.y > view.Height();
  // One bar's room can make the other necessary, so the tests run again with each other's result.
  // With a 100 x 100 view, bars 18 thick and content 95 x 120, the height needs the vertical bar,
  // which leaves 82 of width, so 95 now needs the horizontal one too.
  needH = contentSize_.x > view.Width() - (needV ? tv : 0.0f);
  needV = contentSize_.y > view.Height() - (needH ? th : 0.0f);
  if (needV) v.z -= tv;
  if (needH) v.w -= th;
  if (horizontal_) {
    // SetAll clamps the old scroll value to the new range and sends no message, so
    // PlaceContentLayer must run after both bars are set, or shrunken content would stay at its
    // old scroll position.
    horizontal_->SetAll(horizontal_->GetValue(), 0.0f, contentSize_.x, horizontal_->GetStep(), v.Width());
    horizontal_->SetRect(RectF(v.x, v.w, v.z, v.w + kBarThickness), 15);
    horizontal_->SetVisible(needH);
  }
  if (vertical_) {
    vertical_->SetAll(vertical_->GetValue(), 0.0f, contentSize_.y, vertical_->GetStep(), v.Height());
    vertical_->SetRect(RectF(v.z, v.y, v.z + kBarThickness, v.w), 15);
    vertical_->SetVisible(needV);
  }
  if (content_) content_->SetRect(v, 15);
  PlaceContentLayer();
}

// A vertical value of 40 puts the layer at y = -40, so the content's row 40 lies on the box's top
// edge.
void RenderOwner::PlaceContentLayer() {
  const std::shared_ptr<Layer> layer = GetContentTarget();
  if (!layer) return;
  const float h = horizontal_ ? horizontal_->GetValue() : 0.0f;
  const float v = vertical_ ? vertical_->GetValue() : 0.0f;
  // A moved layer shows other content: the box must render again.
  if (layer->SetPosition(PointF(-h, -v)) && content_) content_->Redraw();
}

void RenderOwner::RenderContent(RenderBox& box, const RectF& rect, bool) {
  box.BeginRender();
  DrawContent(rect);
}

ComponentPtr RenderOwner::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<RenderOwner>(*this, parent, offset);
}

PointF RenderOwner::Draw(const ComponentPtr& target, const PointF& offset) {
  RectF r = GetRect();
  const ComponentPtr owner = GetRelative(kRelationOwner);
  if (GetParent() == owner) {
    r = RectF(r.x + offset.x, r.y + offset.y, r.z + offset.x, r.w + offset.y);
  } else {
    PointF corners[2] = {PointF(r.x, r.y), PointF(r.z, r.w)};
    ConvertPoints(owner, target, corners, 2);
    r = RectF(corners[0], corners[1]);
  }
  const float inset = IsDrawFrame() ? GetFrameWidth() : 0.0f;
  // With a frame 1 wide the + 1 and the inset cancel at the right and bottom: a rect (10, 10, 110,
  // 60) is filled from 11, 11 to 110, 60.
  if (IsDrawBackground()) DrawBackground(RectF(r.x + inset, r.y + inset, r.z + 1 - inset, r.w + 1 - inset));
  if (IsDrawFrame()) DrawFrame(r);
  // Redrawn itself, its content is drawn again whole; dirty only through a
  // descendant, the box draws again what the frame was told changed.
  if (IsDirty() && content_) {
    if (IsRedrawnItself()) {
      content_->Redraw();
    } else {
      content_->MarkDirtyUp();
    }
  }
  const PointF topLeft(r.x, r.y);
  DrawChildren(target, topLeft);
  // Cleared last, because the test above reads the flag to pass the change on to the content box.
  ClearDirty();
  return topLeft;
}

EventResult RenderOwner::OnResize(const ComponentPtr& source) {
  // The layout resizes the bars, and their OnResize passes the event on to this parent; without
  // the test on source each of those would start another layout.
  if (source.get() == this && GetClassLevel() >= ClassLevel3) {
    const float inset = IsDrawFrame() ? GetFrameWidth() : 0.0f;
    const PointF size = GetSize();
    SetView(RectF(inset, inset, size.x - inset, size.y - inset), contentSize_);
    Redraw();
  }
  return kEventToOwner;
}

EventResult RenderOwner::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  // A ValueChanged from a control inside counts as well as one from a bar. PlaceContentLayer
  // redraws only if the layer moved, so the Redraw here covers a value that changes the content at
  // an unmoved layer.
  if (message == GucMessage::ValueChanged && content_) {
    PlaceContentLayer();
    content_->Redraw();
  }
  return Container::OnMessage(source, message, wParam, lParam);
}

}  // namespace VTR::GUC
