#include "platform/user/x_window.h"
#include "platform/user/normal_place.h"
#include "platform/user/x_events.h"
#include "platform/kernel.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pel::video {

namespace {

// A property of 32-bit items (longs in Xlib's hands); empty when it is not
// there or not of that type.
std::vector<unsigned long> ListProperty(Display* display, Window window, Atom name, Atom type) {
  std::vector<unsigned long> items;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      actual == type && format == 32 && data != nullptr) {
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
    items.assign(v, v + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

// Requests about other clients' windows, which may go at any moment: their
// errors are the caller's to take, not the program's end. One at a time,
// on the video thread, as every request on SDL's connection.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    errors_ = 0;
    previous_ = XSetErrorHandler(&Trap);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // Whether a request failed so far (waits for the server's answers).
  bool Failed() {
    XSync(display_, False);
    return errors_ != 0;
  }

 private:
  static int Trap(Display*, XErrorEvent*) {
    ++errors_;
    return 0;
  }
  static inline int errors_ = 0;
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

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

// What Xlib or SDL has read already of a window after a notice of it: a
// ConfigureNotify (real, or the window manager's of a move), a change of
// its _NET_WM_STATE.
struct LaterNews {
  bool configure = false, state = false;
};
LaterNews QueuedAfter(Display* display, Window window) {
  struct Search {
    Window window;
    Atom state;
    LaterNews found;
    void Look(const XEvent& e) {
      if (e.type == ConfigureNotify && e.xconfigure.window == window) found.configure = true;
      if (e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == state) found.state = true;
    }
  } search{window, XInternAtom(display, "_NET_WM_STATE", False), {}};
  XEvent unused;
  XCheckIfEvent(
      display, &unused,
      [](Display*, XEvent* queued, XPointer arg) -> Bool {
        reinterpret_cast<Search*>(arg)->Look(*queued);  // under Xlib's lock: no request here
        return False;                                   // none is taken out of the queue
      },
      reinterpret_cast<XPointer>(&search));
  std::vector<SDL_Event> queued(256);
  const int count =
      SDL_PeepEvents(queued.data(), static_cast<int>(queued.size()), SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
  for (int i = 0; i < count; ++i) {
    const SDL_SysWMmsg* msg = queued[i].syswm.msg;
    if (msg != nullptr && msg->subsystem == SDL_SYSWM_X11) search.Look(msg->msg.x11.event);
  }
  return search.found;
}

// The axes the window is maximized on now (_NET_WM_STATE; full screen holds
// both); false when it could not be read (the window went).
bool ReadHeld(Display* display, Window window, int& axes) {
  const Atom vert = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horz = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  const Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  ErrorTrap trap(display);
  const std::vector<unsigned long> state =
      ListProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM);
  if (trap.Failed()) return false;
  axes = zzz_::kWmNoAxis;
  for (const unsigned long a : state) {
    if (a == vert || a == full) axes |= zzz_::kWmVertical;
    if (a == horz || a == full) axes |= zzz_::kWmHorizontal;
  }
  return true;
}

}  // namespace

unsigned long XWindowOf(SDL_Window* window) { return XSideOf(window).window; }

unsigned long NextRequestSerial(SDL_Window* window) {
  const XSide side = XSideOf(window);
  return side ? NextRequest(side.display) : 0;
}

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
// window manager's of a move, ICCCM 4.1.5) reaches only the layer
// (ReadWmNews), addressed to no window SDL knows; one that names another
// window than its addressee comes from no window manager and is dropped.
bool HideMadeUpConfigure(XEvent& event) {
  if (!event.xconfigure.send_event) return true;
  if (event.xconfigure.event != event.xconfigure.window) return false;
  event.xconfigure.event = None;
  return true;
}

// Our windows a window manager has put in a frame, as last told (video
// thread only).
std::unordered_set<unsigned long>& Framed() {
  static std::unordered_set<unsigned long> framed;
  return framed;
}

// The maximized axes last told of each of our windows (video thread only).
std::unordered_map<unsigned long, int>& HeldAsTold() {
  static std::unordered_map<unsigned long, int> held;
  return held;
}

void HideMadeUpConfigures(SDL_Window* window) {
  if (const XSide side = XSideOf(window)) HookXEvents(side.display, ConfigureNotify, &HideMadeUpConfigure);
}

bool ReadWmNews(const void* sysWmMessage, WmNews& news) {
  const auto* msg = static_cast<const SDL_SysWMmsg*>(sysWmMessage);
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& ev = msg->msg.x11.event;
  Display* display = ev.xany.display;
  news.serial = ev.xany.serial;
  if (ev.type == ReparentNotify && ev.xreparent.event == ev.xreparent.window) {
    // Told in the server's order, so that a notice read late is placed by
    // the parent it had when it was sent.
    if (ev.xreparent.parent == DefaultRootWindow(display)) {
      Framed().erase(ev.xreparent.window);
    } else {
      Framed().insert(ev.xreparent.window);
    }
    return false;
  }
  if (ev.type == ConfigureNotify && ev.xconfigure.window != 0 &&
      (ev.xconfigure.event == ev.xconfigure.window || (ev.xconfigure.send_event && ev.xconfigure.event == None))) {
    // A real notice of a window on the root tells where it was then; one
    // in a frame is relative to the frame: where it is on the screen now,
    // which is where it was then unless the window has changed since (a
    // later notice of its geometry, or a change of its state, is in the
    // queue by the time the server answers): then it tells its size only.
    // A made-up one (the window manager's of a move, ICCCM 4.1.5, or any
    // other client's) tells at most a place, believed only where the
    // server has the window, and only while its state is still as told.
    const Window window = ev.xconfigure.window;
    news.moveOnly = ev.xconfigure.send_event != 0;
    int x = ev.xconfigure.x, y = ev.xconfigure.y;
    if (news.moveOnly || Framed().count(window) != 0) {
      Window child = 0;
      ErrorTrap trap(display);
      if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) || trap.Failed())
        return false;
      const LaterNews later = QueuedAfter(display, window);
      int held = zzz_::kWmNoAxis;
      const bool stateChanged = later.state && (!ReadHeld(display, window, held) || held != HeldAsTold()[window]);
      if (news.moveOnly && stateChanged) return false;
      news.sizeOnly = !news.moveOnly && (later.configure || stateChanged);
    }
    if (news.moveOnly && (x != ev.xconfigure.x || y != ev.xconfigure.y)) return false;
    news.window = window;
    news.geometry = true;
    news.rect = RECT{x, y, x + ev.xconfigure.width, y + ev.xconfigure.height};
    return true;
  }
  if (ev.type == PropertyNotify && ev.xproperty.atom == XInternAtom(display, "_NET_WM_STATE", False)) {
    // Read later than the server sent the notice: with a later change
    // queued, this is that change's value, which holds from here on.
    if (!ReadHeld(display, ev.xproperty.window, news.held)) return false;
    news.window = ev.xproperty.window;
    news.state = true;
    news.readLate = QueuedAfter(display, news.window).state;
    HeldAsTold()[news.window] = news.held;
    return true;
  }
  return false;
}

bool FrameExtentsBeforeMapping(SDL_Window* window, RECT& extents, bool& managed) {
  managed = false;
  const XSide side = XSideOf(window);
  if (!side) return false;
  Display* display = side.display;
  const Window root = DefaultRootWindow(display);
  // A window manager runs when the root names its check window and that
  // window names itself: one that has exited leaves the root's list behind.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const std::vector<unsigned long> named = ListProperty(display, root, check, XA_WINDOW);
  if (named.size() != 1 || named[0] == 0) return false;
  {
    ErrorTrap trap(display);  // the check window may be gone
    const std::vector<unsigned long> self = ListProperty(display, named[0], check, XA_WINDOW);
    if (trap.Failed() || self.size() != 1 || self[0] != named[0]) return false;
  }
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
