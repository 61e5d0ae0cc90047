// Xlib's own words for a protocol error (platform-internal).
#pragma once

#include <X11/Xlib.h>

#include <cstddef>

namespace pel::video {

// The error and the request that failed, as Xlib's default handler names
// them: "BadWindow (invalid Window parameter) in X_MapWindow"; an
// extension's request by its name in Xlib's error database
// ("X_ShmPutImage"), else as "MIT-SHM request 3". Makes no request of the
// server, so it may run inside an error handler.
void DescribeXError(Display* display, const XErrorEvent& error, char* out, std::size_t size);

}  // namespace pel::video
