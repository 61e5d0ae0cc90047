#include "platform/user/x_events.h"
#include "platform/kernel.h"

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

#include <atomic>
#include <cstdio>
#include <mutex>

namespace pel::video {

XSide XSideOf(SDL_Window* window) {
  if (window == nullptr) return {};
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return {};
  XSide side{info.info.x11.display, info.info.x11.window};
  return side ? side : XSide{};
}

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// SDL keeps one connection; a few leave room for others (a test's own).
constexpr int kDisplays = 4;
constexpr int kHooksPerType = 8;

// Written on the video thread only (under `adding`), read by the
// dispatcher on whichever thread reads the connection: atomic slots filled
// once and never emptied, so a reader sees a prefix of a type's hooks.
struct Hooked {
  std::atomic<Display*> display{nullptr};
  std::atomic<WireToEvent> xlib[LASTEvent] = {};  // Xlib's own converter, once dispatched
  std::atomic<XEventHook> hooks[LASTEvent][kHooksPerType] = {};
};

struct Hooks {
  std::mutex adding;  // never taken by the dispatcher
  Hooked displays[kDisplays];
};

Hooks& H() {
  static Hooks* hooks = new Hooks;  // the dispatcher may run until the end
  return *hooks;
}

Hooked* Find(Display* display) {
  for (Hooked& d : H().displays)
    if (d.display.load(std::memory_order_acquire) == display) return &d;
  return nullptr;
}

Bool Dispatch(Display* display, XEvent* event, xEvent* wire) {
  const int type = wire->u.u.type & 0x7f;
  Hooked* d = Find(display);
  if (d == nullptr || type >= LASTEvent) return False;  // never put in place for it
  const WireToEvent xlib = d->xlib[type].load(std::memory_order_acquire);
  if (xlib == nullptr || !xlib(display, event, wire)) return False;
  for (const std::atomic<XEventHook>& slot : d->hooks[type]) {
    const XEventHook hook = slot.load(std::memory_order_acquire);
    if (hook == nullptr) break;
    if (!hook(*event)) return False;
  }
  return True;
}

// XCloseDisplay calls it: the record is free again (Xlib may hand out the
// same address for a later connection, whose converters are Xlib's own).
int Forget(Display* display, XExtCodes*) {
  Hooks& h = H();
  std::lock_guard<std::mutex> guard(h.adding);
  Hooked* d = Find(display);
  if (d == nullptr) return 0;
  for (int type = 0; type < LASTEvent; ++type) {
    d->xlib[type].store(nullptr);
    for (std::atomic<XEventHook>& slot : d->hooks[type]) slot.store(nullptr);
  }
  d->display.store(nullptr);
  return 0;
}

bool Refuse(const char* why, int type) {
  char line[160];
  std::snprintf(line, sizeof line, "X events: no hook for event type %d: %s\n", type, why);
  OutputDebugStringA(line);
  return false;
}

}  // namespace

bool HookXEvents(Display* display, int type, XEventHook hook) {
  if (display == nullptr || hook == nullptr || type < KeyPress || type > MappingNotify)
    return Refuse("not a core event type", type);
  Hooks& h = H();
  std::lock_guard<std::mutex> guard(h.adding);
  Hooked* d = Find(display);
  if (d == nullptr) {
    for (Hooked& free : h.displays) {
      if (free.display.load() != nullptr) continue;
      d = &free;
      break;
    }
    if (d == nullptr) return Refuse("too many displays", type);
    XExtCodes* codes = XAddExtension(display);  // a local one: only for its close
    if (codes == nullptr) return Refuse("no room on the connection", type);
    XESetCloseDisplay(display, codes->extension, &Forget);
    d->display.store(display, std::memory_order_release);
  }
  std::atomic<XEventHook>* slot = nullptr;
  for (std::atomic<XEventHook>& s : d->hooks[type]) {
    const XEventHook there = s.load();
    if (there == hook) return true;
    if (there == nullptr) {
      slot = &s;
      break;
    }
  }
  if (slot == nullptr) return Refuse("too many hooks", type);
  slot->store(hook, std::memory_order_release);
  if (d->xlib[type].load() == nullptr) {
    // With the display locked no other thread reads an event of the type
    // between the swap and the note of the converter it replaced.
    XLockDisplay(display);
    d->xlib[type].store(XESetWireToEvent(display, type, &Dispatch), std::memory_order_release);
    XUnlockDisplay(display);
  }
  return true;
}

}  // namespace pel::video
