// The library's debug lines: the last system error with its text, and the
// trace line "<exe>: [P:<pid>][T:<tid>][<ms>][<name>]: " followed by the
// caller's text. Both programs carry them (the engine's sockets report
// through them), so they live in the socket library, which has no windowing.
#pragma once

#include "core/VTR_Core_String.h"
#include "platform/win32_types.h"

namespace VTR::WIN {

namespace zzz_ {
// Writes "ErrorCode(%d) : %s" (the code and its system text) as a trace line
// named "VTR::WIN::zzz_::OutputLastErrorMessage_"; returns the code.
DWORD OutputLastErrorMessage_(DWORD code);
}  // namespace zzz_

// OutputLastErrorMessage_ of GetLastError().
DWORD OutputLastError();
// One trace line, formatted narrow (the prefix's texts are narrow) and
// written as wide debugger output.
void DebugTrace(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The executable's file name (after the last '/') into buffer when given;
// its length in characters.
int GetExecutableName(wchar_t* buffer, int capacity);
void GetExecutableName(Core::String& out);

}  // namespace VTR::WIN
