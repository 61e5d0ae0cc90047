/*
 * Lays out three radio buttons and turns a release on one of them into a WM_COMMAND for the frame
 * window. The index in buttons_ is the shared key: user ids, commands and Select go by the same
 * order. The newest selector registers itself in a static pointer while it is constructed, and
 * SelectSize reaches it through that pointer.
 */
#include "gui/dialogs/OVV_TB_SelectSize.h"

#include "guc/VTR_GUC_Button.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/views/OVV_BasicWindow.h"
#include "platform/user.h"

namespace OVV {

using VTR::GUC::Button;
using VTR::GUC::ButtonKind;
using VTR::GUC::ButtonState;
using VTR::GUC::PointF;

TB_SelectSize::TB_SelectSize(const ComponentPtr& parent)
    : Container(parent, PointF(GetFormMargin(), GetFormMargin()), PointF(0, 0)) {
  // The static pointer shares ownership, so the selector outlives its parent's hold on it until a
  // newer one replaces it or the pointer is emptied.
  GetInstance() = std::static_pointer_cast<TB_SelectSize>(GetSelf());
  buttons_[0] = VTR::Core::Factory<Button>::Create(GetSelf(), PointF(4, 4), PointF(0, 0), VTR::Core::String(L"大"),
                                                   ButtonKind::AutoRadio);
  if (buttons_[0]) {
    // Each button is cloned from the one before it, so a clone that fails leaves the later entries
    // null.
    buttons_[1] = std::dynamic_pointer_cast<Button>(buttons_[0]->Clone(GetSelf(), PointF(50, 0)));
    if (buttons_[1]) {
      buttons_[1]->SetText(VTR::Core::String(L"中"));
      buttons_[2] = std::dynamic_pointer_cast<Button>(buttons_[1]->Clone(GetSelf(), PointF(50, 0)));
      if (buttons_[2]) buttons_[2]->SetText(VTR::Core::String(L"小"));
    }
  }
  // Distinct ids, so the settings and the layout dump can tell them apart.
  static const char* const kUserIds[] = {"BoardSize_Large", "BoardSize_Middle", "BoardSize_Small"};
  for (int i = 0; i < 3; ++i)
    if (buttons_[i]) buttons_[i]->SetUserID(kUserIds[i]);
  FitToContent(PointF(4, 4), false);
}

TB_SelectSize::~TB_SelectSize() = default;

std::shared_ptr<TB_SelectSize>& TB_SelectSize::GetInstance() {
  static std::shared_ptr<TB_SelectSize> instance;
  return instance;
}

void TB_SelectSize::Select(int index) {
  // Clearing the three first means at most one is set afterwards, whichever was set before.
  for (const auto& b : buttons_)
    if (b) b->SetState(ButtonState(false));
  if (index >= 0 && index < 3 && buttons_[index]) buttons_[index]->SetState(ButtonState(true));
}

void TB_SelectSize::SelectSize(int index) {
  // Copied: selecting may run while the instance is replaced.
  if (const std::shared_ptr<TB_SelectSize> selector = GetInstance()) selector->Select(index);
}

VTR::GUC::EventResult TB_SelectSize::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  // Must keep the order of buttons_: a release on index 1 gives MID_BoardSize_Middle.
  static const UINT kCommands[] = {MID_BoardSize_Large, MID_BoardSize_Middle, MID_BoardSize_Small};
  const ComponentPtr keep = GetSelf();
  for (int i = 0; i < 3; ++i)
    if (source && source == buttons_[i]) PostToWindow(WM_COMMAND, static_cast<WPARAM>(kCommands[i]), 0);
  return Component::OnMouseUp(source, x, y, button);
}

}  // namespace OVV
