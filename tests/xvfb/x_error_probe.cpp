// An X protocol error under Xvfb: the program's real window makes the layer
// watch the display, then a request on a connection of the probe's own
// names a window that is gone.
//   x_error_probe trapped    a handler of the probe's own around the request
//                            (as SDL and Mesa set one around requests that
//                            may fail) takes the error; the program goes on
//   x_error_probe foreign    nothing traps it, but the window was another
//                            client's (a second connection made and
//                            destroyed it): the program goes on
//   x_error_probe reply      the same window in a request with a reply: its
//                            caller would read outputs Xlib never set, so
//                            the program ends
//   x_error_probe own        nothing traps it and the window was the
//                            connection's own: a dialog helper (a sleep) is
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

int gTrappedCode = 0;

int Trap(Display*, XErrorEvent* error) {
  gTrappedCode = error->error_code;
  return 0;
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, msg, w, l); }

// A window made and destroyed on the connection: its id names nothing now.
Window GoneWindow(Display* display) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, window);
  XSync(display, False);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc == 2 ? argv[1] : "";
  const bool trapped = std::strcmp(mode, "trapped") == 0, foreign = std::strcmp(mode, "foreign") == 0,
             reply = std::strcmp(mode, "reply") == 0, own = std::strcmp(mode, "own") == 0;
  if (!trapped && !foreign && !reply && !own) {
    std::fprintf(stderr, "usage: x_error_probe trapped|foreign|reply|own\n");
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
  Display* other = XOpenDisplay(nullptr);
  if (display == nullptr || other == nullptr) {
    std::fprintf(stderr, "x_error_probe: no connections of its own\n");
    return 3;
  }
  const Window gone = GoneWindow(own ? display : other);
  if (trapped) {
    XErrorHandler previous = XSetErrorHandler(&Trap);
    XMapWindow(display, gone);
    XSync(display, False);
    XSetErrorHandler(previous);
    std::printf("trapped %s\n", gTrappedCode == BadWindow ? "BadWindow" : "nothing");
    std::printf("went on\n");
    return 0;
  }
  if (reply) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, gone, &attributes);
    std::printf("went on\n");
    return 0;
  }
  if (own) {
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
  }
  XMapWindow(display, gone);
  XSync(display, False);
  std::printf("went on\n");
  return 0;
}
