// Running zenity for the dialogs (internal to platform/dialogs/).
#pragma once

#include "platform/win32_types.h"

#include <string>
#include <vector>

namespace pel::zzz_ {

struct ZenityResult {
  bool ran = false;     // false: no display, or zenity could not start
  std::string failure;  // why it did not run
  int exitCode = -1;
  std::string output;  // stdout without its trailing line feed (UTF-8)
};

// zenity's environment: ours, but when we are on an X display (XWayland
// included) GDK is told to use it too. In a Wayland session GTK would
// otherwise take the compositor, and a window there cannot be tied to ours.
std::vector<std::string> ZenityEnvironment(char* const* environment, bool onX11);

// Runs zenity with the arguments (no shell) and serves the calling thread's
// messages until it ends; the owner is disabled meanwhile.
ZenityResult RunZenity(HWND owner, const std::vector<std::string>& args);

}  // namespace pel::zzz_
