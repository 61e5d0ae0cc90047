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
// window manager holds it maximized on, whether it has it minimized, and
// the window's corner (outside its border) in its parent and on the screen.
struct ServerFacts {
  RECT client{};
  int held = kWmNoAxis;
  bool hidden = false;
  POINT inParent{};
  POINT onScreen{};
};

// Where the last notice of the window's geometry put it (kind kNone: the
// notice was of something else): its corner in its parent, as the server
// tells a change (ConfigureNotify, ReparentNotify: that one without a
// size), or on the screen, as a window manager tells a move it made of the
// frame (a made-up ConfigureNotify, ICCCM 4.1.5).
struct PlaceTold {
  enum Kind { kNone, kInParent, kOnScreen } kind = kNone;
  POINT corner{};
  SIZE size{};  // 0 x 0: not told
};

// The normal rectangle is the last one the window had while it was not
// maximized. A window manager configures a maximized window before it sets
// its state or after, in one step or two, and a restored one likewise: none
// of that order is guessed here. The window is read once nothing about it
// has been told for a quiet time (its steps are done by then), and per
// axis: one not held maximized takes the extent read; a held one keeps the
// extent it had when last read free. A window maximized on one axis keeps
// the other as it is now. Nothing here waits for the program's input.
//
// A window manager that moves the frame owes the window a notice of it
// (ICCCM 4.1.5; GTK and Java take their windows' places from those
// notices), and one under load may stop between its steps for longer than
// the quiet time (fluxbox's maximize: the frame moved, the window not yet
// sized). A reading that shows the window elsewhere than its last notice
// put it is not taken: the window is read again, a quiet time apart for a
// second, then a second apart, until the notice comes and the two agree.
// The normal rectangle meanwhile is the last one read that agreed, a place
// the window had at rest.
//
// A window manager may maximize both axes in two steps, each with its
// state (fluxbox: the vertical first, its border already taken away, which
// moves the window 1 px, then the horizontal). A reading that finds one
// axis newly held where none was, and the other moved, is read again
// likewise, and taken as it is once it has stayed so for a second.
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
  // state, its frame or its map); with the place a notice of its geometry
  // told.
  void Told(Clock::time_point at);
  void Told(const PlaceTold& place, Clock::time_point at);
  // When the window is next to be read; max() when it is read since the
  // last thing told.
  Clock::time_point ReadDue() const;
  // A reading of the server's facts with nothing about the window told
  // meanwhile, at that time. False when it is put off (see above).
  bool Read(const ServerFacts& facts, Clock::time_point at);
  // It could not be read: it went, or something was told meanwhile, whose
  // notice makes it due again.
  void Unreadable() { unread_ = false; }

  RECT Normal() const { return normal_; }
  // How many readings in a row have been put off.
  int PutOffs() const { return putOffs_; }

 private:
  static constexpr int kQuickPutOffs = 10;
  bool AsTold(const ServerFacts& facts) const;
  bool Halfway(const ServerFacts& facts) const;

  RECT normal_{};
  bool unread_ = false;  // told since the last reading
  Clock::time_point quietSince_{};
  PlaceTold told_{};
  int held_ = kWmNoAxis;  // as last read
  int putOffs_ = 0;
};

}  // namespace pel::zzz_
