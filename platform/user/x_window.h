// What SDL does not tell or do for a real window under X11: its own id, the
// frame a reparenting window manager puts around it, and the dialog
// helpers' windows that belong to it (platform-internal).
#pragma once

#include "platform/user/normal_place.h"
#include "platform/win32_types.h"

struct SDL_Window;

namespace pel::video {

// The X window behind an SDL window; 0 under another driver.
unsigned long XWindowOf(SDL_Window* window);

// The window manager's frame around the window as the widths of its edges
// (_NET_FRAME_EXTENTS), in left, top, right and bottom; false when the
// window has none that is known (no window manager, another driver).
bool FrameExtentsOf(SDL_Window* window, RECT& extents);

// Makes the window's position that of its client area for the window
// manager (ICCCM WM_NORMAL_HINTS: static gravity), keeping the other hints;
// a position the program gave is the user's (USPosition, PPosition), while
// a window at the default place has none: the window manager places it. A
// no-op when the hints say so already. Set before the window is mapped, and
// again after a call that may rewrite the hints (SDL claims USPosition for
// every window).
void KeepClientPlace(SDL_Window* window, bool placed);

// Moves the window's client area to (x, y) of the screen; with static
// gravity a window manager reads the request so. False under another
// driver (the caller moves it through SDL).
bool MoveClientTo(SDL_Window* window, int x, int y);

// The X window an X event (an SDL_SYSWMEVENT's message) tells something
// about for the place of one of ours: a notice of its geometry (real, or
// made up by the window manager of a move, ICCCM 4.1.5), of its state, its
// frame or its map; 0 for any other event. A ReparentNotify another client
// sent tells nothing. No request. place: where a notice of its geometry
// put it (kind kNone for the others).
unsigned long WindowNoticed(const void* sysWmMessage, zzz_::PlaceTold& place);

// Reads what the server shows of the window now (a few round trips): its
// client area on the screen and its corner in the parent and on the screen,
// the axes _NET_WM_STATE holds it maximized on and whether it says hidden. False when it could not be read (the window
// went) or when something about it was told while it was read (the reading
// may mix before and after: it is read again once quiet).
bool ReadServerFacts(SDL_Window* window, zzz_::ServerFacts& facts);
// Whether a window manager runs on the window's display (EWMH): then it
// keeps the window's _NET_WM_STATE; without one the state is what SDL set
// before the map, and stays so. A few round trips.
bool WindowManagerKeepsState(SDL_Window* window);
// Keeps made-up ConfigureNotify events from SDL on the window's connection
// (from the first window on): the layer reads the server instead.
void HideMadeUpConfigures(SDL_Window* window);
// Keeps SDL's wake-ups of its own wait from SDL on the window's connection
// (from the first window on), so that none sends the next.
void DropSdlWakeups(SDL_Window* window);

// The frame the window manager will put around the window once it is
// mapped, asked for before (_NET_REQUEST_FRAME_EXTENTS); false when no
// window manager runs (_NET_SUPPORTING_WM_CHECK), it does not offer that, or
// it does not answer within a quarter of a second. managed: whether one
// runs.
bool FrameExtentsBeforeMapping(SDL_Window* window, RECT& extents, bool& managed);
// The frame as soon as the window manager tells it, within a quarter of a
// second.
bool FrameExtentsSoon(SDL_Window* window, RECT& extents);

// Makes the shown top-level windows of a helper process (by its pid on this
// machine: _NET_WM_PID and WM_CLIENT_MACHINE) that belong to no window yet
// transient for the owner, so that a window manager keeps them above it
// (zenity's file dialog does not take --attach). True once one is. Requests
// that fail (a helper window that went meanwhile) are trapped here. Round
// trips for every top-level window: asked again only once the root told of
// a change (RootWatch).
bool TieHelperWindows(SDL_Window* owner, int pid);

// Brings the shown windows that belong to the owner (its dialogs) forward.
void BringForwardDialogs(SDL_Window* owner);

}  // namespace pel::video
