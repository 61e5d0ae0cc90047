// A window of ours destroyed by anybody but us: another client destroyed
// it, or the client it had been reparented into went away and the server
// destroyed it with that client's windows (platform-internal).
#pragma once

struct SDL_Window;

namespace pel::video {

// From the server's own notice (DestroyNotify of the window), as it is read,
// so that a window that makes no request (idle, hidden, iconified) is missed
// as surely as one that draws: the program then ends as for a lost display.
// A notice another client made up (XSendEvent) ends nothing. Every X window
// the layer makes is watched from its making (the device's hidden one
// before a GL context uses it): one already gone then (its notice read
// before, none coming as it went before SDL selected its events, or SDL's
// own requests on it refused) ends the program at once; a round trip. No longer watched once the program is
// about to destroy it itself. Nothing under drivers without an X window.
void WatchForLoss(SDL_Window* window);
void StopWatchingForLoss(SDL_Window* window);

// That end ("<program>: its window was destroyed by another client", as
// for a lost display): nothing can be shown any more, and every later
// request on the window would fail (display_lost.cpp).
[[noreturn]] void EndForLostWindow();

}  // namespace pel::video
