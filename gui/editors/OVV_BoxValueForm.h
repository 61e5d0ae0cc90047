// One square of the evaluation editor's value board. It shows the current
// set's weight of the chosen piece on its square (or the king on the
// reference square) and, while the mouse is over it, hosts the one adjuster
// and number box through which a single weight is edited.
#pragma once

#include <memory>

#include "core/VTR_Core_Point.h"
#include "guc/VTR_GUC_Container.h"

namespace VTR::DX {
class FontDrawManager;
}
namespace VTR::GUC {
class NumBox;
class ScrollButton;
}  // namespace VTR::GUC

namespace OVV {

class ImageStore;

class BoxValueForm : public VTR::GUC::Container {
 public:
  static constexpr float kWidth = 48.0f;
  static constexpr float kHeight = 51.2f;
  // The typed weight's range; adjusters may carry an entry beyond it.
  static constexpr double kTypedLimit = 30.0;

  // cell: x the column counted from the right, y the row from the top.
  BoxValueForm(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position, VTR::Core::Point2<int> cell,
               std::shared_ptr<ImageStore> images, std::shared_ptr<VTR::DX::FontDrawManager> font);
  ~BoxValueForm() override;

  VTR::Core::Point2<int> GetCell() const { return cell_; }
  bool IsHovered() const { return hovered_; }
  void SetHovered(bool on) { hovered_ = on; }
  bool IsReferenceCell() const;
  // This cell's entry of the current set for the chosen reference square,
  // levels and piece; null when no evaluation set is current.
  float* Entry() const;

  // The adjuster and number box every cell shares; made by the first cell
  // built and kept until ReleaseSharedControls (the main frame's teardown).
  static std::shared_ptr<VTR::GUC::ScrollButton>& SharedAdjuster();
  static std::shared_ptr<VTR::GUC::NumBox>& SharedNumBox();
  static void HideSharedControls();
  static void ReleaseSharedControls();

  void DrawContent(const VTR::GUC::RectF& rect) override;
  VTR::GUC::EventResult OnMouseEnter(const VTR::GUC::ComponentPtr& source,
                                     const VTR::GUC::ComponentPtr& other) override;
  VTR::GUC::EventResult OnMouseLeave(const VTR::GUC::ComponentPtr& source,
                                     const VTR::GUC::ComponentPtr& other) override;
  VTR::GUC::EventResult OnMessage(const VTR::GUC::ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                  LPARAM lParam) override;

 private:
  void DrawValueText(const VTR::GUC::RectF& rect, float value);

  std::shared_ptr<ImageStore> images_;
  std::shared_ptr<VTR::DX::FontDrawManager> font_;
  std::shared_ptr<VTR::GUC::ScrollButton> adjuster_;
  std::shared_ptr<VTR::GUC::NumBox> numBox_;
  VTR::Core::Point2<int> cell_{0, 0};
  bool hovered_ = false;
};

}  // namespace OVV
