#include "platform/user/x_work_area.h"
#include "platform/user/video.h"

#include "platform/kernel.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace pel::video {

namespace {

// A desktop number beyond this is no real one (it names an atom and an
// offset here).
constexpr unsigned long kMostDesktops = 1024;
// Per-monitor areas read at most (four CARDINALs each).
constexpr long kMostAreaItems = 4 * 256;
// Desktops' work areas read at most.
constexpr long kMostWorkAreaItems = 4 * static_cast<long>(kMostDesktops);

// Opened at the first ask and kept: the root's properties are the server's,
// the same on every connection. Video thread only.
Display* Connection() {
  static Display* display = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    display = XOpenDisplay(nullptr);
    if (display == nullptr) OutputDebugStringA("monitors: the display cannot be reached for its work area\n");
  }
  return display;
}

// A root property of CARDINALs, at most `length` of them; empty when it is
// not there, of another type or format, or longer. Read from its start: an
// offset beyond its end would be refused with an error.
std::vector<unsigned long> Cardinals(Display* display, Atom name, long length) {
  std::vector<unsigned long> items;
  if (name == None) return items;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), name, 0, length, False, XA_CARDINAL, &actual, &format,
                         &count, &after, &data) == Success &&
      actual == XA_CARDINAL && format == 32 && after == 0 && data != nullptr &&
      count <= static_cast<unsigned long>(length)) {
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
    items.assign(v, v + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

}  // namespace

bool ReadWmAreas(pel::zzz_::WmAreas& areas) {
  areas = pel::zzz_::WmAreas{};
  if (!OnX11() || !OnOwnerThread()) return false;
  Display* display = Connection();
  if (display == nullptr) return false;
  static const Atom current = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
  static const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
  // A window manager without desktops has the one, the first.
  unsigned long desktop = 0;
  if (const std::vector<unsigned long> v = Cardinals(display, current, 1); v.size() == 1) {
    desktop = static_cast<std::uint32_t>(v[0]);
    if (desktop >= kMostDesktops) return true;
  }
  char name[40];
  std::snprintf(name, sizeof name, "_GTK_WORKAREAS_D%lu", desktop);
  // Only if some client made it: asking makes no atom.
  const std::vector<unsigned long> perMonitor = Cardinals(display, XInternAtom(display, name, True), kMostAreaItems);
  if (!perMonitor.empty() && pel::zzz_::AreasFromCardinals(perMonitor.data(), perMonitor.size(), areas.perMonitor))
    return true;
  areas.perMonitor.clear();
  const std::vector<unsigned long> desks = Cardinals(display, workArea, kMostWorkAreaItems);
  std::vector<RECT> one;
  if (desks.size() >= 4 * (desktop + 1) && pel::zzz_::AreasFromCardinals(desks.data() + 4 * desktop, 4, one)) {
    areas.hasDesktop = true;
    areas.desktop = one.front();
  }
  return true;
}

}  // namespace pel::video
