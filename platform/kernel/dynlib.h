// Run-time library loading: LoadLibraryW, GetProcAddress and FreeLibrary
// over dlopen/dlsym/dlclose.
#pragma once

#include "platform/win32_types.h"

using FARPROC = void (*)();

// Loads a shared library by name. The Windows names of the libraries the
// system uses ("zlib.dll", "zlib1.dll") are mapped to their Linux files
// ("libz.so.1"); any other name goes to dlopen as UTF-8. Null on failure
// (last error ERROR_MOD_NOT_FOUND).
HMODULE LoadLibraryW(LPCWSTR fileName);
// Null when the symbol is missing (last error ERROR_PROC_NOT_FOUND).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);

#ifndef ERROR_PROC_NOT_FOUND
#define ERROR_PROC_NOT_FOUND 127L
#endif
