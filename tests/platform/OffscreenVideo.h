// For test programs that make real windows: SDL's off-screen driver, and no
// leak checks from here on (Mesa's driver allocations cannot be told apart
// by name).
#pragma once

#include <cstdlib>

// Weak, so that builds without the leak checker link too: the symbol is then
// null and there is nothing to turn off.
extern "C" __attribute__((weak)) void __lsan_disable();

namespace pel_test {

inline void UseOffscreenVideo() {
  if (__lsan_disable) __lsan_disable();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace pel_test
