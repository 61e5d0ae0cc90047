// Pelmora as a person runs it, under an X server, each figure beside its
// reference measured in the same run:
//   - start to the first painted frame (the layout dump appears with the
//     first paint) against a plain SDL2 + GL program that opens a window of
//     the same size and clears and swaps it once (median of 5 starts each);
//   - Pelmora's own CPU over 20 s of a person-vs-person game, the first
//     player's clock running;
//   - Pelmora's own CPU over 20 s of a tovik-vs-tovik game at default
//     settings against both engines' CPU in the same 20 s.
// The games are started from the menus with xdotool, as the whole-program
// scenarios do. One command, from the source root, after a release build
// with -DPEL_BENCH=ON (ninja -C build/release Pelmora tovik pel_session):
//   bash tests/xvfb/run.sh 1600x1200x24 build/release/bench/pel_session
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/pel_xsession.h"

namespace {

using namespace pelsession;

constexpr int kWindowWidth = 1200;  // Pelmora's first window
constexpr int kWindowHeight = 750;
constexpr int kStarts = 5;
constexpr double kCpuSeconds = 20;

// ---- the plain window (this program, started again with --plain-window)

int PlainWindow(const char* marker) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("plain", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth,
                                        kWindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == nullptr) return 1;
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (gl == nullptr) return 1;
  auto clearColor = reinterpret_cast<void (*)(float, float, float, float)>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glClear"));
  auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  SDL_Event event;
  while (SDL_PollEvent(&event)) {}
  clearColor(0.5f, 0.5f, 0.5f, 1);
  clear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  finish();
  std::ofstream(marker) << "painted\n";
  // Stays until killed, as Pelmora does.
  for (;;) {
    SDL_WaitEventTimeout(&event, 100);
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ---- the figures

void BM_StartToFirstPaint(benchmark::State& state) {
  std::vector<double> pelmora, plain;
  const std::string marker = "/tmp/pel_session." + std::to_string(getpid()) + ".plain";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = '\0';
  Pelmora pel("start");
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      {
        Program p;
        unlink(marker.c_str());
        const auto t = Clock::now();
        p.Start(pel.root, {self, "--plain-window", marker}, {});
        while (!Exists(marker) && Since(t) < 10) usleep(1000);
        plain.push_back(Since(t) * 1e3);
        p.Stop();
      }
      const auto t = Clock::now();
      pel.Start();
      if (!pel.WaitPainted(20)) {
        state.SkipWithError("Pelmora painted nothing within 20 s");
        return;
      }
      pelmora.push_back(Since(t) * 1e3);
      pel.program.Stop();
      Sleep(0.3);
    }
  }
  unlink(marker.c_str());
  state.counters["pelmora_ms"] = Median(pelmora);
  state.counters["plain_window_ms"] = Median(plain);
  state.counters["ratio"] = Median(pelmora) / Median(plain);
}

struct Cpu {
  double own = 0;
  double engines = 0;
};

Cpu MeasureCpu(Pelmora& pel) {
  const pid_t pid = pel.program.pid;
  std::map<pid_t, double> before;
  for (pid_t c : ChildrenOf(pid)) before[c] = CpuOf(c);
  const double own0 = CpuOf(pid);
  Sleep(kCpuSeconds);
  Cpu cpu;
  cpu.own = CpuOf(pid) - own0;
  for (pid_t c : ChildrenOf(pid)) {
    const double now = CpuOf(c);
    if (now >= 0) cpu.engines += now - (before.count(c) ? before[c] : 0);
  }
  return cpu;
}

void BM_PersonToMoveClockRunning20s(benchmark::State& state) {
  Pelmora pel("person");
  for (auto _ : state) {
    pel.Start();
    if (!pel.WaitPainted(20) || !pel.FindWindow()) return state.SkipWithError("Pelmora did not start");
    Sleep(1);
    if (!pel.StartGame(false, false)) return state.SkipWithError("the game did not start");
    Sleep(1);
    const Cpu cpu = MeasureCpu(pel);
    state.counters["pelmora_cpu_s"] = cpu.own;
  }
}

void BM_TovikAgainstTovik20s(benchmark::State& state) {
  Pelmora pel("engines", "EnginePath{ \"" + std::string("/tmp/pel_session.") + std::to_string(getpid()) +
                             ".engines/engine/tovik\" }\n");
  for (auto _ : state) {
    pel.Start();
    if (!pel.WaitPainted(30) || !pel.FindWindow()) return state.SkipWithError("Pelmora did not start");
    Sleep(1);
    if (!pel.StartGame(true, true)) return state.SkipWithError("the game did not start");
    Sleep(2);
    const Cpu cpu = MeasureCpu(pel);
    state.counters["pelmora_cpu_s"] = cpu.own;
    state.counters["engines_cpu_s"] = cpu.engines;
    state.counters["ratio"] = cpu.engines > 0 ? cpu.own / cpu.engines : 0;
  }
}

BENCHMARK(BM_StartToFirstPaint)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PersonToMoveClockRunning20s)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TovikAgainstTovik20s)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--plain-window") return PlainWindow(argv[2]);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "pel_session needs an X server: bash tests/xvfb/run.sh 1600x1200x24 %s\n", argv[0]);
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
