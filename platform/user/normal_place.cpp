#include "platform/user/normal_place.h"

namespace pel::zzz_ {

void NormalPlace::Placed(const RECT& rect, Clock::time_point at) {
  normal_ = rect;
  Told(at);  // the server shows the placement once the window manager has taken it
}

void NormalPlace::Told(Clock::time_point at) {
  unread_ = true;
  lastTold_ = at;
}

NormalPlace::Clock::time_point NormalPlace::ReadDue() const {
  return unread_ ? lastTold_ + kQuiet : Clock::time_point::max();
}

void NormalPlace::Read(const ServerFacts& facts) {
  unread_ = false;
  if ((facts.held & kWmHorizontal) == 0) {
    normal_.left = facts.client.left;
    normal_.right = facts.client.right;
  }
  if ((facts.held & kWmVertical) == 0) {
    normal_.top = facts.client.top;
    normal_.bottom = facts.client.bottom;
  }
}

}  // namespace pel::zzz_
