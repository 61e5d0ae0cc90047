// Monitors over SDL's video displays. A handle is the display's place in
// SDL's list plus one, so that null stays "no monitor".
#include "platform/user/placement.h"
#include "platform/user/video.h"

#include "platform/kernel.h"
#include "platform/user.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace {

HMONITOR HandleOf(int display) { return reinterpret_cast<HMONITOR>(static_cast<std::intptr_t>(display) + 1); }

int DisplayOf(HMONITOR monitor) { return static_cast<int>(reinterpret_cast<std::intptr_t>(monitor) - 1); }

RECT RectOf(const SDL_Rect& r) { return RECT{r.x, r.y, r.x + r.w, r.y + r.h}; }

bool BoundsOf(int display, RECT& bounds) {
  SDL_Rect r{};
  if (SDL_GetDisplayBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
  bounds = RectOf(r);
  return true;
}

// Displays are asked of on the video thread only, once video runs.
bool CanAsk() {
  if (pel::video::OnOwnerThread()) return true;
  SetLastError(ERROR_DEVICE_NOT_AVAILABLE);
  return false;
}

}  // namespace

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (rect == nullptr || flags > MONITOR_DEFAULTTONEAREST) {
    OutputDebugStringA("MonitorFromRect: no rectangle, or a flag other than MONITOR_DEFAULTTO*\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!CanAsk()) return nullptr;
  // A display SDL cannot measure keeps its place in the list, of no size.
  std::vector<RECT> bounds;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    RECT r{};
    if (!BoundsOf(i, r)) r = RECT{};
    bounds.push_back(r);
  }
  const int display = pel::zzz_::ChooseMonitor(*rect, bounds, flags);
  return display >= 0 ? HandleOf(display) : nullptr;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  if (info == nullptr || info->cbSize != sizeof(MONITORINFO)) {
    OutputDebugStringA("GetMonitorInfoW: only a MONITORINFO is filled in\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CanAsk()) return FALSE;
  const int display = DisplayOf(monitor);
  RECT bounds{};
  SDL_Rect usable{};
  if (display < 0 || display >= SDL_GetNumVideoDisplays() || !BoundsOf(display, bounds) ||
      SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = bounds;
  info->rcWork = RectOf(usable);
  info->dwFlags = display == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

BOOL EnumDisplayMonitors(HDC__* dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
  if (dc != nullptr || clip != nullptr || proc == nullptr) {
    OutputDebugStringA("EnumDisplayMonitors: only the whole desktop, without a DC or a clip, is listed\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CanAsk()) return FALSE;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    RECT bounds{};
    if (BoundsOf(i, bounds) && proc(HandleOf(i), nullptr, &bounds, data) == FALSE) break;
  }
  return TRUE;
}
