// The largest size a top-level window is drawn at. Windows caps a window at
// its largest tracking size, about the screen's; here the cap is the whole
// desktop (every display's bounds together), never above the largest
// surface the GL draws into. Beyond it the software GL on X puts the whole
// window in one image too large for the connection (libxcb aborts at
// 32767 x 32767), and another client may size the window so at any moment.
#include "platform/user/internal.h"
#include "platform/user/video.h"

#include <SDL.h>
#include <SDL_syswm.h>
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

SizeHold::SizeHold(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XGrabServer(display);
  display_ = display;
  // What the window really is now, not what SDL has read of it so far.
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth) == 0)
    return;  // its own window gone: the display's end is on its way
  const int realWidth = static_cast<int>(std::min<unsigned>(width, INT_MAX));
  const int realHeight = static_cast<int>(std::min<unsigned>(height, INT_MAX));
  real_ = SIZE{realWidth, realHeight};
  const SIZE largest = LargestWindowSize();
  if (realWidth <= largest.cx && realHeight <= largest.cy) return;
  within_ = false;
  const int backWidth = std::min<int>(realWidth, largest.cx), backHeight = std::min<int>(realHeight, largest.cy);
  Release();
  SDL_SetWindowSize(window, backWidth, backHeight);
}

void SizeHold::Release() {
  if (display_ == nullptr) return;
  auto* display = static_cast<Display*>(display_);
  display_ = nullptr;
  XUngrabServer(display);
  XFlush(display);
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
