#include "platform/user/x_error_text.h"

#include <cstdio>

// Last: it defines min and max as macros. Its display record lists the
// extensions this connection has set up, with their request codes, and the
// range of resource ids the server gave this connection, which no public
// call gives without asking the server.
#include <X11/Xlibint.h>
#include <X11/Xproto.h>

namespace pel::video {

void DescribeXError(Display* display, const XErrorEvent& error, char* out, std::size_t size) {
  char code[160] = "";
  XGetErrorText(display, error.error_code, code, sizeof code);
  char key[96];
  char request[160] = "";
  if (error.request_code < 128) {
    std::snprintf(key, sizeof key, "%d", error.request_code);
    XGetErrorDatabaseText(display, "XRequest", key, "", request, sizeof request);
    if (request[0] == '\0') std::snprintf(request, sizeof request, "request %d", error.request_code);
  } else {
    const _XExtension* extension = display->ext_procs;
    while (extension != nullptr && extension->codes.major_opcode != error.request_code) extension = extension->next;
    if (extension != nullptr && extension->name != nullptr) {
      std::snprintf(key, sizeof key, "%s.%d", extension->name, error.minor_code);
      XGetErrorDatabaseText(display, "XRequest", key, "", request, sizeof request);
      if (request[0] == '\0')
        std::snprintf(request, sizeof request, "%s request %d", extension->name, error.minor_code);
    } else {
      std::snprintf(request, sizeof request, "request %d.%d", error.request_code, error.minor_code);
    }
  }
  std::snprintf(out, size, "%s in %s", code, request);
}

bool AboutAnotherClientsResource(Display* display, const XErrorEvent& error) {
  switch (error.error_code) {
    case BadWindow:
    case BadPixmap:
    case BadCursor:
    case BadFont:
    case BadDrawable:
    case BadColor:
    case BadGC:
      break;
    default:
      return false;  // its resourceid holds a value, an atom, or nothing
  }
  switch (error.request_code) {
    case X_GetWindowAttributes:
    case X_GetGeometry:
    case X_QueryTree:
    case X_GetProperty:
    case X_ListProperties:
    case X_GrabPointer:
    case X_GrabKeyboard:
    case X_QueryPointer:
    case X_GetMotionEvents:
    case X_TranslateCoords:
    case X_QueryFont:
    case X_QueryTextExtents:
    case X_GetImage:
    case X_ListInstalledColormaps:
    case X_AllocColor:
    case X_AllocNamedColor:
    case X_AllocColorCells:
    case X_AllocColorPlanes:
    case X_QueryColors:
    case X_LookupColor:
    case X_QueryBestSize:
      return false;
    default:
      if (error.request_code >= 128) return false;
  }
  const XID id = error.resourceid;
  return id != None && (id & ~display->resource_mask) != display->resource_base;
}

}  // namespace pel::video
