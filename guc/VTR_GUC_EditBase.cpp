#include "guc/VTR_GUC_EditBase.h"

#include <algorithm>
#include <string>

#include "guc/VTR_GUC_Component.h"
#include "guc/VTR_GUC_Menu.h"

namespace VTR::GUC {

std::shared_ptr<ActiveMenu> EditBase::OpenEditMenu(EditBase&, const std::shared_ptr<Component>&,
                                                   const Core::Point2<float>&) {
  return nullptr;
}

void EditBase::MoveCompositionWindow(EditBase&, FrameEvent*, const Component&, const Core::Point2<float>&) {}

namespace EditText {

bool IsTypedUnit(std::uint16_t unit) { return unit >= 0x20 && unit != 0x7F; }
bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::size_t PreviousCharStart(const wchar_t* text, std::size_t length, std::size_t index) {
  index = std::min(index, length);
  if (index == 0) return 0;
  if (index >= 2 && IsLowSurrogate(text[index - 1]) && IsHighSurrogate(text[index - 2])) return index - 2;
  return index - 1;
}

std::size_t NextCharEnd(const wchar_t* text, std::size_t length, std::size_t index) {
  if (index >= length) return length;
  if (index + 1 < length && IsHighSurrogate(text[index]) && IsLowSurrogate(text[index + 1])) return index + 2;
  return index + 1;
}

std::size_t SnapToCharStart(const wchar_t* text, std::size_t length, std::size_t index) {
  index = std::min(index, length);
  if (index > 0 && index < length && IsLowSurrogate(text[index]) && IsHighSurrogate(text[index - 1])) return index - 1;
  return index;
}

void Insert(Core::String& text, std::size_t index, const wchar_t* piece, std::size_t count) {
  if (piece == nullptr) return;
  std::wstring s(text.View());
  std::wstring_view add(piece);
  if (count != 0) add = add.substr(0, count);
  s.insert(std::min(index, s.size()), add);
  text = Core::String(std::wstring_view(s));
}

void EraseRange(Core::String& text, std::size_t first, std::size_t last) {
  std::wstring s(text.View());
  if (s.empty()) return;
  last = std::min(last, s.size() - 1);
  if (last < first) return;
  s.erase(first, last - first + 1);
  text = Core::String(std::wstring_view(s));
}

}  // namespace EditText

}  // namespace VTR::GUC
