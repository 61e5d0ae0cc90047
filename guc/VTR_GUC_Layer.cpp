/*
 * Builds the nested containers that fix the drawing order inside a frame. A master layer creates
 * its main area first and its overlay second, and the main area, being an owner, creates an inner
 * layer of its own. These children are also kept in shared pointers beside the tree, so a copy has
 * to find its own copied children again instead of taking over the source's pointers. Size calls
 * on a master layer go to the main area.
 */
#include "guc/VTR_GUC_Layer.h"

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_FrameLink.h"

namespace VTR::GUC {

// --- Layer ---------------------------------------------------------------------------

Layer::Layer(const ComponentPtr& parent) : Container(parent, PointF(0, 0), PointF(1, 1)) {
  SetHitTransparent(true);
  SetClassLevel(ClassLevel3);
}

Layer::Layer(FrameEvent* frame) : Container(frame, PointF(0, 0), PointF(1, 1)) { SetClassLevel(ClassLevel3); }

Layer::Layer(const Layer& source) : Container(source) {}
Layer::~Layer() = default;

ComponentPtr Layer::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<Layer>(*this, parent, offset);
}

// --- Owner ---------------------------------------------------------------------------

Owner::Owner(const ComponentPtr& parent, const PointF& position, const PointF& size)
    : Container(parent, position, size) {
  // GetSelf() is used while the constructor still runs, so the self pointer must work by then.
  // Making the layer before anything else keeps it the first child.
  inner_ = Core::Factory<Layer>::Create(GetSelf());
  SetDrawFlags(false, true, false);
  SetClassLevel(ClassLevel3);
  Attach(parent, kRelationOwner);
}

Owner::Owner(const Owner& source) : Container(source) {
  // source.inner_ belongs to the source's tree, so the matching child of this copy is looked up;
  // the result can be null, hence the test.
  inner_ = FindCopiedChild<Layer>(*this, source.inner_);
  if (inner_) inner_->SetDefaultUserID();
}

Owner::~Owner() = default;

ComponentPtr Owner::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<Owner>(*this, parent, offset);
}

// --- HighestDrawingOwner -------------------------------------------------------------

namespace {
PointF ClientSizeOf(const ComponentPtr& parent) {
  // The size is an argument of the base constructor, needed before the new object has a frame of
  // its own, so the parent's frame is asked. No parent gives (0, 0).
  const Core::Point2<int> size = zzz_::FrameClientSize(parent ? parent->GetFrameWindow() : nullptr);
  return PointF(static_cast<float>(size.x), static_cast<float>(size.y));
}
}  // namespace

// Sized by its own frame window (the frame resizes it at set-up and on
// every resize anyway), which also suits frames other than the main one.
HighestDrawingOwner::HighestDrawingOwner(const ComponentPtr& parent)
    : Owner(parent, PointF(0, 0), ClientSizeOf(parent)) {
  SetHitTransparent(true);
}

HighestDrawingOwner::HighestDrawingOwner(const HighestDrawingOwner& source) : Owner(source) {}
HighestDrawingOwner::~HighestDrawingOwner() = default;

ComponentPtr HighestDrawingOwner::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<HighestDrawingOwner>(*this, parent, offset);
}

// --- MasterLayer ---------------------------------------------------------------------

MasterLayer::MasterLayer(const ComponentPtr& parent) : Layer(parent) {
  const ComponentPtr self = GetSelf();
  // No main area yet: it becomes this layer's first child.
  main_ = Core::Factory<HighestDrawingOwner>::Create(self);
  if (main_) main_->SetDrawFrame(false);
  // Made into the main area by the attach rule, then moved behind it.
  overlay_ = Core::Factory<Layer>::Create(self);
  if (overlay_) {
    overlay_->SetVisible(true);
    overlay_->Attach(self, kRelationParent | kRelationOwner);
  }
}

MasterLayer::MasterLayer(const MasterLayer& source) : Layer(source) {
  main_ = FindCopiedChild<HighestDrawingOwner>(*this, source.main_);
  overlay_ = FindCopiedChild<Layer>(*this, source.overlay_);
  if (main_) main_->SetDefaultUserID();
  if (overlay_) overlay_->SetDefaultUserID();
}

MasterLayer::~MasterLayer() = default;

PointF MasterLayer::GetSize() const { return main_ ? main_->GetSize() : Layer::GetSize(); }

// The layer's own rect is not changed; without a main area nothing is resized and the result is
// false.
bool MasterLayer::SetSize(const PointF& size) { return main_ ? main_->SetSize(size) : false; }

ComponentPtr MasterLayer::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<MasterLayer>(*this, parent, offset);
}

}  // namespace VTR::GUC
