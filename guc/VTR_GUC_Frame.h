// The frame window that hosts a component tree. It owns the root Layer and
// the MasterLayers under it, turns the window's mouse, key, character and
// timer messages into component events, paints the tree into its back
// buffer, keeps the MasterLayers' areas at the client size and shows the
// tooltip of the component the mouse rests on.
//
// The application's frame registers itself with SetApplicationFrame, so the
// toolkit reaches it without knowing the application.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dx/VTR_DX_Window.h"
#include "guc/VTR_GUC_Component.h"

namespace VTR::DX {
class FontDrawManager;
class Graphics;
}  // namespace VTR::DX

namespace VTR::GUC {

class Layer;
class MasterLayer;

class FrameEvent : public DX::FrameEvent {
 public:
  FrameEvent(std::shared_ptr<DX::Graphics> graphics, std::shared_ptr<void> attachment);
  // Clears the frame link of every component of the tree before taking the
  // tree apart, so a component kept alive elsewhere never reaches this frame.
  ~FrameEvent() override;

  // The root Layer, count MasterLayers sized to the client area and, once
  // per process, the tooltip. False (nothing built) without graphics or
  // with a count below 1.
  bool InitializeLayers(const std::shared_ptr<DX::Graphics>& graphics,
                        const std::shared_ptr<DX::FontDrawManager>& fontManager, int count);
  // The index-th MasterLayer of the set-up; empty out of range or when gone.
  std::shared_ptr<MasterLayer> GetLayer(int index) const;
  std::shared_ptr<Layer> GetRoot() const { return root_; }
  // The process-wide part of the set-up: COM once, then the device and the
  // font manager into the toolkit's state on every call.
  static void BindGlobals(ID3D11Device* device, const std::shared_ptr<DX::FontDrawManager>& fontManager);

  std::int64_t OnMouseDown(int& button) override;
  std::int64_t OnMouseUp(int& button) override;
  std::int64_t OnMouseMove() override;
  std::int64_t OnMouseWheel(std::uint16_t keys, std::uint16_t delta) override;
  std::int64_t OnKeyDown(std::uint32_t key) override;
  std::int64_t OnKeyUp(std::uint32_t key) override;
  std::int64_t OnChar(std::uint16_t ch, std::uint32_t flags) override;
  std::int64_t OnSize(int& type) override;
  std::int64_t OnTimer(UINT_PTR id) override;
  std::int64_t OnPaint() override;

  // Damage (see DX::Window): a component that will look different, with
  // its descendants, where they were last drawn and where they are now.
  void DamageComponent(const GUC::Component& component);
  // An area in the component's own space.
  void DamageArea(const GUC::Component& component, const RectF& area);
  // In a pass over part of the frame (no target) or of a render box's
  // picture (the box as target): true when the component and its
  // descendants were found wholly outside that part.
  bool IsOutsidePaintPass(const GUC::Component& component, const GUC::Component* target) const;

 protected:
  // What changed since the last frame: components that moved, appeared,
  // went, changed their drawing order or state (hover, capture, focus,
  // flags), and those redrawn.
  void OnCollectDamage() override;

 private:
  // Where a component was drawn, in client pixels (right and bottom
  // exclusive), and what its drawing depended on besides its content.
  struct PaintEntry {
    RECT own{};
    RECT local{};   // own in its render box's picture (own without a box)
    RECT tree{};    // own and the descendants'
    PointF origin;  // the own space's top-left in the client area
    std::uint64_t serial = 0;
    const GUC::Component* parent = nullptr;
    std::uint32_t index = 0;
    std::uint32_t state = 0;
    // The render box whose picture shows it (serial 0: none).
    std::uint32_t boxId = 0;
    std::uint64_t boxSerial = 0;
    // Its place in the paint pass: drawn as number order, its descendants
    // before number end.
    std::uint32_t order = 0;
    std::uint32_t end = 0;
  };
  using PaintMap = std::unordered_map<std::uint32_t, PaintEntry>;
  // Client pixels that a component drawn straight into the frame covers
  // with opaque colour, and its place in the paint pass.
  struct Occluder {
    std::uint32_t order = 0;
    RECT rect{};
  };
  using Occluders = std::vector<Occluder>;
  // Damage of an entry of the map, less what opaque components drawn after
  // it cover; also tells the render boxes that show it.
  void AddDamageOf(const PaintEntry& entry, const RECT& rect, const PaintMap& map, const Occluders& occluders);
  struct PaintWalk;
  RECT WalkPaint(PaintWalk& walk, const GUC::Component& c, const GUC::Component* parent, std::uint32_t index, bool last,
                 const PointF& parentOrigin, const RECT& clip, std::uint32_t boxId, std::uint64_t boxSerial,
                 const PointF& boxOrigin) const;
  // Tells the render boxes whose pictures show an entry (nested ones too)
  // that a client rectangle of theirs changed, and marks them dirty.
  // known: only boxes that the known map holds too (a box that appeared
  // keeps the picture it came with).
  static void DamageBoxes(const PaintEntry& entry, const RECT& rect, const PaintMap& map, const PaintMap& known);
  // The same for an area in a component's own space, now.
  static void DamageBoxesAround(const GUC::Component& component, const RectF& local);
  // Hover is part of what a paint depends on (see WalkPaint): a component
  // that gains or loses it asks its frame for a paint where it was drawn,
  // which its handlers do not when it is disabled.
  static void RepaintHover(const GUC::Component& component);
  // The rectangle in client pixels of a rectangle in c's own space, widened
  // by what drawing spills past a rectangle (frame, shadow, smoothing).
  static RECT ClientPixels(const GUC::Component& c, const RectF& local);

 private:
  // The mouse position of the message being handled, in the frame's space.
  static void MousePoint(float& x, float& y);
  // The receiver of a button at (x, y): the captured component, with the
  // point converted into its space, else the component hit there.
  ComponentPtr ButtonTarget(float& x, float& y) const;
  // Clears the frame links of the tree, takes it apart and drops it.
  void ReleaseTree();
  void ShowHint();

  std::shared_ptr<GUC::Component::zzo_static_param> state_;
  std::shared_ptr<Layer> root_;
  std::vector<std::weak_ptr<MasterLayer>> masterLayers_;
  PaintMap painted_;
  Occluders paintedOccluders_;
  // Redrawn since the last frame: id, serial and where it was asked for.
  struct Redrawn {
    std::uint32_t id = 0;
    std::uint64_t serial = 0;
    RECT area{};
  };
  std::vector<Redrawn> redrawn_;
  float paintedDragAlpha_ = 1.0f;
};

// The application's frame: the toolkit's own components reach it here
// (dialogs without an owner). Empty when none is registered or it is gone.
void SetApplicationFrame(std::weak_ptr<FrameEvent> frame);
std::shared_ptr<FrameEvent> GetApplicationFrame();

}  // namespace VTR::GUC
