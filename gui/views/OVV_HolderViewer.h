// One player's pieces in hand: a column of seven cells (pawn to rook) with
// their counts, on the board's wood. A left click on a held kind asks the
// game manager to drop it; a click on an empty cell cancels the choice.
#pragma once

#include <array>
#include <memory>

#include "guc/VTR_GUC_Container.h"

namespace VTR::DX {
class FontDrawManager;
class SpriteDrawManager;
}  // namespace VTR::DX

namespace OVV {

class ImageStore;
class PieceView;

class HolderViewer : public VTR::GUC::Container {
 public:
  static constexpr int kCells = 7;

  // side 0 the first player, 1 the second; laid out for the large size.
  HolderViewer(const VTR::GUC::ComponentPtr& owner, std::shared_ptr<VTR::DX::SpriteDrawManager> sprites,
               std::shared_ptr<ImageStore> images, int side);
  ~HolderViewer() override;

  // Columns and rows of the cell grid (one column of eight rows).
  static VTR::GUC::PointF GetSlotGrid(int mode);
  // Places the cells and sizes the hand for a board size mode.
  void Layout(int mode);
  // The hand's counts from the game manager before a paint; the cells that
  // change redraw themselves.
  void Refresh();

  int GetSide() const { return side_; }
  const std::shared_ptr<PieceView>& GetCell(int i) const { return cells_[static_cast<std::size_t>(i)]; }

  // Draws nothing of its own: the wood comes with the content.
  void DrawBackground(const VTR::GUC::RectF& rect) override;
  // The wood under the whole hand, then the counts from the game.
  void DrawContent(const VTR::GUC::RectF& rect) override;
  VTR::GUC::EventResult OnMouseDown(const VTR::GUC::ComponentPtr& source, float x, float y, int& button) override;

 private:
  std::shared_ptr<VTR::DX::SpriteDrawManager> sprites_;
  std::shared_ptr<ImageStore> images_;
  int side_ = 0;
  std::shared_ptr<VTR::DX::FontDrawManager> font_;
  std::array<std::shared_ptr<PieceView>, kCells> cells_;
};

}  // namespace OVV
