#include "platform/user/x_root_watch.h"
#include "platform/user/video.h"

#include <atomic>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
// For the wire form of an event that a converter takes; its min and max
// macros would hide std's, its BOOL (a byte in the wire forms) Win32's.
#define BOOL XBOOL
#include <X11/Xlibint.h>
#undef BOOL
#undef min
#undef max

namespace pel::zzz_ {
SDL_Window* SdlWindowOf(HWND hwnd);  // sdl_window.cpp
}

namespace pel::video {

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

constexpr int kCounted[] = {CreateNotify, MapNotify, ReparentNotify, DestroyNotify, PropertyNotify};

struct Watch {
  // Video thread only.
  Display* display = nullptr;
  int watchers = 0;
  long selected = 0;  // the root's mask before the first watcher
  // Read by the converters on whichever thread reads the connection.
  WireToEvent converters[LASTEvent] = {};  // the ones wrapped, set before any runs
  std::atomic<unsigned long> root{0};      // 0 while nobody watches
  // The window manager's lists and focus, changed once a window it frames
  // has shown (whose own map is not reported on the root, but its frame's).
  std::atomic<unsigned long> listed[3] = {0, 0, 0};
  std::atomic<unsigned long> changes{0};
};

Watch& W() {
  static Watch* watch = new Watch;  // the converters may run until the end
  return *watch;
}

// Xlib calls it for each event of a counted type it reads, with the
// connection locked: so it makes no request and takes no lock.
Bool CountRootChange(Display* display, XEvent* event, xEvent* wire) {
  Watch& w = W();
  const Bool kept = w.converters[wire->u.u.type & 0x7f](display, event, wire);
  const unsigned long root = w.root.load(std::memory_order_relaxed);
  // Every counted event names the window it was reported on (for a made
  // window, its parent) where XAnyEvent keeps the window.
  if (!kept || root == 0 || event->xany.window != root) return kept;
  bool counted = event->type != PropertyNotify;
  for (const auto& atom : w.listed) counted = counted || event->xproperty.atom == atom.load(std::memory_order_relaxed);
  if (counted) w.changes.fetch_add(1, std::memory_order_relaxed);
  return kept;
}

}  // namespace

RootWatch::RootWatch(HWND owner) {
  if (owner == nullptr || !OnOwnerThread()) return;
  SDL_Window* window = zzz_::SdlWindowOf(owner);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr)
    return;
  Display* display = info.info.x11.display;
  Watch& w = W();
  if (w.display == nullptr) {
    const char* names[3] = {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW"};
    for (int i = 0; i < 3; ++i) w.listed[i].store(XInternAtom(display, names[i], False));
    // Only the video thread reads this connection, so no converter runs
    // before it knows the one it wraps.
    for (const int type : kCounted) w.converters[type] = XESetWireToEvent(display, type, &CountRootChange);
    w.display = display;
  }
  if (w.display != display) return;
  if (w.watchers++ == 0) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    w.selected = XGetWindowAttributes(display, root, &attributes) != 0 ? attributes.your_event_mask : 0;
    w.root.store(root);
    XSelectInput(display, root, w.selected | SubstructureNotifyMask | PropertyChangeMask);
    XFlush(display);
  }
  active_ = true;
}

RootWatch::~RootWatch() {
  if (!active_) return;
  Watch& w = W();
  if (--w.watchers > 0) return;
  XSelectInput(w.display, static_cast<Window>(w.root.load()), w.selected);
  XFlush(w.display);
  w.root.store(0);
}

bool RootWatch::Changed() {
  if (!active_) return false;
  const unsigned long now = W().changes.load(std::memory_order_relaxed);
  if (asked_ && now == seen_) return false;
  asked_ = true;
  seen_ = now;
  return true;
}

}  // namespace pel::video
