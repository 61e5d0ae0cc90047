// The clone body every class binds to itself: a factory copy of this object
// as T, attached (child and owned) to the given parent or to the source's
// tree parent, then moved by the offset. A class without its own body
// clones as its nearest base that has one.
#pragma once

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Component.h"

namespace VTR::GUC {

template <class T>
ComponentPtr CloneAs(const Component& self, const ComponentPtr& parent, const PointF& offset) {
  const T* source = dynamic_cast<const T*>(&self);
  if (source == nullptr) return nullptr;
  std::shared_ptr<T> copy = Core::Factory<T>::CreateCopy(*source);
  if (!copy) return nullptr;
  const ComponentPtr target = parent ? parent : self.GetParent();
  copy->Attach(target, kRelationParent | kRelationOwner);
  copy->MoveBy(offset);
  return copy;
}

}  // namespace VTR::GUC
