// kernel32 replacements, the one header the code above the platform
// includes for them: debugger output, time, process and thread ids,
// sleeping, the module path and the last-error value here; handles,
// events, processes and pipes, files and folders, dynamic libraries and
// virtual memory blocks in kernel/.
#pragma once

#include "platform/win32_types.h"
#include "platform/kernel/dynlib.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/event.h"
#include "platform/kernel/files.h"
#include "platform/kernel/find.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/process.h"

#include <string>
#include <string_view>

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

// Debugger output. By default the text goes nowhere (as on Windows without a
// debugger attached). PEL_DEBUG_OUTPUT=1 in the environment copies each text
// to stderr; a sink installed with pel::SetDebugSink (platform/testing.h)
// receives every text.
void OutputDebugStringA(LPCSTR text);
// Wide text is UTF-16; the sink and stderr receive it as UTF-8.
void OutputDebugStringW(LPCWSTR text);

// Milliseconds since an arbitrary start (monotonic), wrapping at 2^32.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);

DWORD GetLastError();
void SetLastError(DWORD code);

// The path of the running program (from /proc/self/exe, '/' separators).
// Only the program itself (module null) is known. Returns the length copied
// without the terminator; when the buffer is too small the path is cut, the
// buffer is terminated, the size is returned and the last error is
// ERROR_INSUFFICIENT_BUFFER (as on Windows). Wide text is UTF-16.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace pel {

// The program's folder with a trailing '/', as UTF-8.
std::string ModuleFolderUtf8();

}  // namespace pel
