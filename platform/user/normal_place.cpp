#include "platform/user/normal_place.h"

namespace pel::zzz_ {

int AxesFilled(const RECT& client, const RECT& frame, const RECT& usable) {
  int axes = kWmNoAxis;
  if (client.left - frame.left <= usable.left && client.right + frame.right >= usable.right) axes |= kWmHorizontal;
  if (client.top - frame.top <= usable.top && client.bottom + frame.bottom >= usable.bottom) axes |= kWmVertical;
  return axes;
}

void NormalPlace::Placed(const RECT& rect) {
  normal_ = rect;
  waiting_ = false;
}

void NormalPlace::Wait(const RECT& rect, int filled) {
  waiting_ = true;
  waitingRect_ = rect;
  waitingFilled_ = filled;
}

void NormalPlace::Geometry(const RECT& rect, int filled) {
  told_ = true;
  last_ = rect;
  lastFilled_ = filled;
  if (held_ != kWmNoAxis) return;
  if (filled != kWmNoAxis) {
    Wait(rect, filled);
  } else {
    Placed(rect);
  }
}

void NormalPlace::State(int held) {
  if (held != kWmNoAxis && held_ == kWmNoAxis && waiting_) {
    // The geometry that waited was the maximize's when it fills an axis
    // the state holds; otherwise it was normal.
    if ((waitingFilled_ & held) == kWmNoAxis) normal_ = waitingRect_;
    waiting_ = false;
  } else if (held == kWmNoAxis && held_ != kWmNoAxis && told_) {
    // Freed: a window manager that sizes before it tells has put the window
    // back already; one that tells first sizes it next.
    if (lastFilled_ != kWmNoAxis) {
      Wait(last_, lastFilled_);
    } else {
      Placed(last_);
    }
  }
  held_ = held;
}

}  // namespace pel::zzz_
