/*
 * Turns arrow clicks, wheel turns and thumb drags into one clamped value and places the thumb from
 * it. User input goes through SetValue, which snaps, clamps, lays out and then tells the owner
 * chain; the other setters change range, page or step without a message. GetThumbRect maps the
 * value to pixels and OnMouseMove maps pixels back, so the two formulas must be changed together.
 */
#include "guc/VTR_GUC_ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"
#include "win/VTR_WIN_Input.h"

namespace VTR::GUC {

ScrollBar::ScrollBar(const ComponentPtr& parent, const PointF& position, const PointF& size, bool vertical)
    : Container(parent, position, size), vertical_(vertical) {
  SetFrameWidthRaw(1.0f);
  const ComponentPtr self = GetSelf();
  decrement_ = Core::Factory<UpDownButton>::Create(self, vertical ? ArrowDirection::Up : ArrowDirection::Left);
  increment_ = Core::Factory<UpDownButton>::Create(self, vertical ? ArrowDirection::Down : ArrowDirection::Right);
  thumb_ = Core::Factory<Button>::Create(self, PointF(0, 0), PointF(-1, -1), Core::String(), ButtonKind::Push);
  SetDrawFlags(true, true, false);
  SetClassLevel(ClassLevel3);
  Layout();
}

ScrollBar::ScrollBar(const ScrollBar& source)
    : Container(source),
      minimum_(source.minimum_),
      maximum_(source.maximum_),
      value_(source.value_),
      page_(source.page_),
      step_(source.step_),
      vertical_(source.vertical_),
      grab_(source.grab_) {
  decrement_ = FindCopiedChild<UpDownButton>(*this, source.decrement_);
  increment_ = FindCopiedChild<UpDownButton>(*this, source.increment_);
  thumb_ = FindCopiedChild<Button>(*this, source.thumb_);
}

ScrollBar::~ScrollBar() = default;

float ScrollBar::GetMin() const { return minimum_; }
float ScrollBar::GetMax() const { return maximum_; }
float ScrollBar::GetValue() const { return value_; }
float ScrollBar::GetPage() const { return page_; }
float ScrollBar::GetStep() const { return step_; }

// The minimum is applied last and so wins when the page exceeds the range: 0 to 50 with a page of
// 80 gives an upper limit of -30, and the result is 0.
float ScrollBar::Clamped(float v) const { return std::max(minimum_, std::min(v, maximum_ - page_)); }

void ScrollBar::SetMin(float v) {
  minimum_ = v;
  maximum_ = std::max(minimum_, maximum_);
  value_ = Clamped(value_);
  Layout();
  Redraw();
}

void ScrollBar::SetMax(float v) {
  maximum_ = v;
  minimum_ = std::min(minimum_, maximum_);
  value_ = Clamped(value_);
  Layout();
  Redraw();
}

void ScrollBar::SetValue(float v, bool snap) {
  const float old = value_;
  // Steps count from 0, not from the minimum: with step 10, 37 becomes 30. The clamp comes after
  // and may leave a value between steps, such as 75 for maximum 95 and page 20.
  value_ = snap ? std::trunc(v / step_) * step_ : v;
  value_ = Clamped(value_);
  // Value and layout are new before the first message, so a receiver that asks the bar gets the
  // new value even during ValueChanging; the old one comes only with the message.
  Layout();
  SendValueMessages(old, value_);
  Redraw();
}

// The messages carry addresses of these two parameters, so a receiver must copy the doubles and
// not keep the pointers.
void ScrollBar::SendValueMessages(double oldValue, double newValue) {
  const ComponentPtr self = GetSelf();
  BroadcastMessage(self, GucMessage::ValueChanging, 0, reinterpret_cast<LPARAM>(&oldValue), kRelationOwner);
  BroadcastMessage(self, GucMessage::ValueChanged, reinterpret_cast<WPARAM>(&newValue),
                   reinterpret_cast<LPARAM>(&oldValue), kRelationOwner);
  BroadcastMessage(self, GucMessage::ValueCommitted, reinterpret_cast<WPARAM>(&newValue), 0, kRelationOwner);
}

void ScrollBar::SetPage(float v) {
  page_ = v;
  value_ = Clamped(value_);
  Layout();
  Redraw();
}

void ScrollBar::SetStep(float v) {
  // SetValue and OnMouseMove divide by the step, so 0 must not get in.
  if (v <= 1e-6f) return;
  step_ = v;
  Layout();
}

void ScrollBar::SetAll(float value, float minimum, float maximum, float step, float page) {
  value_ = value;
  minimum_ = minimum;
  maximum_ = maximum;
  step_ = step;
  page_ = page;
  // Here the maximum wins over a minimum above it, unlike in SetMin. Range and page must be set
  // before the clamp.
  minimum_ = std::min(minimum_, maximum_);
  value_ = Clamped(value_);
  Layout();
  Redraw();
}

RectF ScrollBar::GetThumbRect() const {
  const PointF size = GetSize();
  const float a = static_cast<float>(kArrowSize);
  const float track = (vertical_ ? size.y : size.x) - 2 * a;
  const float range = maximum_ - minimum_;
  // A bar 136 long has a track of 100; with range 99, page 24 and step 1 the thumb is 25 / 100 of
  // it, 25 long.
  float len = (page_ + step_) / (range + step_) * track;
  // The negated test also catches NaN; a bar shorter than its two arrows gives a negative length,
  // which is lifted here too.
  if (!(len >= kMinThumbLength)) len = kMinThumbLength;
  float start;
  if (range - page_ > 0) {
    // The thumb travels track - len, so at the highest value it ends at the far arrow even when
    // its length was lifted. In the example above, value 30 gives 30 / 75 * 75 + 17 = 47, which a
    // frame 1 wide insets to 48.
    start = (value_ - minimum_) / (range - page_) * (track - len) + a - 1;
  } else {
    // Nothing to scroll: the thumb fills the track.
    start = a - 1;
    len = track;
  }
  RectF r = vertical_ ? RectF(0, start, a, start + len + 2) : RectF(start, 0, start + len + 2, a);
  if (IsDrawFrame()) {
    const float fw = GetFrameWidth();
    r = RectF(r.x + fw, r.y + fw, r.z - fw, r.w - fw);
  }
  return r;
}

void ScrollBar::Layout() {
  const PointF size = GetSize();
  const float w = size.x, h = size.y;
  const float a = static_cast<float>(kArrowSize);
  const float fw = GetFrameWidth();
  if (decrement_) decrement_->SetRect(vertical_ ? RectF(fw, fw, w - fw, a) : RectF(fw, fw, a, h - fw), 15);
  if (increment_) {
    increment_->SetRect(vertical_ ? RectF(fw, h - a, w - fw, h - fw) : RectF(w - a, fw, w - fw, h - fw), 15);
  }
  if (thumb_) thumb_->SetRect(GetThumbRect(), 15);
}

ComponentPtr ScrollBar::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ScrollBar>(*this, parent, offset);
}

void ScrollBar::DrawBackground(const RectF& rect) {
  const ColorSetPtr set = DefaultColorBG();
  if (!set) return;
  FillRect(rect, (*set)[DrawColorSet::Default].x * DX::ColorType(0.8f, 0.8f, 0.8f, 0.5f));
}

void ScrollBar::DrawContent(const RectF&) {}

EventResult ScrollBar::OnResize(const ComponentPtr& source) {
  if (source.get() == this) {
    const PointF size = GetSize();
    const float a = static_cast<float>(kArrowSize);
    SetSize(vertical_ ? PointF(a, size.y) : PointF(size.x, a));
    Layout();
  }
  return kEventToParent;
}

EventResult ScrollBar::OnMouseDown(const ComponentPtr& source, float x, float y, int&) {
  if (source.get() == this) BringToFront(false);
  // OnMouseMove accepts only moves whose source is the thumb, hence the capture. A press on the
  // bare track moves nothing.
  if (source && source == thumb_) {
    // The point arrives in the thumb's own space: keep where it was grabbed.
    SetCapture(thumb_);
    grab_ = PointF(x, y);
    return kEventConsumed;
  }
  return kEventToOwner;
}

EventResult ScrollBar::OnMouseMove(const ComponentPtr& source, float x, float y) {
  if (!source || source != thumb_ || !WIN::Input::IsLeftButtonDown()) return kEventToOwner;
  const float range = maximum_ - minimum_;
  if (!((range + step_) / step_ > 0)) return kEventToOwner;
  const PointF size = GetSize();
  const float a = static_cast<float>(kArrowSize);
  const float track = (vertical_ ? size.y : size.x) - 2 * a;
  // A bar too short for a track: dragging changes nothing.
  if (!(track > 0)) return kEventToOwner;
  // The pointer in the bar's space minus the grab offset: where the thumb's
  // top-left would go.
  const RectF thumb = thumb_->GetRect();
  const float along = vertical_ ? (thumb.y + y - grab_.y) : (thumb.x + x - grab_.x);
  const float p = along - a;
  // Inverse of GetThumbRect while the thumb is above its minimum length, since (range - page) /
  // (track - len) equals (range + step) / track. In the example there, the thumb at 48, grabbed at
  // 5 with the pointer now at 15, gives 58 - 18 = 40 and so value 40.
  SetValue(minimum_ + p / track * (range + step_), true);
  Layout();
  return kEventToOwner;
}

void ScrollBar::StepBy(float steps) {
  SetValue(value_ + steps * step_, true);
  Layout();
}

void ScrollBar::StepByWheel(int delta, float stepsPerNotch) {
  // One notch away from the user is 120: at 3 steps a notch that makes -3 steps, so value 50 with
  // step 10 goes to 20.
  StepBy(-static_cast<float>(delta) / static_cast<float>(WHEEL_DELTA) * stepsPerNotch);
}

EventResult ScrollBar::OnMouseUp(const ComponentPtr& source, float, float, int&) {
  if (!source) return kEventToOwner;
  if (source == decrement_) {
    StepBy(-1.0f);
  } else if (source == increment_) {
    StepBy(1.0f);
  } else if (source == thumb_) {
    SetCapture(nullptr);
  }
  return kEventToOwner;
}

}  // namespace VTR::GUC
