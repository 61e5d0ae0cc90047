/*
 * Finds the X window behind an SDL window, reads the border widths a window manager has published
 * for it, and moves it. Each call first goes through the same lookup, so a null window or one of
 * another driver gives 0, false or no effect. Nothing is kept between calls.
 */
#include "platform/user/x_frame.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pel::video {

namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  if (window == nullptr) return false;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
         info.info.x11.display != nullptr && info.info.x11.window != 0;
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
      // RECT runs left, top, right, bottom, so the middle two change places: 1, 2, 30, 4 gives top
      // 30 and right 2.
      extents =
          RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[2]), static_cast<LONG>(v[1]), static_cast<LONG>(v[3])};
      known = true;
    }
  }
  // Xlib can hand back data even when the type or count is refused above, so it is freed on either
  // path.
  if (data != nullptr) XFree(data);
  return known;
}

void MoveFrameTo(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo info{};
  if (!X11Info(window, info)) return;
  XMoveWindow(info.info.x11.display, info.info.x11.window, x, y);
  XFlush(info.info.x11.display);
}

}  // namespace pel::video
