/*
 * Works out a window's rectangle as it was when last free on each axis, from notices of change and
 * later readings. Told marks a reading as owed and restarts the quiet time, ReadDue says when that
 * reading may happen, and Read takes the facts or puts them off. The caller supplies every time
 * and every fact.
 */
#include "platform/user/normal_place.h"

#include <algorithm>

namespace pel::zzz_ {

void NormalPlace::Placed(const RECT& rect, Clock::time_point at) {
  normal_ = rect;
  Told(at);  // the server shows the placement once the window manager has taken it
}

void NormalPlace::Told(Clock::time_point at) {
  unread_ = true;
  quietSince_ = at;
  putOffs_ = 0;
}

void NormalPlace::Told(const PlaceTold& place, Clock::time_point at) {
  Told(at);
  if (place.kind == PlaceTold::kNone) return;  // its state, frame or map: the place as last told
  const SIZE size = told_.size;
  told_ = place;
  if (place.size.cx == 0 && place.size.cy == 0) told_.size = size;  // a reparent keeps the size
}

NormalPlace::Clock::time_point NormalPlace::ReadDue() const {
  if (!unread_) return Clock::time_point::max();
  // Put-offs 0 to 9 wait 100 ms each; at 10, where Read stops counting, the wait is 1 s.
  return quietSince_ + (putOffs_ < kQuickPutOffs ? kQuiet : 10 * kQuiet);
}

bool NormalPlace::AsTold(const ServerFacts& facts) const {
  const auto same = [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; };
  const SIZE size{facts.client.right - facts.client.left, facts.client.bottom - facts.client.top};
  const bool sizeTold = told_.size.cx != 0 || told_.size.cy != 0;
  switch (told_.kind) {
    case PlaceTold::kInParent:
      return same(told_.corner, facts.inParent) &&
             (!sizeTold || (told_.size.cx == size.cx && told_.size.cy == size.cy));
    case PlaceTold::kOnScreen:
      return same(told_.corner, facts.onScreen);
    case PlaceTold::kNone:
      break;
  }
  return true;
}

bool NormalPlace::Halfway(const ServerFacts& facts) const {
  const RECT& c = facts.client;
  if (held_ != kWmNoAxis || facts.held == held_) return false;  // a maximize's first step comes from none
  // With normal_ at 100 to 500 across, a reading of 101 to 501 with only the vertical axis newly
  // held counts as halfway.
  if (facts.held == kWmVertical) return c.left != normal_.left || c.right != normal_.right;
  if (facts.held == kWmHorizontal) return c.top != normal_.top || c.bottom != normal_.bottom;
  return false;
}

bool NormalPlace::Read(const ServerFacts& facts, Clock::time_point at) {
  if (!AsTold(facts) || (Halfway(facts) && putOffs_ < kQuickPutOffs)) {
    // unread_ stays set, so the reading falls due again. Ten put-offs end the wait for a halfway
    // state, but a mismatch with the last notice is put off without limit.
    putOffs_ = std::min(putOffs_ + 1, kQuickPutOffs);
    quietSince_ = at;
    return false;
  }
  unread_ = false;
  putOffs_ = 0;
  held_ = facts.held;
  if ((facts.held & kWmHorizontal) == 0) {
    normal_.left = facts.client.left;
    normal_.right = facts.client.right;
  }
  if ((facts.held & kWmVertical) == 0) {
    normal_.top = facts.client.top;
    normal_.bottom = facts.client.bottom;
  }
  return true;
}

}  // namespace pel::zzz_
