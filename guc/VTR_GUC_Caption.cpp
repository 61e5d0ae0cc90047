/*
 * Builds rows that pair a caption label with a number box, a text box or a framed message, on top
 * of a shared base template. Each constructor makes its control as a child and encodes the wanted
 * layout in that child's position; the base's OnCreate later turns it into real coordinates, so
 * the control must reach SetItem before that. Value and text calls pass through to the control and
 * do nothing, or return zero or an empty text, when it is missing, except GetTextRef, which
 * throws. Number box messages are sent on under the row's own identity.
 */
#include "guc/VTR_GUC_Caption.h"

#include <cmath>

#include "core/VTR_Core_Exception.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_State.h"

namespace VTR::GUC {

// --- CaptionNumBox -------------------------------------------------------------------

CaptionNumBox::CaptionNumBox(const Param& param) : CaptionItem<NumBox>(param.parent, param.position, param.caption) {
  if (caption_) caption_->SetHintText(param.hint);
  // The box width rides in the position's y, so a negative one is seen by
  // the arrangement as "caption right of the box".
  const std::shared_ptr<NumBox> box = Core::Factory<NumBox>::Create(
      GetSelf(), PointF(param.captionWidth, param.boxWidth), PointF(std::fabs(param.boxWidth), GetUnitHeight()));
  // The value goes in last, once mode and limits are in place, and without notifying, since the
  // row is still being built.
  box->SetMode(param.mode);
  box->SetMin(param.minimum);
  box->SetMax(param.maximum);
  box->SetValue(param.value, false);
  // With captionWidth 60 and boxWidth -40 the box is made at (60, -40), 40 wide; OnCreate moves it
  // to (0, 0) and the caption to x 40. Without SetItem the arrangement would find no item and move
  // nothing.
  SetItem(box);
  SetVisible(true);
  SetDrawFlags(false, false, false);
}

// The arguments fill Param in the order its fields are declared, so swapping two fields of the
// same type there would still compile but exchange their values here.
CaptionNumBox::CaptionNumBox(const ComponentPtr& parent, const PointF& position, const Core::String& caption,
                             float captionWidth, float boxWidth, double minimum, double maximum, double value, int mode,
                             const Core::String& hint)
    : CaptionNumBox(Param{parent, position, caption, captionWidth, boxWidth, minimum, maximum, value, mode, hint}) {}

// The base rebinds caption and item and copies the arranged flag. Arranging twice would do harm: a
// box already placed below its caption, at x 0, would now be read as "beside" and moved to (0, 0),
// on top of the caption.
CaptionNumBox::CaptionNumBox(const CaptionNumBox& source) : CaptionItem<NumBox>(source) {}

CaptionNumBox::~CaptionNumBox() = default;

std::shared_ptr<NumBox> CaptionNumBox::GetNumBox() const { return item_; }

void CaptionNumBox::SetValue(double value, bool notify) {
  if (item_) item_->SetValue(value, notify);
}

double CaptionNumBox::GetValue() const { return item_ ? item_->GetValue() : 0.0; }

void CaptionNumBox::SetMin(double minimum) {
  if (item_) item_->SetMin(minimum);
}

void CaptionNumBox::SetMax(double maximum) {
  if (item_) item_->SetMax(maximum);
}

ComponentPtr CaptionNumBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<CaptionNumBox>(*this, parent, offset);
}

// Level 4 passes the level 3 check in the base's OnResize, so later widening stretches the
// right-hand child.
bool CaptionNumBox::OnCreate() {
  if (!CaptionItem<NumBox>::OnCreate()) return false;
  SetClassLevel(ClassLevel4);
  FitToContent(PointF(0, 0), false);
  return true;
}

// The box's own message ends here and a new one starts from this row, with wParam unchanged. An
// owner therefore compares the source with the CaptionNumBox, not with the inner box.
EventResult CaptionNumBox::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM) {
  const bool valueMessage = message == GucMessage::ValueChanging || message == GucMessage::ValueChanged ||
                            message == GucMessage::ValueCommitted;
  if (valueMessage && source && source == item_) {
    BroadcastMessage(GetSelf(), message, wParam, reinterpret_cast<LPARAM>(this), kRelationOwner);
  }
  return kEventConsumed;
}

// --- CaptionTextBox ------------------------------------------------------------------

CaptionTextBox::CaptionTextBox(const Param& param) : CaptionItem<TextBox>(param.parent, param.position, param.caption) {
  // With y fixed at 0, only the layouts beside and below the caption can occur; the sign of
  // boxWidth has no effect on the layout.
  SetItem(Core::Factory<TextBox>::Create(GetSelf(), PointF(param.captionWidth, 0),
                                         PointF(std::fabs(param.boxWidth), GetUnitHeight()), param.text));
}

CaptionTextBox::CaptionTextBox(const ComponentPtr& parent, const PointF& position, const Core::String& caption,
                               const Core::String& text, float captionWidth, float boxWidth)
    : CaptionTextBox(Param{parent, position, caption, captionWidth, boxWidth, text}) {}

CaptionTextBox::CaptionTextBox(const CaptionTextBox& source) : CaptionItem<TextBox>(source) {}

CaptionTextBox::~CaptionTextBox() = default;

std::shared_ptr<TextBox> CaptionTextBox::GetTextBox() const { return item_; }

Core::String CaptionTextBox::GetText() const { return item_ ? item_->GetText() : Core::String(); }

Core::String& CaptionTextBox::GetTextRef() {
  if (!item_) throw VTR_CORE_EXCEPTION(std::exception, "CaptionTextBox::GetTextRef: the text box is gone");
  return item_->GetTextRef();
}

void CaptionTextBox::SetText(const Core::String& text) {
  if (item_) item_->SetText(text);
}

ComponentPtr CaptionTextBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<CaptionTextBox>(*this, parent, offset);
}

bool CaptionTextBox::OnCreate() {
  if (!CaptionItem<TextBox>::OnCreate()) return false;
  SetClassLevel(ClassLevel4);
  FitToContent(PointF(0, 0), false);
  return true;
}

// --- CaptionMessage ------------------------------------------------------------------

CaptionMessage::CaptionMessage(const ComponentPtr& parent, const PointF& position, const Core::String& caption,
                               const Core::String& message, float captionWidth, float messageWidth)
    : CaptionItem<Label>(parent, position, caption) {
  const std::shared_ptr<Label> label = Core::Factory<Label>::Create(
      GetSelf(), PointF(captionWidth, 0), PointF(messageWidth, GetUnitHeight() + 1), message, kAlignLeftMiddle);
  label->SetDrawFrame(true);
  label->SetFrameWidth(1);
  // The fit to the text ran with the label's first frame width.
  if (messageWidth <= 0) label->FitToContent(PointF(2, 2), false);
  SetItem(label);
  SetVisible(true);
  SetClassLevel(ClassLevel4);
  FitToContent(PointF(0, 0), false);
}

CaptionMessage::CaptionMessage(const CaptionMessage& source) : CaptionItem<Label>(source) {}

CaptionMessage::~CaptionMessage() = default;

ComponentPtr CaptionMessage::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<CaptionMessage>(*this, parent, offset);
}

// Resizes of children also arrive here, hence the source test. Unlike the base, this step has no
// class level check. A message at x 60 in a row widened to 200 gets its right edge at 200 and
// becomes 140 wide.
EventResult CaptionMessage::OnResize(const ComponentPtr& source) {
  const EventResult result = CaptionItem<Label>::OnResize(source);
  if (source.get() == this && item_) {
    RectF r = item_->GetRect();
    r.z = GetSize().x;
    item_->SetRect(r, 4);
  }
  return result;
}

}  // namespace VTR::GUC
