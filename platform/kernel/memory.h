// Virtual memory blocks (kernel32 subset) over anonymous mappings, and the
// request for large pages the node store makes on Linux.
#pragma once

#include "platform/win32_types.h"

#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_DECOMMIT 0x00004000u
#define MEM_RELEASE 0x00008000u
#define PAGE_READWRITE 0x04u

// A new block of committed, zero-filled read-write memory: address null,
// type MEM_COMMIT | MEM_RESERVE, protect PAGE_READWRITE. Pages become
// resident when first touched. A block of GetLargePageMinimum() bytes or
// more starts on a multiple of it. Null with ERROR_NOT_ENOUGH_MEMORY when
// the system has no room.
// With an address, type MEM_COMMIT and PAGE_READWRITE: commits again pages
// of such a block that MEM_DECOMMIT gave back (zero-filled once touched);
// the range must lie within one block. It returns the range's first page.
// Anything else fails (null, ERROR_INVALID_PARAMETER).
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
// MEM_RELEASE gives a whole block back: the address VirtualAlloc returned,
// size 0. MEM_DECOMMIT gives back the memory of the pages a range of a block
// touches (size > 0, within one block): the block keeps its addresses, and
// the pages must be committed again before they are used. Anything else
// fails with ERROR_INVALID_PARAMETER.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);
// The large page size (2 MiB).
SIZE_T GetLargePageMinimum();

using DWORDLONG = ULONGLONG;
// Physical memory: ullTotalPhys and ullAvailPhys (what can be had without
// swapping; within a control group's memory limit, the room left under it)
// and dwMemoryLoad. The page file and virtual fields are 0. dwLength must
// be sizeof(MEMORYSTATUSEX), else ERROR_INVALID_PARAMETER.
struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORDLONG ullTotalPhys;
  DWORDLONG ullAvailPhys;
  DWORDLONG ullTotalPageFile;
  DWORDLONG ullAvailPageFile;
  DWORDLONG ullTotalVirtual;
  DWORDLONG ullAvailVirtual;
  DWORDLONG ullAvailExtendedVirtual;
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

namespace pel {

// Asks for large pages over the whole large pages inside the range of a
// VirtualAlloc block (Linux transparent huge pages): fewer page faults and
// TLB misses, but a large page is resident whole once any byte of it is
// touched. False when the system does not offer them (nothing changes).
bool AdviseLargePages(void* address, SIZE_T bytes);
// Takes that request back over the same range: pages touched from then on
// are small ones.
bool AdviseSmallPages(void* address, SIZE_T bytes);

}  // namespace pel
