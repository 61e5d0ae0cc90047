// What the window manager says of the usable area, read off the X root
// (platform-internal).
#pragma once

#include "platform/user/usable_area.h"

namespace pel::video {

// The current desktop's work area and per-monitor areas as published on
// the root now, on a connection of the layer's own (SDL lends out its own
// only through a window, and the first window's size is asked before it
// exists). A few round trips: asked where an area is wanted, never per
// event. Only a window manager that runs (EWMH's check window) says
// anything, and the per-monitor areas only when it lists _GTK_WORKAREAS as
// supported: an earlier one leaves its properties on the root. A property
// that is malformed counts as not published. False, with nothing said,
// under another video driver or when the display cannot be reached. Video
// thread only.
bool ReadWmAreas(pel::zzz_::WmAreas& areas);

}  // namespace pel::video
