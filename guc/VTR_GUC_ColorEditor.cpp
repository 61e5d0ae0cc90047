/*
 * Edits an RGBA colour through four rows, each a number box and a slider that show a channel of 0
 * to 1 as 0 to 100. The slider holds the value that counts: a typed number is passed to it, and
 * the colour getters read the sliders alone. After a change the row asks the surrounding setup box
 * to redraw, because the swatches are painted there and not by the row. The change message still
 * climbs to the owner, which can then read the colour through the getters.
 */
#include "guc/VTR_GUC_ColorEditor.h"

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Palette.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_State.h"

namespace VTR::GUC {

// --- ColorScrollBox ------------------------------------------------------------------

ColorScrollBox::ColorScrollBox(const ComponentPtr& parent, const PointF& position, const Core::String& caption,
                               double value)
    : Container(parent, position, PointF(-1, -1), Core::String()) {
  const float unit = GetUnitHeight();
  const ComponentPtr self = GetSelf();
  // The caption column of 15 and the box width of 25 add up to 40, the x where the slider starts;
  // change them together. A channel value of 0.35 appears as 35.
  numBox_ = Core::Factory<CaptionNumBox>::Create(self, PointF(0, 0), caption, 15.0f, 25.0f, 0.0, 255.0, value * 100, 2);
  slider_ = Core::Factory<ScrollBar>::Create(self, PointF(40, 0), PointF(80, unit), false);
  // The range ends a page above 100, so the value stops at 100.
  slider_->SetAll(static_cast<float>(value * 100), 0, 110, 1, 10);
  SetDrawFlags(false, false, false);
  SetClassLevel(ClassLevel3);
  FitToContent(PointF(2, 0), false);
}

// The copy needs pointers to its own children, because OnMessage tells the two controls apart by
// comparing the source with these members.
ColorScrollBox::ColorScrollBox(const ColorScrollBox& source) : Container(source) {
  numBox_ = FindCopiedChild<CaptionNumBox>(*this, source.numBox_);
  slider_ = FindCopiedChild<ScrollBar>(*this, source.slider_);
  if (numBox_) numBox_->SetDefaultUserID();
  if (slider_) slider_->SetDefaultUserID();
}

ColorScrollBox::~ColorScrollBox() = default;

ComponentPtr ColorScrollBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ColorScrollBox>(*this, parent, offset);
}

// The number box is recognised only because CaptionNumBox sends its messages with itself as
// source. With the slider at 40, typing 150 moves the slider to 100, and its report replaces the
// 150. That write-back does not notify, which keeps the two from answering each other endlessly.
EventResult ColorScrollBox::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM) {
  const auto* value = reinterpret_cast<const double*>(wParam);
  if (message != GucMessage::ValueChanged || value == nullptr || !source) return kEventToOwner;
  if (source == slider_) {
    // Only a value the slider changed is written back: rewriting the text
    // the user is typing would move the caret onto its last character, so
    // "75" typed digit by digit would come out as "57".
    if (numBox_ && numBox_->GetValue() != *value) numBox_->SetValue(*value, false);
  } else if (source == numBox_) {
    // Snapped and clamped by the slider, whose own report then sets the
    // number box to what it kept.
    if (slider_) slider_->SetValue(static_cast<float>(*value), true);
  }
  // The swatches beside the channels are drawn by the setup box from the
  // sliders' values.
  if (auto setup = std::dynamic_pointer_cast<ColorSetupBox>(GetParent())) setup->Redraw();
  return kEventToOwner;
}

// --- ColorSetupBox -------------------------------------------------------------------

ColorSetupBox::ColorSetupBox(const ComponentPtr& parent, const Core::String& title, const PointF& position,
                             const std::array<float, 4>& colour)
    : Group(parent, position, PointF(-1, -1), title) {
  // The order must match the channel indexes used by GetChannel and the colour array.
  static const wchar_t* const kCaptions[4] = {L"R", L"G", L"B", L"A"};
  const float unit = GetUnitHeight();
  const ComponentPtr self = GetSelf();
  for (int i = 0; i < 4; ++i) {
    // With a unit height of 20 the rows start at y 20, 40, 60 and 80. The 20 on the left leaves
    // room for the swatch, which DrawContent places 16 left of the row.
    boxes_[i] = Core::Factory<ColorScrollBox>::Create(self, PointF(20, 20 + i * unit), Core::String(kCaptions[i]),
                                                      static_cast<double>(colour[i]));
  }
  SetDrawFlags(false, true, true);
  SetClassLevel(ClassLevel4);
  FitToContent(PointF(2, 2), false);
}

ColorSetupBox::ColorSetupBox(const ColorSetupBox& source) : Group(source) {
  for (int i = 0; i < 4; ++i) {
    // The members are weak references, so the source's box is locked first and may already be
    // gone.
    const std::shared_ptr<ColorScrollBox> box = FindCopiedChild<ColorScrollBox>(*this, source.boxes_[i].lock());
    if (box) box->SetDefaultUserID();
    boxes_[i] = box;
  }
}

ColorSetupBox::~ColorSetupBox() = default;

std::shared_ptr<ColorScrollBox> ColorSetupBox::GetBox(int channel) const {
  if (channel < 0 || channel >= 4) return nullptr;
  return boxes_[channel].lock();
}

// Turns the slider's 0 to 100 back into 0 to 1, so 35 gives 0.35. A missing row or slider reads as
// 0, the same as a real zero.
double ColorSetupBox::GetChannel(int channel) const {
  const std::shared_ptr<ColorScrollBox> box = GetBox(channel);
  const std::shared_ptr<ScrollBar> slider = box ? box->GetSlider() : nullptr;
  return slider ? slider->GetValue() * 0.01 : 0.0;
}

double ColorSetupBox::GetRed() const { return GetChannel(Red); }
double ColorSetupBox::GetGreen() const { return GetChannel(Green); }
double ColorSetupBox::GetBlue() const { return GetChannel(Blue); }
double ColorSetupBox::GetAlpha() const { return GetChannel(Alpha); }

ComponentPtr ColorSetupBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ColorSetupBox>(*this, parent, offset);
}

void ColorSetupBox::DrawContent(const RectF& rect) {
  const float r = static_cast<float>(GetRed()), g = static_cast<float>(GetGreen());
  const float b = static_cast<float>(GetBlue()), a = static_cast<float>(GetAlpha());
  const DX::ColorType channelColour[3] = {DX::ColorType(r, 0, 0, 1), DX::ColorType(0, g, 0, 1),
                                          DX::ColorType(0, 0, b, 1)};
  for (int i = 0; i < 4; ++i) {
    const std::shared_ptr<ColorScrollBox> box = GetBox(i);
    if (!box) continue;
    // Row positions are relative to this box, so the origin of the drawing rectangle is added.
    const PointF p = box->GetPosition() + PointF(rect.x, rect.y);
    RectF s(p.x - 16, p.y, p.x - 16 + 14, p.y + 14);
    // Only the first three channels have an entry in channelColour; alpha takes the path below and
    // shows the mixed colour instead.
    if (i < Alpha) {
      FillRect(RectF(s.x + 1, s.y + 1, s.z - 1, s.w - 1), channelColour[i]);
      continue;
    }
    // The checker shows how transparent the colour is.
    const float l = s.x, t = s.y;
    FillRect(RectF(l, t, l + 6, t + 6), Core::kColorBlack);
    FillRect(RectF(l + 7, t, l + 13, t + 6), Core::kColorWhite);
    FillRect(RectF(l, t + 7, l + 6, t + 13), Core::kColorWhite);
    FillRect(RectF(l + 7, t + 7, l + 13, t + 13), Core::kColorBlack);
    // Drawn after the checker, so that a lower alpha lets more of the pattern through.
    FillRect(s, DX::ColorType(r, g, b, a));
    // Only the left and top edges move, so the frame is 16 x 16 around the 14 x 14 swatch and
    // shares its right and bottom edges.
    s.x -= 2;
    s.y -= 2;
    DrawFrameRect(s, Core::kColorBlack);
  }
}

}  // namespace VTR::GUC
