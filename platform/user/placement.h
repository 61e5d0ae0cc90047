// Which monitor a rectangle is on: the one rule for every placement of a
// window (platform-internal, pure).
#pragma once

#include "platform/win32_types.h"

#include <vector>

namespace pel::zzz_ {

// The index of the monitor (by its bounds; the primary first) that the
// rectangle overlaps most, the first of those that overlap it alike; when
// it overlaps none, by the MONITOR_DEFAULTTO* flag the nearest one, the
// primary, or none (-1). A monitor of no size is never chosen; -1 without
// monitors.
int ChooseMonitor(const RECT& rect, const std::vector<RECT>& bounds, DWORD flags);

}  // namespace pel::zzz_
