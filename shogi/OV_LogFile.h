// An append-only log of USI traffic.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace OV {

class LogFile {
 public:
  // Opens (creating it if missing) the file for appending, shared with other
  // readers and writers; a file that cannot be opened throws
  // VTR::Core::Exception<std::exception>. Writing starts enabled.
  explicit LogFile(const wchar_t* path);
  ~LogFile();

  // Writes the bytes of the text as they are (nothing added) while enabled.
  void Write(const std::string& text);
  void Write(const char* text);

  void SetEnabled(bool enabled) { enabled_.store(enabled); }
  bool IsEnabled() const { return enabled_.load(); }

 private:
  std::shared_ptr<std::FILE> stream_;
  std::atomic<bool> enabled_{true};
};

}  // namespace OV
