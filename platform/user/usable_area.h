// Each monitor's usable area: the one rule behind GetMonitorInfoW's rcWork,
// SPI_GETWORKAREA, a new window's default size and a saved window's return
// (platform-internal, pure).
#pragma once

#include "platform/win32_types.h"

#include <cstddef>
#include <vector>

namespace pel::zzz_ {

// What the window manager says of the usable area, read off the root.
struct WmAreas {
  // _NET_WORKAREA of the current desktop: one rectangle for the whole
  // desktop, shortened by the panels it knows of (most often on the primary).
  bool hasDesktop = false;
  RECT desktop{};
  // _GTK_WORKAREAS_D<current desktop>: one usable area per monitor, in no
  // set order; empty when not published.
  std::vector<RECT> perMonitor;
};

// The usable area of a monitor (its bounds):
// - the published per-monitor area that overlaps it most, within it;
// - else, on the primary only, the desktop's work area within it: the
//   desktop's one rectangle cannot say which other monitor a panel is on,
//   and cutting them all by the primary's panel loses them rows it never
//   covers;
// - else the whole monitor (so too when an area leaves nothing of it).
RECT UsableArea(const RECT& monitor, bool primary, const WmAreas& wm);

// Rectangles from a property of x, y, width, height CARDINALs as Xlib hands
// format-32 items (in longs, sign-extended), four at a time: false when the
// count is not a positive multiple of four or one is no rectangle on an X
// screen (an edge outside 0..32767, no width or height). The bytes are
// another client's: nothing in them is trusted.
bool AreasFromCardinals(const unsigned long* items, std::size_t count, std::vector<RECT>& areas);

}  // namespace pel::zzz_
