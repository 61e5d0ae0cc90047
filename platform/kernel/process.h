// Child processes and anonymous pipes (kernel32 subset) over POSIX.
//
// - CreatePipe makes a pipe whose descriptors are close-on-exec.
// - CreateProcessA starts the program with posix_spawn: never through a
//   shell, the path used exactly as given (no search), only the three
//   standard handles passed on (every other descriptor is closed in the
//   child). Without STARTF_USESTDHANDLES, or with a standard handle left
//   null, the child's stdin reads /dev/null and its stdout/stderr go to
//   /dev/null.
// - PeekNamedPipe reports the waiting byte count (FIONREAD) and fails with
//   ERROR_BROKEN_PIPE once the pipe is empty and its write end is gone.
// - Writing into a pipe whose reader is gone fails with ERROR_NO_DATA:
//   SIGPIPE is ignored in this program (and restored to default in
//   children).
// - WaitForSingleObject on a process or its thread waits with a bound;
//   TerminateProcess kills the child.
// - CREATE_NEW_PROCESS_GROUP puts the child into a process group of its
//   own; when the child ends or is killed, what is left of its group is
//   killed with it, so nothing it started outlives it.
#pragma once

#include "platform/kernel/handle.h"
#include "platform/win32_types.h"

#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_NOT_ENOUGH_MEMORY
#define ERROR_NOT_ENOUGH_MEMORY 8L
#endif
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif
#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_BROKEN_PIPE
#define ERROR_BROKEN_PIPE 109L
#endif
#ifndef ERROR_NO_DATA
#define ERROR_NO_DATA 232L
#endif

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u

#define DUPLICATE_CLOSE_SOURCE 0x00000001u
#define DUPLICATE_SAME_ACCESS 0x00000002u

#define CREATE_NO_WINDOW 0x08000000u
#define CREATE_NEW_CONSOLE 0x00000010u
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define STARTF_USESHOWWINDOW 0x00000001u
#define STARTF_USESTDHANDLES 0x00000100u

#define STD_INPUT_HANDLE (static_cast<DWORD>(-10))
#define STD_OUTPUT_HANDLE (static_cast<DWORD>(-11))
#define STD_ERROR_HANDLE (static_cast<DWORD>(-12))

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

struct OVERLAPPED;  // overlapped I/O is not supported: pass null

// The pseudo handle of this process (for DuplicateHandle).
HANDLE GetCurrentProcess();

// This program's standard input, output or error (descriptors 0, 1, 2) as a
// pipe handle for ReadFile, WriteFile and pel::WaitPipeReadable; the same
// handle on every call. Closing it leaves the descriptor open. Another
// value gives INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER.
HANDLE GetStdHandle(DWORD which);

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD size);

// Duplicates a pipe handle within this process. Both process arguments must
// be GetCurrentProcess(). The duplicate is a new descriptor (close-on-exec);
// the inherit flag is kept on the handle for the caller's bookkeeping only:
// children receive exactly the standard handles given to CreateProcessA.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);

// Reads up to size bytes, blocking until at least one is there. End of the
// pipe (write end closed, nothing left) fails with ERROR_BROKEN_PIPE; a
// non-blocking descriptor with nothing to read fails with ERROR_NO_DATA.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* read, OVERLAPPED* overlapped);
// Writes all bytes (blocking while the pipe is full). A pipe without reader
// fails with ERROR_NO_DATA.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, DWORD* written, OVERLAPPED* overlapped);

// Only the counts are supported: buffer must be null or size 0 (a pipe cannot
// be read without taking the bytes; a peek into a buffer fails with
// ERROR_NOT_SUPPORTED). leftThisMessage is always 0.
BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, DWORD* read, DWORD* available, DWORD* leftThisMessage);

// applicationName: the executable's path, used as given. commandLine: null
// (argv is just the path) or words separated by blanks, "double quotes"
// grouping; the first word is argv[0]. environment: null (this program's)
// or a block "A=1\0B=2\0\0". currentDirectory: null or a folder.
// A program that cannot be started gives FALSE with ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED or ERROR_BAD_FORMAT.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);

// Process or thread handle: WAIT_OBJECT_0 once the process has ended,
// WAIT_TIMEOUT when the bound passed first. Event handle (event.h):
// WAIT_OBJECT_0 once it is set. Other handles: WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// STILL_ACTIVE while running; the exit status, or 128 + signal for a child
// ended by a signal.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
DWORD GetProcessId(HANDLE process);

namespace pel {

// Waits up to the bound for the process to end; when it has not, kills it
// and waits for it. True when it ended within the bound by itself.
bool WaitOrKillProcess(HANDLE process, DWORD milliseconds);

// Waits at most the given time until the pipe has bytes to read or its
// writers are gone. False on timeout or for a handle that is not a pipe.
bool WaitPipeReadable(HANDLE pipe, DWORD milliseconds);

// Ignores SIGPIPE for this program (idempotent; pipe creation calls it).
void IgnoreSigpipe();

}  // namespace pel
