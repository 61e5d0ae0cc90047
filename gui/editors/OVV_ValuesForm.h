// The evaluation editor's value board: the wood and grid at 0.8, 81 cells
// showing one slice of the current set's weight table, and an adjuster
// left of each row and below each column that shifts its nine weights.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/VTR_Core_Point.h"
#include "guc/VTR_GUC_Label.h"

namespace VTR::DX {
class FontDrawManager;
}
namespace VTR::GUC {
class ScrollButton;
}

namespace OVV {

class BoxValueForm;
class ImageStore;

class ValuesForm : public VTR::GUC::Group {
 public:
  static constexpr int kFiles = 9;
  static constexpr float kScale = 0.8f;
  static constexpr float kAdjusterSize = 20.8f;

  ValuesForm(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position,
             VTR::Core::Point2<std::int16_t> boardSize, std::shared_ptr<ImageStore> images);
  ~ValuesForm() override;

  // x counted from the right, y from the top.
  const std::shared_ptr<BoxValueForm>& GetCell(int x, int y) const {
    return cells_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  }
  const std::shared_ptr<VTR::GUC::ScrollButton>& GetRowAdjuster(int y) const {
    return rows_[static_cast<std::size_t>(y)];
  }
  const std::shared_ptr<VTR::GUC::ScrollButton>& GetColumnAdjuster(int x) const {
    return columns_[static_cast<std::size_t>(x)];
  }
  const std::shared_ptr<VTR::DX::FontDrawManager>& GetValueFont() const { return font_; }

  // Wood and grid under the cells.
  void DrawContent(const VTR::GUC::RectF& rect) override;
  VTR::GUC::EventResult OnMouseDown(const VTR::GUC::ComponentPtr& source, float x, float y, int& button) override;
  VTR::GUC::EventResult OnMouseEnter(const VTR::GUC::ComponentPtr& source,
                                     const VTR::GUC::ComponentPtr& other) override;
  VTR::GUC::EventResult OnMouseLeave(const VTR::GUC::ComponentPtr& source,
                                     const VTR::GUC::ComponentPtr& other) override;
  VTR::GUC::EventResult OnMessage(const VTR::GUC::ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                  LPARAM lParam) override;

 private:
  // The index of the adjuster that c is or lies in; -1 when none.
  int ColumnOf(const VTR::GUC::Component* c) const;
  int RowOf(const VTR::GUC::Component* c) const;
  BoxValueForm* CellOf(const VTR::GUC::Component* c) const;
  void SetHoverFlags(int column, int row);

  std::array<std::shared_ptr<VTR::GUC::ScrollButton>, kFiles> columns_;
  std::array<std::shared_ptr<VTR::GUC::ScrollButton>, kFiles> rows_;
  std::array<std::array<std::shared_ptr<BoxValueForm>, kFiles>, kFiles> cells_;
  VTR::Core::Point2<std::int16_t> boardSize_{kFiles, kFiles};
  std::shared_ptr<ImageStore> images_;
  std::shared_ptr<VTR::DX::FontDrawManager> font_;
};

}  // namespace OVV
