// Window surfaces for swap chains: what the window layer knows of an HWND.
#pragma once

#include "platform/win32_types.h"

struct SDL_Window;

namespace pel::d3d11 {

// The SDL window of a live top-level window, or null (with a debug line
// naming `what`). Looked up at every use, so a destroyed window is never
// drawn to.
SDL_Window* WindowSurface(HWND window, const char* what);

}  // namespace pel::d3d11
