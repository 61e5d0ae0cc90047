#include "guc/VTR_GUC_TextBox.h"

#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"

namespace VTR::GUC {

TextBox::EditState& TextBox::GetEditState() {
  static EditState state;
  return state;
}

TextBox::TextBox(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& text)
    : Label(parent, position, size, text, kAlignLeftMiddle) {
  SetDrawFlags(true, true, true);
  SetClassLevel(ClassLevel4);
}
TextBox::TextBox(const TextBox& source) : Label(source), EditBase(), scroll_(source.scroll_) {}
TextBox::~TextBox() = default;

ColorSetPtr TextBox::GetDefaultColorBG() { return Label::GetDefaultColorBG(); }
ColorSetPtr TextBox::GetDefaultColorFrame() { return Label::GetDefaultColorFrame(); }
ColorSetPtr TextBox::GetDefaultColorText() { return Label::GetDefaultColorText(); }
void TextBox::SetSelection(int, int) {}
void TextBox::LocateCaret(CursorPos&) {}
PointF TextBox::GetTextOrigin() const { return PointF(0, 0); }
void TextBox::Copy() {}
void TextBox::Paste() {}
void TextBox::DeleteSelection() {}
void TextBox::Cut() {}
ComponentPtr TextBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<TextBox>(*this, parent, offset);
}
void TextBox::DrawBackground(const RectF& rect) { Label::DrawBackground(rect); }
void TextBox::DrawFrame(const RectF& rect) { Label::DrawFrame(rect); }
void TextBox::DrawContent(const RectF& rect) { Label::DrawContent(rect); }
EventResult TextBox::OnMouseDown(const ComponentPtr&, float, float, int&) { return kEventConsumed; }
EventResult TextBox::OnMouseUp(const ComponentPtr&, float, float, int&) { return kEventConsumed; }
EventResult TextBox::OnMouseMove(const ComponentPtr&, float, float) { return kEventConsumed; }
EventResult TextBox::OnKeyDown(const ComponentPtr&, std::uint32_t) { return kEventConsumed; }
EventResult TextBox::OnChar(const ComponentPtr&, std::uint16_t, LPARAM) { return kEventConsumed; }
EventResult TextBox::OnTimer(int) { return kEventToBoth; }
EventResult TextBox::OnResize(const ComponentPtr&) { return kEventToParent; }
EventResult TextBox::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  return Label::OnMessage(source, message, wParam, lParam);
}
void TextBox::ClaimEditState() {}
void TextBox::StoreAnchor(const CursorPos&) {}
void TextBox::StoreCaret(const CursorPos&) {}
void TextBox::LocateCaretIndexAsBoth() {}
void TextBox::MoveCompositionToCaret() {}
void TextBox::EraseAtCaret() {}
bool TextBox::InsertTyped(std::uint16_t) { return false; }

}  // namespace VTR::GUC
