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
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindowWidth = 1200;  // Pelmora's first window
constexpr int kWindowHeight = 750;
constexpr int kStarts = 5;
constexpr double kCpuSeconds = 20;

std::string BuildDir() { return PEL_BUILD_DIR; }

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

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

// ---- a program in a session of its own

struct Program {
  pid_t pid = -1;

  void Start(const std::string& folder, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env) {
    pid = fork();
    if (pid != 0) return;
    setsid();
    if (chdir(folder.c_str()) != 0) _exit(127);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    const int out = open((folder + "/stdout.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((folder + "/stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  void Stop() {
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~Program() { Stop(); }
};

// utime + stime of a process, in seconds; -1 when it is gone.
double CpuOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  std::vector<std::string> f;
  while (rest >> field) f.push_back(field);
  // After "pid (comm)": state is field 3, utime 14, stime 15.
  if (f.size() < 13) return -1;
  return (std::stod(f[11]) + std::stod(f[12])) / sysconf(_SC_CLK_TCK);
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  const std::string list = Run("ps -o pid= --ppid " + std::to_string(parent));
  std::istringstream in(list);
  pid_t pid;
  while (in >> pid) children.push_back(pid);
  return children;
}

// ---- Pelmora's scratch root and its layout dump

struct Pelmora {
  std::string root;
  Program program;
  std::string wid;

  explicit Pelmora(const std::string& name, const std::string& sysdata = "") {
    root = "/tmp/pel_session." + std::to_string(getpid()) + "." + name;
    const std::string b = BuildDir();
    Run("rm -rf " + root + " && mkdir -p " + root + " && cp -al " + b + "/Pelmora " + root + "/ && cp -al " + b +
        "/image " + root + "/image && cp -a " + b + "/engine " + root + "/engine");
    if (!sysdata.empty()) std::ofstream(root + "/sysdata.dat") << sysdata;
  }
  ~Pelmora() {
    program.Stop();
    Run("rm -rf " + root);
  }
  std::string Dump() const { return root + "/layout.txt"; }
  void Start() {
    Run("rm -f " + Dump());
    program.Start(root, {root + "/Pelmora"}, {{"PEL_LAYOUT_DUMP", Dump()}});
  }
  bool WaitPainted(double seconds) {
    const auto t = Clock::now();
    while (Since(t) < seconds) {
      if (Exists(Dump())) return true;
      usleep(1000);
    }
    return false;
  }
  // "l t r b" of the first dump line whose field (1-based) is value.
  std::string Find(int field, const std::string& value) const {
    std::ifstream in(Dump());
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::size_t start = 0;
      for (;;) {
        const std::size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      if (f.size() >= 5 && f[field - 1] == value) return f[4];
    }
    return {};
  }
  std::string WaitFind(int field, const std::string& value, double seconds = 10) const {
    const auto t = Clock::now();
    while (Since(t) < seconds) {
      const std::string r = Find(field, value);
      if (!r.empty()) return r;
      Sleep(0.05);
    }
    return {};
  }
  bool FindWindow() {
    const auto t = Clock::now();
    while (Since(t) < 10) {
      std::istringstream in(Run("xdotool search --onlyvisible --pid " + std::to_string(program.pid) + " 2>/dev/null"));
      if (in >> wid) return true;
      Sleep(0.1);
    }
    return false;
  }
  void Click(double x, double y) const {
    Run("xdotool mousemove --sync --window " + wid + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) +
        " click 1");
  }
  // A click at a rectangle's centre, or at a fraction of its height.
  bool ClickRect(const std::string& rect, double down = 0.5) const {
    double l, t, r, b;
    if (std::sscanf(rect.c_str(), "%lf %lf %lf %lf", &l, &t, &r, &b) != 4) return false;
    Click((l + r) / 2, t + (b - t) * down);
    return true;
  }
  bool ClickFound(int field, const std::string& value) { return ClickRect(WaitFind(field, value)); }
  // 対局 > 通常対局; with an engine, both selectors take the engine's row
  // (the second, after the person); then OK.
  bool StartGame(bool engines) {
    if (!ClickFound(2, "MID_Battle")) return false;
    Sleep(0.3);
    if (!ClickFound(2, "MID_BattleStart")) return false;
    if (WaitFind(4, "OK").empty()) return false;
    if (engines) {
      for (const char* side : {"NewGameFirstPlayer", "NewGameSecondPlayer"}) {
        if (!ClickFound(2, side)) return false;
        Sleep(0.3);
        if (!ClickRect(WaitFind(3, "VTR::GUC::ActiveSelectorList", 3), 0.75)) return false;
        const auto t = Clock::now();
        while (Since(t) < 5 && Find(2, side).empty()) Sleep(0.05);
        Sleep(0.3);
      }
    }
    if (!ClickFound(4, "OK")) return false;
    const auto t = Clock::now();
    while (Since(t) < 10) {
      if (Run("xprop -id " + wid + " _NET_WM_NAME 2>/dev/null").find("対局中") != std::string::npos) return true;
      Sleep(0.1);
    }
    return false;
  }
};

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
    if (!pel.StartGame(false)) return state.SkipWithError("the game did not start");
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
    if (!pel.StartGame(true)) return state.SkipWithError("the game did not start");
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
