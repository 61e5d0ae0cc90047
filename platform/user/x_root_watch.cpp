#include "platform/user/x_root_watch.h"
#include "platform/user/internal.h"
#include "platform/user/video.h"
#include "platform/user/x_events.h"

#include <atomic>

#include <X11/Xlib.h>

namespace pel::video {

namespace {

constexpr int kCounted[] = {CreateNotify, MapNotify, ReparentNotify, DestroyNotify, PropertyNotify};

struct Watch {
  // Video thread only.
  Display* display = nullptr;
  int watchers = 0;
  long selected = 0;  // the root's mask before the first watcher
  // Read by the hook on whichever thread reads the connection.
  std::atomic<unsigned long> root{0};  // 0 while nobody watches
  // The window manager's lists and focus, changed once a window it frames
  // has shown (whose own map is not reported on the root, but its frame's).
  std::atomic<unsigned long> listed[3] = {0, 0, 0};
  std::atomic<unsigned long> changes{0};
};

Watch& W() {
  static Watch* watch = new Watch;  // the hook may run until the end
  return *watch;
}

// Each event of a counted type as Xlib reads it (an XEventHook: no request,
// no lock).
bool CountRootChange(XEvent& event) {
  Watch& w = W();
  const unsigned long root = w.root.load(std::memory_order_relaxed);
  // Every counted event names the window it was reported on (for a made
  // window, its parent) where XAnyEvent keeps the window.
  if (root == 0 || event.xany.window != root) return true;
  bool counted = event.type != PropertyNotify;
  for (const auto& atom : w.listed) counted = counted || event.xproperty.atom == atom.load(std::memory_order_relaxed);
  if (counted) w.changes.fetch_add(1, std::memory_order_relaxed);
  return true;
}

}  // namespace

RootWatch::RootWatch(HWND owner) {
  if (owner == nullptr || !OnOwnerThread()) return;
  const XSide side = XSideOf(zzz_::SdlWindowOf(owner));
  if (!side) return;
  Display* display = side.display;
  Watch& w = W();
  if (w.display == nullptr) {
    const char* names[3] = {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW"};
    for (int i = 0; i < 3; ++i) w.listed[i].store(XInternAtom(display, names[i], False));
    for (const int type : kCounted) HookXEvents(display, type, &CountRootChange);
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
