// How long another X client waits for the server while Pelmora draws: a
// plain Xlib client that makes one round trip (GetInputFocus) every 0.2 ms
// for D seconds (default 8) and prints the number of round trips, the total
// of the round trips longer than 2 ms, the longest, and the 99th percentile.
// A server grab holds every other client's requests until the ungrab, so a
// program that grabs around each present shows up here as long waits.
// Run it beside Pelmora and a size loop on the same display, e.g.
//   ./Pelmora &  sleep 4
//   w=$(xdotool search --onlyvisible --name '^Pelmora' | head -1)
//   while :; do xdotool windowsize $w 1000 600; sleep 0.05
//               xdotool windowsize $w 1080 840; sleep 0.05; done &
//   build/release/bench/x_client_waits 8
// all under one xvfb-run (no window manager), pinned to the same cores.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::microseconds(200);
constexpr double kLongWait = 2e-3;

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 8.0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x_client_waits: cannot open display %s\n", XDisplayName(nullptr));
    return 2;
  }
  std::vector<double> trips;
  trips.reserve(static_cast<size_t>(seconds / 200e-6) + 16);
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  auto next = start;
  while (Clock::now() < end) {
    const auto t0 = Clock::now();
    Window focus;
    int revert;
    // A reply, so the time covers the server taking the request.
    XGetInputFocus(display, &focus, &revert);
    const auto t1 = Clock::now();
    trips.push_back(std::chrono::duration<double>(t1 - t0).count());
    // The next tick on the grid; ticks missed during a long wait are
    // skipped, not made up in a burst.
    next += kTick;
    if (next < t1) next = t1 + kTick - (t1 - next) % kTick;
    std::this_thread::sleep_until(next);
  }
  XCloseDisplay(display);
  if (trips.empty()) return 1;

  double longTotal = 0;
  for (double t : trips)
    if (t > kLongWait) longTotal += t;
  const double longest = *std::max_element(trips.begin(), trips.end());
  auto p99 = trips.begin() + static_cast<std::ptrdiff_t>(0.99 * (trips.size() - 1));
  std::nth_element(trips.begin(), p99, trips.end());
  std::printf("round trips %zu\n", trips.size());
  std::printf("waits beyond 2 ms, in total %.2f s\n", longTotal);
  std::printf("longest %.1f ms\n", longest * 1e3);
  std::printf("99th percentile %.2f ms\n", *p99 * 1e3);
  return 0;
}
