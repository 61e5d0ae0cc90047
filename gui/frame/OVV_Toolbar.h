// Pelmora's menu bar: the whole menu tree of the program across the top of
// the main frame. A chosen entry sends WM_COMMAND with its MID_ id up to the
// frame window; the frame calls back to enable and check entries. Every
// entry's user id is the name of its id, which the settings files use.
#pragma once

#include <memory>

#include "guc/VTR_GUC_Menu.h"

namespace OVV {

class TB_SelectSize;
class TB_ColorSetup;

class Toolbar : public VTR::GUC::ActiveMenu {
 public:
  using ComponentPtr = VTR::GUC::ComponentPtr;
  using PointF = VTR::GUC::PointF;

  // The bar sizes itself to 100 x 26; the frame then stretches its right
  // edge to the client width.
  Toolbar(const ComponentPtr& parent, const PointF& position, const PointF& size);
  ~Toolbar() override;

  // Enables the replay, new-game and break entries for the game manager's
  // mode, move count and replay index.
  void UpdateMenuState();

  // The two forms shown in place in their pinned entries.
  const std::shared_ptr<TB_SelectSize>& GetSizeSelector() const { return sizeSelector_; }
  const std::shared_ptr<TB_ColorSetup>& GetColorSetup() const { return colorSetup_; }

 private:
  std::shared_ptr<TB_SelectSize> sizeSelector_;
  std::shared_ptr<TB_ColorSetup> colorSetup_;
};

}  // namespace OVV
