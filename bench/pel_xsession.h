// Pelmora started as a person runs it, under an X server, for the
// whole-program benchmarks: a scratch root of its own (the program, its
// images and engine linked in), a session of its own, the layout dump it
// writes with its first paint, and menu clicks with xdotool.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pelsession {

using Clock = std::chrono::steady_clock;

inline std::string BuildDir() { return PEL_BUILD_DIR; }

inline void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

inline double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

inline bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

inline std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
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
inline double CpuOf(pid_t pid) {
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

inline std::vector<pid_t> ChildrenOf(pid_t parent) {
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
  // `env` is added to Pelmora's environment (and so to its engines').
  void Start(std::map<std::string, std::string> env = {}) {
    Run("rm -f " + Dump());
    env["PEL_LAYOUT_DUMP"] = Dump();
    program.Start(root, {root + "/Pelmora"}, env);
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
  // 対局 > 通常対局; the selector of each side an engine plays takes the
  // engine's row (the second, after the person); then OK.
  bool StartGame(bool firstEngine, bool secondEngine) {
    if (!ClickFound(2, "MID_Battle")) return false;
    Sleep(0.3);
    if (!ClickFound(2, "MID_BattleStart")) return false;
    if (WaitFind(4, "OK").empty()) return false;
    const std::pair<const char*, bool> sides[] = {{"NewGameFirstPlayer", firstEngine},
                                                  {"NewGameSecondPlayer", secondEngine}};
    for (const auto& [side, engine] : sides) {
      if (!engine) continue;
      if (!ClickFound(2, side)) return false;
      Sleep(0.3);
      if (!ClickRect(WaitFind(3, "VTR::GUC::ActiveSelectorList", 3), 0.75)) return false;
      const auto t = Clock::now();
      while (Since(t) < 5 && Find(2, side).empty()) Sleep(0.05);
      Sleep(0.3);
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

}  // namespace pelsession
