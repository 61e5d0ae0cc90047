/*
 * Holds two function-local statics, the creation count and the allocation guard, and backs
 * alloc_ex's storage with the global operator new and delete.
 */
#include "core/VTR_Core_Factory.h"

#include <new>

#include "core/VTR_Core_Mutex.h"

namespace VTR::Core {

std::int32_t& GetFactoryCreateCount() noexcept {
  static std::int32_t count = 0;
  return count;
}

namespace zzz_ {

ThreadMutex<std::mutex>* GetAllocMutex() {
  static ThreadMutex<std::mutex> mutex;
  return &mutex;
}

void* AllocMemory(std::size_t bytes, ThreadMutex<std::mutex>*, const char*, int) { return ::operator new(bytes); }

void FreeMemory(void* p, ThreadMutex<std::mutex>*) noexcept { ::operator delete(p); }

}  // namespace zzz_
}  // namespace VTR::Core
