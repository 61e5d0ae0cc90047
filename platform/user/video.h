// SDL video for real windows and the Direct3D device (platform-internal).
//
// Video starts lazily, on the first thread that makes a real window or the
// device, so that message-only windows and headless programs never need a
// display. Every real window and the device belong to that one thread: SDL
// and the shared GL context are not used from two threads.
#pragma once

#include "platform/win32_types.h"

struct SDL_Window;

namespace pel::video {

// Starts SDL video on the calling thread the first time (signal handlers
// left alone, SDL_QUIT ignored) and sets the GL attributes that every window
// and the device's hidden window share: core 4.5, RGBA 8/8/8 with alpha 0,
// double buffer, no depth or stencil (rendering goes to framebuffer objects),
// so that one context can be made current on any of them.
//
// True when video runs and the calling thread owns it. Otherwise false with
// one debug line naming `caller` and a last error:
// - ERROR_DEVICE_NOT_AVAILABLE when video cannot start (no display);
// - ERROR_ACCESS_DENIED when another thread owns video.
bool Acquire(const char* caller);

// Under the X11 driver, makes a lost display connection end the program
// (pel::SetDisplayLostHook), and so does an X protocol error that nothing
// traps. Called once video has started.
void WatchForLostDisplay();

// The dialog helpers the layer runs on the display (zenity): when the
// display is lost to the program they are ended with it, since one whose
// display is still there would stay on screen. Unlisted before the process
// is reaped, so that a listed number never names another process. False
// when too many run to list one more.
bool ListDisplayHelper(int pid);
void UnlistDisplayHelper(int pid);

// The X window of a window's top-level window, 0 when it has none (another
// video driver, a message-only window): the dialog helpers are made
// transient for it.
unsigned long XWindowOf(HWND hwnd);

// Makes the shown windows of a dialog helper (by its pid, on this machine)
// transient for the owner's top-level window where the helper did not; true
// once one is. Video thread only; it costs round trips, so it is asked while
// a RootWatch on the owner tells of changes.
bool TieHelperWindows(HWND owner, int pid);

// The largest size a top-level window is drawn at: the whole desktop (the
// union of the displays' bounds; no bound under the off-screen driver),
// never above the largest surface side the device noted. Sizes beyond it
// are brought back to it, from the program and from other clients alike.
SIZE LargestWindowSize();
void NoteLargestSurface(int side);

// After a present found the driver's surface at another size than the
// one SDL holds for the window: reads the real window's size (a round trip,
// only then) and brings back a size beyond the largest one, or tells SDL a
// size it never read. Nothing under drivers without a real window.
void MendWindowSize(SDL_Window* window);

// Whether video has started (on any thread).
bool Started();

// Whether video has started and the calling thread owns it.
bool OnOwnerThread();

// Whether video runs on an X display (SDL's X11 driver, XWayland's too):
// the dialog helpers are then put on the same display.
bool OnX11();

// The device keeps its GL context current on the window it presented to
// last; a window is destroyed only after the device has let go of it. The
// device sets the one handler, the window layer calls SurfaceGoing just
// before it destroys a window's SDL window (on the video thread).
using SurfaceHandler = void (*)(SDL_Window* window);
void SetSurfaceGoingHandler(SurfaceHandler handler);
void SurfaceGoing(SDL_Window* window);

}  // namespace pel::video
