#pragma once
// The built tovik program as a child process joined by two pipes, for the
// tests that drive the real engine: lines in, lines out with a time stamp
// taken when each line is read, and an end that never leaves the child.
// Each runs from a folder of its own, never from the build's.

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/OV_USI_ClientText.h"
#include "shogi/OV_AI_Param.h"
#include "tests/engine/EngineTestDialogue.h"

extern char** environ;

namespace enginetest {

// The build's engine folder: the program and the sets the build writes
// beside it. The scenarios copy it, so the tests only read it.
inline std::filesystem::path BuiltTovikFolder() {
  const char* dir = std::getenv("PEL_BUILD_DIR");
  return std::filesystem::path(dir ? dir : PEL_BUILD_DIR) / "engine";
}

inline std::string TovikPath() { return (BuiltTovikFolder() / "tovik").string(); }

// A tovik of its own: the built program and the build's parameter sets in a
// scratch folder, removed at the end. The sets a test writes and the log
// tovik keeps beside itself go there. The program is hard-linked (copied
// across file systems): tovik finds its folder through /proc/self/exe,
// which a symlink would lead back to the build. The sets are copied, so
// that a write can never reach the build's.
class TovikFolder {
 public:
  TovikFolder() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tovik_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    // A program or set missing here shows as a tovik that does not start
    // or plays without it.
    const fs::path built = BuiltTovikFolder();
    std::error_code error;
    fs::create_hard_link(built / "tovik", Program(), error);
    if (error) fs::copy_file(built / "tovik", Program(), error);
    for (const char* sub : {"aip", "eva", "sch"}) fs::copy(built / sub, dir_ / sub, fs::copy_options::recursive, error);
  }
  ~TovikFolder() {
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
  }
  TovikFolder(const TovikFolder&) = delete;
  TovikFolder& operator=(const TovikFolder&) = delete;

  const std::filesystem::path& Path() const { return dir_; }
  std::string Program() const { return (dir_ / "tovik").string(); }

 private:
  std::filesystem::path dir_;
};

// "position" arguments with one more move.
inline std::string WithMove(const std::string& positionArgs, const std::string& move) {
  return positionArgs + (positionArgs.find(" moves") == std::string::npos ? " moves " : " ") + move;
}

// True when move is legal after "position <positionArgs>".
inline bool LegalAfter(const std::string& positionArgs, const std::string& move) {
  OV::zzz_::Lexer lex(WithMove(positionArgs, move), OV::zzz_::Lexer::ShiftJIS, false);
  lex.SetupWordSyntax();
  OV::zzz_::PositionCommand cmd;
  std::string problem;
  return OV::zzz_::ReadPositionCommand(lex, cmd, problem);
}

class TovikChild {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts a tovik of its own with the given working directory (its files
  // are found beside the program, whatever the directory).
  explicit TovikChild(const char* workDir = "/") : own_(std::make_unique<TovikFolder>()) { Start(*own_, workDir); }
  // Starts the tovik of folder, which outlives the child.
  explicit TovikChild(const TovikFolder& folder, const char* workDir = "/") { Start(folder, workDir); }

  ~TovikChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
  }

  TovikChild(const TovikChild&) = delete;
  TovikChild& operator=(const TovikChild&) = delete;

  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Writes one line; returns the time it was written.
  Clock::time_point Send(const std::string& line) {
    WriteLine(toChild_, line);
    return Clock::now();
  }

  // Reads lines until one starts with prefix; false when none came within
  // the limit. at: when that line was read.
  bool ReadUntil(const std::string& prefix, std::string& line, std::chrono::milliseconds limit,
                 Clock::time_point* at = nullptr, std::string* skipped = nullptr) {
    const auto end = Clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0 || !reader_.Read(line, left)) return false;
      if (line.compare(0, prefix.size(), prefix) == 0) {
        if (at) *at = Clock::now();
        return true;
      }
      if (skipped) *skipped += line + "\n";
    }
  }

  // "usi", "isready" and the options between, waiting for both answers;
  // false when either does not come.
  bool Ready(const std::string& options = std::string(), std::string* beforeReady = nullptr) {
    std::string line;
    Send("usi");
    if (!ReadUntil("usiok", line, std::chrono::seconds(20))) return false;
    if (!options.empty()) Send(options);
    Send("isready");
    return ReadUntil("readyok", line, std::chrono::seconds(60), nullptr, beforeReady);
  }

  // Threads the process runs now (from /proc); -1 when unknown.
  int ThreadCount() const {
    const std::string dir = "/proc/" + std::to_string(pid_) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.' ? 1 : 0;
    closedir(d);
    return n;
  }

  // Sends "quit" and waits up to the bound; the exit code, or -1 when the
  // engine had to be killed or did not exit normally.
  int Quit(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    if (pid_ <= 0) return -1;
    Send("quit");
    int status = 0;
    pid_t done = 0;
    const auto end = Clock::now() + bound;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < end) usleep(10000);
    if (done == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = 0;
      return -1;
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void Start(const TovikFolder& folder, const char* workDir) {
    const std::string exe = folder.Program();
    if (access(exe.c_str(), X_OK) != 0) return;
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addchdir_np(&fa, workDir);
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    const bool started = posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    reader_ = LineReader(fromChild_);
    if (!started) pid_ = 0;
  }

  std::unique_ptr<TovikFolder> own_;  // none when the folder is the caller's
  pid_t pid_ = 0;
  int toChild_ = -1;
  int fromChild_ = -1;
  LineReader reader_{-1};
};

// One AI set (with its evaluation and search sets when written) in a tovik
// of its own, for the children started from Folder().
class EngineSet {
 public:
  explicit EngineSet(const std::string& tag) : name_("test_" + tag) {}
  EngineSet(const EngineSet&) = delete;
  EngineSet& operator=(const EngineSet&) = delete;
  const std::string& Name() const { return name_; }
  const TovikFolder& Folder() const { return folder_; }

  template <typename Record>
  void Write(const Record& rec, const char* sub, const char* ext) {
    WriteBytes(std::string(reinterpret_cast<const char*>(&rec), sizeof rec), sub, ext);
  }
  void WriteBytes(const std::string& bytes, const char* sub, const char* ext) {
    const std::filesystem::path p = folder_.Path() / sub / (name_ + "." + ext);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // An AI set of the given threads naming this set's evaluation and search files.
  void WriteAI(int threads = 1) {
    OV::AI_Param ai(1.0f, 5.0f, 5, 2000000000, 20000, name_, threads);
    for (int i = 0; i < threads; ++i) ai.SetSearchName(i, name_);
    Write(ai, "aip", "ovai");
  }
  // The default AI set (the files the build writes beside tovik) with
  // other limits of evaluations and think time.
  void WriteAIOverDefaults(int maxSimulations, int thinkMs) {
    OV::AI_Param ai(OV::AI_Param::kDefaultSelectMargin, OV::AI_Param::kDefaultSelectWeight,
                    OV::AI_Param::kDefaultSelectMaxCount, maxSimulations, thinkMs, "default",
                    OV::AI_Param::kMaxThreads);
    ai.SetSearchName(0, "default");
    for (int i = 1; i < OV::AI_Param::kMaxThreads; ++i) ai.SetSearchName(i, "simulation");
    Write(ai, "aip", "ovai");
  }

 private:
  TovikFolder folder_;
  std::string name_;
};

}  // namespace enginetest
