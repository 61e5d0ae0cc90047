/*
 * Draws static text and titled frames as containers. A label holds its text, alignment flags and
 * font pointer; text and font give the extent that sizes it, and all three go to the text draw
 * call when its content is painted. A group draws its title and an open line strip in the frame
 * step instead, asking for the shared font each time. Both pick the colour row by component state
 * and draw nothing without a text colour set.
 */
#include "guc/VTR_GUC_Label.h"

#include "dx/VTR_DX_Font.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_State.h"

namespace VTR::GUC {

// --- Label ---------------------------------------------------------------------------

Label::Label(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& text,
             int align, const Core::String& hint)
    : Container(parent, position, size, hint), text_(text), align_(align), font_(GetSharedFontDrawManagerCopy()) {
  // The initialisers have already set the text and font, which the fit needs for measuring. One
  // axis is enough: size (80, 0) also takes this path.
  if (size.x <= 0 || size.y <= 0) FitToContent(PointF(2, 2), false);
  SetDrawFlags(false, false, true);
  SetClassLevel(ClassLevel3);
}

Label::Label(const Label& source)
    : Container(source), text_(source.text_), align_(source.align_), font_(source.font_) {}

Label::~Label() = default;

void Label::SetText(const Core::String& text) {
  if (text_.View() == text.View()) return;
  text_ = text;
  Redraw();
}

void Label::SetFont(const std::shared_ptr<DX::FontDrawManager>& font) { font_ = font; }
// Edits through this reference bypass the comparison and the Redraw in SetText, so the caller has
// to redraw.
Core::String& Label::GetTextRef() { return text_; }
Core::String Label::GetText() const { return text_; }
std::shared_ptr<DX::FontDrawManager> Label::GetFont() const { return font_; }
void Label::SetAlign(int align) { align_ = align; }

PointF Label::GetExtent(bool) {
  PointF size(0, 0);
  if (font_) {
    const auto measured = font_->Measure(text_.Data());
    size = PointF(static_cast<float>(measured.first), static_cast<float>(measured.second));
  }
  // Text measured as 40 by 16 with a frame width of 1 gives (43, 18); without a font only the
  // padding (3, 2) remains.
  const float fw = GetFrameWidth();
  return size + PointF(2 + fw, 1 + fw);
}

ComponentPtr Label::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<Label>(*this, parent, offset);
}

void Label::DrawContent(const RectF& rect) {
  const ColorSetPtr& text = GetColorTextRef();
  if (!text) return;
  DrawText(RectF(rect.x + 3, rect.y + 2, rect.z, rect.w), text_.Data(), (*text)[GetStateRowIndex()], 0, PointF(0, 0),
           static_cast<std::uint32_t>(align_), font_);
}

// --- Group ---------------------------------------------------------------------------

Group::Group(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& title)
    : Container(parent, position, size), title_(title) {
  SetDrawFlags(false, true, false);
  SetClassLevel(ClassLevel3);
}

Group::Group(const Group& source) : Container(source), title_(source.title_) {}
Group::~Group() = default;

void Group::SetTitle(const Core::String& title) { title_ = title; }

ComponentPtr Group::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<Group>(*this, parent, offset);
}

void Group::DrawFrame(const RectF& rect) {
  const ColorSetPtr& text = GetColorTextRef();
  if (!text) return;
  // The row as the glyph batch stores it: through 8-bit RGBA and back.
  std::uint32_t packed[4];
  (*text)[GetStateRowIndex()].ToRGBA8(packed);
  const ColorRow row = ColorRow::FromRGBA8(packed);

  const std::shared_ptr<DX::FontDrawManager> font = GetSharedFontDrawManagerCopy();
  float w = 0, h = 4;
  if (title_.Length() > 0 && font) {
    const auto line = font->MeasureLine(title_.Data(), 0, nullptr);
    w = line.first;
    h = line.second;
  }
  DrawText(RectF(rect.x + 8, rect.y + 3, rect.x + 8 + w, rect.y + 3 + h), title_.Data(), row, 0, PointF(0, 0),
           kAlignLeftMiddle, font);

  // One-pixel lines on pixel centres, open at the top around the title.
  const RectF f(rect.x + 1, rect.y + h / 2, rect.z - 1, rect.w - 1);
  const DX::ColorType black(0x000000FFu);
  // For a rect (0, 0, 100, 50) and a title 30 by 16, f is (1, 8, 99, 49). The strip starts at x
  // 41, runs clockwise and ends at x 3.5, both at y 8.5, so the title drawn from x 8 to 38 sits in
  // the gap.
  const ColorVertex v[6] = {
      {f.x + w + 10, f.y + 0.5f, 0, black}, {f.z + 0.5f, f.y + 0.5f, 0, black}, {f.z + 0.5f, f.w + 0.5f, 0, black},
      {f.x + 0.5f, f.w + 0.5f, 0, black},   {f.x + 0.5f, f.y + 0.5f, 0, black}, {f.x + 2.5f, f.y + 0.5f, 0, black},
  };
  const std::uint32_t indices[6] = {0, 1, 2, 3, 4, 5};
  DrawPrimitives(v, 6, indices, 6, D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
}

}  // namespace VTR::GUC
