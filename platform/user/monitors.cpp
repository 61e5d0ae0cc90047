// Monitors over SDL's video displays. A handle is the display's place in
// SDL's list plus one, so that null stays "no monitor".
#include "platform/user/placement.h"
#include "platform/user/usable_area.h"
#include "platform/user/video.h"
#include "platform/user/x_work_area.h"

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

// A display's usable area, by the one rule (usable_area.h) under X; other
// drivers' own (the whole display off-screen). The primary is SDL's first
// display, the RandR primary output where one is set.
bool UsableOf(int display, RECT& usable) {
  RECT bounds{};
  if (display < 0 || display >= SDL_GetNumVideoDisplays() || !BoundsOf(display, bounds)) return false;
  if (pel::zzz_::WmAreas wm; pel::video::ReadWmAreas(wm)) {
    usable = pel::zzz_::UsableArea(bounds, display == 0, wm);
    return true;
  }
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
  usable = RectOf(r);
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
  RECT bounds{}, usable{};
  if (display < 0 || display >= SDL_GetNumVideoDisplays() || !BoundsOf(display, bounds) || !UsableOf(display, usable)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = bounds;
  info->rcWork = usable;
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

BOOL SystemParametersInfoW(UINT action, UINT, void* param, UINT) {
  if (action != SPI_GETWORKAREA || param == nullptr) {
    OutputDebugStringA("SystemParametersInfoW: only SPI_GETWORKAREA, into a RECT, is answered\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  RECT usable{};
  if (!pel::video::OnOwnerThread() || !UsableOf(0, usable)) {
    SetLastError(ERROR_DEVICE_NOT_AVAILABLE);
    return FALSE;
  }
  *static_cast<RECT*>(param) = usable;
  return TRUE;
}
