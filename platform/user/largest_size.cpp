// The largest size a top-level window is drawn at. Windows caps a window at
// its largest tracking size, about the screen's; here the cap is the whole
// desktop (every display's bounds together), never above the largest
// surface the GL draws into. Beyond it the software GL on X puts the whole
// window in one image too large for the connection (libxcb aborts at
// 32767 x 32767), and another client may size the window so at any moment.
#include "platform/user/internal.h"
#include "platform/user/video.h"
#include "platform/user/x_events.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <climits>

using namespace pel::zzz_;

namespace {

std::atomic<int> gLargestSurface{0};  // 0: not known yet

// The off-screen driver's display is a made-up one: no desktop caps it.
bool RealDesktop() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

}  // namespace

namespace pel::video {

void NoteLargestSurface(int side) { gLargestSurface.store(side > 0 ? side : 0); }

SIZE LargestWindowSize() {
  SIZE largest{INT_MAX, INT_MAX};
  if (Started() && RealDesktop()) {
    SDL_Rect desktop{};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        if (desktop.w == 0)
          desktop = bounds;
        else
          SDL_UnionRect(&desktop, &bounds, &desktop);
      }
    }
    if (desktop.w > 0 && desktop.h > 0) largest = SIZE{desktop.w, desktop.h};
  }
  if (const int side = gLargestSurface.load(); side > 0)
    largest = SIZE{std::min<LONG>(largest.cx, side), std::min<LONG>(largest.cy, side)};
  return largest;
}

namespace {

// Whether a ConfigureNotify for the window has come in and waits for SDL to
// read it; looks only at what the connection holds, no request.
struct ConfigureSought {
  ::Window window;
  bool found;
};

Bool NoteConfigure(Display*, XEvent* event, XPointer arg) {
  auto* sought = reinterpret_cast<ConfigureSought*>(arg);
  if (event->type == ConfigureNotify && event->xconfigure.window == sought->window) sought->found = true;
  return False;  // leaves every event where it is
}

}  // namespace

void MendWindowSize(SDL_Window* window) {
  const XSide side = XSideOf(window);
  if (!side) return;
  Display* display = side.display;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(display, side.window, &root, &x, &y, &width, &height, &border, &depth) == 0)
    return;  // its own window gone: the display's end is on its way
  const int realWidth = static_cast<int>(std::min<unsigned>(width, INT_MAX));
  const int realHeight = static_cast<int>(std::min<unsigned>(height, INT_MAX));
  const SIZE largest = LargestWindowSize();
  if (realWidth > largest.cx || realHeight > largest.cy) {
    SDL_SetWindowSize(window, std::min<int>(realWidth, largest.cx), std::min<int>(realHeight, largest.cy));
    return;
  }
  int sdlWidth = 0, sdlHeight = 0;
  SDL_GetWindowSize(window, &sdlWidth, &sdlHeight);
  if (sdlWidth == realWidth && sdlHeight == realHeight) return;
  ConfigureSought sought{side.window, false};
  XEvent unused;
  XCheckIfEvent(display, &unused, &NoteConfigure, reinterpret_cast<XPointer>(&sought));
  if (sought.found) return;  // SDL reads the new size with its next events
  // SDL holds a size the window never took (one the window manager refused
  // answers no event): it is told the real one, which changes nothing on
  // the server and tells the window its size.
  SDL_SetWindowSize(window, realWidth, realHeight);
}

}  // namespace pel::video

namespace pel::zzz_ {

bool CapToLargestSize(RECT& next) {
  const SIZE largest = pel::video::LargestWindowSize();
  const bool beyond = next.right - next.left > largest.cx || next.bottom - next.top > largest.cy;
  next.right = next.left + std::min(next.right - next.left, largest.cx);
  next.bottom = next.top + std::min(next.bottom - next.top, largest.cy);
  return beyond;
}

void SizeSdlLikeRecord(Window& w) {
  if (w.sdl != nullptr && VideoOnThisThread())
    SDL_SetWindowSize(w.sdl, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
}

}  // namespace pel::zzz_
