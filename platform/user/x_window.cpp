#include "platform/user/x_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace pel::video {

namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  if (window == nullptr) return false;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
         info.info.x11.display != nullptr && info.info.x11.window != 0;
}

// A property of 32-bit items (longs in Xlib's hands); empty when it is not
// there or not of that type.
std::vector<unsigned long> ListProperty(Display* display, Window window, Atom name, Atom type) {
  std::vector<unsigned long> items;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      actual == type && format == 32 && data != nullptr) {
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
    items.assign(v, v + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

int gTrappedErrors = 0;
int TrapError(Display*, XErrorEvent*) {
  ++gTrappedErrors;
  return 0;
}

}  // namespace

unsigned long XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info{};
  return X11Info(window, info) ? info.info.x11.window : 0;
}

bool FrameExtentsOf(SDL_Window* window, RECT& extents) {
  SDL_SysWMinfo info{};
  if (!X11Info(window, info)) return false;
  Display* display = info.info.x11.display;
  const Atom name = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
  if (name == None) return false;  // no window manager has named it yet
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, info.info.x11.window, name, 0, 4, False, XA_CARDINAL, &type, &format,
                                     &count, &after, &data);
  bool known = false;
  if (got == Success && type == XA_CARDINAL && format == 32 && count == 4 && data != nullptr) {
    // Format 32 comes as longs; the property orders left, right, top, bottom.
    const long* v = reinterpret_cast<const long*>(data);
    bool sane = true;
    for (int i = 0; i < 4; ++i) sane = sane && v[i] >= 0 && v[i] <= 4096;
    if (sane) {
      extents =
          RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[2]), static_cast<LONG>(v[1]), static_cast<LONG>(v[3])};
      known = true;
    }
  }
  if (data != nullptr) XFree(data);
  return known;
}

bool TieHelperWindows(SDL_Window* owner, int pid) {
  SDL_SysWMinfo info{};
  if (!X11Info(owner, info) || pid <= 0) return false;
  Display* display = info.info.x11.display;
  const Window root = DefaultRootWindow(display);
  const Atom pidName = XInternAtom(display, "_NET_WM_PID", False);
  const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
  // The helper's windows may go at any moment: their errors are ours to
  // take, not the program's end.
  XSync(display, False);
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(&TrapError);
  gTrappedErrors = 0;
  // The managed windows where a window manager lists them, else the
  // root's children (no window manager: top-level windows are those).
  std::vector<unsigned long> windows = ListProperty(display, root, clientList, XA_WINDOW);
  if (windows.empty()) {
    Window rootBack = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootBack, &parent, &children, &count) != 0 && children != nullptr) {
      windows.assign(children, children + count);
      XFree(children);
    }
  }
  bool tied = false;
  for (const unsigned long window : windows) {
    const std::vector<unsigned long> owners = ListProperty(display, window, pidName, XA_CARDINAL);
    if (owners.size() != 1 || owners[0] != static_cast<unsigned long>(pid)) continue;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) continue;
    Window already = 0;
    if (XGetTransientForHint(display, window, &already) == 0 || already == 0)
      XSetTransientForHint(display, window, info.info.x11.window);
    tied = true;
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  return tied && gTrappedErrors == 0;
}

void MoveFrameTo(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo info{};
  if (!X11Info(window, info)) return;
  XMoveWindow(info.info.x11.display, info.info.x11.window, x, y);
  XFlush(info.info.x11.display);
}

}  // namespace pel::video
