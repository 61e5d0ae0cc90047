/*
 * Formats one debug line on the stack, prefix first and the caller's text behind it, and passes it
 * to DebugOutput in a single call.
 */
#include "core/VTR_Core_Trace.h"

#include "core/VTR_Core_Exception.h"
#include "platform/kernel.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace VTR::Core {

const char* ThreadExecutableName() {
  thread_local std::string name;
  thread_local bool made = false;
  if (!made) {
    char path[512] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    const char* p = path;
    // Without any separator p stays at path and the whole text is the name.
    for (const char* q = path; *q; ++q)
      if (*q == '\\' || *q == '/') p = q + 1;
    name = p;
    made = true;
  }
  return name.c_str();
}

void TraceA(const char* name, const char* format, ...) {
  char buffer[kDebugBufferSize];
  int n = std::snprintf(buffer, sizeof buffer, "%s: [P:%d][T:%d][%u][%s]: ", ThreadExecutableName(),
                        static_cast<int>(GetCurrentProcessId()), static_cast<int>(GetCurrentThreadId()),
                        static_cast<unsigned>(timeGetTime()), name ? name : "");
  if (n < 0) return;
  // snprintf returns the length the prefix wanted, so n can exceed the buffer; without this test
  // buffer + n would point past its end.
  if (n < static_cast<int>(sizeof buffer) - 1) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), format, ap);
    va_end(ap);
  }
  DebugOutput(buffer);
}

}  // namespace VTR::Core
