// Drag and drop under X11 only where the program takes files: SDL offers
// Xdnd on every window it makes and acts on every drag message, so that a
// drag never asked for (or another client's malformed one) could reach its
// requests (platform-internal).
#pragma once

struct SDL_Window;

namespace pel::video {

// Offers Xdnd on the window (XdndAware) when it takes files, and withdraws
// it otherwise. The first call also sets up, on SDL's connection, the
// filter that drops drag messages sent to a window that does not take
// files before SDL reads them. Video thread only; nothing under other
// drivers.
void OfferDrops(SDL_Window* window, bool takesFiles);

// Forgets a window that goes.
void ForgetDrops(SDL_Window* window);

}  // namespace pel::video
