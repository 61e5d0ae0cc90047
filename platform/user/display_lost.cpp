// The end of a program whose display connection is lost. Xlib reports the
// loss from inside the call that found it, on whichever thread made it (the
// window thread pumping events or presenting, or any thread whose posted
// message wakes SDL's wait through the display), possibly with the window
// registry, a queue or SDL's own locks held. Nothing on that display can go
// on, and returning to Xlib would exit() into static and thread-local
// destructors that tear windows down against the dead display while other
// threads wait on those very locks. So the program leaves from here.
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "platform/user/video.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<pel::DisplayLostHook> gHook{nullptr};
// The thread that reported the loss first (0: none yet).
std::atomic<DWORD> gReporter{0};

[[noreturn]] void Park() {
  for (;;) ::pause();
}

// One line, then the process ends at once: no destructors, no atexit
// handlers, no stdio buffers flushed.
[[noreturn]] void Leave() {
  static std::atomic<bool> left{false};
  if (left.exchange(true)) Park();
  char line[256];
  int n =
      std::snprintf(line, sizeof line, "%s: the connection to the display was lost\n", program_invocation_short_name);
  if (n < 0) n = 0;
  if (n >= static_cast<int>(sizeof line)) n = sizeof line - 1;
  for (int done = 0; done < n;) {
    const ssize_t w = ::write(STDERR_FILENO, line + done, static_cast<std::size_t>(n - done));
    if (w > 0) {
      done += static_cast<int>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::_exit(1);
}

int OnIoError(Display*) { pel::EndForLostDisplay(); }

}  // namespace

namespace pel {

void SetDisplayLostHook(DisplayLostHook hook) { gHook.store(hook); }

void EndForLostDisplay() {
  const DWORD self = GetCurrentThreadId();
  DWORD none = 0;
  if (!gReporter.compare_exchange_strong(none, self)) {
    // The hook's own thread ran into the dead display again: the hook cannot
    // finish. Any other thread waits: the first report ends the program.
    if (none == self) Leave();
    Park();
  }
  // However the hook fares, the program ends within the bound.
  try {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(kDisplayLostBoundMs));
      Leave();
    }).detach();
  } catch (const std::exception&) {
    // No thread to spare: the hook alone decides how long this takes.
  }
  if (DisplayLostHook hook = gHook.load()) hook();
  Leave();
}

}  // namespace pel

namespace pel::video {

void WatchForLostDisplay() {
  // Only Xlib's loss ends the program here; the off-screen driver has no
  // display to lose. XOpenDisplay installs Xlib's default handler only where
  // none is set, so SDL's later connections keep this one.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) XSetIOErrorHandler(&OnIoError);
}

}  // namespace pel::video
