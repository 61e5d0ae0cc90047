#include "platform/user/normal_place.h"

#include <algorithm>

namespace pel::zzz_ {

namespace {

constexpr int kAxes[] = {kWmHorizontal, kWmVertical};

LONG From(const RECT& r, int axis) { return axis == kWmHorizontal ? r.left : r.top; }
LONG To(const RECT& r, int axis) { return axis == kWmHorizontal ? r.right : r.bottom; }

}  // namespace

int AxesFilled(const RECT& client, const RECT& frame, const RECT& usable) {
  int axes = kWmNoAxis;
  if ((client.right - client.left) + frame.left + frame.right >= usable.right - usable.left) axes |= kWmHorizontal;
  if ((client.bottom - client.top) + frame.top + frame.bottom >= usable.bottom - usable.top) axes |= kWmVertical;
  return axes;
}

void NormalPlace::Axis::Commit(LONG a, LONG b) {
  from = a;
  to = b;
  waiting = Waiting::kNone;
}

void NormalPlace::Axis::Wait(LONG a, LONG b, Waiting how) {
  waiting = how;
  waitFrom = a;
  waitTo = b;
}

void NormalPlace::Placed(const RECT& rect) {
  for (const int axis : kAxes) Of(axis).Commit(From(rect, axis), To(rect, axis));
  width_ = rect.right - rect.left;
  height_ = rect.bottom - rect.top;
}

void NormalPlace::Geometry(const RECT& rect, WmTold told, const RECT& frame, const RECT& usable) {
  RECT r = rect;
  if (told == WmTold::kPlaceOnly) {
    r.right = r.left + width_;
    r.bottom = r.top + height_;
  } else {
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
  }
  // The frame is read when the notice is handled, which may be after it
  // changed with the geometry (fluxbox takes its borders away at a
  // maximize): the widest told stands for the one it was told with.
  frame_ = RECT{std::max(frame_.left, frame.left), std::max(frame_.top, frame.top), std::max(frame_.right, frame.right),
                std::max(frame_.bottom, frame.bottom)};
  const int filled = AxesFilled(r, frame_, usable);
  const int filledBefore = told_ ? lastFilled_ : kWmNoAxis;
  const bool sameSize = r.right - r.left == last_.right - last_.left && r.bottom - r.top == last_.bottom - last_.top;
  const bool moved = told != WmTold::kSizeOnly && (r.left != last_.left || r.top != last_.top);
  const bool newer = !told_ || !sameSize || moved;
  // Of the same size, moved only as far as its frame's edges changed (the
  // frame stayed where it was): not a new place of the window.
  const POINT outer{r.left - frame.left, r.top - frame.top};
  const bool frameChanged = told_ && sameSize && moved && outer.x == lastOuter_.x && outer.y == lastOuter_.y;
  // The axes whose extent this geometry changed (a size only: its length);
  // the same told again changes nothing.
  if (newer) {
    lastChanged_ = kWmNoAxis;
    for (const int axis : kAxes) {
      const bool lengthChanged = To(r, axis) - From(r, axis) != To(last_, axis) - From(last_, axis);
      if (!told_ || lengthChanged || (told != WmTold::kSizeOnly && From(r, axis) != From(last_, axis)))
        lastChanged_ |= axis;
    }
  }
  told_ = true;
  lastFilled_ = filled;
  // A size only is placed where the window is when it was read: later, but
  // what a window manager that sizes before it frees put back stays there.
  last_ = r;
  lastOuter_ = outer;
  if (frameChanged) return;
  if (held_ != kWmNoAxis) {
    // The maximize configured after its state: what waited was normal. After
    // a state read late, the next step's geometry may come too: only one
    // that leaves the axis as it waited says so.
    if (told == WmTold::kPlaceOnly || (filled & held_) != held_) return;
    for (const int axis : kAxes) {
      Axis& a = Of(axis);
      const bool kept = a.waitFrom == From(r, axis) && a.waitTo == To(r, axis);
      if (a.waiting == Waiting::kUndecided && (!steppedLate_ || kept)) a.CommitWaiting();
    }
    return;
  }
  for (const int axis : kAxes) {
    Axis& a = Of(axis);
    const LONG from = From(r, axis), to = To(r, axis);
    // A newer geometry that fills what the one before did: the older was
    // the window's own.
    if (a.waiting == Waiting::kFree && newer && (filled & filledBefore) == filledBefore) a.CommitWaiting();
    if (told == WmTold::kSizeOnly) continue;  // a free window's place then is not known
    if ((filled & axis) == 0) {
      a.Commit(from, to);
    } else if (a.waiting == Waiting::kNone || a.waitFrom != from || a.waitTo != to) {
      a.Wait(from, to, Waiting::kFree);
    }
  }
}

void NormalPlace::State(int held, bool readLate) {
  if (held == held_) return;
  if (held_ == kWmNoAxis) {
    // Read once the state changed again, it may have held fewer axes then:
    // when the last geometry changed and filled only some of them (a
    // maximize in two steps, fluxbox's, sized before each state), those.
    int newly = held;
    const int stepped = held & lastFilled_;
    steppedLate_ = readLate && stepped != kWmNoAxis && stepped != held && lastChanged_ == stepped;
    if (steppedLate_) newly = stepped;
    // The last geometry is this maximize's when it fills every axis the
    // state holds, unless the maximize's own comes next; when it does not
    // fill them, the maximize's comes next and what waited was the
    // window's own, as is what the window manager put back before.
    const bool maximizes = told_ && (lastFilled_ & newly) == newly;
    for (const int axis : kAxes) {
      Axis& a = Of(axis);
      if (a.waiting == Waiting::kFree && (newly & axis) != 0 && maximizes) {
        a.waiting = Waiting::kUndecided;
      } else if (a.waiting != Waiting::kNone) {
        a.CommitWaiting();
      }
    }
  } else if (held == kWmNoAxis && told_) {
    // Freed: a window manager that sizes before it tells has put the window
    // back already (the last geometry no longer fills what was held); one
    // that tells first sizes it next, which replaces the held geometry.
    const bool stillMaximized = (lastFilled_ & held_) == held_;
    for (const int axis : kAxes) {
      Axis& a = Of(axis);
      if (stillMaximized && (lastFilled_ & axis) != 0) {
        a.Wait(From(last_, axis), To(last_, axis), Waiting::kHeldLast);
      } else {
        a.Commit(From(last_, axis), To(last_, axis));
      }
    }
  }
  held_ = held;
}

RECT NormalPlace::Normal() const {
  const auto waits = [](const Axis& a) { return a.waiting == Waiting::kFree || a.waiting == Waiting::kHeldLast; };
  const auto from = [&](const Axis& a) { return waits(a) ? a.waitFrom : a.from; };
  const auto to = [&](const Axis& a) { return waits(a) ? a.waitTo : a.to; };
  return RECT{from(horizontal_), from(vertical_), to(horizontal_), to(vertical_)};
}

}  // namespace pel::zzz_
