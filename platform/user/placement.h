// Where a framed top-level window's client area goes so that the whole
// window lies on a display's usable area (platform-internal, pure).
#pragma once

#include "platform/win32_types.h"

namespace pel::zzz_ {

// The client rectangle moved the least, and cut down where it is too large,
// so that it and the frame around it (the widths of the frame's left, top,
// right and bottom edges) lie on the area; one that lies there already
// comes back as it is.
RECT ClientOnArea(const RECT& client, const RECT& frame, const RECT& area);

}  // namespace pel::zzz_
