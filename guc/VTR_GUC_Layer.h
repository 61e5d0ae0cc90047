// The fixed skeleton of a frame's tree: a root Layer, one MasterLayer per
// drawing level, and in each a main area (HighestDrawingOwner, for windows
// and views) followed by an overlay Layer (tooltip, pop-ups). Layers are
// transparent to the mouse and never move when components are raised, so
// what is raised in a level stays below its overlay and the later levels.
#pragma once

#include <memory>

#include "guc/VTR_GUC_Container.h"

namespace VTR::GUC {

class Layer : public Container {
 public:
  // At (0, 0), size (1, 1), hit-transparent, class level 3.
  explicit Layer(const ComponentPtr& parent);
  // The root of a frame (not hit-transparent; no parent, no owner).
  explicit Layer(FrameEvent* frame);
  Layer(const Layer& source);
  ~Layer() override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
};

class Owner : public Container {
 public:
  // An inner Layer as first child; frame drawn; parent is also the owner.
  Owner(const ComponentPtr& parent, const PointF& position, const PointF& size);
  Owner(const Owner& source);
  ~Owner() override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  const std::shared_ptr<Layer>& GetInnerLayer() const { return inner_; }

 private:
  std::shared_ptr<Layer> inner_;
};

class HighestDrawingOwner : public Owner {
 public:
  // Sized to its frame window's client area; hit-transparent.
  explicit HighestDrawingOwner(const ComponentPtr& parent);
  HighestDrawingOwner(const HighestDrawingOwner& source);
  ~HighestDrawingOwner() override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
};

class MasterLayer : public Layer {
 public:
  // The main area first, then the overlay; its own rect stays (0, 0, 1, 1).
  explicit MasterLayer(const ComponentPtr& parent);
  MasterLayer(const MasterLayer& source);
  ~MasterLayer() override;

  // The main area's size.
  PointF GetSize() const override;
  bool SetSize(const PointF& size) override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;

  const std::shared_ptr<HighestDrawingOwner>& GetContentContainer() const { return main_; }
  const std::shared_ptr<Layer>& GetOverlay() const { return overlay_; }

 private:
  std::shared_ptr<HighestDrawingOwner> main_;
  std::shared_ptr<Layer> overlay_;
};

}  // namespace VTR::GUC
