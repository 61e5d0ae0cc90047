#include "platform/user/x_work_area.h"
#include "platform/user/video.h"
#include "platform/user/x_props.h"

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
// The hints a window manager lists as supported, read at most.
constexpr long kMostSupported = 4096;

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

std::vector<unsigned long> RootItems(Display* display, const char* name, Atom type, long length) {
  return ListProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), type, length);
}

// Whether the running window manager publishes the per-monitor areas: one
// that has exited leaves them behind for the next, which may not.
bool OffersPerMonitorAreas(Display* display) {
  const Atom offer = XInternAtom(display, "_GTK_WORKAREAS", True);
  if (offer == None) return false;  // nobody ever named it
  for (const unsigned long a : RootItems(display, "_NET_SUPPORTED", XA_ATOM, kMostSupported))
    if (a == offer) return true;
  return false;
}

}  // namespace

bool ReadWmAreas(pel::zzz_::WmAreas& areas) {
  areas = pel::zzz_::WmAreas{};
  if (!OnX11() || !OnOwnerThread()) return false;
  Display* display = Connection();
  if (display == nullptr) return false;
  if (!WindowManagerRuns(display)) return true;
  // A window manager without desktops has the one, the first.
  unsigned long desktop = 0;
  if (const std::vector<unsigned long> v = RootItems(display, "_NET_CURRENT_DESKTOP", XA_CARDINAL, 1); v.size() == 1) {
    desktop = static_cast<std::uint32_t>(v[0]);
    if (desktop >= kMostDesktops) return true;
  }
  if (OffersPerMonitorAreas(display)) {
    char name[40];
    std::snprintf(name, sizeof name, "_GTK_WORKAREAS_D%lu", desktop);
    const std::vector<unsigned long> perMonitor = ListProperty(
        display, DefaultRootWindow(display), XInternAtom(display, name, True), XA_CARDINAL, kMostAreaItems);
    if (pel::zzz_::AreasFromCardinals(perMonitor.data(), perMonitor.size(), areas.perMonitor)) return true;
  }
  const std::vector<unsigned long> desks = RootItems(display, "_NET_WORKAREA", XA_CARDINAL, kMostWorkAreaItems);
  std::vector<RECT> one;
  if (desks.size() >= 4 * (desktop + 1) && pel::zzz_::AreasFromCardinals(desks.data() + 4 * desktop, 4, one)) {
    areas.hasDesktop = true;
    areas.desktop = one.front();
  }
  return true;
}

}  // namespace pel::video
