#include "platform/kernel/memory.h"

#include "platform/kernel.h"

#include <cstdint>
#include <map>
#include <mutex>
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

SIZE_T RoundUp(SIZE_T n, SIZE_T to) { return (n + to - 1) / to * to; }

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  if (address != nullptr || size == 0 || type != (MEM_COMMIT | MEM_RESERVE) || protect != PAGE_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const SIZE_T page = static_cast<SIZE_T>(::sysconf(_SC_PAGESIZE));
  if (size > SIZE_MAX - 2 * kLargePage) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const SIZE_T length = RoundUp(size, page);
  // Large blocks are mapped with room to spare and trimmed to start on a
  // large page boundary, so that every large page inside can be one.
  const SIZE_T align = length >= kLargePage ? kLargePage : page;
  const SIZE_T mapped = length + (align - page);
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const uintptr_t raw = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = RoundUp(raw, align);
  if (start > raw) ::munmap(p, start - raw);
  const uintptr_t end = raw + mapped;
  if (end > start + length) ::munmap(reinterpret_cast<void*>(start + length), end - (start + length));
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
    Blocks().erase(it);
  }
  ::munmap(address, length);
  return TRUE;
}

SIZE_T GetLargePageMinimum() { return kLargePage; }

namespace pel {

bool AdviseLargePages(void* address, SIZE_T bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  const uintptr_t first = RoundUp(a, kLargePage);
  const uintptr_t last = (a + bytes) / kLargePage * kLargePage;
  if (address == nullptr || last <= first) return false;
  return ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
#else
  return false;
#endif
}

}  // namespace pel
