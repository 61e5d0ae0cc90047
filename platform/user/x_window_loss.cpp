#include "platform/user/x_window_loss.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
// For the wire form of an event that a converter takes; its min and max
// macros would hide std's.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace pel::video {

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Read by the converter on whichever thread reads the connection.
struct Watched {
  std::mutex lock;
  std::vector<::Window> windows;
  Display* display = nullptr;
  WireToEvent converter = nullptr;  // Xlib's own, for every DestroyNotify
};

Watched& W() {
  static Watched* watched = new Watched;  // the converter may run until the end
  return *watched;
}

// Xlib calls it for each DestroyNotify it reads, with the connection
// locked: it makes no request. The end itself makes none either.
Bool NoteDestroyed(Display* display, XEvent* event, xEvent* wire) {
  Watched& w = W();
  const Bool converted = w.converter(display, event, wire);
  if (!converted) return converted;
  bool ours = false;
  {
    std::lock_guard<std::mutex> guard(w.lock);
    ours = std::find(w.windows.begin(), w.windows.end(), event->xdestroywindow.window) != w.windows.end();
  }
  if (ours) EndForLostWindow();
  return converted;
}

bool X11Window(SDL_Window* window, Display*& display, ::Window& xwindow) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr && xwindow != 0;
}

}  // namespace

void WatchForLoss(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return;
  Watched& w = W();
  // Only the video thread reads this connection and makes windows, so the
  // converter cannot run before it knows the one it wraps.
  if (w.display == nullptr) {
    w.converter = XESetWireToEvent(display, DestroyNotify, &NoteDestroyed);
    w.display = display;
  }
  if (w.display != display) return;
  std::lock_guard<std::mutex> guard(w.lock);
  w.windows.push_back(xwindow);
}

void StopWatchingForLoss(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return;
  Watched& w = W();
  std::lock_guard<std::mutex> guard(w.lock);
  w.windows.erase(std::remove(w.windows.begin(), w.windows.end(), xwindow), w.windows.end());
}

}  // namespace pel::video
