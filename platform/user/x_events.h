// The X side of SDL's windows and of its connection, for the layer's X code
// (platform-internal): which display and X window an SDL window is, and the
// events Xlib reads on that connection, as it reads them.
#pragma once

#include <X11/Xlib.h>

struct SDL_Window;

namespace pel::video {

// The connection and X window behind an SDL window; false (both null) for
// no window or one of another driver.
struct XSide {
  Display* display = nullptr;
  ::Window window = 0;
  explicit operator bool() const { return display != nullptr && window != 0; }
};
XSide XSideOf(SDL_Window* window);

// Called for each event of a hooked type as Xlib reads it off the wire,
// before it is queued (and before SDL or anybody sees it), on whichever
// thread reads the connection, with the connection locked: a hook makes no
// request and takes no lock that a thread making requests may hold. It sees
// the event as Xlib's own converter made it (send_event tells one another
// client sent) and as the hooks before it left it, and may change it; false
// drops it: the later hooks and every reader never see it.
using XEventHook = bool (*)(XEvent& event);

// Adds the hook for events of that core type (KeyPress to MappingNotify)
// on the display, after the ones added before; a hook already there stays
// where it is. The first hook of a type puts one dispatcher in Xlib's place
// for that type on that display, which calls Xlib's converter and then the
// hooks in order. Hooks stay until the connection closes. On SDL's
// connection, from the video thread, before events of the type may be read
// that the hook must not miss. False (and a debug line) when there is no
// room for it.
bool HookXEvents(Display* display, int type, XEventHook hook);

}  // namespace pel::video
