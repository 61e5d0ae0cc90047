// The normal rectangle of a top-level window under a window manager, read
// from what the server shows once the window has settled (platform-internal,
// pure: the clock and the server's facts are given).
#pragma once

#include "platform/win32_types.h"

#include <chrono>

namespace pel::zzz_ {

// Axes a window is maximized on (_NET_WM_STATE; full screen holds both).
enum WmAxes : int { kWmNoAxis = 0, kWmVertical = 1, kWmHorizontal = 2, kWmBothAxes = 3 };

// What the server shows of a window, read at one moment with nothing about
// the window told meanwhile: its client area on the screen, the axes the
// window manager holds it maximized on, and whether it has it minimized.
struct ServerFacts {
  RECT client{};
  int held = kWmNoAxis;
  bool hidden = false;
};

// The normal rectangle is the last one the window had while it was not
// maximized. A window manager configures a maximized window before it sets
// its state or after, in one step or two, and a restored one likewise: none
// of that order is guessed here. The window is read once nothing about it
// has been told for a quiet time (its steps are done by then), and per
// axis: one not held maximized takes the extent read; a held one keeps the
// extent it had when last read free. A window maximized on one axis keeps
// the other as it is now. Nothing here waits for the program's input.
class NormalPlace {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the window must have been quiet to be read: a window manager's
  // steps of one change come well within it, a user's next change after it.
  static constexpr Clock::duration kQuiet = std::chrono::milliseconds(100);

  // The program placed the window (not maximized, not minimized): that is
  // its normal rectangle until the server shows another.
  void Placed(const RECT& rect, Clock::time_point at);
  // Something about the window was told (a notice of its geometry, its
  // state, its frame or its map).
  void Told(Clock::time_point at);
  // When the window is next to be read; max() when it is read since the
  // last thing told.
  Clock::time_point ReadDue() const;
  // A reading of the server's facts with nothing about the window told
  // meanwhile.
  void Read(const ServerFacts& facts);
  // It could not be read: it went, or something was told meanwhile, whose
  // notice makes it due again.
  void Unreadable() { unread_ = false; }

  RECT Normal() const { return normal_; }

 private:
  RECT normal_{};
  bool unread_ = false;  // told since the last reading
  Clock::time_point lastTold_{};
};

}  // namespace pel::zzz_
