// The end of a program that has lost its display: the connection is gone
// (its X server ended, a remote link dropped), or the server refused a
// request and nothing trapped the error (another client destroyed our
// window under us; errors about other clients' windows are not this end).
// Xlib reports either from inside the call that found it, on whichever
// thread made it (the window thread pumping events or presenting, or any
// thread whose posted message wakes SDL's wait through the display),
// possibly with the window registry, a queue or SDL's own locks held.
// Nothing on that display can go on, and Xlib's own handlers would exit()
// into static and thread-local destructors that tear windows down against
// the display while other threads wait on those very locks. So the program
// leaves from here.
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "platform/user/video.h"
#include "platform/user/x_window_loss.h"
#include "platform/user/x_error_text.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<pel::DisplayLostHook> gHook{nullptr};
// The thread that reported the end first (0: none yet).
std::atomic<DWORD> gReporter{0};
// What that report says, after the program's name; written by the first
// reporter before anything reads it.
char gWhy[512];

// The dialog helpers running on the display (0: a free slot). Atomic slots,
// no lock: the end may come on the very thread that lists them.
std::atomic<pid_t> gHelpers[8];

[[noreturn]] void Park() {
  for (;;) ::pause();
}

// One line, then the process ends at once: no destructors, no atexit
// handlers, no stdio buffers flushed.
[[noreturn]] void Leave() {
  static std::atomic<bool> left{false};
  if (left.exchange(true)) Park();
  char line[sizeof gWhy + 64];
  int n = std::snprintf(line, sizeof line, "%s: %s\n", program_invocation_short_name, gWhy);
  if (n < 0) n = 0;
  if (n >= static_cast<int>(sizeof line)) {
    n = sizeof line - 1;
    line[n - 1] = '\n';
  }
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

// A dialog helper's display is often still there (our window went, not the
// server): it would stay on screen after the program. It has nothing to
// save, so it is ended outright.
void EndHelpers() {
  for (std::atomic<pid_t>& slot : gHelpers)
    if (const pid_t pid = slot.exchange(0); pid > 0) ::kill(pid, SIGTERM);
}

[[noreturn]] void EndProgram(const char* why) {
  const DWORD self = GetCurrentThreadId();
  DWORD none = 0;
  if (!gReporter.compare_exchange_strong(none, self)) {
    // The hook's own thread ran into the display again: the hook cannot
    // finish. Any other thread waits: the first report ends the program.
    if (none == self) Leave();
    Park();
  }
  std::snprintf(gWhy, sizeof gWhy, "%s", why);
  // However the hook fares, the program ends within the bound.
  try {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(pel::kDisplayLostBoundMs));
      Leave();
    }).detach();
  } catch (const std::exception&) {
    // No thread to spare: the hook alone decides how long this takes.
  }
  EndHelpers();
  if (pel::DisplayLostHook hook = gHook.load()) hook();
  Leave();
}

int OnIoError(Display*) { pel::EndForLostDisplay(); }

// Only errors nothing else catches come here: SDL, Mesa and the layer set a
// handler of their own around the requests they expect to fail, and an
// extension may take its errors first. An answer to another client that
// named a window of its own and went away (a clipboard request, a drag) is
// that client's mistake: noted, and the program goes on.
int OnProtocolError(Display* display, XErrorEvent* error) {
  char text[384];
  pel::video::DescribeXError(display, *error, text, sizeof text);
  if (pel::video::AboutAnotherClientsResource(display, *error)) {
    char line[sizeof text + 96];
    std::snprintf(line, sizeof line, "X: another client's 0x%lx is gone: %s\n", error->resourceid, text);
    OutputDebugStringA(line);
    return 0;
  }
  char why[sizeof text + 64];
  std::snprintf(why, sizeof why, "the display refused a request: %s", text);
  EndProgram(why);
}

}  // namespace

namespace pel {

void SetDisplayLostHook(DisplayLostHook hook) { gHook.store(hook); }

void EndForLostDisplay() { EndProgram("the connection to the display was lost"); }

}  // namespace pel

namespace pel::video {

void WatchForLostDisplay() {
  // Only Xlib's display ends the program here; the off-screen driver has
  // none. XOpenDisplay installs Xlib's default handlers only where none is
  // set, so SDL's later connections keep these. SDL's own protocol-error
  // handler, replaced here, only puts back video modes this layer never sets.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(&OnIoError);
  XSetErrorHandler(&OnProtocolError);
}

void EndForLostWindow() { EndProgram("its window was destroyed by another client"); }

bool ListDisplayHelper(int pid) {
  for (std::atomic<pid_t>& slot : gHelpers) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, pid)) return true;
  }
  return false;
}

void UnlistDisplayHelper(int pid) {
  for (std::atomic<pid_t>& slot : gHelpers) {
    pid_t listed = pid;
    slot.compare_exchange_strong(listed, 0);
  }
}

}  // namespace pel::video
