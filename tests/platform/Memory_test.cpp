#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

bool AllZero(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

TEST(VirtualMemory, BlocksAreZeroedWritableAndLargeOnesStartOnALargePage) {
  const SIZE_T large = GetLargePageMinimum();
  ASSERT_EQ(large, SIZE_T{2} << 20);
  for (SIZE_T size : {SIZE_T{1}, SIZE_T{5000}, large - 1, large, 3 * large + 123}) {
    auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    if (size >= large) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % large, 0u) << size;
    EXPECT_TRUE(AllZero(p, size));
    std::memset(p, 0xA5, size);
    EXPECT_EQ(p[size - 1], 0xA5);
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    // A block is given back once.
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(VirtualMemory, UnsupportedRequestsFailLoudly) {
  int local = 0;
  struct Case {
    LPVOID address;
    SIZE_T size;
    DWORD type;
    DWORD protect;
  };
  const Case cases[] = {
      {&local, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},  // a chosen address
      {nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},    // nothing
      {nullptr, 4096, MEM_RESERVE, PAGE_READWRITE},              // reserve alone
      {nullptr, 4096, MEM_COMMIT | MEM_RESERVE, 0x40},           // executable
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(c.address, c.size, c.type, c.protect), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SetLastError(0);
  EXPECT_EQ(VirtualAlloc(nullptr, SIZE_MAX - 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

  void* p = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(VirtualFree(p, 4096, MEM_RELEASE));  // a size with MEM_RELEASE
  EXPECT_FALSE(VirtualFree(static_cast<char*>(p) + 16, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(&local, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(nullptr, 0, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(VirtualMemory, LargePagesAreAskedForOnlyOverWholeLargePages) {
  const SIZE_T large = GetLargePageMinimum();
  auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * large, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  // Less than one whole large page in the range: nothing to ask for.
  EXPECT_FALSE(pel::AdviseLargePages(p + 4096, large));
  EXPECT_FALSE(pel::AdviseLargePages(nullptr, large));
  // The advice changes no contents.
  p[0] = 7;
  if (pel::AdviseLargePages(p, 2 * large)) {
    EXPECT_EQ(p[0], 7);
    std::memset(p, 1, 2 * large);
    EXPECT_EQ(p[2 * large - 1], 1);
  }
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

// A range of a block can give its memory back and be committed again: the
// block keeps its addresses, the pages come back zeroed, and the bytes
// around the range stay.
TEST(VirtualMemory, DecommittedPagesComeBackZeroedOnceCommittedAgain) {
  const SIZE_T large = GetLargePageMinimum();
  auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, 3 * large, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, 3 * large);
  EXPECT_TRUE(VirtualFree(p + large, large, MEM_DECOMMIT));
  // The pages the range touches, from the first one.
  EXPECT_EQ(VirtualAlloc(p + large + 10, 100, MEM_COMMIT, PAGE_READWRITE), p + large);
  EXPECT_EQ(VirtualAlloc(p + large, large, MEM_COMMIT, PAGE_READWRITE), p + large);
  EXPECT_TRUE(AllZero(p + large, large));
  EXPECT_EQ(p[large - 1], 0x5A);
  EXPECT_EQ(p[2 * large], 0x5A);
  p[large] = 1;

  // Ranges that do not lie within one block are refused, and so is an
  // empty one.
  int local = 0;
  struct Range {
    void* address;
    SIZE_T size;
  };
  const Range refused[] = {
      {p + 3 * large - 4096, 8192},  // past the block's end
      {&local, sizeof local},        // no block
      {nullptr, 4096},
      {p, 0},
  };
  for (const Range& r : refused) {
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(r.address, r.size, MEM_DECOMMIT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(r.address, r.size, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(VirtualAlloc(p, 4096, MEM_COMMIT, 0x40), nullptr);  // executable
  EXPECT_EQ(p[large], 1);
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(p, 4096, MEM_DECOMMIT));  // given back already
}

TEST(VirtualMemory, MemoryStatusTellsThePhysicalMemory) {
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof m;
  ASSERT_TRUE(GlobalMemoryStatusEx(&m));
  EXPECT_GT(m.ullTotalPhys, 0u);
  EXPECT_GT(m.ullAvailPhys, 0u);
  EXPECT_LE(m.ullAvailPhys, m.ullTotalPhys);
  EXPECT_LE(m.dwMemoryLoad, 100u);

  MEMORYSTATUSEX wrongSize{};
  wrongSize.dwLength = 12;
  SetLastError(0);
  EXPECT_FALSE(GlobalMemoryStatusEx(&wrongSize));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GlobalMemoryStatusEx(nullptr));
}

}  // namespace
