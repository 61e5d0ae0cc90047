// A window of ours destroyed by anybody but us: another client destroyed
// it, or the client it had been reparented into went away and the server
// destroyed it with that client's windows (platform-internal).
#pragma once

struct SDL_Window;

namespace pel::video {

// From the server's own notice (DestroyNotify of the window), as it is read,
// so that a window that makes no request (idle, hidden, iconified) is missed
// as surely as one that draws: the program then ends as for a lost display.
// Watched from its making; no longer once the program is about to destroy
// it itself. Nothing under drivers without an X window.
void WatchForLoss(SDL_Window* window);
void StopWatchingForLoss(SDL_Window* window);

// That end ("<program>: its window was destroyed by another client", as
// for a lost display): nothing can be shown any more, and every later
// request on the window would fail (display_lost.cpp).
[[noreturn]] void EndForLostWindow();

}  // namespace pel::video
