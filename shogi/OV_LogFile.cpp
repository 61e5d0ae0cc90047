#include "shogi/OV_LogFile.h"

#include "core/VTR_Core_FileStream.h"

#include <cstring>

namespace OV {

namespace {
constexpr unsigned kAppendText = 3;  // append, text
constexpr int kShareDenyNone = 64;
}  // namespace

LogFile::LogFile(const wchar_t* path)
    : stream_(std::make_shared<VTR::Core::FileStream>(path, kAppendText, kShareDenyNone)) {}

LogFile::~LogFile() = default;

void LogFile::Write(const std::string& text) {
  if (!enabled_.load()) return;
  std::shared_ptr<VTR::Core::FileStream> stream = stream_;
  if (stream && !text.empty()) stream->Write(text.data(), text.size());
}

void LogFile::Write(const char* text) {
  if (text != nullptr) Write(std::string(text));
}

}  // namespace OV
