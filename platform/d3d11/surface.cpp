#include "platform/d3d11/surface.h"

#include "platform/d3d11/internal.h"

namespace pel::d3d11 {

SDL_Window* WindowSurface(HWND window, const char* what) {
  // Real top-level windows come with the SDL window layer; until then no
  // window has a surface.
  DebugLine("%s: window %p has no drawing surface", what, static_cast<void*>(window));
  return nullptr;
}

}  // namespace pel::d3d11
