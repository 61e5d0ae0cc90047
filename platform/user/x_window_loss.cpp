#include "platform/user/x_window_loss.h"
#include "platform/user/x_events.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <X11/Xlib.h>

namespace pel::video {

namespace {

// Read by the hook on whichever thread reads the connection.
struct Watched {
  std::mutex lock;
  std::vector<::Window> windows;
};

Watched& W() {
  static Watched* watched = new Watched;  // the hook may run until the end
  return *watched;
}

bool IsWatched(::Window window) {
  Watched& w = W();
  std::lock_guard<std::mutex> guard(w.lock);
  return std::find(w.windows.begin(), w.windows.end(), window) != w.windows.end();
}

// Each DestroyNotify as Xlib reads it (an XEventHook: no request; the end
// makes none either).
bool NoteDestroyed(XEvent& event) {
  if (IsWatched(event.xdestroywindow.window)) EndForLostWindow();
  return true;
}

}  // namespace

void WatchForLoss(SDL_Window* window) {
  const XSide side = XSideOf(window);
  if (!side) return;
  Watched& w = W();
  {
    std::lock_guard<std::mutex> guard(w.lock);
    w.windows.push_back(side.window);
  }
  HookXEvents(side.display, DestroyNotify, &NoteDestroyed);
}

void StopWatchingForLoss(SDL_Window* window) {
  const XSide side = XSideOf(window);
  if (!side) return;
  Watched& w = W();
  std::lock_guard<std::mutex> guard(w.lock);
  w.windows.erase(std::remove(w.windows.begin(), w.windows.end(), side.window), w.windows.end());
}

}  // namespace pel::video
