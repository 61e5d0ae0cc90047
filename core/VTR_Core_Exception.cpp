/*
 * Builds debugger text in stack buffers of kDebugBufferSize characters and hands it on through
 * DebugOutput. Exceptions report themselves this way while they are built or copied. Text with
 * arguments is formatted by pel::FormatCut, and text without any is checked and copied by
 * FormatNoArguments. No buffer outlives its call.
 */
#include "core/VTR_Core_Exception.h"

#include "platform/crt.h"
#include "platform/kernel.h"

#include <cstdarg>

namespace VTR::Core {

namespace {

void Report(const char* format, const char* file, int line, const char* message) {
  char buffer[kDebugBufferSize];
  // A null pointer must not reach "%s", so a missing file or message prints as empty text.
  FormatToBuffer(buffer, format, file ? file : "", line, message ? message : "");
  DebugOutput(buffer);
}

// A text used as a format without arguments: "%%" is one percent sign, any
// other directive has no argument to take, so the format is bad.
template <typename CharT>
int FormatNoArguments(CharT (&buffer)[kDebugBufferSize], const CharT* text) {
  buffer[0] = 0;
  if (text == nullptr) return -1;
  int n = 0;
  for (const CharT* p = text; *p; ++p) {
    if (*p == '%') {
      // A single "%" at the very end is refused too, since p[1] is then the terminator. "50%%"
      // passes and gives "50%".
      if (p[1] != '%') {
        buffer[0] = 0;
        return -1;
      }
      ++p;
    }
    // Characters beyond the buffer are dropped but the scan goes on, so a bad directive after the
    // cut still empties the result.
    if (n < kDebugBufferSize - 1) buffer[n++] = *p;
  }
  buffer[n] = 0;
  return n;
}

}  // namespace

ExceptionBase::ExceptionBase(const char* message, const char* file, int line) : file_(file), line_(line) {
  Report("Vantor: Exception : file(%s) line(%d)\n%s\n", file_, line_, message);
}

ExceptionBase::ExceptionBase(const ExceptionBase& other) : file_(other.file_), line_(other.line_) {
  // ExceptionBase keeps no message, so the text is fetched by a cross cast to the std::exception
  // half of the object being copied. A source without that half is copied without a report.
  if (const auto* whole = dynamic_cast<const std::exception*>(&other)) {
    Report("Vantor: Exception: file(%s) line(%d)\n%s\n", file_, line_, whole->what());
  }
}

ExceptionBase::~ExceptionBase() = default;

namespace zzz_ {

// std::runtime_error must not be built from a null pointer, so null becomes an empty message.
MessageException::MessageException(const char* message) : message_(message ? message : "") {}

const char* MessageException::what() const noexcept { return message_.what(); }

}  // namespace zzz_

void DebugOutput(const char* text) { OutputDebugStringA(text); }

void DebugOutput(const wchar_t* text) { OutputDebugStringW(text); }

int FormatToBuffer(char (&buffer)[kDebugBufferSize], const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = pel::FormatCut(buffer, kDebugBufferSize, format, args);
  va_end(args);
  return r;
}

int FormatToBuffer(wchar_t (&buffer)[kDebugBufferSize], const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int r = pel::FormatCut(buffer, kDebugBufferSize, format, args);
  va_end(args);
  return r;
}

void DebugPrint(const char* text) {
  char buffer[kDebugBufferSize];
  FormatNoArguments(buffer, text);
  DebugOutput(buffer);
}

void DebugPrint(const wchar_t* text) {
  wchar_t buffer[kDebugBufferSize];
  FormatNoArguments(buffer, text);
  DebugOutput(buffer);
}

void DebugPrint(const char* format, const std::int64_t& value) {
  char buffer[kDebugBufferSize];
  FormatToBuffer(buffer, format, static_cast<long long>(value));
  DebugOutput(buffer);
}

void DebugPrintUInt(const char* format, const std::uint32_t& value) {
  char buffer[kDebugBufferSize];
  FormatToBuffer(buffer, format, static_cast<unsigned long long>(value));
  DebugOutput(buffer);
}

void DebugPrintF(const char* format, ...) {
  char buffer[kDebugBufferSize];
  va_list args;
  va_start(args, format);
  // The arguments are already a va_list here, which the variadic FormatToBuffer cannot take, so
  // the formatter is called directly.
  pel::FormatCut(buffer, kDebugBufferSize, format, args);
  va_end(args);
  DebugOutput(buffer);
}

void DebugPrintF(const wchar_t* format, ...) {
  wchar_t buffer[kDebugBufferSize];
  va_list args;
  va_start(args, format);
  pel::FormatCut(buffer, kDebugBufferSize, format, args);
  va_end(args);
  DebugOutput(buffer);
}

}  // namespace VTR::Core
