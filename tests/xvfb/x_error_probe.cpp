// An X protocol error under Xvfb: the program's real window makes the layer
// watch the display, then a request on a connection of the probe's own
// names a window that does not exist.
//   x_error_probe trapped    a handler of the probe's own around the request
//                            (as SDL and Mesa set one around requests that
//                            may fail) takes the error; the program goes on
//   x_error_probe untrapped  nothing traps it: a dialog helper (a sleep) is
//                            listed, its pid printed on stdout, then the
//                            program ends through the display-lost hook
#include "platform/user.h"
#include "platform/user/video.h"

#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

// No window has this id: the server gives out ids from a client's own base.
constexpr Window kNoWindow = 0x1fffff0;

int gTrappedCode = 0;

int Trap(Display*, XErrorEvent* error) {
  gTrappedCode = error->error_code;
  return 0;
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, msg, w, l); }

}  // namespace

int main(int argc, char** argv) {
  const bool trapped = argc == 2 && std::strcmp(argv[1], "trapped") == 0;
  if (argc != 2 || (!trapped && std::strcmp(argv[1], "untrapped") != 0)) {
    std::fprintf(stderr, "usage: x_error_probe trapped|untrapped\n");
    return 2;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = L"XErrorProbe";
  RegisterClassExW(&wc);
  if (CreateWindowExW(0, L"XErrorProbe", L"XErrorProbe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                      nullptr, nullptr, nullptr) == nullptr) {
    std::fprintf(stderr, "x_error_probe: no window\n");
    return 3;
  }
  pel::SetDisplayLostHook([] {
    const char text[] = "hook ran\n";
    if (::write(STDERR_FILENO, text, sizeof text - 1) < 0) ::_exit(4);
  });
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_error_probe: no connection of its own\n");
    return 3;
  }
  if (trapped) {
    XErrorHandler previous = XSetErrorHandler(&Trap);
    XMapWindow(display, kNoWindow);
    XSync(display, False);
    XSetErrorHandler(previous);
    std::printf("trapped %s\n", gTrappedCode == BadWindow ? "BadWindow" : "nothing");
    std::printf("went on\n");
    return 0;
  }
  char sleepName[] = "sleep";
  char seconds[] = "60";
  char* sleepArgs[] = {sleepName, seconds, nullptr};
  pid_t helper = 0;
  if (posix_spawnp(&helper, "sleep", nullptr, nullptr, sleepArgs, environ) != 0 ||
      !pel::video::ListDisplayHelper(helper)) {
    std::fprintf(stderr, "x_error_probe: no helper\n");
    return 3;
  }
  std::printf("helper %d\n", static_cast<int>(helper));
  std::fflush(stdout);
  XMapWindow(display, kNoWindow);
  XSync(display, False);
  std::printf("went on\n");
  return 0;
}
