// The message loop of a real window (SDL's off-screen driver unless a
// display is set): a pushed SDL event until its window procedure runs, a
// post from another thread to a loop waiting in SDL until it is dispatched,
// and the processor time of an idle loop.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/user.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> gSeen{0};

LRESULT Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_KEYDOWN || msg == WM_USER) {
    gSeen.fetch_add(1);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

HWND Window() {
  static HWND hwnd = [] {
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"PelBench";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"PelBench", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
  }();
  return hwnd;
}

void DispatchUntil(int count) {
  MSG m;
  while (gSeen.load() < count && GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void BM_SdlEventToWindowProc(benchmark::State& state) {
  HWND hwnd = Window();
  if (hwnd == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  Uint32 id = 1;
  while (id < 64 && SDL_GetWindowFromID(id) == nullptr) ++id;
  for (auto _ : state) {
    const int want = gSeen.load() + 1;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.keysym.scancode = SDL_SCANCODE_B;
    SDL_PushEvent(&e);
    DispatchUntil(want);
  }
}
BENCHMARK(BM_SdlEventToWindowProc)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->ComputeStatistics("median", [](const std::vector<double>& v) {
      std::vector<double> s = v;
      std::sort(s.begin(), s.end());
      return s[s.size() / 2];
    });

// The poster waits until the loop is idle in SDL before each post, so the
// time is wake-up plus dispatch.
void BM_CrossThreadPostToSdlLoop(benchmark::State& state) {
  HWND hwnd = Window();
  if (hwnd == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  std::atomic<long long> postedAt{0};
  std::atomic<bool> stop{false};
  std::atomic<int> request{0};
  std::thread poster([&] {
    int done = 0;
    while (!stop.load()) {
      if (request.load() == done) {
        std::this_thread::yield();
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the loop is asleep by now
      postedAt.store(Clock::now().time_since_epoch().count());
      PostMessageW(hwnd, WM_USER, 0, 0);
      ++done;
    }
  });
  int n = 0;
  for (auto _ : state) {
    const int want = gSeen.load() + 1;
    request.store(++n);
    MSG m;
    while (gSeen.load() < want && GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
    const auto took = Clock::now().time_since_epoch().count() - postedAt.load();
    state.SetIterationTime(std::chrono::duration<double>(Clock::duration(took)).count());
  }
  stop.store(true);
  poster.join();
}
BENCHMARK(BM_CrossThreadPostToSdlLoop)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200)->Repetitions(3);

// Processor time of a loop that waits 2 s with nothing to do, as a
// fraction of one core.
void BM_IdleLoopCpu(benchmark::State& state) {
  HWND hwnd = Window();
  if (hwnd == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  // Settle first: the events of the window's creation are served.
  SetTimer(hwnd, 1, 200, nullptr);
  MSG warm;
  while (GetMessageW(&warm, nullptr, 0, 0) && warm.message != WM_TIMER) DispatchMessageW(&warm);
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    const auto t0 = Clock::now();
    SetTimer(hwnd, 1, 2000, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) && m.message != WM_TIMER) DispatchMessageW(&m);
    KillTimer(hwnd, 1);
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["core_fraction"] = cpu / wall;
  }
}
BENCHMARK(BM_IdleLoopCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
