/*
 * Reads 32-bit properties whole or not at all, and counts the errors of requests made under a
 * trap. The trap's state is static, since Xlib's error handler is a plain function. The window
 * manager check uses both on a window that may vanish.
 */
#include "platform/user/x_props.h"

#include <X11/Xatom.h>

namespace pel::video {

std::vector<unsigned long> ListProperty(Display* display, ::Window window, Atom name, Atom type, long most) {
  std::vector<unsigned long> items;
  if (name == None) return items;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units: with most at 1, a property of two items leaves after at 4
  // bytes and gives an empty list.
  if (XGetWindowProperty(display, window, name, 0, most, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      actual == type && format == 32 && after == 0 && data != nullptr && count <= static_cast<unsigned long>(most)) {
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
    items.assign(v, v + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

ErrorTrap::ErrorTrap(Display* display) {
  trapped_ = display;
  first_ = NextRequest(display);
  errors_ = 0;
  previous_ = XSetErrorHandler(&Trap);
}

ErrorTrap::~ErrorTrap() {
  // Late errors must arrive while Trap is still installed, or they would reach the previous
  // handler.
  Answered();
  XSetErrorHandler(previous_);
  trapped_ = nullptr;
}

bool ErrorTrap::Failed() {
  Answered();
  return errors_ != 0;
}

// The server answers in order: once the last request sent has its reply,
// every error of the requests before it has been read too.
void ErrorTrap::Answered() {
  if (LastKnownRequestProcessed(trapped_) != NextRequest(trapped_) - 1) XSync(trapped_, False);
}

int ErrorTrap::Trap(Display* display, XErrorEvent* error) {
  // The signed difference survives a wrap of the serial: with first_ at 10, serial 9 gives -1 and
  // is passed on, 10 gives 0 and is counted.
  const bool ours = display == trapped_ && static_cast<long>(error->serial - first_) >= 0;
  if (!ours) return previous_ != nullptr ? previous_(display, error) : 0;
  ++errors_;
  return 0;
}

bool WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const std::vector<unsigned long> named = ListProperty(display, DefaultRootWindow(display), check, XA_WINDOW, 1);
  if (named.size() != 1 || named[0] == 0) return false;
  ErrorTrap trap(display);  // the check window may be gone
  const std::vector<unsigned long> self = ListProperty(display, named[0], check, XA_WINDOW, 1);
  return !trap.Failed() && self.size() == 1 && self[0] == named[0];
}

}  // namespace pel::video
