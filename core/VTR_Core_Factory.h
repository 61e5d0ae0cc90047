// Creation of shared objects.
//
// Factory<T>::Create / CreateCopy build the toolkit's components: the
// process-wide creation count is raised while the object is built (component
// constructors refuse to run when it is 0), the result pointer is taken from
// the object itself (classes marked with UseFactorySelfPointer) or made
// around it, then the class's OnCreate hook runs. An empty pointer means a
// step refused; an exception passes through unchanged. In every outcome the
// count is back at its earlier value.
//
// Other shared objects are made in one block with
//   std::allocate_shared<T>(VTR::Core::zzz_::alloc_ex<T, VTR::Core::Factory<T>>(), args...)
// which touches neither the count nor the hook. alloc_ex's allocate and
// deallocate also serve as the element storage of the library's containers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include "core/VTR_Core_Mutex.h"
#include "core/VTR_Core_SelfPointer.h"

namespace VTR {

// The after-construction hook. It runs while the creation count is still
// raised; false refuses the creation.
class UseFactoryCallCreate {
 public:
  virtual bool OnCreate() = 0;

 protected:
  UseFactoryCallCreate() noexcept = default;
  UseFactoryCallCreate(const UseFactoryCallCreate&) noexcept = default;
  UseFactoryCallCreate& operator=(const UseFactoryCallCreate&) noexcept = default;
  ~UseFactoryCallCreate() = default;
};

}  // namespace VTR

namespace VTR::Core {

// Number of creations under way (nested creations count each). Used on the
// GUI thread only; not atomic.
std::int32_t& GetFactoryCreateCount() noexcept;

namespace zzz_ {

class CreateCountScope {
 public:
  CreateCountScope() noexcept { ++GetFactoryCreateCount(); }
  ~CreateCountScope() { --GetFactoryCreateCount(); }
  CreateCountScope(const CreateCountScope&) = delete;
  CreateCountScope& operator=(const CreateCountScope&) = delete;
};

}  // namespace zzz_

template <class T>
class Factory {
 public:
  // Forwards the arguments unchanged to a constructor of T.
  template <class... A>
  static std::shared_ptr<T> Create(A&&... args) {
    zzz_::CreateCountScope scope;
    T* p = new T(std::forward<A>(args)...);
    return Finish(p, args...);
  }

  static std::shared_ptr<T> CreateCopy(const T& source) {
    zzz_::CreateCountScope scope;
    T* p = new T(source);
    return Finish(p, source);
  }

  // A check on the finished object and the constructor's arguments; it
  // refuses nothing.
  template <class... A>
  static bool CheckCreate(const std::shared_ptr<T>&, const A&...) noexcept {
    return true;
  }

  // Runs OnCreate for classes that have the hook; succeeds for the others.
  static bool CallCreate(const std::shared_ptr<T>& p) {
    if constexpr (std::is_base_of_v<VTR::UseFactoryCallCreate, T>) {
      return static_cast<VTR::UseFactoryCallCreate&>(*p).OnCreate();
    } else {
      return true;
    }
  }

 private:
  // A refused object is left as it is: a component stays owned by its
  // parent; an unmarked object dies with the factory's pointer.
  template <class... A>
  static std::shared_ptr<T> Finish(T* p, const A&... args) {
    std::shared_ptr<T> r = zzz::GetSelfPointer<T>(p, zzz::SelfPointerTag<T>{});
    if (!r) return nullptr;
    if (!CheckCreate(r, args...)) return nullptr;
    if (!CallCreate(r)) return nullptr;
    return r;
  }
};

namespace zzz_ {

// The guard handed to the allocation routines. It is never locked: the
// standard allocation is thread-safe by itself.
ThreadMutex<std::mutex>* GetAllocMutex();

// A block of `bytes` bytes from operator new (std::bad_alloc on failure).
// The lock, file and line are accepted for the callers' sake and not used.
void* AllocMemory(std::size_t bytes, ThreadMutex<std::mutex>* lock, const char* file, int line);
void FreeMemory(void* p, ThreadMutex<std::mutex>* lock) noexcept;

// The library allocator. F names the creating class (Factory<T> for shared
// construction). Storage for T itself goes through AllocMemory/FreeMemory;
// any other type it is rebound to (the one block of allocate_shared, with
// the reference counts beside the object) comes from the standard allocator.
template <class T, class F>
class alloc_ex {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using propagate_on_container_move_assignment = std::true_type;
  using is_always_equal = std::true_type;

  template <class U>
  struct rebind {
    using other = std::conditional_t<std::is_same_v<U, T>, alloc_ex, std::allocator<U>>;
  };

  constexpr alloc_ex() noexcept = default;
  constexpr alloc_ex(const alloc_ex&) noexcept = default;
  template <class U>
  constexpr operator std::allocator<U>() const noexcept {
    return std::allocator<U>();
  }

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "alloc_ex serves types of ordinary alignment");
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocMemory(n * sizeof(T), GetAllocMutex(), "", 0));
  }
  void deallocate(T* p, std::size_t) noexcept { FreeMemory(p, GetAllocMutex()); }

  constexpr std::size_t max_size() const noexcept { return std::numeric_limits<std::size_t>::max() / sizeof(T); }

  friend constexpr bool operator==(const alloc_ex&, const alloc_ex&) noexcept { return true; }
};

}  // namespace zzz_
}  // namespace VTR::Core
