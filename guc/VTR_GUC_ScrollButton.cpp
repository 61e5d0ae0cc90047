/*
 * Turns presses, mouse movement and wheel turns on a two-halved button into changes of one stored
 * number, and reports them to the owner chain as messages. A left press records the cursor
 * position, takes the capture, hides the cursor and applies one step. Moves then add steps while
 * the cursor is put back to the press point, and the release reports the final value and undoes
 * the capture and the hiding. The handlers also set a state for each half, which the drawing code
 * turns into colours. Listeners get pointers to the handlers' local variables, so they must read
 * the numbers during the call.
 */
#include "guc/VTR_GUC_ScrollButton.h"

#include <algorithm>

#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_FrameLink.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_State.h"
#include "win/VTR_WIN_Input.h"

namespace VTR::GUC {

namespace {

// The two halves of a w x h button in its own space.
void SplitHalves(int style, float w, float h, RectF& first, RectF& second) {
  // Only the side-by-side bit decides the layout; the drag bit plays no part here. A stacked 24 x
  // 20 button gives (0, 0, 24, 10) and (0, 10, 24, 20).
  if ((style & ScrollButton::kStyleSideBySide) != 0) {
    first = RectF(0, 0, w / 2, h);
    second = RectF(w / 2, 0, w, h);
  } else {
    first = RectF(0, 0, w, h / 2);
    second = RectF(0, h / 2, w, h);
  }
}

// All four edges count as inside, so a point on the line between the halves lies in both.
// OnMouseDown tests the first half first, which therefore wins there.
bool Contains(const RectF& r, float x, float y) { return x >= r.x && x <= r.z && y >= r.y && y <= r.w; }

ScrollButton::Param MakeParam(const ComponentPtr& parent, const PointF& position, double minimum, double maximum,
                              double value, double step, int style, const PointF& halfSize) {
  ScrollButton::Param p;
  p.parent = parent;
  p.position = position;
  p.minimum = minimum;
  p.maximum = maximum;
  p.value = value;
  p.step = step;
  // Styles 2 and 3 do not survive this path, so a button with horizontal drag has to be built from
  // a Param directly.
  p.style = style != 0 ? 1 : 0;
  p.halfSize = halfSize;
  return p;
}

}  // namespace

// The base gets a provisional size, replaced once the style is known: halves of 16 x 10 make 16 x
// 20 stacked or 32 x 10 side by side. A style outside 0 to 3 keeps the provisional size. With the
// minimum above the maximum, the starting value is the maximum.
ScrollButton::ScrollButton(const Param& param)
    : Container(param.parent, param.position, PointF(24, GetUnitHeight())),
      minimum_(param.minimum),
      maximum_(param.maximum),
      value_(std::min(param.maximum, std::max(param.minimum, param.value))),
      step_(param.step),
      style_(param.style) {
  // Container draws nothing of its own; this one draws its frame and halves.
  SetDrawFlags(false, true, true);
  const PointF half = param.halfSize;
  if (style_ == 0 || style_ == 2) {
    SetSize(PointF(half.x, 2 * half.y));
  } else if (style_ == 1 || style_ == 3) {
    SetSize(PointF(2 * half.x, half.y));
  }
}

ScrollButton::ScrollButton(const ComponentPtr& parent, const PointF& position, double minimum, double maximum,
                           double value, double step, int style, const PointF& halfSize)
    : ScrollButton(MakeParam(parent, position, minimum, maximum, value, step, style, halfSize)) {}

// The hidden-cursor flag is left out on purpose of ownership: the source did the hiding and will
// undo it. A copy that carried the flag would show the cursor a second time when destroyed.
ScrollButton::ScrollButton(const ScrollButton& source)
    : Container(source),
      first_(source.first_),
      second_(source.second_),
      minimum_(source.minimum_),
      maximum_(source.maximum_),
      value_(source.value_),
      step_(source.step_),
      press_(source.press_),
      style_(source.style_) {}

ScrollButton::~ScrollButton() {
  // A button destroyed in the middle of a drag gives the cursor back.
  if (cursorHidden_) ::ShowCursor(TRUE);
}

void ScrollButton::SetStep(double v) { step_ = v; }
void ScrollButton::SetMin(double v) { minimum_ = v; }
void ScrollButton::SetMax(double v) { maximum_ = v; }
void ScrollButton::SetValue(double v) { value_ = v; }
double ScrollButton::GetStep() const { return step_; }
double ScrollButton::GetMin() const { return minimum_; }
double ScrollButton::GetMax() const { return maximum_; }
double ScrollButton::GetValue() const { return value_; }
int ScrollButton::GetStyle() const { return style_; }
bool ScrollButton::IsDragging() const { return !(press_.x == kNoDrag && press_.y == kNoDrag); }

// The upper bound is applied last, so it wins if the range is inverted. A value left outside the
// range by a setter stays there until the next press, drag step or wheel turn passes through here.
double ScrollButton::Clamped(double v) const { return std::min(maximum_, std::max(minimum_, v)); }

bool ScrollButton::IsHovered() const { return GetHoveredComponent().get() == this; }

void ScrollButton::DimAtLimits() {
  if (value_ <= minimum_) first_ = Dimmed;
  if (value_ >= maximum_) second_ = Dimmed;
}

// The receiver gets addresses, not numbers, and a null pointer where a message has no such value:
// ValueChanging carries only the old value, ValueCommitted only the new one, ValueChanged both.
// The addresses are dead once the calling handler returns.
void ScrollButton::Send(std::uint32_t message, const double* wValue, const double* lValue) {
  BroadcastMessage(GetSelf(), message, reinterpret_cast<WPARAM>(wValue), reinterpret_cast<LPARAM>(lValue),
                   kRelationOwner);
}

ColorSetPtr ScrollButton::GetDefaultColorBG() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeRaisedStyle(1.0f));
  return set;
}
ColorSetPtr ScrollButton::GetDefaultColorFrame() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeFrameStyle(1.0f));
  return set;
}
ColorSetPtr ScrollButton::GetDefaultColorText() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeTextStyle(1.0f));
  return set;
}

ComponentPtr ScrollButton::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ScrollButton>(*this, parent, offset);
}

// Colours come from the default frame set, even if the button has been given another one. The
// const_cast is needed only because that getter is not const. A dimmed half ignores hovering and
// builds its row from a single colour of the Invalid row.
ColorRow ScrollButton::GetHalfColor(int state) const {
  const ColorSetPtr frame = const_cast<ScrollButton*>(this)->GetDefaultColorFrame();
  const bool hovered = IsHovered();
  switch (state) {
    case Normal:
    case Hover:
      return (*frame)[hovered ? DrawColorSet::Highlight : DrawColorSet::Default];
    case Pressed:
      return (*frame)[hovered ? DrawColorSet::Active : DrawColorSet::Default];
    case Dimmed:
      return ColorRow((*frame)[DrawColorSet::Invalid].x);
    default:
      return ColorRow(DX::ColorType(0xFFFFFFFFu));
  }
}

void ScrollButton::DrawFrame(const RectF& rect) {
  DrawFrameRect(rect, DX::ColorType(IsHovered() ? 0x008000FFu : 0x000000FFu));
}

void ScrollButton::DrawContent(const RectF& rect) {
  const float w = rect.z - rect.x;
  const float h = rect.w - rect.y;
  const bool side = (style_ & kStyleSideBySide) != 0;
  const PointF half = side ? PointF(w / 2, h) : PointF(w, h / 2);
  const PointF at[2] = {PointF(rect.x, rect.y), side ? PointF(rect.x + w / 2, rect.y) : PointF(rect.x, rect.y + h / 2)};
  // The image cell is stretched to fill one half, separately in each direction, so halves that are
  // not square distort it.
  const PointF scale(half.x / kImageStripCellSize, half.y / kImageStripCellSize);

  const ComponentPtr hovered = GetHoveredComponent();
  const bool inside = hovered && hovered->IsSelfOrAncestor(GetSelf(), kRelationParent);
  const int rowIndex = inside ? DrawColorSet::Highlight : DrawColorSet::Default;
  const ColorSetPtr& bgSet = GetColorBGRef();
  const ColorSetPtr& frameSet = GetColorFrameRef();
  if (!bgSet || !frameSet) return;
  const ColorRow background = (*bgSet)[rowIndex];
  const ColorRow frame = (*frameSet)[rowIndex];

  const int states[2] = {first_, second_};
  const int halfTurns[2] = {side ? 3 : 0, side ? 1 : 2};
  // The arrows follow the drag direction while the backgrounds follow the layout. Style 2
  // therefore has stacked halves with arrows turned for a horizontal drag.
  const int arrowTurns[2] = {(style_ & kStyleHorizontalDrag) ? 3 : 0, (style_ & kStyleHorizontalDrag) ? 1 : 2};
  ColorRow stateColor[2];
  for (int i = 0; i < 2; ++i) {
    stateColor[i] = GetHalfColor(states[i]);
    // A half at rest keeps the plain frame colour; in the other states the frame is tinted by the
    // state colour.
    const ColorRow halfFrame = states[i] != Normal ? frame * stateColor[i] : frame;
    DrawIcon(at[i], 5, background, scale, halfTurns[i]);
    DrawIcon(at[i], 6, halfFrame, scale, halfTurns[i]);
  }
  // A second pass, so that neither half's background or frame can cover an arrow.
  for (int i = 0; i < 2; ++i) DrawIcon(at[i], 4, stateColor[i], scale, arrowTurns[i]);
}

EventResult ScrollButton::OnMouseDown(const ComponentPtr& source, float x, float y, int& button) {
  if (source.get() == this) BringToFront(false);
  if (button != 0) return kEventToOwner;
  const double old = value_;
  press_ = WIN::Input::GetMousePos();
  // Sent before the value changes, so a listener asking for the value here still gets the old one.
  Send(GucMessage::ValueChanging, nullptr, &old);
  SetCapture(GetSelf());
  // ShowCursor keeps a counter, not a flag. Hiding twice for one release would leave the cursor
  // hidden, hence the check.
  if (!cursorHidden_) {
    ::ShowCursor(FALSE);
    cursorHidden_ = true;
  }
  RectF first, second;
  const PointF size = GetSize();
  SplitHalves(style_, size.x, size.y, first, second);
  if (Contains(first, x, y)) {
    value_ = Clamped(value_ + step_);
    first_ = Pressed;
    second_ = Dimmed;
  } else {
    // Whatever is not in the first half counts as the second. With value 5, step 2 and range 0 to
    // 6, a press here gives 3, while the first half would give 7, clamped to 6.
    value_ = Clamped(value_ - step_);
    first_ = Dimmed;
    second_ = Pressed;
  }
  const double now = value_;
  Send(GucMessage::ValueChanged, &now, &old);
  DimAtLimits();
  Redraw();
  return kEventToOwner;
}

EventResult ScrollButton::OnMouseMove(const ComponentPtr& source, float x, float y) {
  // Moves that come from putting the cursor back are dropped; counted as drag motion they would
  // cancel the movement just applied.
  if (source.get() != this || WIN::Input::IsCursorResetMove()) return kEventToOwner;
  // Only the drag this button started moves the value: a move over it with
  // the button held from elsewhere must not warp the cursor.
  if (WIN::Input::IsLeftButtonDown() && IsDragging() && GetCapture().get() == this) {
    // Upward movement has a negative y, so the sign is turned to make up mean more. A y movement
    // of -3 with step 0.5 gives g = 3 and adds 1.5.
    const int g = (style_ & kStyleHorizontalDrag) ? WIN::Input::GetMouseMoveX() : -WIN::Input::GetMouseMoveY();
    const double old = value_;
    value_ = Clamped(value_ + step_ * g);
    if (g < 0) {
      first_ = Dimmed;
      second_ = Pressed;
    } else if (g > 0) {
      first_ = Pressed;
      second_ = Dimmed;
    }
    // ValueChanged goes out for each drag move handled, even if g is 0 or the clamp left the value
    // as it was. Listeners that care must compare the two numbers.
    const double now = value_;
    Send(GucMessage::ValueChanged, &now, &old);
    // Back to the press point after each move, so the edge of the screen never stops a long drag.
    // Without a window handle the cursor simply stays where it is.
    if (HWND hwnd = zzz_::FrameHandle(GetFrameWindow())) WIN::Input::SetMousePos(hwnd, press_.x, press_.y);
  } else {
    const PointF size = GetSize();
    const bool inside = Contains(RectF(0, 0, size.x, size.y), x, y);
    first_ = second_ = inside ? Hover : Normal;
  }
  DimAtLimits();
  Redraw();
  return kEventToOwner;
}

EventResult ScrollButton::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  if (source.get() != this || button != 0) return kEventToOwner;
  // The marker is set before ValueCommitted goes out, so IsDragging is already false for its
  // listeners.
  press_ = Core::Point2<int>(kNoDrag, kNoDrag);
  const double now = value_;
  Send(GucMessage::ValueCommitted, &now, nullptr);
  SetCapture(nullptr);
  const RectF r = GetRect();
  // The event position is relative to the button but GetRect is not, so the button's origin is
  // added before the test.
  if (Contains(r, x + r.x, y + r.y)) SetHoveredComponent(GetSelf());
  // Only a hide of our own is undone: an unmatched show would lift the
  // display counter and the next drag would no longer hide the cursor.
  if (cursorHidden_) {
    ::ShowCursor(TRUE);
    cursorHidden_ = false;
  }
  first_ = second_ = Hover;
  Redraw();
  return kEventToOwner;
}

EventResult ScrollButton::OnMouseWheel(const ComponentPtr& source, int, int delta) {
  if (source.get() != this || delta == 0) return kEventToOwner;
  if (delta > 0) {
    first_ = Pressed;
    second_ = Dimmed;
  } else {
    first_ = Dimmed;
    second_ = Pressed;
  }
  const double old = value_;
  // The product is a double, so small deltas are not lost: with step 1, a standard notch of 120
  // adds 10 and a delta of 30 adds 2.5.
  value_ = Clamped(value_ + delta * step_ / 12);
  const double now = value_;
  // A wheel turn has no release to end it, so the whole message sequence is sent at once. Unlike
  // in a press, value_ is already the new one when ValueChanging arrives; the old one is in the
  // message.
  Send(GucMessage::ValueChanging, nullptr, &old);
  Send(GucMessage::ValueChanged, &now, &old);
  Send(GucMessage::ValueCommitted, &now, nullptr);
  Redraw();
  return kEventToOwner;
}

EventResult ScrollButton::OnMouseEnter(const ComponentPtr& source, const ComponentPtr&) {
  // No state changes here, but the colours depend on which component is hovered and have to be
  // drawn again.
  if (source.get() == this) Redraw();
  return kEventToOwner;
}

EventResult ScrollButton::OnMouseLeave(const ComponentPtr& source, const ComponentPtr&) {
  if (source.get() == this) {
    first_ = second_ = Normal;
    Redraw();
  }
  return kEventToOwner;
}

}  // namespace VTR::GUC
