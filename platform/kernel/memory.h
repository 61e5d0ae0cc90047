// Virtual memory blocks (kernel32 subset) over anonymous mappings, and the
// request for large pages the node store makes on Linux.
#pragma once

#include "platform/win32_types.h"

#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_RELEASE 0x00008000u
#define PAGE_READWRITE 0x04u

// A new block of committed, zero-filled read-write memory: address null,
// type MEM_COMMIT | MEM_RESERVE, protect PAGE_READWRITE; anything else fails
// (null, ERROR_INVALID_PARAMETER). Pages become resident when first touched.
// A block of GetLargePageMinimum() bytes or more starts on a multiple of it.
// Null with ERROR_NOT_ENOUGH_MEMORY when the system has no room.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
// Gives a whole block back: the address VirtualAlloc returned, size 0,
// MEM_RELEASE. Anything else fails with ERROR_INVALID_PARAMETER.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);
// The large page size (2 MiB).
SIZE_T GetLargePageMinimum();

namespace pel {

// Asks for large pages over the whole large pages inside the range of a
// VirtualAlloc block (Linux transparent huge pages): fewer page faults and
// TLB misses, but a large page is resident whole once any byte of it is
// touched. False when the system does not offer them (nothing changes).
bool AdviseLargePages(void* address, SIZE_T bytes);

}  // namespace pel
