// What SDL does not tell or do for a real window under X11: its own id, the
// frame a reparenting window manager puts around it, and the dialog
// helpers' windows that belong to it (platform-internal).
#pragma once

#include "platform/win32_types.h"

struct SDL_Window;

namespace pel::video {

// The X window behind an SDL window; 0 under another driver.
unsigned long XWindowOf(SDL_Window* window);

// The window manager's frame around the window as the widths of its edges
// (_NET_FRAME_EXTENTS), in left, top, right and bottom; false when the
// window has none that is known (no window manager, another driver).
bool FrameExtentsOf(SDL_Window* window, RECT& extents);

// Asks for the window's frame to go with its top-left corner at (x, y) of
// the screen: a window manager reads a move of a framed window so
// (ICCCM, north-west gravity), and SDL makes up for the frame the same way.
void MoveFrameTo(SDL_Window* window, int x, int y);

// Makes the shown top-level windows of a helper process (by its pid on this
// machine: _NET_WM_PID and WM_CLIENT_MACHINE) that belong to no window yet
// transient for the owner, so that a window manager keeps them above it (zenity's file dialog does not take --attach). True
// once one is. Requests that fail (a helper window that went meanwhile)
// are trapped here.
bool TieHelperWindows(SDL_Window* owner, int pid);

// Brings the shown windows that belong to the owner (its dialogs) forward.
void BringForwardDialogs(SDL_Window* owner);

}  // namespace pel::video
