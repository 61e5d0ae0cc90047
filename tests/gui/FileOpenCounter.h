// Counts how often the files of one folder are opened while it lives, by
// inotify: whatever the program reads them with, each open is seen.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace pel_test {

class FileOpenCounter {
 public:
  explicit FileOpenCounter(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  }
  ~FileOpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  FileOpenCounter(const FileOpenCounter&) = delete;
  FileOpenCounter& operator=(const FileOpenCounter&) = delete;

  bool Watching() const { return fd_ >= 0; }
  // The opens of the named file so far.
  int Opens(const std::string& file) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        if (event.len > 0) ++opens_[std::string(buffer + at + sizeof event)];
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
    return opens_[file];
  }

 private:
  int fd_;
  std::map<std::string, int> opens_;
};

}  // namespace pel_test
