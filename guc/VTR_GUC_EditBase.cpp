#include "guc/VTR_GUC_EditBase.h"

#include <algorithm>
#include <string>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Component.h"
#include "guc/VTR_GUC_FrameLink.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Menu.h"
#include "platform/imm.h"

namespace VTR::GUC {

namespace {
// The page's placement code: at the point given.
constexpr int kEditMenuPlacement = 9;
}  // namespace

std::shared_ptr<ActiveMenu> EditBase::OpenEditMenu(EditBase&, const std::shared_ptr<Component>& component,
                                                   const Core::Point2<float>& point) {
  if (!component) return nullptr;
  // No MasterLayer above the component: no overlay to open the menu in.
  const std::shared_ptr<MasterLayer> master = component->GetMasterLayer();
  const std::shared_ptr<Layer> overlay = master ? master->GetOverlay() : nullptr;
  if (!overlay) return nullptr;
  // The component's own frame: in a sub window the menu covers that one.
  const Core::Point2<int> client = zzz_::FrameClientSize(component->GetFrameWindow());
  if (client.x <= 0 || client.y <= 0) return nullptr;
  const float w = static_cast<float>(client.x), h = static_cast<float>(client.y);
  const std::shared_ptr<ActiveMenu> menu = Core::Factory<ActiveMenu>::Create(
      overlay, RectF(0, 0, w, h), Core::String(), 0, ActiveMenu::StyleVertical, kEditMenuPlacement);
  if (!menu) return nullptr;
  menu->AddItem(L"切り取り", GucMessage::EditCut);
  menu->AddItem(L"コピー", GucMessage::EditCopy);
  menu->AddItem(L"貼り付け", GucMessage::EditPaste);
  menu->AddItem(L"削除", GucMessage::EditDelete);
  menu->Layout();
  PointF corners[2] = {PointF(0, 0), PointF(w, h)};
  ConvertPoints(overlay.get(), component.get(), corners, 2);
  menu->Attach(component, kRelationOwner);
  menu->SetRect(RectF(corners[0], corners[1]), 15);
  menu->SetVisible(true);
  // The page stays owned by the menu: a choice then climbs page, menu,
  // component, and the menu takes itself and its pages out of the overlay
  // once the command is delivered (a page owned by the component would leave
  // them all behind, the hidden menu covering the frame).
  if (const ComponentPtr page = menu->GetPopup()) {
    PointF at[1] = {point};
    ConvertPoints(component.get(), menu.get(), at, 1);
    page->SetPosition(at[0]);
    page->SetVisible(true);
  }
  return menu;
}

void EditBase::MoveCompositionWindow(EditBase&, FrameEvent* frame, const Component& component,
                                     const Core::Point2<float>& point) {
  const HWND hwnd = zzz_::FrameHandle(frame);
  if (hwnd == nullptr) return;
  PointF p[1] = {point};
  ConvertPoints(&component, nullptr, p, 1);
  const HIMC context = ImmGetContext(hwnd);
  if (context == nullptr) return;
  COMPOSITIONFORM form{};
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos.x = static_cast<LONG>(p[0].x);
  form.ptCurrentPos.y = static_cast<LONG>(p[0].y);
  ImmSetCompositionWindow(context, &form);
  ImmReleaseContext(hwnd, context);
}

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
