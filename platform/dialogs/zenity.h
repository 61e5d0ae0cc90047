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

// Runs zenity with the arguments (no shell) and serves the calling thread's
// messages until it ends; the owner is disabled meanwhile.
ZenityResult RunZenity(HWND owner, const std::vector<std::string>& args);

}  // namespace pel::zzz_
