// Directory listing (FindFirstFileW and friends, PathIsDirectoryW) over
// opendir and lstat, and the COM initialisation count.
//
// Names come sorted, case-insensitively and then by code units, so lists
// built from them are stable (readdir's order is arbitrary). Names that are
// not UTF-8 are skipped with a debug line: they could not be opened again.
// A symbolic link is listed as what it points to.
#pragma once

#include "platform/win32_types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};

// pattern: a folder path followed by "*" (the only pattern supported).
// "." and ".." are listed first, as Windows lists them. A name longer than
// MAX_PATH - 1 units is skipped with a debug line.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);
BOOL PathIsDirectoryW(LPCWSTR path);

// COM: a process-wide count; S_OK for the first CoInitialize, S_FALSE after.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

namespace pel {
// Device and inode of a path (links followed), for loop detection; false
// when the path cannot be read.
bool FileIdentity(LPCWSTR path, unsigned long long& device, unsigned long long& inode);
// The COM count (tests).
int ComInitCount();
}  // namespace pel
