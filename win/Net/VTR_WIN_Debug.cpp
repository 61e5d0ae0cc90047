/*
 * Writes trace lines to the debugger and finds the executable's file name. OutputLastError passes
 * the calling thread's last error to OutputLastErrorMessage_, which looks up its text and hands
 * both to DebugTrace, where the line is put together in a stack buffer.
 */
#include "win/Net/VTR_WIN_Debug.h"
#include "platform/crt.h"

#include "core/VTR_Core_Trace.h"
#include "platform/kernel.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>

namespace VTR::WIN {

namespace zzz_ {

// Returning the code lets a caller report an error and keep it in one expression, as
// Server::Listen does.
DWORD OutputLastErrorMessage_(DWORD code) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  LPWSTR text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                 code, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  // When FormatMessageW finds no text it allocates nothing and the pointer stays null, so the
  // other error table supplies the words; LocalFree accepts the null.
  const std::string words = text != nullptr ? pel::Utf16ToUtf8(text) : std::string(pel::SystemErrorText(code));
  DebugTrace("VTR::WIN::zzz_::OutputLastErrorMessage_", "ErrorCode(%d) : %s", static_cast<int>(code), words.c_str());
  LocalFree(text);
  return code;
}

}  // namespace zzz_

DWORD OutputLastError() { return zzz_::OutputLastErrorMessage_(GetLastError()); }

void DebugTrace(const char* name, const char* format, ...) {
  char buffer[4096];
  int n = std::snprintf(buffer, sizeof buffer, "%s: [P:%d][T:%d][%u][%s]: ", Core::ThreadExecutableName(),
                        static_cast<int>(GetCurrentProcessId()), static_cast<int>(GetCurrentThreadId()),
                        static_cast<unsigned>(timeGetTime()), name != nullptr ? name : "");
  if (n < 0) return;
  // snprintf returns the length it wanted, which may exceed the buffer. Without this test the size
  // below would wrap to a huge value; a prefix that fills the buffer is written alone, cut short.
  if (n < static_cast<int>(sizeof buffer) - 1) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), format, ap);
    va_end(ap);
  }
  OutputDebugStringW(pel::Utf8ToUtf16(buffer).c_str());
}

// Returns the full length even when the copy is cut: for "vtr_demo" and capacity 5 the buffer gets
// "vtr_" and the result is 8.
int GetExecutableName(wchar_t* buffer, int capacity) {
  wchar_t path[512] = {};
  GetModuleFileNameW(nullptr, path, 512);
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p != 0; ++p)
    if (*p == L'/') name = p + 1;
  const int len = static_cast<int>(std::wcslen(name));
  if (buffer != nullptr && capacity > 0) {
    const int n = len < capacity - 1 ? len : capacity - 1;
    std::wmemcpy(buffer, name, static_cast<std::size_t>(n));
    buffer[n] = 0;
  }
  return len;
}

void GetExecutableName(Core::String& out) {
  const int len = GetExecutableName(nullptr, 0);
  std::wstring s(static_cast<std::size_t>(len) + 1, L'\0');
  GetExecutableName(s.data(), len + 1);
  out = Core::String(s.c_str());
}

}  // namespace VTR::WIN
