// The side-colour form shown in place in the menu bar: one colour editor per
// player. A moved slider writes that player's colour into the game manager
// and redraws everything, so the board shows it at once.
#pragma once

#include <array>
#include <memory>

#include "guc/VTR_GUC_Container.h"

namespace VTR::GUC {
class ColorSetupBox;
}

namespace OVV {

class TB_ColorSetup : public VTR::GUC::Container {
 public:
  using ComponentPtr = VTR::GUC::ComponentPtr;

  explicit TB_ColorSetup(const ComponentPtr& parent);
  ~TB_ColorSetup() override;

  // Side 0 the first player ("先手色"), 1 the second ("後手色").
  const std::shared_ptr<VTR::GUC::ColorSetupBox>& GetBox(int side) const { return boxes_[side]; }

  // A value change under one of the boxes becomes that side's colour; every
  // value change redraws the whole tree. Always passes on (2).
  VTR::GUC::EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                  LPARAM lParam) override;

 private:
  std::array<std::shared_ptr<VTR::GUC::ColorSetupBox>, 2> boxes_;
};

}  // namespace OVV
