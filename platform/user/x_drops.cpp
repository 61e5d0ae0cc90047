#include "platform/user/x_drops.h"
#include "platform/user/x_events.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pel::video {

namespace {

// Read by the filter on whichever thread reads the connection.
struct Drops {
  std::mutex lock;
  std::vector<::Window> takingFiles;
  Display* display = nullptr;
  Atom aware = None;
  Atom messages[4] = {None, None, None, None};  // what a target receives
};

Drops& D() {
  static Drops* drops = new Drops;  // the filter may run until the end
  return *drops;
}

// Each client message as Xlib reads it, before it queues it (an XEventHook:
// no request): a drag message to a window that takes no files is dropped.
bool DropUnaskedDrags(XEvent& event) {
  Drops& d = D();
  const Atom type = event.xclient.message_type;
  if (std::find(std::begin(d.messages), std::end(d.messages), type) == std::end(d.messages)) return true;
  std::lock_guard<std::mutex> guard(d.lock);
  return std::find(d.takingFiles.begin(), d.takingFiles.end(), event.xclient.window) != d.takingFiles.end();
}

void InstallFilter(Display* display) {
  Drops& d = D();
  if (d.display != nullptr) return;
  d.aware = XInternAtom(display, "XdndAware", False);
  const char* names[4] = {"XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop"};
  for (int i = 0; i < 4; ++i) d.messages[i] = XInternAtom(display, names[i], False);
  // The atoms are known before the filter may run.
  HookXEvents(display, ClientMessage, &DropUnaskedDrags);
  d.display = display;
}

}  // namespace

void OfferDrops(SDL_Window* window, bool takesFiles) {
  const XSide side = XSideOf(window);
  if (!side) return;
  Display* display = side.display;
  const ::Window xwindow = side.window;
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
  const XSide side = XSideOf(window);
  if (!side) return;
  Drops& d = D();
  std::lock_guard<std::mutex> guard(d.lock);
  d.takingFiles.erase(std::remove(d.takingFiles.begin(), d.takingFiles.end(), side.window), d.takingFiles.end());
}

}  // namespace pel::video
