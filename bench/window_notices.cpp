// What a window manager's notices of a window cost the program's loop: another
// client sizes Pelmora's kind of window 20 times in a burst; timed from the
// burst until the loop's record has the last size, then the loop runs on for
// a quarter of a second (untimed) so that whatever it reads once the window
// is still is counted too. requests/notice counts every request SDL's
// connection made meanwhile (SDL's own and the layer's) per notice.
// Needs a display with a window manager (the notices of a framed window are
// the costly ones), e.g.
//   xvfb-run -a -s '-screen 0 1600x1200x24' sh -c 'openbox & sleep 1; build/plain/bench/window_notices'
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>

#include "platform/user.h"
#include "platform/user/video.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBurst = 20;

HWND MainWindow() {
  static HWND hwnd = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"PelNoticesBench";
    RegisterClassExW(&wc);
    HWND made = CreateWindowExW(0, L"PelNoticesBench", L"notices", WS_OVERLAPPEDWINDOW, 100, 100, 1000, 700, nullptr,
                                nullptr, nullptr, nullptr);
    if (made != nullptr) ShowWindow(made, SW_SHOW);
    return made;
  }();
  return hwnd;
}

// Runs the loop until the deadline, or until the record is that wide.
void Loop(HWND hwnd, Clock::time_point until, LONG width) {
  SetTimer(hwnd, 1, 10, nullptr);
  MSG m;
  while (Clock::now() < until && GetMessageW(&m, nullptr, 0, 0)) {
    DispatchMessageW(&m);
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (width > 0 && r.right - r.left == width) break;
  }
  KillTimer(hwnd, 1);
}

void BM_ANoticeBurst(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display with a window manager");
    return;
  }
  HWND hwnd = MainWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Display* other = XOpenDisplay(nullptr);
  if (hwnd == nullptr || other == nullptr || !SDL_GetWindowWMInfo(SDL_GetWindowFromID(1), &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    state.SkipWithError("no X window");
    return;
  }
  Display* ours = info.info.x11.display;
  const ::Window xid = pel::video::XWindowOf(hwnd);
  Loop(hwnd, Clock::now() + std::chrono::seconds(1), 0);  // mapped and framed
  unsigned long requests = 0;
  int notices = 0;
  for (auto _ : state) {
    const unsigned long before = NextRequest(ours);
    const auto t0 = Clock::now();
    for (int i = 0; i < kBurst; ++i) XResizeWindow(other, xid, 1000 + (i % 2) * 10 + 2, 700);
    XResizeWindow(other, xid, 1000, 700);
    XSync(other, False);
    Loop(hwnd, t0 + std::chrono::seconds(10), 1000);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    Loop(hwnd, Clock::now() + std::chrono::milliseconds(250), 0);
    requests += NextRequest(ours) - before;
    notices += kBurst + 1;
  }
  state.counters["requests/notice"] = static_cast<double>(requests) / notices;
  XCloseDisplay(other);
}
BENCHMARK(BM_ANoticeBurst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
