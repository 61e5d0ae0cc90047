#pragma once
// Helpers for the dialogue tests: an engine folder with parameter files, and
// a line reader with a time limit over a descriptor.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/VTR_Core_Encoding.h"
#include "shogi/OV_AI_Param.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_SearchParamV2.h"

namespace enginetest {

// A temporary engine folder; with parameters, it holds the default set.
class TempEngineFolder {
 public:
  explicit TempEngineFolder(bool withParams = true) {
    char tmpl[] = "/tmp/tovik_engine_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir_ = tmpl;
    if (withParams) {
      OV::AI_Param ai;
      ai.SetSearchName(0, "default");
      Save(ai, "aip/default.ovai");
      Save(*DefaultEvaluation(), "eva/default.ovep");
      Save(OV::SearchParamV2(), "sch/default.ovsp");
    }
  }
  ~TempEngineFolder() { std::filesystem::remove_all(dir_); }

  template <typename Record>
  void Save(const Record& rec, const std::string& rel) const {
    std::filesystem::create_directories((dir_ / rel).parent_path());
    std::ofstream f(dir_ / rel, std::ios::binary);
    f.write(reinterpret_cast<const char*>(&rec), sizeof rec);
  }

  std::wstring Wide() const { return VTR::Core::Utf8ToWide(dir_.string() + "/"); }
  const std::filesystem::path& Path() const { return dir_; }
  std::string Log() const {
    std::ifstream f(dir_ / "usi_log_clt.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  static const OV::EvaluationParam3* DefaultEvaluation() {
    static const auto eva = OV::EvaluationParam3::Create();
    return eva.get();
  }

 private:
  std::filesystem::path dir_;
};

// Reads whole lines from a descriptor, each within a time limit.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // False when no whole line came in time or the descriptor ended.
  bool Read(std::string& line, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const size_t lf = pending_.find('\n');
      if (lf != std::string::npos) {
        line = pending_.substr(0, lf);
        pending_.erase(0, lf + 1);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      pending_.append(buf, static_cast<size_t>(n));
    }
  }

  // Reads lines until one starts with prefix; the lines before it go to skipped.
  bool ReadUntil(const std::string& prefix, std::string& line, std::string* skipped = nullptr) {
    while (Read(line)) {
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
      if (skipped) *skipped += line + "\n";
    }
    return false;
  }

 private:
  int fd_;
  std::string pending_;
};

inline void WriteLine(int fd, const std::string& line) {
  const std::string s = line + "\n";
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace enginetest
