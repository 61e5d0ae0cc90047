// The self link: a weak pointer an object keeps to itself, so that its own
// member functions can hand out owning pointers to it (to link itself into a
// list or tree, to pass itself as owner of children it creates, to give the
// factory its typed result). The link never owns the object.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "core/VTR_Core_BaseObject.h"

namespace VTR {

// Marker base: the class's constructor makes the object's first owning
// pointer itself and sets the self link from it; the factory then takes its
// result from the object's GetSelf instead of wrapping the object.
struct UseFactorySelfPointer {};

}  // namespace VTR

namespace VTR::Core {

template <class T>
class IncludeSmartLink : public BaseObject {
 public:
  IncludeSmartLink() noexcept = default;
  // A copy or a moved-to node is a new object: whoever makes it shared sets
  // its link. Assignment keeps the target's own link.
  IncludeSmartLink(const IncludeSmartLink&) noexcept {}
  IncludeSmartLink(IncludeSmartLink&&) noexcept {}
  IncludeSmartLink& operator=(const IncludeSmartLink&) noexcept { return *this; }
  IncludeSmartLink& operator=(IncludeSmartLink&&) noexcept { return *this; }

  // Taken by value and dropped on return: the owner count is unchanged.
  void SetThis(std::shared_ptr<T> p) noexcept { self_ = std::move(p); }

  // An owning pointer to this object as a U; empty when the link is unset or
  // expired or the object is not a U. Never throws.
  template <class U = T>
  std::shared_ptr<U> GetThis() const noexcept {
    std::shared_ptr<T> p = self_.lock();
    if constexpr (std::is_same_v<U, T>) {
      return p;
    } else {
      static_assert(std::is_polymorphic_v<T>, "GetThis<U> with U != T needs a polymorphic T");
      return std::dynamic_pointer_cast<U>(std::move(p));
    }
  }

 protected:
  ~IncludeSmartLink() = default;

 private:
  std::weak_ptr<T> self_;
};

}  // namespace VTR::Core

// Declares the non-virtual GetSelf of a marked class: an owning pointer of
// the class's own type (empty when unset, expired or of another class).
#define VTR_DECLARE_GET_SELF(Class) \
  std::shared_ptr<Class> GetSelf() const noexcept { return this->template GetThis<Class>(); }

namespace VTR::Core::zzz {

using SelfPointerMarked = std::true_type;
using SelfPointerUnmarked = std::false_type;

template <class T>
using SelfPointerTag = std::bool_constant<std::is_base_of_v<VTR::UseFactorySelfPointer, T>>;

// Marked: the constructor already made the owning pointer; share it.
template <class T>
std::shared_ptr<T> GetSelfPointer(T* p, SelfPointerMarked) {
  auto self = p->GetSelf();
  if constexpr (std::is_same_v<decltype(self), std::shared_ptr<T>>) {
    return self;
  } else {
    return std::dynamic_pointer_cast<T>(std::move(self));
  }
}

// Unmarked: a new owning pointer with its own control block. If making it
// fails the object is deleted and the failure passes on.
template <class T>
std::shared_ptr<T> GetSelfPointer(T* p, SelfPointerUnmarked) {
  return std::shared_ptr<T>(p);
}

}  // namespace VTR::Core::zzz
