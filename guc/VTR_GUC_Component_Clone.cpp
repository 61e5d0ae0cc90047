#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_Component.h"

namespace VTR::GUC {

ComponentPtr Component::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<Component>(*this, parent, offset);
}

// Walks a snapshot: each clone briefly joins the source's list (its copy
// constructor attaches it under the source) before it moves to newParent.
void Component::CloneChildren(const Component& source, const ComponentPtr& newParent) {
  std::vector<ComponentPtr> children;
  for (ComponentPtr c = source.GetFirstChild(); c; c = c->GetNext()) children.push_back(c);
  for (const ComponentPtr& c : children) c->Clone(newParent, PointF(0, 0));
}

}  // namespace VTR::GUC
