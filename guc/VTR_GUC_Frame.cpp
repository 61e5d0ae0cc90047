#include "guc/VTR_GUC_Frame.h"

#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_Container.h"
#include "guc/VTR_GUC_EditBase.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_State.h"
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
      LastEntered().reset();
      KillTimer(GetHwnd(), kHoverTimer);
      last->NotifyMouseLeave(last, nullptr);
    }
    return 0;
  }
  if (hit != last) {
    SetHoveredComponent(hit);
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
