/*
 * Appends text to a log file that stays open for the object's lifetime, unless writing is switched
 * off through an atomic flag.
 */
#include "shogi/OV_LogFile.h"

#include "core/VTR_Core_Exception.h"
#include "platform/kernel.h"

namespace OV {

LogFile::LogFile(const wchar_t* path) {
  std::FILE* f = path != nullptr ? _wfsopen(path, L"a", _SH_DENYNO) : nullptr;
  if (f == nullptr) throw VTR_CORE_EXCEPTION(std::exception, "LogFile Error : the log file cannot be opened");
  // The deleter closes the file with its last owner, so the destructor needs no code of its own.
  stream_ = std::shared_ptr<std::FILE>(f, [](std::FILE* file) { std::fclose(file); });
}

LogFile::~LogFile() = default;

void LogFile::Write(const std::string& text) {
  if (!enabled_.load()) return;
  std::shared_ptr<std::FILE> stream = stream_;
  if (stream && !text.empty()) {
    std::fwrite(text.data(), 1, text.size(), stream.get());
    std::fflush(stream.get());  // a log is read while the program runs
  }
}

void LogFile::Write(const char* text) {
  if (text != nullptr) Write(std::string(text));
}

}  // namespace OV
