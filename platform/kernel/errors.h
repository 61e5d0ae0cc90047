// System message texts for the last-error codes the layer sets (Win32 and
// Windows Sockets), one table for both.
#pragma once

#include "platform/win32_types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define LANG_USER_DEFAULT 0x0400u
using HLOCAL = HANDLE;

// Only FROM_SYSTEM | IGNORE_INSERTS is supported, with or without
// ALLOCATE_BUFFER (then buffer is an LPWSTR* to free with LocalFree). The
// text ends with "\r\n" as Windows' does; an unknown code gives
// "Unknown error". Returns the length without the terminator, 0 on failure.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD code, DWORD language, LPWSTR buffer, DWORD size,
                     void* arguments);
HLOCAL LocalFree(HLOCAL memory);

namespace pel {

// The same text without the line ending ("Unknown error" when unknown).
const char* SystemErrorText(DWORD code);

}  // namespace pel
