// The library's exceptions (a standard exception joined with ExceptionBase,
// which reports itself to the debugger output) and the printf-style
// debugger-output helpers.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>

// File name for exception reports and diagnostics.
#if defined(__FILE_NAME__)
#define VTR_CORE_FILE __FILE_NAME__
#else
#define VTR_CORE_FILE __FILE__
#endif

// throw VTR_CORE_EXCEPTION(std::exception, "message");
#define VTR_CORE_EXCEPTION(StdType, message) ::VTR::Core::Exception<StdType>((message), VTR_CORE_FILE, __LINE__)
// throw VTR_CORE_EXCEPTION_CODE(code, "message");
#define VTR_CORE_EXCEPTION_CODE(code, message) \
  ::VTR::Core::ExceptionCode<std::exception>((code), (message), VTR_CORE_FILE, __LINE__)

namespace VTR::Core {

// Size of the formatting buffers of the debug helpers, terminator included.
inline constexpr int kDebugBufferSize = 4096;

// Remembers where an exception was thrown and reports it when constructed
// (and again whenever it is copied).
class ExceptionBase {
 public:
  ExceptionBase(const char* message, const char* file, int line);
  ExceptionBase(const ExceptionBase& other);
  ExceptionBase& operator=(const ExceptionBase&) = default;
  virtual ~ExceptionBase();

  const char* File() const { return file_; }
  int Line() const { return line_; }

 private:
  const char* file_;  // static text, never owned
  std::int32_t line_;
};

namespace zzz_ {
// std::exception has no constructor from a message; this one keeps it.
class MessageException : public std::exception {
 public:
  explicit MessageException(const char* message);
  MessageException(const MessageException& other) = default;
  const char* what() const noexcept override;

 private:
  std::runtime_error message_;  // reference-counted copy of the text
};

template <typename T>
struct StdBase {
  using Type = T;
};
template <>
struct StdBase<std::exception> {
  using Type = MessageException;
};
}  // namespace zzz_

// T is std::exception or std::out_of_range (or another standard exception
// constructible from a message). what() gives the message.
template <typename T>
class Exception : public zzz_::StdBase<T>::Type, public ExceptionBase {
 public:
  Exception(const char* message, const char* file, int line)
      : zzz_::StdBase<T>::Type(message ? message : ""), ExceptionBase(message, file, line) {}
  Exception(const Exception& other) : zzz_::StdBase<T>::Type(other), ExceptionBase(other) {}
  ~Exception() override = default;
};

// An exception carrying a result code (for example a failing HRESULT,
// sign-extended).
template <typename T>
class ExceptionCode : public Exception<T> {
 public:
  ExceptionCode(std::uint64_t code, const char* message, const char* file, int line)
      : Exception<T>(message, file, line), code_(code) {}
  ExceptionCode(const ExceptionCode& other) : Exception<T>(other), code_(other.code_) {}

  std::uint64_t Code() const { return code_; }

 private:
  std::uint64_t code_;
};

// Hands the text unchanged to the debugger output.
void DebugOutput(const char* text);
void DebugOutput(const wchar_t* text);

// printf into a 4096-character buffer. Returns the characters written; a text
// too long is cut to 4095 characters; -1 (and an empty buffer) for a format
// the formatter rejects. Wide formats take wide text with "%ls".
int FormatToBuffer(char (&buffer)[kDebugBufferSize], const char* format, ...) __attribute__((format(printf, 2, 3)));
int FormatToBuffer(wchar_t (&buffer)[kDebugBufferSize], const wchar_t* format, ...);

// Prints text as a format without arguments: "%%" gives one percent sign;
// any other directive (it would need an argument) makes the text a bad
// format, and an empty text is written. Print arbitrary text with "%s".
void DebugPrint(const char* text);
void DebugPrint(const wchar_t* text);
// Formats with one 64-bit value ("%lld", "%llx", "%I64d" ...).
void DebugPrint(const char* format, const std::int64_t& value);
// Formats with one unsigned value widened to 64 bits ("%llu", "%I64u" ...).
void DebugPrintUInt(const char* format, const std::uint32_t& value);

// Any printf format with arguments, into a 4096-character buffer and out.
void DebugPrintF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintF(const wchar_t* format, ...);

}  // namespace VTR::Core
