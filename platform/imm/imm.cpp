// The input method's composition window over SDL's text input rectangle.
// SDL keeps one rectangle for the focused window, in that window's
// coordinates: the point is mapped from the context window's client area to
// its top-level window.
#include "platform/imm.h"

#include "platform/testing.h"
#include "platform/user/internal.h"
#include "platform/user/video.h"

#include <SDL.h>

#include <mutex>

using namespace pel::zzz_;

namespace {

// One line of the 12-pixel interface font and its leading: the input method
// puts its candidates below this.
constexpr int kLineHeight = 16;

std::mutex gLock;
HWND gLastWindow = nullptr;
RECT gLastRect{};

}  // namespace

HIMC ImmGetContext(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // One context per window, named by the window itself.
  return reinterpret_cast<HIMC>(hwnd);
}

BOOL ImmReleaseContext(HWND hwnd, HIMC context) {
  return hwnd != nullptr && reinterpret_cast<HWND>(context) == hwnd ? TRUE : FALSE;
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  if (form == nullptr || context == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (form->dwStyle != CFS_POINT) {
    OutputDebugStringA("ImmSetCompositionWindow: only CFS_POINT is supported here\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const HWND hwnd = reinterpret_cast<HWND>(context);
  SDL_Rect r{};
  SDL_Window* sdl = nullptr;
  {
    RegLock guard(Reg().lock);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    const POINT origin = ClientOriginLocked(w);
    POINT topLeft = origin;
    if (Window* top = TopLevelLocked(w)) {
      topLeft = POINT{top->rect.left, top->rect.top};
      sdl = top->sdl;
    }
    r = SDL_Rect{origin.x - topLeft.x + form->ptCurrentPos.x, origin.y - topLeft.y + form->ptCurrentPos.y, 1,
                 kLineHeight};
  }
  // A message-only window has no screen: nothing to place.
  if (sdl != nullptr && pel::video::OnOwnerThread()) SDL_SetTextInputRect(&r);
  std::lock_guard<std::mutex> guard(gLock);
  gLastWindow = hwnd;
  gLastRect = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
  return TRUE;
}

namespace pel {

bool LastCompositionRect(HWND* window, RECT* rect) {
  std::lock_guard<std::mutex> guard(gLock);
  if (gLastWindow == nullptr) return false;
  if (window != nullptr) *window = gLastWindow;
  if (rect != nullptr) *rect = gLastRect;
  return true;
}

}  // namespace pel
