// The root window's top-level changes on SDL's X connection, counted as Xlib
// reads them (platform-internal): what tells a dialog helper's window may
// have shown, without asking the server.
#pragma once

#include "platform/win32_types.h"

namespace pel::video {

// While one lives, the root of the owner's display reports to SDL's
// connection the windows made, mapped, reparented or destroyed on it and the
// changes of the window manager's client list, besides what SDL selected
// there (restored when the last one goes). Xlib counts them as it reads
// them, with no request of their own. Inert for an owner without an X
// window (another driver, a message-only window) and off the video thread.
class RootWatch {
 public:
  explicit RootWatch(HWND owner);
  ~RootWatch();
  RootWatch(const RootWatch&) = delete;
  RootWatch& operator=(const RootWatch&) = delete;

  bool Active() const { return active_; }
  // True at the first call, then only when the root told of a change since
  // the previous true answer; always false when inert.
  bool Changed();

 private:
  bool active_ = false;
  bool asked_ = false;
  unsigned long seen_ = 0;
};

}  // namespace pel::video
