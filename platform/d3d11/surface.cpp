/*
 * Looks up a window handle's record and hands back its raw SDL pointer, which nothing here keeps
 * alive after the return.
 */
#include "platform/d3d11/surface.h"

#include "platform/d3d11/internal.h"
#include "platform/user/internal.h"

namespace pel::d3d11 {

SDL_Window* WindowSurface(HWND window, const char* what) {
  std::shared_ptr<pel::zzz_::Window> w = pel::zzz_::FindWindowRec(window);
  if (!w || w->sdl == nullptr) {
    DebugLine("%s: window %p is not a live top-level window", what, static_cast<void*>(window));
    return nullptr;
  }
  return w->sdl;
}

}  // namespace pel::d3d11
