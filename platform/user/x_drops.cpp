#include "platform/user/x_drops.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// For the wire form of an event that a converter takes; its min and max
// macros would hide std's.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace pel::video {

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Read by the filter on whichever thread reads the connection.
struct Drops {
  std::mutex lock;
  std::vector<::Window> takingFiles;
  Display* display = nullptr;
  WireToEvent converter = nullptr;  // Xlib's own, for every client message
  Atom aware = None;
  Atom messages[4] = {None, None, None, None};  // what a target receives
};

Drops& D() {
  static Drops* drops = new Drops;  // the filter may run until the end
  return *drops;
}

// Xlib calls it for each client message it reads, before it queues it: a
// false answer drops the message. Runs with the connection locked, so it
// makes no request.
Bool DropUnaskedDrags(Display* display, XEvent* event, xEvent* wire) {
  Drops& d = D();
  if (!d.converter(display, event, wire)) return False;
  const Atom type = event->xclient.message_type;
  if (std::find(std::begin(d.messages), std::end(d.messages), type) == std::end(d.messages)) return True;
  std::lock_guard<std::mutex> guard(d.lock);
  return std::find(d.takingFiles.begin(), d.takingFiles.end(), event->xclient.window) != d.takingFiles.end() ? True
                                                                                                             : False;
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

void InstallFilter(Display* display) {
  Drops& d = D();
  if (d.display != nullptr) return;
  d.aware = XInternAtom(display, "XdndAware", False);
  const char* names[4] = {"XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop"};
  for (int i = 0; i < 4; ++i) d.messages[i] = XInternAtom(display, names[i], False);
  // Only the video thread reads this connection, so the filter cannot run
  // before it knows the converter it wraps.
  d.converter = XESetWireToEvent(display, ClientMessage, &DropUnaskedDrags);
  d.display = display;
}

}  // namespace

void OfferDrops(SDL_Window* window, bool takesFiles) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return;
  InstallFilter(display);
  Drops& d = D();
  if (d.display != display) return;
  {
    std::lock_guard<std::mutex> guard(d.lock);
    auto it = std::find(d.takingFiles.begin(), d.takingFiles.end(), xwindow);
    if (takesFiles && it == d.takingFiles.end()) d.takingFiles.push_back(xwindow);
    if (!takesFiles && it != d.takingFiles.end()) d.takingFiles.erase(it);
  }
  if (takesFiles) {
    const unsigned long version = 5;  // the newest SDL reads
    XChangeProperty(display, xwindow, d.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
  } else {
    XDeleteProperty(display, xwindow, d.aware);
  }
  XFlush(display);
}

void ForgetDrops(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return;
  Drops& d = D();
  std::lock_guard<std::mutex> guard(d.lock);
  d.takingFiles.erase(std::remove(d.takingFiles.begin(), d.takingFiles.end(), xwindow), d.takingFiles.end());
}

}  // namespace pel::video
