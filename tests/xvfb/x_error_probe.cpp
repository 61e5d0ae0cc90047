// An X protocol error under Xvfb: the program's real window makes the layer
// watch the display, then a request on a connection of the probe's own
// names a window that is gone. Besides, what the window offers to other
// clients: drag and drop only while it takes files; and its dialog, from a
// helper slow to show it, tied to it at no cost meanwhile.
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
//   x_error_probe drops      prints whether the window offers drops
//                            (XdndAware) as made, after DragAcceptFiles
//                            TRUE, and after FALSE: "offers 0/1/0"
//   x_error_probe late       prints "window <id>", then opens a file dialog
//                            owned by it; from the dialog's nested loop,
//                            "requests <n>" made on SDL's connection over
//                            2.5 s while nothing new maps (the helper shows
//                            later, as the script lets it), then "answered"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "platform/user/internal.h"
#include "platform/user/video.h"
#include "platform/user/x_events.h"

#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "tests/platform/user/PumpUntilRead.h"

extern char** environ;

namespace {

int gTrappedCode = 0;

int Trap(Display*, XErrorEvent* error) {
  gTrappedCode = error->error_code;
  return 0;
}

// The requests SDL's connection makes while the dialog runs, counted from
// the first tick of a timer (served by the dialog's loop) on.
constexpr UINT_PTR kCountTimer = 1;
constexpr auto kCountFor = std::chrono::milliseconds(2500);
Display* gSdlDisplay = nullptr;
unsigned long gFirstRequest = 0;
std::chrono::steady_clock::time_point gCountFrom{};

LRESULT Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_TIMER && w == kCountTimer && gSdlDisplay != nullptr) {
    const auto now = std::chrono::steady_clock::now();
    if (gFirstRequest == 0) {
      gFirstRequest = NextRequest(gSdlDisplay);
      gCountFrom = now;
    } else if (now - gCountFrom >= kCountFor) {
      KillTimer(hwnd, kCountTimer);
      std::printf("requests %lu\n", NextRequest(gSdlDisplay) - gFirstRequest);
      std::fflush(stdout);
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

// A window made and destroyed on the connection: its id names nothing now.
Window GoneWindow(Display* display) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, window);
  XSync(display, False);
  return window;
}

// Whether the window offers drops, once the layer's change of it has reached
// the server (it flushes on its own connection): polled for a second.
int OffersDrops(Display* display, Window window, int expected) {
  const Atom aware = XInternAtom(display, "XdndAware", False);
  int offers = -1;
  for (int i = 0; i < 100 && offers != expected; ++i) {
    if (i > 0) ::usleep(10000);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data != nullptr) XFree(data);
    offers = type != None ? 1 : 0;
  }
  return offers;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc == 2 ? argv[1] : "";
  const bool trapped = std::strcmp(mode, "trapped") == 0, foreign = std::strcmp(mode, "foreign") == 0,
             reply = std::strcmp(mode, "reply") == 0, own = std::strcmp(mode, "own") == 0,
             drops = std::strcmp(mode, "drops") == 0, late = std::strcmp(mode, "late") == 0;
  if (!trapped && !foreign && !reply && !own && !drops && !late) {
    std::fprintf(stderr, "usage: x_error_probe trapped|foreign|reply|own|drops|late\n");
    return 2;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = L"XErrorProbe";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, L"XErrorProbe", L"XErrorProbe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) {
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
  if (drops) {
    const auto window = static_cast<Window>(pel::video::XWindowOf(hwnd));
    std::printf("offers %d\n", OffersDrops(display, window, 0));
    DragAcceptFiles(hwnd, TRUE);
    std::printf("offers %d\n", OffersDrops(display, window, 1));
    DragAcceptFiles(hwnd, FALSE);
    std::printf("offers %d\n", OffersDrops(display, window, 0));
    return 0;
  }
  if (late) {
    const pel::video::XSide side = pel::video::XSideOf(pel::zzz_::SdlWindowOf(hwnd));
    if (!side) {
      std::fprintf(stderr, "x_error_probe: no X window\n");
      return 3;
    }
    gSdlDisplay = side.display;
    std::printf("window %lu\n", pel::video::XWindowOf(hwnd));
    std::fflush(stdout);
    // The window's reading once it settled after its map is the window's,
    // not the dialog's: a busy machine may make it late.
    PumpUntilRead(hwnd);
    SetTimer(hwnd, kCountTimer, 100, nullptr);
    wchar_t path[512] = L"";
    OPENFILENAMEW ofn{};
    ofn.hwndOwner = hwnd;
    ofn.lpstrFile = path;
    ofn.nMaxFile = 512;
    GetOpenFileNameW(&ofn);
    std::printf("answered\n");
    return 0;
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
