// What a protocol error says, in Xlib's own words and by whose resource it
// names (platform-internal).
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

// Whether the error is another client's mistake that the program can
// outlive: a core request that expects no reply named a window, pixmap,
// GC, font, cursor or colour map that this connection did not create
// (another client's requestor or drag source, gone before the answer).
// Errors about the connection's own resources, naming none (BadValue,
// BadAtom, BadMatch, ...) or in an extension's request are not; nor are
// those of a request with a reply, whose caller is left with outputs Xlib
// never set (SDL reads a drag source's type list without looking).
bool AboutAnotherClientsResource(Display* display, const XErrorEvent& error);

}  // namespace pel::video
