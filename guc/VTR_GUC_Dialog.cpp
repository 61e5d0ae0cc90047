/*
 * Builds a window around one content component and a row of push buttons, and keeps both placed.
 * The constructor creates the backdrop first, hangs the window under it, attaches the content,
 * makes the requested buttons from one slot table and sizes everything with Layout(1). Later
 * resizes of the window run Layout(2), which works the other way and fits the content into the
 * client area. MessageDialog only supplies a caption text box as the content and reads its text
 * back.
 */
#include "guc/VTR_GUC_Dialog.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_FrameLink.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderBox.h"

namespace VTR::GUC {

namespace {

// An empty owner stands for the application frame's root Layer.
ComponentPtr ResolveOwner(const ComponentPtr& owner) {
  if (owner) return owner;
  const std::shared_ptr<FrameEvent> frame = GetApplicationFrame();
  if (!frame) {
    throw VTR_CORE_EXCEPTION(std::exception, "DialogWindow: no owner was given and no application frame is registered");
  }
  // The root is reached through layer 0, whose parent it is, so the frame must already have its
  // layers.
  const std::shared_ptr<MasterLayer> layer = frame->GetLayer(0);
  const ComponentPtr root = layer ? layer->GetParent() : nullptr;
  if (!root) throw VTR_CORE_EXCEPTION(std::exception, "DialogWindow: the application frame has no layers");
  return root;
}

// The dialog's tree parent: a full-size half-transparent black cover that
// catches the mouse outside the dialog.
std::shared_ptr<Container> MakeBackdrop(const ComponentPtr& owner) {
  // The fixed 10000 by 10000 size covers the owner without following its resizes. The colour is
  // set later, by the DialogWindow constructor.
  return Core::Factory<Container>::Create(ResolveOwner(owner), PointF(0, 0), PointF(10000, 10000), Core::String());
}

}  // namespace

// The placing order, left to right, whatever the bit values.
struct DialogWindow::ButtonSlot {
  std::uint32_t bit;
  const wchar_t* english;
  const wchar_t* japanese;
  std::shared_ptr<Button> DialogWindow::*field;
};

// Both constructors walk this table and reach the button fields through member pointers. A new
// button needs an entry here and a larger array count in the declaration and the definition.
const std::array<DialogWindow::ButtonSlot, 7>& DialogWindow::ButtonSlots() {
  static const std::array<ButtonSlot, 7> slots{{
      {kDialogOk, L"OK", L"ＯＫ", &DialogWindow::ok_},
      {kDialogYes, L"YES", L"はい", &DialogWindow::yes_},
      {kDialogNo, L"NO", L"いいえ", &DialogWindow::no_},
      {kDialogAdd, L"ADD", L"追加", &DialogWindow::add_},
      {kDialogDelete, L"DELETE", L"削除", &DialogWindow::delete_},
      {kDialogRetry, L"RETRY", L"再試行", &DialogWindow::retry_},
      {kDialogCancel, L"CANCEL", L"キャンセル", &DialogWindow::cancel_},
  }};
  return slots;
}

DialogWindow::DialogWindow(const ComponentPtr& owner, const Core::String& title, const ComponentPtr& content,
                           std::uint32_t flags)
    : Window(MakeBackdrop(owner), PointF(0, 0), PointF(-1, -1)) {
  SetTitle(title);
  // The backdrop is made inside the base class's argument, before this object has fields to keep
  // it in, so it is fetched back as the window's parent.
  backdrop_ = std::dynamic_pointer_cast<Container>(GetParent());
  if (backdrop_) {
    backdrop_->SetColorBG(std::make_shared<DrawColorSet>(DrawColorSet::FromColor(DX::ColorType(0, 0, 0, 0.5f))));
    backdrop_->SetDrawBackground(true);
  }
  if (content) SetContent(content);

  buttonRow_ = Core::Factory<Container>::Create(GetContentTarget(), PointF(0, 0), PointF(1, 1), Core::String());
  buttonRow_->SetDrawBackground(false);
  buttonRow_->SetDrawContent(true);
  const bool japanese = (flags & kDialogJapanese) != 0;
  float x = 0;
  for (const ButtonSlot& slot : ButtonSlots()) {
    if ((flags & slot.bit) == 0) continue;
    // The slot's member pointer picks the field to fill. Positions advance by width plus gap: with
    // a gap of 3, OK and CANCEL stand at x = 0 and x = 83, and skipped buttons leave no hole.
    this->*slot.field = Core::Factory<Button>::Create(buttonRow_, PointF(x, 0), PointF(80, 20),
                                                      Core::String(japanese ? slot.japanese : slot.english),
                                                      ButtonKind::Push, Core::String());
    x += 80 + gap_;
  }
  // The row starts as 1 by 1 and takes its real size only here. Layout reads that size, so this
  // must come first.
  buttonRow_->FitToContent(PointF(0, 0), false);
  Layout(1, 5);
}

// The copied fields must point at the copy's own children, not the source's. FindCopiedChild looks
// up the counterpart of each source child, and a button the source lacks stays empty.
DialogWindow::DialogWindow(const DialogWindow& source) : Window(source), gap_(source.gap_), margin_(source.margin_) {
  // The backdrop is the source's tree parent and is not part of the copy:
  // the copy has one only when the copy's subtree holds it.
  backdrop_ = FindCopiedChild<Container>(*this, source.backdrop_);
  content_ = FindCopiedChild<Component>(*this, source.content_);
  buttonRow_ = FindCopiedChild<Container>(*this, source.buttonRow_);
  for (const ButtonSlot& slot : ButtonSlots()) {
    std::shared_ptr<Button>& button = this->*slot.field;
    button = FindCopiedChild<Button>(*this, source.*slot.field);
    if (button) button->SetDefaultUserID();
  }
  if (content_) content_->SetDefaultUserID();
  if (buttonRow_) buttonRow_->SetDefaultUserID();
}

DialogWindow::~DialogWindow() = default;

ComponentPtr DialogWindow::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<DialogWindow>(*this, parent, offset);
}

// Empty content takes the old one out and leaves the dialog without any. The dialog's size is not
// changed here: call Layout(1, gap) afterwards, as the constructor does, to make it follow the new
// content.
void DialogWindow::SetContent(const ComponentPtr& content) {
  const std::shared_ptr<Layer> target = GetContentTarget();
  // A replaced content leaves the dialog rather than staying drawn under
  // the new one.
  if (content_ && content_ != content && target && content_->GetParent() == target) content_->Detach(false);
  content_ = content;
  if (!content_) return;
  content_->Attach(target, kRelationParent | kRelationOwner);
  content_->SetPosition(PointF(margin_, margin_));
}

void DialogWindow::Layout(int mode, float gap) {
  const PointF buttons = buttonRow_ ? buttonRow_->GetSize() : PointF(0, 0);
  if (mode == 1) {
    const PointF c = content_ ? content_->GetSize() : PointF(0, 0);
    // With content of 100 by 40, a row of 80 by 20, gap 5 and margin 3, the area is 106 by 71. The
    // row then stands at (23, 48), right-aligned and 5 below the content's bottom edge at 43.
    const float w = std::max(c.x, buttons.x) + 2 * margin_;
    const float h = c.y + gap + buttons.y + 2 * margin_;
    if (buttonRow_) buttonRow_->SetPosition(PointF(w - buttons.x - margin_, h - buttons.y - margin_));
    if (const std::shared_ptr<Layer> layer = GetContentTarget()) layer->FitToContent(PointF(margin_, margin_), false);
    if (const std::shared_ptr<RenderBox> box = GetContentContainer()) box->SetSize(PointF(w, h));
    // The window is fitted last, after the layer and the box inside it have taken their new sizes.
    FitToContent(PointF(0, 0), false);
  } else if (mode == 2) {
    const RectF client = GetClientRect();
    const float w = client.Width(), h = client.Height();
    // Three margins are taken from the height: above the content, between content and row, and
    // below the row. A 200 by 150 client with a row of 80 by 20 and margin 3 gives content of 194
    // by 121 and puts the row at (117, 127).
    if (content_) content_->SetSize(PointF(w - 2 * margin_, h - buttons.y - 3 * margin_));
    if (buttonRow_) buttonRow_->SetPosition(PointF(w - buttons.x - margin_, h - buttons.y - margin_));
  }
}

void DialogWindow::CenterOver(const ComponentPtr& component) {
  const ComponentPtr owner = GetRelative(kRelationOwner);
  PointF corners[2];
  if (component) {
    const RectF r = component->GetRect();
    corners[0] = PointF(r.x, r.y);
    corners[1] = PointF(r.z, r.w);
    // GetRect is in the space of the component's parent, so the conversion starts there and not at
    // the component.
    ConvertPoints(component->GetParent(), owner, corners, 2);
  } else {
    const Core::Point2<int> client = zzz_::FrameClientSize(GetFrameWindow());
    corners[0] = PointF(0, 0);
    corners[1] = PointF(static_cast<float>(client.x), static_cast<float>(client.y));
    // The client area is in the frame's space; the position is in the
    // owner's.
    ConvertPoints(ComponentPtr(), owner, corners, 2);
  }
  const PointF size = GetSize();
  const float x = (corners[0].x + corners[1].x) / 2 - size.x / 2;
  const float y = (corners[0].y + corners[1].y) / 2 - size.y / 2;
  // Truncation keeps the dialog on whole coordinates: an area 801 wide and a dialog 200 wide give
  // 300.5, which becomes 300.
  SetPosition(PointF(std::trunc(x), std::trunc(y)));
}

EventResult DialogWindow::OnResize(const ComponentPtr& source) {
  Window::OnResize(source);
  // Resize events of children can climb to this handler too. Only the dialog's own resize may lay
  // it out again, since Layout itself resizes the content.
  if (source.get() == this) Layout(2, 5);
  return kEventToOwner;
}

EventResult DialogWindow::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  // The backdrop is the dialog's parent and does not vanish with it by itself. Left visible, it
  // would go on catching the mouse after the dialog is hidden.
  if (source.get() == this && backdrop_) backdrop_->SetVisible(visible);
  return Window::OnVisibleChanged(source, visible);
}

// --- MessageDialog -------------------------------------------------------------------

namespace {

// The prompt is made before the dialog exists, so it needs a temporary parent, and an empty owner
// is resolved here as well. SetContent then moves it into the dialog.
ComponentPtr MakePrompt(const ComponentPtr& owner, const Core::String& prompt, const Core::String& text) {
  return Core::Factory<CaptionTextBox>::Create(ResolveOwner(owner), PointF(0, 0), prompt, text, -1.0f, 100.0f);
}

}  // namespace

MessageDialog::MessageDialog(const ComponentPtr& owner, const Core::String& title, const Core::String& prompt,
                             const Core::String& text, std::uint32_t flags)
    : DialogWindow(owner, title, MakePrompt(owner, prompt, text), flags) {}

MessageDialog::MessageDialog(const MessageDialog& source) : DialogWindow(source) {}

MessageDialog::~MessageDialog() = default;

// The cast gives an empty pointer when SetContent has put another kind of component in place of
// the text box. GetText relies on this and then returns an empty string.
std::shared_ptr<CaptionTextBox> MessageDialog::GetCaptionTextBox() const {
  return std::dynamic_pointer_cast<CaptionTextBox>(GetContent());
}

Core::String MessageDialog::GetText() const {
  const std::shared_ptr<CaptionTextBox> box = GetCaptionTextBox();
  return box ? box->GetText() : Core::String();
}

ComponentPtr MessageDialog::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<MessageDialog>(*this, parent, offset);
}

}  // namespace VTR::GUC
