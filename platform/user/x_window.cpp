#include "platform/user/x_window.h"
#include "platform/user/x_events.h"
#include "platform/user/x_props.h"
#include "platform/kernel.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace pel::video {

namespace {

// The top-level windows on screen: those a window manager lists, else the
// root's children (without one, the top-level windows are those).
std::vector<Window> ShownTopLevels(Display* display) {
  const Window root = DefaultRootWindow(display);
  std::vector<Window> windows;
  for (const unsigned long w : ListProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW))
    windows.push_back(static_cast<Window>(w));
  if (windows.empty()) {
    Window rootBack = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootBack, &parent, &children, &count) != 0 && children != nullptr) {
      windows.assign(children, children + count);
      XFree(children);
    }
  }
  std::vector<Window> shown;
  for (const Window w : windows) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, w, &attributes) != 0 && attributes.map_state == IsViewable) shown.push_back(w);
  }
  return shown;
}

// Whether the window's WM_CLIENT_MACHINE names this host.
bool OnMachine(Display* display, Window window, const char* host) {
  XTextProperty machine{};
  if (XGetWMClientMachine(display, window, &machine) == 0 || machine.value == nullptr) return false;
  const bool ours = machine.format == 8 && machine.encoding == XA_STRING &&
                    std::string(reinterpret_cast<const char*>(machine.value), machine.nitems) == host;
  XFree(machine.value);
  return ours;
}

// The atoms a notice is told by, interned once per connection (Xlib keeps
// them after the first round trip).
struct PlaceAtoms {
  Atom state, frame, wmState, vert, horz, full, hidden;
};
const PlaceAtoms& PlaceAtomsOf(Display* display) {
  static Display* of = nullptr;
  static PlaceAtoms atoms{};
  if (of != display) {
    atoms = PlaceAtoms{XInternAtom(display, "_NET_WM_STATE", False),
                       XInternAtom(display, "_NET_FRAME_EXTENTS", False),
                       XInternAtom(display, "WM_STATE", False),
                       XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                       XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False),
                       XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False),
                       XInternAtom(display, "_NET_WM_STATE_HIDDEN", False)};
    of = display;
  }
  return atoms;
}

// The window an event tells of for its place (see WindowNoticed).
Window NoticedIn(const XEvent& e, const PlaceAtoms& atoms) {
  switch (e.type) {
    case ConfigureNotify:
      // The layer's hook addresses a made-up notice to no window (None).
      return e.xconfigure.event == e.xconfigure.window || (e.xconfigure.send_event && e.xconfigure.event == None)
                 ? e.xconfigure.window
                 : 0;
    case PropertyNotify:
      return e.xproperty.atom == atoms.state || e.xproperty.atom == atoms.frame || e.xproperty.atom == atoms.wmState
                 ? e.xproperty.window
                 : 0;
    case MapNotify:
      return e.xmap.event == e.xmap.window ? e.xmap.window : 0;
    case UnmapNotify:
      return e.xunmap.event == e.xunmap.window ? e.xunmap.window : 0;
    case ReparentNotify:
      return !e.xreparent.send_event && e.xreparent.event == e.xreparent.window ? e.xreparent.window : 0;
    default:
      return 0;
  }
}

// Whether Xlib has queued a notice of the window sent once the server had
// taken the request of that serial or a later one. No request.
bool NoticedSince(Display* display, Window window, unsigned long serial) {
  struct Search {
    Window window;
    unsigned long serial;
    const PlaceAtoms* atoms;
    bool found;
  } search{window, serial, &PlaceAtomsOf(display), false};
  XEvent unused;
  XCheckIfEvent(
      display, &unused,
      [](Display*, XEvent* queued, XPointer arg) -> Bool {
        // Under Xlib's lock: no request here.
        auto* s = reinterpret_cast<Search*>(arg);
        if (NoticedIn(*queued, *s->atoms) == s->window && static_cast<long>(queued->xany.serial - s->serial) >= 0)
          s->found = true;
        return False;  // none is taken out of the queue
      },
      reinterpret_cast<XPointer>(&search));
  return search.found;
}

}  // namespace

unsigned long XWindowOf(SDL_Window* window) { return XSideOf(window).window; }

bool FrameExtentsOf(SDL_Window* window, RECT& extents) {
  const XSide side = XSideOf(window);
  if (!side) return false;
  Display* display = side.display;
  const Atom name = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
  if (name == None) return false;  // no window manager has named it yet
  // The property orders left, right, top, bottom.
  const std::vector<unsigned long> v = ListProperty(display, side.window, name, XA_CARDINAL);
  if (v.size() != 4) return false;
  for (const unsigned long edge : v)
    if (edge > 4096) return false;
  extents = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[2]), static_cast<LONG>(v[1]), static_cast<LONG>(v[3])};
  return true;
}

bool TieHelperWindows(SDL_Window* owner, int pid) {
  const XSide side = XSideOf(owner);
  if (!side || pid <= 0) return false;
  Display* display = side.display;
  const Atom pidName = XInternAtom(display, "_NET_WM_PID", False);
  // A pid names a process on one machine only (EWMH): the window's
  // WM_CLIENT_MACHINE must be ours too.
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return false;
  ErrorTrap trap(display);
  bool tied = false;
  for (const Window window : ShownTopLevels(display)) {
    const std::vector<unsigned long> owners = ListProperty(display, window, pidName, XA_CARDINAL);
    if (owners.size() != 1 || owners[0] != static_cast<unsigned long>(pid) || !OnMachine(display, window, host))
      continue;
    Window already = 0;
    if (XGetTransientForHint(display, window, &already) == 0 || already == 0)
      XSetTransientForHint(display, window, side.window);
    tied = true;
  }
  return tied && !trap.Failed();
}

void BringForwardDialogs(SDL_Window* owner) {
  const XSide side = XSideOf(owner);
  if (!side) return;
  Display* display = side.display;
  const Window root = DefaultRootWindow(display);
  const Atom activate = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  ErrorTrap trap(display);
  for (const Window window : ShownTopLevels(display)) {
    Window belongsTo = 0;
    if (XGetTransientForHint(display, window, &belongsTo) == 0 || belongsTo != side.window) continue;
    // Asked of the window manager as a pager asks (EWMH), so that it is not
    // taken for a program stealing the focus; without one, raised outright.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = activate;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XRaiseWindow(display, window);
  }
}

void KeepClientPlace(SDL_Window* window, bool placed) {
  const XSide side = XSideOf(window);
  if (!side) return;
  Display* display = side.display;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long given = 0;
  if (XGetWMNormalHints(display, side.window, hints, &given) == 0) hints->flags = 0;
  const long position = USPosition | PPosition;
  const long wanted = PWinGravity | (placed ? position : 0);
  if ((hints->flags & (position | PWinGravity)) != wanted || hints->win_gravity != StaticGravity) {
    hints->flags = (hints->flags & ~position) | wanted;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display, side.window, hints);
    XFlush(display);
  }
  XFree(hints);
}

bool MoveClientTo(SDL_Window* window, int x, int y) {
  const XSide side = XSideOf(window);
  if (!side) return false;
  // SDL moves by the frame's top-left corner (it takes the frame's edges
  // off), which is right only for north-west gravity.
  KeepClientPlace(window, true);
  XMoveWindow(side.display, side.window, x, y);
  XFlush(side.display);
  return true;
}

// Each ConfigureNotify as Xlib reads it (an XEventHook: no request). SDL
// takes a notice for the window it is addressed to (event), and would take a
// made-up notice's place and size as that window's (and draw at a size
// another client claims). A made-up notice of a window about itself (the
// window manager's of a move, ICCCM 4.1.5) reaches only the layer, addressed
// to no window SDL knows, as a sign that the window may have moved; one that
// names another window than its addressee comes from no window manager and
// is dropped.
bool HideMadeUpConfigure(XEvent& event) {
  if (!event.xconfigure.send_event) return true;
  if (event.xconfigure.event != event.xconfigure.window) return false;
  event.xconfigure.event = None;
  return true;
}

void HideMadeUpConfigures(SDL_Window* window) {
  if (const XSide side = XSideOf(window)) HookXEvents(side.display, ConfigureNotify, &HideMadeUpConfigure);
}

namespace {

std::atomic<Atom> gSdlWakeup{None};

// Each client message as Xlib reads it (an XEventHook: no request). SDL
// ends its own wait for events with a made-up client message to its window,
// sent on a second connection, whenever an event is queued while it waits.
// An X event it reads inside that wait queues one too (its
// SDL_SYSWMEVENT), the wake-up itself included: read there, each wake-up
// sends the next. Under load every one comes back while SDL waits again,
// and the program writes to the server without end. The bytes on the wire
// end the wait already; the message is dropped before anyone reads it.
bool DropSdlWakeup(XEvent& event) {
  return !(event.xclient.send_event && event.xclient.message_type == gSdlWakeup.load(std::memory_order_relaxed));
}

}  // namespace

void DropSdlWakeups(SDL_Window* window) {
  const XSide side = XSideOf(window);
  if (!side || gSdlWakeup.load() != None) return;
  const Atom wakeup = XInternAtom(side.display, "_SDL_WAKEUP", True);
  if (wakeup == None) return;  // an SDL that sends none
  // The atom is known before the hook may run.
  gSdlWakeup.store(wakeup);
  HookXEvents(side.display, ClientMessage, &DropSdlWakeup);
}

unsigned long WindowNoticed(const void* sysWmMessage, zzz_::PlaceTold& place) {
  place = zzz_::PlaceTold{};
  const auto* msg = static_cast<const SDL_SysWMmsg*>(sysWmMessage);
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& e = msg->msg.x11.event;
  const Window noticed = NoticedIn(e, PlaceAtomsOf(e.xany.display));
  if (noticed == 0) return 0;
  if (e.type == ConfigureNotify) {
    const XConfigureEvent& c = e.xconfigure;
    place.kind = c.send_event ? zzz_::PlaceTold::kOnScreen : zzz_::PlaceTold::kInParent;
    place.corner = POINT{c.x, c.y};
    place.size = SIZE{c.width, c.height};
  } else if (e.type == ReparentNotify) {
    place.kind = zzz_::PlaceTold::kInParent;
    place.corner = POINT{e.xreparent.x, e.xreparent.y};
  }
  return noticed;
}

bool ReadServerFacts(SDL_Window* window, zzz_::ServerFacts& facts) {
  const XSide side = XSideOf(window);
  if (!side) return false;
  Display* display = side.display;
  const PlaceAtoms& atoms = PlaceAtomsOf(display);
  ErrorTrap trap(display);  // the window may have been destroyed by another client
  const unsigned long first = NextRequest(display);
  Window root = 0, child = 0;
  int px = 0, py = 0, x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(display, side.window, &root, &px, &py, &width, &height, &border, &depth) == 0 ||
      XTranslateCoordinates(display, side.window, root, 0, 0, &x, &y, &child) == 0)
    return false;
  const std::vector<unsigned long> state = ListProperty(display, side.window, atoms.state, XA_ATOM);
  if (trap.Failed() || NoticedSince(display, side.window, first)) return false;
  facts.client = RECT{x, y, x + static_cast<LONG>(width), y + static_cast<LONG>(height)};
  const int b = static_cast<int>(border);
  facts.inParent = POINT{px, py};
  facts.onScreen = POINT{x - b, y - b};
  facts.held = zzz_::kWmNoAxis;
  facts.hidden = false;
  for (const unsigned long a : state) {
    if (a == atoms.vert || a == atoms.full) facts.held |= zzz_::kWmVertical;
    if (a == atoms.horz || a == atoms.full) facts.held |= zzz_::kWmHorizontal;
    facts.hidden = facts.hidden || a == atoms.hidden;
  }
  return true;
}

bool WindowManagerKeepsState(SDL_Window* window) {
  const XSide side = XSideOf(window);
  return side && WindowManagerRuns(side.display);
}

bool FrameExtentsBeforeMapping(SDL_Window* window, RECT& extents, bool& managed) {
  managed = false;
  const XSide side = XSideOf(window);
  if (!side) return false;
  Display* display = side.display;
  const Window root = DefaultRootWindow(display);
  if (!WindowManagerRuns(display)) return false;
  managed = true;
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  bool offered = false;
  for (const unsigned long a : ListProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM))
    offered = offered || a == request;
  if (!offered) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = side.window;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // The answer is the property, set by the window manager in its own time;
  // one that lists the request may still leave it unanswered (fluxbox).
  if (FrameExtentsSoon(window, extents)) return true;
  OutputDebugStringA("GetFrameExtents: the window manager did not tell the frame before mapping\n");
  return false;
}

bool FrameExtentsSoon(SDL_Window* window, RECT& extents) {
  const XSide side = XSideOf(window);
  if (!side) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  for (;;) {
    XSync(side.display, False);
    if (FrameExtentsOf(window, extents)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    SDL_Delay(5);
  }
}

}  // namespace pel::video
