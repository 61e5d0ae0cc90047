// The X connection of the whole-program checks' own clients (x11_tool,
// x11_rogue): the first error one of its requests causes is kept, where
// Xlib's default handler would print and exit.
#pragma once

#include <X11/Xlib.h>

namespace e2e {

// The first error's code since the connection opened (0: none).
inline int& FirstXError() {
  static int code = 0;
  return code;
}

class XConnection {
 public:
  XConnection() : display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr) XSetErrorHandler(&KeepFirst);
  }
  ~XConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  Display* get() const { return display_; }

 private:
  static int KeepFirst(Display*, XErrorEvent* event) {
    if (FirstXError() == 0) FirstXError() = event->error_code;
    return 0;
  }
  Display* display_;
};

}  // namespace e2e
