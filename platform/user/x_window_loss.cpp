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
// makes none either). Only the server's own notice tells a window went:
// another client may send one made up (send_event) about any window.
bool NoteDestroyed(XEvent& event) {
  if (!event.xdestroywindow.send_event && IsWatched(event.xdestroywindow.window)) EndForLostWindow();
  return true;
}

// The server's notice that the window went, already read into the queue.
Bool IsDestroyNotice(Display*, XEvent* event, XPointer window) {
  return event->type == DestroyNotify && !event->xdestroywindow.send_event &&
                 event->xdestroywindow.window == *reinterpret_cast<::Window*>(window)
             ? True
             : False;
}

// While a new window is checked (video thread): the errors that name it,
// SDL's own requests on it among them, are the sign it is gone; any other
// goes on to the handler before.
::Window gChecked = 0;
bool gCheckedFailed = false;
XErrorHandler gBeforeCheck = nullptr;

int NoteCheckedError(Display* display, XErrorEvent* error) {
  if (error->resourceid == gChecked) {
    gCheckedFailed = true;
    return 0;
  }
  return gBeforeCheck != nullptr ? gBeforeCheck(display, error) : 0;
}

// Whether the window is there, once every request made on it so far is
// answered: a round trip.
bool StillThere(Display* display, ::Window window) {
  gChecked = window;
  gCheckedFailed = false;
  gBeforeCheck = XSetErrorHandler(&NoteCheckedError);
  XWindowAttributes attributes{};
  const bool there = XGetWindowAttributes(display, window, &attributes) != 0;
  XSetErrorHandler(gBeforeCheck);
  gChecked = 0;
  return there && !gCheckedFailed;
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
  // The window may have gone already: with its notice read before the hook
  // was there, or none coming at all when it went before SDL selected its
  // structure events. One there after the round trip tells every later end.
  const bool there = StillThere(side.display, side.window);
  ::Window xwindow = side.window;
  XEvent notice;
  if (!there || XCheckIfEvent(side.display, &notice, &IsDestroyNotice, reinterpret_cast<XPointer>(&xwindow)) == True)
    EndForLostWindow();
}

void StopWatchingForLoss(SDL_Window* window) {
  const XSide side = XSideOf(window);
  if (!side) return;
  Watched& w = W();
  std::lock_guard<std::mutex> guard(w.lock);
  w.windows.erase(std::remove(w.windows.begin(), w.windows.end(), side.window), w.windows.end());
}

}  // namespace pel::video
