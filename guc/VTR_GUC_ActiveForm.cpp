/*
 * Shows floating pages beside the components that own them and hides them again by polling the
 * mouse. Making a page visible leads to its visibility report, which starts the timer, places the
 * page and enters it in a list shared by nested pages. Timer ticks compare the cursor with the
 * owner and the listed pages; hiding stops the timer, sends FormClosed to the owner and removes
 * the entry. A single static weak record, changed through SetActiveForm, names the current page
 * for all owners together.
 */
#include "guc/VTR_GUC_ActiveForm.h"

#include <algorithm>
#include <cstdint>

#include "dx/VTR_DX_Font.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_State.h"
#include "win/VTR_WIN_Input.h"

namespace VTR::GUC {

namespace {
// A page closes on this many consecutive ticks with the cursor away.
constexpr int kCloseTicks = 5;
constexpr std::uint32_t kTickMilliseconds = 100;

// A component's own rect (0, 0, w, h) carried into frame client space.
RectF FrameRectOf(const Component& c) {
  const PointF size = c.GetSize();
  PointF corners[2] = {PointF(0, 0), size};
  ConvertPoints(&c, nullptr, corners, 2);
  return RectF(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

// The negated size cut to a 16-bit integer.
float Negated(float v) { return static_cast<float>(static_cast<std::int16_t>(static_cast<int>(-v))); }

bool IsSideCode(int c) { return c >= 1 && c <= 4; }
bool IsVerticalCode(int c) { return c >= 5 && c <= 8; }
}  // namespace

// --- ActiveForm -------------------------------------------------------------------------

ActiveForm::ActiveForm(const ComponentPtr& parent, int placement)
    : Container(parent, PointF(0, 0), PointF(-1, -1)), placement_(placement) {
  // Above the owner's level, when it has one; else the page stays the
  // owner's child rather than failing.
  if (parent) {
    if (const std::shared_ptr<MasterLayer> master = parent->GetMasterLayer()) {
      if (const std::shared_ptr<Layer>& overlay = master->GetOverlay()) Attach(overlay, kRelationParent);
    }
  }
  // The search starts at the owner, since the page may hang in the overlay by now and its own
  // parents would no longer lead to the page it was opened from.
  FindChainList(parent);
  // Hidden from the start without the hiding's report: nothing was shown.
  ChangeFlag(kFlagVisible, false);
  SetDrawFlags(true, true, false);
  SetClassLevel(ClassLevel3);
}

ActiveForm::ActiveForm(const ActiveForm& source) : Container(source), placement_(source.placement_) {
  FindChainList(GetParent());
}

ActiveForm::~ActiveForm() = default;

// Climbs the tree parents to the nearest enclosing page and shares its list object, so an outer
// page and one opened from inside it see the same entries. Without such a page a new list is made,
// so openForms_ is set on either path.
void ActiveForm::FindChainList(const ComponentPtr& start) {
  for (ComponentPtr q = start; q; q = q->GetParent()) {
    if (auto* page = dynamic_cast<ActiveForm*>(q.get()); page && page != this && page->openForms_) {
      openForms_ = page->openForms_;
      return;
    }
  }
  openForms_ = std::make_shared<OpenFormList>();
}

int ActiveForm::GetPlacement() const { return placement_; }

bool ActiveForm::AddOpenForm(const std::shared_ptr<ActiveForm>& form) {
  if (!form || !openForms_) return false;
  for (const auto& w : *openForms_)
    if (w.lock() == form) return false;
  openForms_->push_back(form);
  return true;
}

bool ActiveForm::RemoveOpenForm(const std::shared_ptr<ActiveForm>& form) {
  if (!form || !openForms_) return false;
  auto& list = *openForms_;
  bool found = false;
  // Pages that went away are dropped on the way.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const std::weak_ptr<ActiveForm>& w) {
                              const auto p = w.lock();
                              if (p == form) found = true;
                              return !p || p == form;
                            }),
             list.end());
  return found;
}

RectF ActiveForm::GetFrameRect() const { return FrameRectOf(*this); }

// Walks a copy of the list, so a change to the shared one cannot disturb the loop. The page's own
// rect is tested last, which covers a page that is not listed.
bool ActiveForm::IsPointInOpenForms(float x, float y) {
  if (openForms_) {
    const OpenFormList snapshot = *openForms_;
    for (const auto& w : snapshot) {
      if (const auto page = w.lock(); page && page->GetFrameRect().Contains(x, y)) return true;
    }
  }
  return GetFrameRect().Contains(x, y);
}

void ActiveForm::GetOwnerRect(RectF& out) const {
  if (const ComponentPtr owner = GetRelative(kRelationOwner)) owner->CopyRectTo(out);
}

ComponentPtr ActiveForm::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ActiveForm>(*this, parent, offset);
}

// The placement code first gives a position in the owner's space, which is then fitted to the
// client rect. f stays the rect before the fit while p is corrected.
void ActiveForm::Place() {
  const ComponentPtr owner = GetRelative(kRelationOwner);
  FrameEvent* frame = GetFrameWindow();
  // The client rect in the owner's space.
  RectF client(-1e9f, -1e9f, 1e9f, 1e9f);
  if (frame != nullptr) {
    const Core::Point2<int> cs = frame->GetClientSize();
    PointF corners[2] = {PointF(0, 0), PointF(static_cast<float>(cs.x), static_cast<float>(cs.y))};
    ConvertPoints(nullptr, owner.get(), corners, 2);
    client = RectF(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  }
  BringToFront(false);
  if (owner) owner->BringToFront(false);

  const PointF size = GetSize();
  const float w = size.x, h = size.y;
  PointF ownerSize(0, 0);
  if (owner) ownerSize = owner->GetSize();
  const float W = ownerSize.x, H = ownerSize.y;
  PointF p = GetPosition();
  switch (placement_) {
    case PlaceLeftTop:
      p = PointF(Negated(w), 0);
      // Negated drops the fraction toward zero: a width of 120.6 gives -120, so the page overlaps
      // the owner by 0.6.
      break;
    case PlaceLeftBottom:
      p = PointF(Negated(w), H - h);
      break;
    case PlaceRightTop:
      p = PointF(W, 0);
      break;
    case PlaceRightBottom:
      p = PointF(W, H - h);
      break;
    case PlaceAboveRight:
      p = PointF(W - w, Negated(h));
      break;
    case PlaceAboveLeft:
      p = PointF(0, Negated(h));
      break;
    case PlaceBelowRight:
      p = PointF(W - w, H);
      break;
    case PlaceBelowLeft:
      p = PointF(0, H);
      break;
    default:
      break;
  }
  SetPosition(p);

  const RectF f = GetRect();
  if (f.z > client.z) {
    // A side page that sticks out on the right flips to the owner's left. With W 80, w 100 and a
    // client right edge at 150, code 3 gives x 80 and a right edge of 180, so x becomes -100. A
    // vertical code slides back by the 30 instead.
    if (IsSideCode(placement_)) {
      p.x = Negated(w);
    } else if (IsVerticalCode(placement_)) {
      p.x += client.z - f.z;
    } else {
      p.x = client.z - (f.z - f.x);
    }
  }
  // Sees the result of the right-hand fit. In that example a client left edge at -50 lies right of
  // -100, so the page returns to x 80: when neither side has room, the right side wins. Other
  // codes stop at the client's left edge.
  if (client.x > p.x) p.x = IsSideCode(placement_) ? W : client.x;
  if (f.w > client.w) {
    // At the bottom the roles change: a vertical page gets its lower edge on the owner's lower
    // edge, while a side page slides up by the overflow.
    if (IsVerticalCode(placement_)) {
      p.y = H - h;
    } else if (IsSideCode(placement_)) {
      p.y += client.w - f.w;
    } else {
      p.y = client.w - (f.w - f.y);
    }
  }
  // The top is checked last, so a page taller than the client area keeps its upper edge in view.
  if (client.y > p.y) p.y = client.y;
  // Always applied: a fit that lands exactly on (0, 0) is a fit too.
  SetPosition(p);
}

EventResult ActiveForm::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  if (source.get() != this) return 0;
  const std::shared_ptr<ActiveForm> self = std::static_pointer_cast<ActiveForm>(GetSelf());
  if (visible) {
    StartTimer(GucMessage::TimerFormAutoClose, kTickMilliseconds);
    closeTicks_ = 0;
    Place();
    AddOpenForm(self);
  } else {
    StopTimer(GucMessage::TimerFormAutoClose);
    MoveToFront();
    // The owner hears of the closing while the page is still listed; the entry goes afterwards.
    // lParam carries the page as a raw address, which holds no reference.
    BroadcastMessage(self, GucMessage::FormClosed, 0, reinterpret_cast<LPARAM>(this), kRelationOwner);
    RemoveOpenForm(self);
  }
  return 0;
}

EventResult ActiveForm::OnTimer(int) {
  // Holds the page through the call, because DetachSubtree or a handler run by SetVisible may let
  // go of the last other reference.
  const ComponentPtr keep = GetSelf();
  const ComponentPtr owner = GetRelative(kRelationOwner);
  if (!owner) {
    // The owner went away: so does its page.
    SetVisible(false);
    DetachSubtree(false);
    return 0;
  }
  const float x = static_cast<float>(WIN::Input::GetMouseX());
  const float y = static_cast<float>(WIN::Input::GetMouseY());
  // The owner counts as near, so the cursor can rest there. Because the list is shared, a cursor
  // over a nested page keeps the outer one open too.
  const bool near = FrameRectOf(*owner).Contains(x, y) || IsPointInOpenForms(x, y);
  if (near) {
    closeTicks_ = 0;
    return 0;
  }
  if (++closeTicks_ >= kCloseTicks) {
    SetVisible(false);
    Redraw();
  }
  return 0;
}

// --- ActiveManageComponent -------------------------------------------------------------

namespace {
// One record for the whole program, made on first use. Being weak, it does not keep a page alive
// and locks to null once the page is gone.
std::weak_ptr<ActiveForm>& CurrentForm() {
  static std::weak_ptr<ActiveForm> current;
  return current;
}
}  // namespace

ActiveManageComponent::ActiveManageComponent(const ComponentPtr& parent, const PointF& position, const PointF& size)
    : Container(parent, position, size) {
  SetDrawFlags(false, false, false);
}

// popup_ stays empty: otherwise the copy's destructor would take out the source's page.
ActiveManageComponent::ActiveManageComponent(const ActiveManageComponent& source) : Container(source) {}

ActiveManageComponent::~ActiveManageComponent() {
  const std::shared_ptr<ActiveForm> page = popup_.lock();
  if (!page) return;
  if (page->GetOpenFormList()) page->RemoveOpenForm(page);
  // Only a page that still hangs somewhere is taken out; its subtree goes
  // with it once the last holder lets go.
  if (page->GetParent()) page->DetachSubtree(false);
}

std::shared_ptr<ActiveForm> ActiveManageComponent::GetPopup() const { return popup_.lock(); }

int ActiveManageComponent::GetPlacement() const {
  const auto page = popup_.lock();
  return page ? page->GetPlacement() : 0;
}

// current is a strong reference, so the old page lives through its own hiding. The new page is
// recorded only after that, because the FormClosed handler calls back in here with null and would
// wipe a record made earlier.
void ActiveManageComponent::SetActiveForm(ActiveForm* page) {
  const std::shared_ptr<ActiveForm> current = CurrentForm().lock();
  if (page != nullptr && current.get() == page) return;
  // Hiding reports FormClosed, which may clear the record meanwhile.
  if (current) current->SetVisible(false);
  if (page == nullptr) {
    CurrentForm().reset();
  } else {
    CurrentForm() = std::static_pointer_cast<ActiveForm>(page->GetSelf());
  }
}

std::shared_ptr<ActiveForm> ActiveManageComponent::GetCurrentForm() { return CurrentForm().lock(); }

ComponentPtr ActiveManageComponent::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ActiveManageComponent>(*this, parent, offset);
}

EventResult ActiveManageComponent::OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) {
  if (source.get() != this) return 0;
  if (const auto page = popup_.lock(); page && !page->IsVisible()) page->SetVisible(true);
  return 0;
}

EventResult ActiveManageComponent::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == GucMessage::FormOpened) {
    SetActiveForm(reinterpret_cast<ActiveForm*>(lParam));
  } else if (message == GucMessage::FormClosed) {
    SetActiveForm(nullptr);
  } else {
    BroadcastMessage(source, message, wParam, lParam, kRelationOwner);
  }
  return 0;
}

// --- ActiveFormManager -----------------------------------------------------------------

ActiveFormManager::ActiveFormManager(const ComponentPtr& parent, const PointF& position, const Core::String& caption,
                                     const ComponentPtr& content, int pin, int placement)
    : ActiveManageComponent(parent, position, PointF(-1, -1)), content_(content), pin_(pin), caption_(caption) {
  const ComponentPtr self = GetSelf();
  // A negative pin means no button. Hovering opens nothing then either, because OnMouseEnter wants
  // pin_ to be exactly 0.
  if (pin >= 0) {
    pinButton_ =
        Core::Factory<Button>::Create(self, PointF(2, 2), PointF(12, 12), Core::String(L"＋"), ButtonKind::Push);
  }
  if (content_) {
    content_->Attach(self, kRelationOwner);
    content_->SetPosition(PointF(1, GetCaptionHeight()));
  }
  SetPopup(Core::Factory<ActiveForm>::Create(self, placement));
  SetDrawFlags(false, false, true);
  SetClassLevel(ClassLevel4);
  FitToContent(PointF(2, 2), false);
}

ActiveFormManager::ActiveFormManager(const ActiveFormManager& source)
    : ActiveManageComponent(source), pin_(source.pin_), caption_(source.caption_) {
  const ComponentPtr self = GetSelf();
  pinButton_ = FindCopiedChild<Button>(*this, source.pinButton_);
  if (pinButton_) pinButton_->SetDefaultUserID();
  content_ = FindCopiedChild<Component>(*this, source.content_);
  // The content may be hanging on the source's page and not under the source itself; then there is
  // no copied child to find and it is cloned separately.
  if (!content_) content_ = CloneChild<Component>(source.content_, self, PointF(0, 0));
  if (content_) {
    content_->SetDefaultUserID();
    content_->Attach(self, kRelationOwner);
  }
  // The page is not copied: the new manager gets its own hidden one with the same placement code.
  const auto page = source.GetPopup();
  SetPopup(Core::Factory<ActiveForm>::Create(self, page ? page->GetPlacement() : 0));
}

ActiveFormManager::~ActiveFormManager() = default;

Core::String& ActiveFormManager::GetCaptionRef() { return caption_; }
ComponentPtr ActiveFormManager::GetContent() const { return content_; }
int ActiveFormManager::IsPinned() const { return pin_; }
Core::String ActiveFormManager::GetCaption() const { return caption_; }
// Sets the number alone; the button text, the content's place and the size change only in
// OnMouseUp.
void ActiveFormManager::SetPinned(char pin) { pin_ = pin; }

ComponentPtr ActiveFormManager::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ActiveFormManager>(*this, parent, offset);
}

void ActiveFormManager::DrawContent(const RectF& rect) {
  const std::shared_ptr<DX::FontDrawManager> font = GetSharedFontDrawManagerCopy();
  if (!font || caption_.Length() == 0) return;
  const DX::FontDrawManager::Packed4 white{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  const DX::FontDrawManager::TextInfo info(caption_.Data(), RectF(rect.x + 2, rect.y + 2, -1, -1), 0.0f, white, 0.0f,
                                           PointF(0, 0), -1, kAlignLeftTop, PointF(1, 1));
  font->Draw(info);
  DX::FlushText(*font);
}

EventResult ActiveFormManager::OnMouseEnter(const ComponentPtr&, const ComponentPtr&) {
  const auto page = GetPopup();
  // The order matters: the content must be on the page before FitToContent measures it, and the
  // size must be final before SetVisible, since that leads to Place, which reads the size.
  if (page && pin_ == 0 && !page->IsVisible() && content_) {
    content_->Attach(page, kRelationParent);
    content_->SetPosition(PointF(0, 0));
    page->FitToContent(PointF(0, 0), false);
    page->SetVisible(true);
  }
  return 0;
}

EventResult ActiveFormManager::OnMouseUp(const ComponentPtr& source, float, float, int&) {
  if (!pinButton_ || source != pinButton_) return 2;
  pin_ = pin_ == 0 ? 1 : 0;
  if (pin_ == 1) {
    if (const auto page = GetPopup()) page->SetVisible(false);
    pinButton_->SetText(Core::String(L"−"));
    if (content_) {
      AddChild(content_);
      content_->SetPosition(PointF(1, GetUnitHeight()));
    }
    FitToContent(PointF(2, 2), false);
  } else {
    pinButton_->SetText(Core::String(L"＋"));
    // Only the height shrinks. The content stays under the manager until the next hover hands it
    // to the page.
    SetSize(PointF(GetSize().x, GetUnitHeight()));
  }
  Redraw();
  return 2;
}

EventResult ActiveFormManager::OnResize(const ComponentPtr& source) {
  if (source.get() != this) return 2;
  if (!pinButton_) return 0;
  const RectF r = GetRect();
  // Unpinned with a caption, the new width is kept and the height goes back to the caption's.
  // Otherwise the content follows the width less 2, so a manager 120 wide gives it 118.
  if (pin_ == 0 && caption_.Length() > 0) {
    SetSize(PointF(r.z - r.x, GetCaptionHeight()));
  } else if (content_) {
    // The content lies in the manager's own space.
    content_->SetRect(RectF(0, 0, (r.z - r.x) - 2, 0), 4);
  }
  return 2;
}

// --- MenuFormEx -------------------------------------------------------------------------

MenuFormEx::MenuFormEx(const ComponentPtr& parent, const PointF& position, const PointF& size)
    : Container(parent, position, size, Core::String()) {
  SetClassLevel(ClassLevel3);
}

MenuFormEx::MenuFormEx(const MenuFormEx& source) : Container(source) {}
MenuFormEx::~MenuFormEx() = default;

ComponentPtr MenuFormEx::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<MenuFormEx>(*this, parent, offset);
}

void MenuFormEx::DrawBackground(const RectF& rect) { FillRect(rect, DX::ColorType(0.25f, 0.25f, 0.25f, 0.25f)); }

void MenuFormEx::DrawFrame(const RectF& rect) { DrawFrameRect(rect, DX::ColorType(1.0f, 1.0f, 1.0f, 0.5f)); }

// Acts on no message itself: the arguments are ignored and the answer is the same for each,
// FormOpened and FormClosed included.
EventResult MenuFormEx::OnMessage(const ComponentPtr&, std::uint32_t, WPARAM, LPARAM) { return 3; }

}  // namespace VTR::GUC
