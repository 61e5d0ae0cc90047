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
// top, right, bottom) around it, covers the usable area of its monitor: how a
// maximize's own geometry looks, whatever order it comes in.
int AxesFilled(const RECT& client, const RECT& frame, const RECT& usable);

// Window managers tell a maximize's geometry before its state (fluxbox,
// icewm) or after it (openbox, metacity), and a restore likewise. So:
// - no notice that comes while the state holds the window changes the
//   normal rectangle;
// - a free geometry that fills its monitor on some axis waits: a held state
//   on one of those axes next makes it the maximize's, anything else makes
//   it normal (a window the user or the window manager sized to the whole
//   monitor);
// - once freed, the window is where the window manager put it back, or
//   where its next geometry puts it.
// Nothing here waits for the program's input or for time.
class NormalPlace {
 public:
  // The program placed the window (not maximized, not minimized).
  void Placed(const RECT& rect);
  // The window manager's geometry of the window, with AxesFilled of it.
  void Geometry(const RECT& rect, int filled);
  // Its _NET_WM_STATE: the axes it holds the window maximized on.
  void State(int held);

  RECT Normal() const { return waiting_ ? waitingRect_ : normal_; }
  int Held() const { return held_; }

 private:
  void Wait(const RECT& rect, int filled);

  RECT normal_{};
  bool waiting_ = false;  // a free geometry that filled its monitor
  RECT waitingRect_{};
  int waitingFilled_ = kWmNoAxis;
  bool told_ = false;  // a geometry was told
  RECT last_{};        // the last geometry told, held or free
  int lastFilled_ = kWmNoAxis;
  int held_ = kWmNoAxis;
};

}  // namespace pel::zzz_
