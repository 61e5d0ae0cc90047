// Event objects (kernel32 subset) over eventfd, and waits that end on
// whichever comes first: bytes to read, or an event set. A thread blocked
// on input is woken by setting the event, with no polling in between.
#pragma once

#include "platform/kernel/handle.h"
#include "platform/win32_types.h"

struct SECURITY_ATTRIBUTES;

// Unnamed events only (a name fails with ERROR_NOT_SUPPORTED). A manual-reset
// event stays set until ResetEvent; an auto-reset event is cleared by the one
// wait it releases. WaitForSingleObject (process.h) waits on either kind.
HANDLE CreateEventW(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

namespace pel {

// Waits at most the bound until the pipe read end has bytes to read or its
// writers are gone (WAIT_OBJECT_0), or the event is set (WAIT_OBJECT_0 + 1;
// an auto-reset event is cleared by it). WAIT_TIMEOUT when the bound passes
// first; WAIT_FAILED for a handle that is not a pipe read end or an event.
// The event may be null: then only the pipe is waited for.
DWORD WaitPipeOrEvent(HANDLE pipe, HANDLE event, DWORD milliseconds);

}  // namespace pel
