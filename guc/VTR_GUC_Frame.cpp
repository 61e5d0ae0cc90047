#include "guc/VTR_GUC_Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_Container.h"
#include "guc/VTR_GUC_EditBase.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Menu.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_State.h"
#include "guc/VTR_GUC_Window.h"
#include "win/VTR_WIN_Input.h"
#include "win/VTR_WIN_Utility.h"

namespace VTR::GUC {

namespace {

constexpr UINT_PTR kHoverTimer = TimerTooltip;

// The component the mouse last entered: one for all frames of the process,
// as hover and capture are.
std::weak_ptr<GUC::Component>& LastEntered() {
  static std::weak_ptr<GUC::Component> last;
  return last;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Unite(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Drawn by a paint: it and every component above it visible.
bool IsShownInTree(const GUC::Component& component) {
  if (!component.IsVisible()) return false;
  for (ComponentPtr p = component.GetParent(); p; p = p->GetParent())
    if (!p->IsVisible()) return false;
  return true;
}

RECT Intersect(const RECT& a, const RECT& b) {
  const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? RECT{} : r;
}

// Far past any client area, so the float-to-pixel conversion stays defined.
constexpr float kPixelLimit = 1.0e6f;
LONG Pixel(float v, bool up) {
  const float c = std::clamp(up ? std::ceil(v) : std::floor(v), -kPixelLimit, kPixelLimit);
  return static_cast<LONG>(c);
}

// A shape reaches one pixel past its right and bottom edges (the toolkit's
// fills and frames include them), a text shadow one more, a smoothed line
// one more on every side.
RECT Widened(float left, float top, float right, float bottom) {
  return RECT{Pixel(left, false) - 2, Pixel(top, false) - 2, Pixel(right, true) + 3, Pixel(bottom, true) + 3};
}

// Drawing state of a component besides its flags, in bits the flags leave.
constexpr std::uint32_t kPaintHovered = 1u << 24, kPaintPressed = 1u << 25, kPaintCaptured = 1u << 26,
                        kPaintFocused = 1u << 27, kPaintLastSibling = 1u << 28, kPaintHotMenu = 1u << 29;

std::weak_ptr<FrameEvent>& ApplicationFrame() {
  static std::weak_ptr<FrameEvent> frame;
  return frame;
}

}  // namespace

void SetApplicationFrame(std::weak_ptr<FrameEvent> frame) { ApplicationFrame() = std::move(frame); }
std::shared_ptr<FrameEvent> GetApplicationFrame() { return ApplicationFrame().lock(); }

FrameEvent::FrameEvent(std::shared_ptr<DX::Graphics> graphics, std::shared_ptr<void> attachment)
    : WIN::Window(false),
      DX::FrameEvent(std::move(graphics), std::move(attachment)),
      state_(GUC::Component::GetStaticParam()) {}

FrameEvent::~FrameEvent() { ReleaseTree(); }

void FrameEvent::ReleaseTree() {
  if (root_) {
    // A component that someone else keeps alive must not reach this frame.
    for (ComponentPtr c = root_; c; c = c->GetNextInTree()) c->SetFrameWindow(nullptr);
    root_->DetachSubtree(false);
  }
  masterLayers_.clear();
  root_.reset();
}

void FrameEvent::BindGlobals(ID3D11Device* device, const std::shared_ptr<DX::FontDrawManager>& fontManager) {
  // Images are decoded through COM; it stays initialised until exit.
  static WIN::ComUser com;
  SetDevice(device);
  SetFontManager(fontManager);
}

bool FrameEvent::InitializeLayers(const std::shared_ptr<DX::Graphics>& graphics,
                                  const std::shared_ptr<DX::FontDrawManager>& fontManager, int count) {
  if (!graphics || count <= 0) return false;
  BindGlobals(DX::GetDevice().Get(), fontManager);
  ReleaseTree();
  root_ = std::allocate_shared<Layer>(Core::zzz_::alloc_ex<Layer, Core::Factory<Layer>>(), this);
  root_->SetThis(root_);
  masterLayers_.assign(static_cast<std::size_t>(count), std::weak_ptr<MasterLayer>());
  const Core::Point2<int> client = GetClientSize();
  const PointF size(static_cast<float>(client.x), static_cast<float>(client.y));
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<MasterLayer> layer = Core::Factory<MasterLayer>::Create(ComponentPtr(root_));
    masterLayers_[static_cast<std::size_t>(i)] = layer;
    layer->SetSize(size);
  }
  HoverState& hover = HoverState::Get();
  if (hover.tooltip) return true;
  std::shared_ptr<MasterLayer> last = masterLayers_.back().lock();
  auto tip = Core::Factory<Label>::Create(ComponentPtr(last->GetOverlay()), PointF(0, 0), PointF(-1, -1),
                                          Core::String(), kAlignLeftMiddle, Core::String());
  hover.tooltip = tip;
  tip->SetFrameWidth(1.0f);
  tip->SetVisible(false);
  tip->SetDrawBackground(true);
  tip->SetDrawFrame(true);
  return true;
}

std::shared_ptr<MasterLayer> FrameEvent::GetLayer(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= masterLayers_.size()) return nullptr;
  return masterLayers_[static_cast<std::size_t>(index)].lock();
}

void FrameEvent::MousePoint(float& x, float& y) {
  x = static_cast<float>(WIN::Input::GetMouseX());
  y = static_cast<float>(WIN::Input::GetMouseY());
}

std::int64_t FrameEvent::OnMouseMove() {
  if (!root_) return 0;
  float x, y;
  MousePoint(x, y);
  if (ComponentPtr captured = GUC::Component::GetCapture()) {
    PointF p(x, y);
    ConvertPoints(nullptr, captured.get(), &p, 1);
    captured->NotifyMouseMove(captured, p.x, p.y);
    return 0;
  }
  ComponentPtr hit = root_->FindChildAt(x, y);
  ComponentPtr last = LastEntered().lock();
  if (!hit) {
    // Moving onto empty space leaves the component: it loses its highlight
    // and its pending hint is not shown where the pointer no longer is.
    if (last) {
      SetHoveredComponent(nullptr);
      RepaintHover(*last);
      LastEntered().reset();
      KillTimer(GetHwnd(), kHoverTimer);
      last->NotifyMouseLeave(last, nullptr);
    }
    return 0;
  }
  if (hit != last) {
    SetHoveredComponent(hit);
    if (last) RepaintHover(*last);
    RepaintHover(*hit);
    if (last) last->NotifyMouseLeave(last, hit);
    LastEntered() = hit;
    hit->NotifyMouseEnter(hit, hit);
  }
  hit->NotifyMouseMove(hit, x, y);
  return 0;
}

ComponentPtr FrameEvent::ButtonTarget(float& x, float& y) const {
  MousePoint(x, y);
  if (ComponentPtr captured = GUC::Component::GetCapture()) {
    PointF p(x, y);
    ConvertPoints(nullptr, captured.get(), &p, 1);
    x = p.x;
    y = p.y;
    return captured;
  }
  return root_->FindChildAt(x, y);
}

std::int64_t FrameEvent::OnMouseDown(int& button) {
  if (!root_) return 0;
  float x, y;
  if (ComponentPtr target = ButtonTarget(x, y)) target->NotifyMouseDown(target, x, y, button);
  return 0;
}

std::int64_t FrameEvent::OnMouseUp(int& button) {
  if (!root_) return 0;
  float x, y;
  if (ComponentPtr target = ButtonTarget(x, y)) target->NotifyMouseUp(target, x, y, button);
  return 0;
}

std::int64_t FrameEvent::OnMouseWheel(std::uint16_t keys, std::uint16_t delta) {
  if (!root_) return 0;
  // The delta word is signed: a notch towards the user is -120, not 65416.
  const int signedDelta = static_cast<std::int16_t>(delta);
  if (ComponentPtr captured = GUC::Component::GetCapture()) {
    captured->NotifyMouseWheel(captured, keys, signedDelta);
    return 0;
  }
  float x, y;
  MousePoint(x, y);
  if (ComponentPtr hit = root_->FindChildAt(x, y)) {
    // The source is the hovered component, the hit itself after the usual
    // move; a component made under a resting pointer is hit but not hovered.
    ComponentPtr source = GetHoveredComponent();
    hit->NotifyMouseWheel(source ? source : hit, keys, signedDelta);
  }
  return 0;
}

std::int64_t FrameEvent::OnKeyDown(std::uint32_t key) {
  if (ComponentPtr focused = GUC::Component::GetFocus()) focused->NotifyKeyDown(focused, key);
  return 0;
}

std::int64_t FrameEvent::OnKeyUp(std::uint32_t key) {
  if (ComponentPtr focused = GUC::Component::GetFocus()) focused->NotifyKeyUp(focused, key);
  return 0;
}

std::int64_t FrameEvent::OnChar(std::uint16_t ch, std::uint32_t flags) {
  ComponentPtr focused = GUC::Component::GetFocus();
  if (focused && dynamic_cast<EditBase*>(focused.get()) != nullptr) focused->NotifyChar(focused, ch, flags);
  return 0;
}

std::int64_t FrameEvent::OnSize(int&) {
  if (!root_ || !root_->GetFirstChild()) return 0;
  const Core::Point2<int> client = GetClientSize();
  const PointF size(static_cast<float>(client.x), static_cast<float>(client.y));
  for (const std::weak_ptr<MasterLayer>& weak : masterLayers_) {
    std::shared_ptr<MasterLayer> layer = weak.lock();
    if (!layer) continue;
    if (auto main = layer->GetContentContainer()) main->SetSize(size);
    if (auto overlay = layer->GetOverlay()) overlay->SetSize(size);
  }
  return 0;
}

std::int64_t FrameEvent::OnTimer(UINT_PTR id) {
  const std::int64_t c = TimerComponentOf(id);
  if (c != -1) {
    // Straight to the component: no enabled check, no climbing.
    if (GUC::Component* found = FindComponentById(c)) {
      // Held while its handler runs: a pop-up may close itself on its timer.
      const ComponentPtr target = found->GetSelf();
      if (target) target->OnTimer(TimerIndexOf(id));
    }
    return 0;
  }
  if (id != kHoverTimer) return 0;
  ShowHint();
  KillTimer(GetHwnd(), kHoverTimer);
  return 0;
}

void FrameEvent::ShowHint() {
  ComponentPtr hovered = GetHoveredComponent();
  std::shared_ptr<Label> tip = HoverState::Get().tooltip;
  if (!hovered || !tip || hovered->GetHintText().Length() == 0) return;
  std::shared_ptr<MasterLayer> layer = hovered->GetMasterLayer();
  if (!layer) return;
  std::shared_ptr<Layer> overlay = layer->GetOverlay();
  tip->Attach(overlay, 3);
  // The tooltip is shared by all frames: it now belongs to the hovered one's.
  tip->SetFrameWindow(hovered->GetFrameWindow());
  float x, y;
  MousePoint(x, y);
  PointF p(x, y);
  ConvertPoints(nullptr, layer.get(), &p, 1);
  tip->SetPosition(PointF(p.x - 2.0f, p.y + 18.0f));
  tip->SetText(hovered->GetHintText());
  tip->FitToContent(PointF(6.0f, 6.0f), false);
  tip->SetVisible(true);
  Redraw(true);
}

// --- damage ------------------------------------------------------------------------

void FrameEvent::RepaintHover(const GUC::Component& component) {
  FrameEvent* frame = component.GetFrameWindow();
  if (!frame) return;
  if (const auto was = frame->painted_.find(component.GetId()); was != frame->painted_.end())
    frame->AddCoveredDamage(was->second.own, true);
}

struct FrameEvent::PaintWalk {
  PaintMap* map;
  Occluders* occluders;
  const GUC::Component* hovered;
  const GUC::Component* captured;
  const GUC::Component* focused;
  bool leftDown;
  std::uint32_t next = 0;
};

RECT FrameEvent::ClientPixels(const GUC::Component& c, const RectF& local) {
  PointF corners[2] = {PointF(local.x, local.y), PointF(local.z, local.w)};
  ConvertPoints(&c, nullptr, corners, 2);
  return Widened(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

// Follows the paint pass: each visible component at the place its Draw
// puts it, a render box's children clipped to the box.
RECT FrameEvent::WalkPaint(PaintWalk& walk, const GUC::Component& c, const GUC::Component* parent, std::uint32_t index,
                           bool last, const PointF& parentOrigin, const RECT& clip, std::uint32_t boxId,
                           std::uint64_t boxSerial, const PointF& boxOrigin) const {
  const RectF r = c.GetRect();
  PointF pos(r.x, r.y);
  const ComponentPtr owner = c.GetRelative(kRelationOwner);
  if (owner.get() == parent) {
    pos = PointF(parentOrigin.x + r.x, parentOrigin.y + r.y);
  } else {
    ConvertPoints(owner.get(), nullptr, &pos, 1);
  }
  const float w = r.z - r.x, h = r.w - r.y;
  PaintEntry e;
  e.own = Intersect(Widened(pos.x, pos.y, pos.x + w, pos.y + h), clip);
  const LONG bx = boxSerial != 0 ? Pixel(boxOrigin.x, false) : 0, by = boxSerial != 0 ? Pixel(boxOrigin.y, false) : 0;
  e.local = IsEmpty(e.own) ? RECT{} : RECT{e.own.left - bx, e.own.top - by, e.own.right - bx, e.own.bottom - by};
  e.origin = pos;
  e.serial = c.GetPaintSerial();
  e.boxId = boxId;
  e.boxSerial = boxSerial;
  e.parent = parent;
  e.index = index;
  e.order = walk.next++;
  e.state = c.GetFlags() & ~static_cast<std::uint32_t>(kFlagDirty);
  if (&c == walk.hovered) e.state |= kPaintHovered | (walk.leftDown ? kPaintPressed : 0);
  // A menu is highlighted while the pointer is on anything it owns.
  if (const auto* menu = dynamic_cast<const ActiveMenu*>(&c); menu && menu->IsHot()) e.state |= kPaintHotMenu;
  if (&c == walk.captured) e.state |= kPaintCaptured;
  if (&c == walk.focused) e.state |= kPaintFocused;
  if (last) e.state |= kPaintLastSibling;
  // A box's children are clipped to the box alone, not to where the box
  // shows: its picture holds them all and must stay true when it scrolls.
  const RECT inner = c.IsRenderBox() ? RECT{Pixel(pos.x, false), Pixel(pos.y, false), Pixel(pos.x + w, true) + 1,
                                            Pixel(pos.y + h, true) + 1}
                                     : clip;
  RECT tree = e.own;
  const bool box = c.IsRenderBox();
  std::uint32_t i = 0;
  for (ComponentPtr child = c.GetFirstChild(); child; child = child->GetNext(), ++i) {
    if (!child->IsVisible()) continue;
    tree = Unite(tree, WalkPaint(walk, *child, &c, i, !child->GetNext(), pos, inner, box ? c.GetId() : boxId,
                                 box ? c.GetPaintSerial() : boxSerial, box ? pos : boxOrigin));
  }
  e.tree = tree;
  e.end = walk.next;
  // A window drawn straight into the frame hides what was drawn before it
  // under its opaque background, and its frame when that is drawn (both
  // reach one pixel past the right and bottom edges): the whole pixels
  // inside them, one more in from each side, as the rasteriser may place
  // an edge a pixel further.
  if (boxSerial == 0 && !IsEmpty(e.own)) {
    const auto* window = dynamic_cast<const GUC::Window*>(&c);
    if (window && window->HasOpaqueBackground()) {
      const float in = window->IsDrawFrame() ? 0.0f : c.GetFrameWidth();
      const RECT fill{static_cast<LONG>(std::ceil(pos.x + in)) + 1, static_cast<LONG>(std::ceil(pos.y + in)) + 1,
                      static_cast<LONG>(std::floor(pos.x + w + 1 - in)) - 1,
                      static_cast<LONG>(std::floor(pos.y + h + 1 - in)) - 1};
      const RECT covered = Intersect(fill, clip);
      if (!IsEmpty(covered)) walk.occluders->push_back(Occluder{e.order, covered});
    }
  }
  (*walk.map)[c.GetId()] = e;
  return tree;
}

void FrameEvent::OnCollectDamage() {
  PaintMap now;
  now.reserve(painted_.size() + 16);
  Occluders occluders;
  if (root_) {
    const ComponentPtr hovered = GetHoveredComponent(), captured = GUC::Component::GetCapture(),
                       focused = GUC::Component::GetFocus();
    PaintWalk walk{&now, &occluders, hovered.get(), captured.get(), focused.get(), WIN::Input::IsLeftButtonDown()};
    // Not clipped to the client area: a box's picture also holds what lies
    // outside it, and must be kept up to date there too.
    const LONG far = static_cast<LONG>(kPixelLimit);
    const RECT client{-far, -far, far, far};
    std::uint32_t i = 0;
    for (auto child = std::dynamic_pointer_cast<GUC::Container>(root_->GetFirstChild()); child;
         child = std::dynamic_pointer_cast<GUC::Container>(child->GetNext()), ++i)
      WalkPaint(walk, *child, root_.get(), i, !child->GetNext(), PointF(0, 0), client, 0, 0, PointF(0, 0));
  }
  const float alpha = *GetDragAlpha();
  if (alpha != paintedDragAlpha_) DamageWhole();  // every icon and caption
  // The boxes are told even when the frame is drawn whole: their pictures
  // are kept apart from the frame's.
  const auto damage = [&](const PaintEntry& e, const RECT& r, const PaintMap& map) {
    AddDamageOf(e, r, map, &map == &now ? occluders : paintedOccluders_);
  };
  for (const auto& [id, e] : now) {
    const auto was = painted_.find(id);
    if (was == painted_.end()) {
      damage(e, e.own, now);
      continue;
    }
    const PaintEntry& o = was->second;
    // Inside a box, the place in its picture counts: a box that moves
    // moves its picture, and the box's own entry tells the frame.
    if (o.serial == e.serial && o.parent == e.parent && o.index == e.index && o.state == e.state &&
        std::memcmp(&o.local, &e.local, sizeof(RECT)) == 0)
      continue;
    damage(o, o.own, painted_);
    damage(e, e.own, now);
  }
  for (const auto& [id, o] : painted_)
    if (now.find(id) == now.end()) damage(o, o.own, painted_);
  for (const Redrawn& r : redrawn_) {
    bool known = false;
    if (const auto was = painted_.find(r.id); was != painted_.end() && was->second.serial == r.serial) {
      damage(was->second, was->second.tree, painted_);
      known = true;
    }
    if (const auto is = now.find(r.id); is != now.end() && is->second.serial == r.serial) {
      damage(is->second, is->second.tree, now);
      known = true;
    }
    // Neither drawn nor to be drawn where the walk goes: where it was asked.
    if (!known) AddDamage(r.area, false);
  }
  paintedDragAlpha_ = alpha;
  painted_.swap(now);
  paintedOccluders_.swap(occluders);
  redrawn_.clear();
}

void FrameEvent::AddDamageOf(const PaintEntry& entry, const RECT& rect, const PaintMap& map,
                             const Occluders& occluders) {
  if (IsEmpty(rect)) return;
  DamageBoxes(entry, rect, map, painted_);
  // In a render box it shows where the outermost box is drawn, and when.
  const PaintEntry* drawn = &entry;
  while (drawn && drawn->boxSerial != 0) {
    const auto box = map.find(drawn->boxId);
    drawn = box != map.end() ? &box->second : nullptr;
  }
  std::vector<RECT> parts{rect};
  if (drawn) {
    // Few pieces: a rectangle cut many times costs more passes than it saves.
    constexpr std::size_t kMaxPieces = 8;
    for (const Occluder& o : occluders) {
      if (parts.size() > kMaxPieces) break;
      if (o.order < drawn->end) continue;
      std::vector<RECT> left;
      for (const RECT& p : parts) {
        const RECT cut = Intersect(p, o.rect);
        if (IsEmpty(cut)) {
          left.push_back(p);
          continue;
        }
        // What lies above, below, left and right of the covered part.
        const RECT pieces[4] = {RECT{p.left, p.top, p.right, cut.top}, RECT{p.left, cut.bottom, p.right, p.bottom},
                                RECT{p.left, cut.top, cut.left, cut.bottom},
                                RECT{cut.right, cut.top, p.right, cut.bottom}};
        for (const RECT& piece : pieces)
          if (!IsEmpty(piece)) left.push_back(piece);
      }
      parts.swap(left);
      if (parts.empty()) break;
    }
  }
  for (const RECT& p : parts) AddDamage(p, false);
  AddCoveredDamage(rect, false);
}

void FrameEvent::DamageBoxes(const PaintEntry& entry, const RECT& rect, const PaintMap& map, const PaintMap& known) {
  std::uint32_t id = entry.boxId;
  std::uint64_t serial = entry.boxSerial;
  while (serial != 0) {
    const auto is = map.find(id);
    const auto was = known.find(id);
    if (was == known.end() || was->second.serial != serial) return;
    GUC::Component* found = FindComponentById(id);
    if (is == map.end() || is->second.serial != serial || !found || found->GetPaintSerial() != serial) return;
    auto* box = dynamic_cast<RenderBox*>(found);
    if (!box) return;
    const PaintEntry& b = is->second;
    const LONG x = Pixel(b.origin.x, false), y = Pixel(b.origin.y, false);
    // One pixel more: a box placed between pixels samples its neighbours.
    box->AddPictureDamage(RECT{rect.left - x - 1, rect.top - y - 1, rect.right - x + 1, rect.bottom - y + 1});
    box->MarkDirtyUp();
    id = b.boxId;
    serial = b.boxSerial;
  }
}

void FrameEvent::DamageComponent(const GUC::Component& component) {
  // Asked for while drawing: dropped, as the paint's closing validation
  // drops the invalidation.
  if (IsPainting()) return;
  if (root_.get() == &component) {
    DamageWhole();
    ::InvalidateRect(GetHwnd(), nullptr, FALSE);
    return;
  }
  // A component that is not drawn (hidden, or in a hidden window) damages
  // only where it showed at the last paint, if it showed there.
  RECT area{};
  if (IsShownInTree(component)) {
    const RectF r = component.GetRect();
    const RectF local(0, 0, r.z - r.x, r.w - r.y);
    area = ClientPixels(component, local);
    DamageBoxesAround(component, local);
  }
  if (const auto was = painted_.find(component.GetId());
      was != painted_.end() && was->second.serial == component.GetPaintSerial()) {
    DamageBoxes(was->second, was->second.tree, painted_, painted_);
    area = Unite(area, was->second.tree);
  }
  if (IsEmpty(area)) return;
  // The same request again before the next paint adds nothing: a component
  // asked to redraw thousands of times while messages keep the paint away
  // (an engine's stream of scores) stays one entry.
  const Redrawn asked{component.GetId(), component.GetPaintSerial(), area};
  for (const Redrawn& r : redrawn_)
    if (r.id == asked.id && r.serial == asked.serial && std::memcmp(&r.area, &asked.area, sizeof(RECT)) == 0) return;
  // Drawn when the frame collects its damage, less what is covered then.
  redrawn_.push_back(asked);
  AddCoveredDamage(area, true);
}

void FrameEvent::DamageBoxesAround(const GUC::Component& component, const RectF& local) {
  for (ComponentPtr p = component.GetParent(); p; p = p->GetParent()) {
    auto* box = dynamic_cast<RenderBox*>(p.get());
    if (!box) continue;
    PointF corners[2] = {PointF(local.x, local.y), PointF(local.z, local.w)};
    ConvertPoints(&component, box, corners, 2);
    box->AddPictureDamage(Widened(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
  }
}

void FrameEvent::DamageArea(const GUC::Component& component, const RectF& area) {
  if (IsPainting()) return;
  DamageBoxesAround(component, area);
  AddDamage(ClientPixels(component, area), true);
}

bool FrameEvent::IsOutsidePaintPass(const GUC::Component& component, const GUC::Component* target) const {
  if (!IsPainting() || !DX::IsFrameClipOn()) return false;
  // Inside a box's picture everything is drawn, scissored to the part: the
  // board's cells leave their pieces in one batch for the last cell drawn
  // to flush, and a part that left that cell out showed the wood without
  // its pieces.
  if (target != nullptr) return false;
  const auto is = painted_.find(component.GetId());
  if (is == painted_.end() || is->second.serial != component.GetPaintSerial()) return false;
  return IsEmpty(Intersect(is->second.tree, GetPaintClip()));
}

std::int64_t FrameEvent::OnPaint() {
  if (!root_) return 0;
  // The root's children are MasterLayers and dialog backdrops, all
  // Containers; the pass ends at the first that is not one. The root sits at
  // the client's origin: each child adds its own position to it.
  for (auto child = std::dynamic_pointer_cast<GUC::Container>(root_->GetFirstChild()); child;
       child = std::dynamic_pointer_cast<GUC::Container>(child->GetNext()))
    child->Draw(nullptr, PointF(0, 0));
  return 0;
}

}  // namespace VTR::GUC
