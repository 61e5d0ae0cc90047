// For test programs that make real windows: SDL's off-screen driver, and no
// leak checks from here on (Mesa's driver allocations cannot be told apart
// by name).
#pragma once

#include <cstdlib>

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define PEL_HAVE_LSAN 1
#endif
#endif

namespace pel_test {

inline void UseOffscreenVideo() {
#ifdef PEL_HAVE_LSAN
  __lsan_disable();
#endif
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace pel_test
