// The board-size selector shown in place in the menu bar: three radio
// buttons "大", "中" and "小" whose click sends the size command to the frame
// window. The last one made is kept process-wide, so the main frame can show
// a size chosen elsewhere (settings, command) without holding the bar.
#pragma once

#include <array>
#include <memory>

#include "guc/VTR_GUC_Container.h"

namespace VTR::GUC {
class Button;
}

namespace OVV {

class TB_SelectSize : public VTR::GUC::Container {
 public:
  using ComponentPtr = VTR::GUC::ComponentPtr;

  explicit TB_SelectSize(const ComponentPtr& parent);
  ~TB_SelectSize() override;

  // Shows button index (0 large, 1 middle, 2 small) as the chosen one; sends
  // nothing. Other indexes only clear the three.
  void Select(int index);
  // Select on the selector made last; nothing when there is none.
  static void SelectSize(int index);
  // The selector made last. The main frame empties it before the device
  // goes, as the selector holds GPU text.
  static std::shared_ptr<TB_SelectSize>& GetInstance();

  const std::shared_ptr<VTR::GUC::Button>& GetButton(int index) const { return buttons_[index]; }

  // A release over one of the three buttons (any mouse button) sends its
  // size command, even when that size is already shown.
  VTR::GUC::EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;

 private:
  std::array<std::shared_ptr<VTR::GUC::Button>, 3> buttons_;
};

}  // namespace OVV
