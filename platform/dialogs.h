// Modal dialogs of user32/comdlg32: the message box and the open and save
// file dialogs.
//
// They run zenity as a child process with an argument vector (never a shell;
// message texts without markup, one exact label per button). While it runs
// the calling thread serves its sent and posted messages, WM_PAINT and
// timers; the owner is disabled. With no display or no zenity the message
// box answers IDCANCEL (IDOK for an OK-only box, IDABORT for abort/retry/
// ignore, which has no cancel) and the file dialogs cancel, each
// with a debug line. Responders installed by tests (platform/testing.h) take
// precedence; they run on the calling thread.
#pragma once

#include "platform/win32_types.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of NUL-ended texts, ended by an empty one
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;  // in: initial path; out: the chosen path
  DWORD nMaxFile;    // capacity of lpstrFile in wide characters
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// TRUE with the path in lpstrFile and the chosen filter in nFilterIndex;
// FALSE when cancelled or when the chosen path does not fit nMaxFile (then
// nothing is written). With lpstrDefExt set, the save dialog gives a name
// typed without an extension that of the chosen filter (or lpstrDefExt),
// asking before such a name overwrites a file. zenity does not tell which
// filter the person ended on: the one the dialog opened on counts.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
