/*
 * Hands out and takes back blocks of anonymous memory, reports physical memory, and passes on
 * advice about large pages. VirtualAlloc records each new block's start and length in a shared map
 * under a lock; VirtualFree needs that record to know how much to unmap, and both use it to check
 * that a range to decommit or commit again lies in one block. Decommitting drops the contents of
 * pages but leaves them mapped. GlobalMemoryStatusEx combines /proc/meminfo with the control
 * group's limit.
 */
#include "platform/kernel/memory.h"

#include "platform/kernel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr SIZE_T kLargePage = SIZE_T{2} << 20;

// munmap needs the length VirtualFree is not given. Never destroyed: blocks
// may be given back by the destructors of other statics at exit.
std::mutex& BlocksLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::map<uintptr_t, SIZE_T>& Blocks() {
  static auto* blocks = new std::map<uintptr_t, SIZE_T>;
  return *blocks;
}

// RoundUp(5000, 4096) is 8192, and 8192 stays 8192. The sum n + to - 1 must not overflow, so
// callers bound n first.
SIZE_T RoundUp(SIZE_T n, SIZE_T to) { return (n + to - 1) / to * to; }

SIZE_T PageSize() { return static_cast<SIZE_T>(::sysconf(_SC_PAGESIZE)); }

// The pages [first, last) a range of size > 0 touches, when they lie
// within one block.
bool PagesWithinOneBlock(LPVOID address, SIZE_T size, uintptr_t& first, uintptr_t& last) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  if (address == nullptr || size == 0 || size > UINTPTR_MAX - a) return false;
  const SIZE_T page = PageSize();
  // Rounds outwards: with 4 KiB pages, address 0x5010 and size 0x1000 give 0x5000 to 0x7000, two
  // pages.
  first = a / page * page;
  last = RoundUp(a + size, page);
  std::lock_guard<std::mutex> g(BlocksLock());
  // upper_bound finds the first block that starts after the range does, so the block before it is
  // the only one that can hold the range.
  auto it = Blocks().upper_bound(first);
  if (it == Blocks().begin()) return false;
  --it;
  return first >= it->first && last <= it->first + it->second;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  if (address != nullptr && type == MEM_COMMIT && protect == PAGE_READWRITE) {
    // Decommitted pages are mapped still; touched, they come back zeroed.
    uintptr_t first = 0, last = 0;
    if (PagesWithinOneBlock(address, size, first, last)) return reinterpret_cast<LPVOID>(first);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (address != nullptr || size == 0 || type != (MEM_COMMIT | MEM_RESERVE) || protect != PAGE_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const SIZE_T page = PageSize();
  // Leaves headroom for rounding up to a page and for the alignment room added below, so neither
  // sum can overflow.
  if (size > SIZE_MAX - 2 * kLargePage) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const SIZE_T length = RoundUp(size, page);
  // Large blocks are mapped with room to spare and trimmed to start on a
  // large page boundary, so that every large page inside can be one.
  const SIZE_T align = length >= kLargePage ? kLargePage : page;
  // A page-aligned address is at most one large page less one page short of the next boundary.
  // With 4 KiB pages, a 3 MiB block maps 0x4FF000 bytes; a small block gets nothing extra.
  const SIZE_T mapped = length + (align - page);
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const uintptr_t raw = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = RoundUp(raw, align);
  // Continuing that example, a mapping at 0x10300000 gives start 0x10400000: 0x100000 bytes go in
  // front and 0xFF000 behind, leaving exactly 3 MiB.
  if (start > raw) ::munmap(p, start - raw);
  const uintptr_t end = raw + mapped;
  if (end > start + length) ::munmap(reinterpret_cast<void*>(start + length), end - (start + length));
  // The map insertion can throw. A block without a record could never be released, so it is
  // unmapped again.
  try {
    std::lock_guard<std::mutex> g(BlocksLock());
    Blocks()[start] = length;
  } catch (...) {
    ::munmap(reinterpret_cast<void*>(start), length);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<LPVOID>(start);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
  if (type == MEM_DECOMMIT) {
    uintptr_t first = 0, last = 0;
    if (!PagesWithinOneBlock(address, size, first, last)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The kernel drops the contents but keeps the mapping; the next touch brings zeroed pages.
    // That is why committing again needs only the range check.
    if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return TRUE;
  }
  if (address == nullptr || size != 0 || type != MEM_RELEASE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SIZE_T length = 0;
  {
    std::lock_guard<std::mutex> g(BlocksLock());
    auto it = Blocks().find(reinterpret_cast<uintptr_t>(address));
    if (it == Blocks().end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    length = it->second;
    // The record goes before the unmapping. Once unmapped, the address may be given to a
    // VirtualAlloc on another thread, and erasing later would remove that block's record.
    Blocks().erase(it);
  }
  ::munmap(address, length);
  return TRUE;
}

SIZE_T GetLargePageMinimum() { return kLargePage; }

namespace {

// The "Name: N kB" value of /proc/meminfo, in bytes; 0 when absent.
uint64_t MemInfoBytes(const char* name) {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  uint64_t bytes = 0;
  const size_t n = std::strlen(name);
  while (std::fgets(line, sizeof line, f)) {
    // The colon must follow at once, so a longer name with the same beginning does not match. For
    // "MemTotal: 16384 kB" the number is read up to the blank and gives 16777216.
    if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
      bytes = std::strtoull(line + n + 1, nullptr, 10) * 1024;
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

// A number from a file of the process's control group (v2); 0 when it
// holds none ("max", or no such group).
uint64_t CgroupNumber(const char* file) {
  std::FILE* f = std::fopen((std::string("/sys/fs/cgroup/") + file).c_str(), "r");
  if (!f) return 0;
  char text[64] = {};
  const bool read = std::fgets(text, sizeof text, f) != nullptr;
  std::fclose(f);
  if (!read || text[0] < '0' || text[0] > '9') return 0;
  return std::strtoull(text, nullptr, 10);
}

}  // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
  if (status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t total = MemInfoBytes("MemTotal");
  uint64_t avail = MemInfoBytes("MemAvailable");
  if (total == 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // With 16 GiB in total, 10 available, a limit of 4 and 1 in use, the result is total 4,
  // available 3 and load 100 - 75 = 25.
  if (const uint64_t limit = CgroupNumber("memory.max"); limit > 0 && limit < total) {
    const uint64_t used = CgroupNumber("memory.current");
    total = limit;
    avail = std::min(avail, used < limit ? limit - used : 0);
  }
  // Keeps the load between 0 and 100; a larger avail would make the unsigned subtraction wrap.
  avail = std::min(avail, total);
  *status = MEMORYSTATUSEX{};
  status->dwLength = sizeof(MEMORYSTATUSEX);
  status->ullTotalPhys = total;
  status->ullAvailPhys = avail;
  status->dwMemoryLoad = static_cast<DWORD>(100 - avail * 100 / total);
  return TRUE;
}

namespace pel {

namespace {

// Rounds inwards, so memory outside the range is not affected: 5 MiB from 0x10100000 advises
// 0x10200000 to 0x10600000, two large pages. A range that holds no whole large page gives false.
bool AdviseWholeLargePages(void* address, SIZE_T bytes, int advice) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  const uintptr_t first = RoundUp(a, kLargePage);
  const uintptr_t last = (a + bytes) / kLargePage * kLargePage;
  if (address == nullptr || last <= first) return false;
  return ::madvise(reinterpret_cast<void*>(first), last - first, advice) == 0;
}

}  // namespace

bool AdviseLargePages(void* address, SIZE_T bytes) {
#ifdef MADV_HUGEPAGE
  return AdviseWholeLargePages(address, bytes, MADV_HUGEPAGE);
#else
  return false;
#endif
}

bool AdviseSmallPages(void* address, SIZE_T bytes) {
#ifdef MADV_NOHUGEPAGE
  return AdviseWholeLargePages(address, bytes, MADV_NOHUGEPAGE);
#else
  return false;
#endif
}

}  // namespace pel
