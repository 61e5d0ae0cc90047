/*
 * Keeps two colour editors and the game manager's two side colours in step. The constructor fills
 * each editor from the manager and stacks the second under the first. Afterwards data flows the
 * other way: a value message from inside an editor is read back as four channels and stored under
 * that editor's index, which is also the side number.
 */
#include "gui/dialogs/OVV_TB_ColorSetup.h"

#include "guc/VTR_GUC_ColorEditor.h"
#include "guc/VTR_GUC_Ids.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BasicWindow.h"

namespace OVV {

using VTR::GUC::ColorSetupBox;
using VTR::GUC::PointF;

namespace {

std::array<float, 4> ToChannels(const VTR::DX::ColorType& c) { return {c.x, c.y, c.z, c.w}; }

VTR::DX::ColorType ColorOf(const ColorSetupBox& box) {
  return VTR::DX::ColorType(static_cast<float>(box.GetRed()), static_cast<float>(box.GetGreen()),
                            static_cast<float>(box.GetBlue()), static_cast<float>(box.GetAlpha()));
}

}  // namespace

TB_ColorSetup::TB_ColorSetup(const ComponentPtr& parent)
    : Container(parent, PointF(GetFormMargin(), GetFormMargin()), PointF(0, 0)) {
  const float m = GetFormMargin();
  const auto gm = GameManager::GetInstance();
  boxes_[0] = VTR::Core::Factory<ColorSetupBox>::Create(GetSelf(), VTR::Core::String(L"先手色"), PointF(m, m),
                                                        ToChannels(gm->GetSideColor(0)));
  // w is the bottom edge of the first box; without that box the second one starts at the top
  // margin.
  const float below = boxes_[0] ? boxes_[0]->GetRect().w + m : m;
  boxes_[1] = VTR::Core::Factory<ColorSetupBox>::Create(GetSelf(), VTR::Core::String(L"後手色"), PointF(m, below),
                                                        ToChannels(gm->GetSideColor(1)));
  FitToContent(PointF(m, m), false);
}

TB_ColorSetup::~TB_ColorSetup() = default;

VTR::GUC::EventResult TB_ColorSetup::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM, LPARAM) {
  if (message != VTR::GUC::GucMessage::ValueChanged) return 2;
  const ComponentPtr keep = GetSelf();
  const auto gm = GameManager::GetInstance();
  for (int side = 0; side < 2; ++side) {
    // The source may be a control nested in the editor, so its owner chain is searched; a plain
    // comparison with the box would miss it.
    if (boxes_[side] && source && source->IsSelfOrAncestor(boxes_[side], VTR::GUC::kRelationOwner)) {
      gm->SetSideColor(side, ColorOf(*boxes_[side]));
      break;
    }
  }
  RedrawAll();
  return 2;
}

}  // namespace OVV
