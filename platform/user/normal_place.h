// The normal rectangle of a top-level window under a window manager: the
// one rule that reads it from the window manager's notices in the server's
// order (platform-internal, pure).
#pragma once

#include "platform/win32_types.h"

namespace pel::zzz_ {

// Axes a window is maximized on (_NET_WM_STATE; full screen holds both), or
// on which its frame fills its monitor's usable area.
enum WmAxes : int { kWmNoAxis = 0, kWmVertical = 1, kWmHorizontal = 2, kWmBothAxes = 3 };

// The axes on which the client rectangle, with the frame's edges (left,
// top, right, bottom) around it, is as large as the usable area of its
// monitor: how a maximize's own geometry looks, whatever order it comes in.
// By size, not place: a window manager that takes its borders away with the
// maximize moves the client within its frame by their width.
int AxesFilled(const RECT& client, const RECT& frame, const RECT& usable);

// What a window manager's notice of a geometry tells.
enum class WmTold { kPlaceAndSize, kPlaceOnly, kSizeOnly };

// The normal rectangle is the last one the window had while it was not
// maximized, as the server told it. Window managers configure a maximized
// window before they set its state (fluxbox, icewm) or after (openbox,
// metacity), and a restored one likewise; a normal window may fill its
// monitor's height or width too (a small screen, a size another program
// set). So, axis by axis:
// - a free extent that fills the monitor waits. A newer geometry that fills
//   at least the same axes makes the waiting one the window's own (of a
//   maximize configured before its state, the older was normal);
// - a state that next holds the axis makes the waiting one the maximize's
//   when the last geometry fills every axis it holds, unless a geometry
//   that fills them comes while it holds them (the maximize configured
//   after its state, so what waited was the window's own); when the last
//   geometry does not fill them, what waited was the window's own. A state
//   read once it had changed again holds, at most, what the last geometry
//   changed and filled (a maximize in two steps, fluxbox's), and then only
//   a geometry that leaves the axis as it waited says it was normal;
// - nothing else told while the state holds the window changes it, nor a
//   move of the client within a frame that stays where it was (its edges
//   changed: fluxbox takes its borders away before it sizes a maximize);
// - once freed, the window is where the window manager put it back, or
//   where its next geometry puts it (which replaces the held one).
// Nothing here waits for the program's input or for time.
class NormalPlace {
 public:
  // The program placed the window (not maximized, not minimized).
  void Placed(const RECT& rect);
  // The window manager's geometry of the window: its client rectangle on
  // the screen (a place only, of the size told before; or a size only, with
  // the place the window had when it was read), with what was read beside
  // it: the frame's edges (left, top, right, bottom) as read when the notice
  // was handled, which may be after the frame changed with the geometry, and
  // the usable area of its monitor.
  void Geometry(const RECT& rect, WmTold told, const RECT& frame, const RECT& usable);
  // Its _NET_WM_STATE: the axes it holds the window maximized on; readLate:
  // read once the property had changed again, so held may be a later value.
  void State(int held, bool readLate);

  RECT Normal() const;

 private:
  // One axis of the normal rectangle: its extent, and one that filled the
  // monitor and waits.
  enum class Waiting {
    kNone,
    kFree,       // told while free
    kHeldLast,   // the held window's last: a newer one replaces it
    kUndecided,  // held since: the maximize's unless its geometry comes
  };
  struct Axis {
    LONG from = 0, to = 0;
    Waiting waiting = Waiting::kNone;
    LONG waitFrom = 0, waitTo = 0;
    void Commit(LONG a, LONG b);
    void Wait(LONG a, LONG b, Waiting how);
    void CommitWaiting() { Commit(waitFrom, waitTo); }
  };
  Axis& Of(int axis) { return axis == kWmHorizontal ? horizontal_ : vertical_; }

  Axis horizontal_, vertical_;
  bool told_ = false;  // a geometry was told
  RECT last_{};        // the last geometry told, held or free
  POINT lastOuter_{};  // its frame's top left corner, with the frame read then
  int lastFilled_ = kWmNoAxis;
  int lastChanged_ = kWmNoAxis;  // the axes it changed
  bool steppedLate_ = false;     // held by a state read late, taken as one step
  RECT frame_{};                 // the widest frame told, edge by edge
  LONG width_ = 0, height_ = 0;  // the last size told or placed
  int held_ = kWmNoAxis;
};

}  // namespace pel::zzz_
