/*
 * Shows one side's captured pieces as a column of seven cells and lets the player pick one to
 * drop. The cells keep the piece code they were created with, while Refresh fetches their counts
 * from the game manager, also during a paint. A click hands the cell's piece to the manager, which
 * holds the choice.
 */
#include "gui/views/OVV_HolderViewer.h"

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Sprite.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_ImageStore.h"
#include "gui/views/OVV_PieceView.h"

namespace OVV {

using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

HolderViewer::HolderViewer(const ComponentPtr& owner, std::shared_ptr<VTR::DX::SpriteDrawManager> sprites,
                           std::shared_ptr<ImageStore> images, int side)
    : Container(owner, PointF(0, 0), PointF(-1, -1)),
      sprites_(std::move(sprites)),
      images_(std::move(images)),
      side_(side == 1 ? 1 : 0) {
  font_ = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ ゴシック", 20);
  const ComponentPtr self = GetSelf();
  for (int i = 0; i < kCells; ++i) {
    // Cells 0 to 6 get codes 1 to 7 for the first player and 17 to 23 for the second, whose pieces
    // lie 16 higher.
    const int code = (i + 1) + (side_ == 1 ? 16 : 0);
    cells_[static_cast<std::size_t>(i)] =
        VTR::Core::Factory<PieceView>::Create(self, PointF(0, 0), code, sprites_, images_, font_);
    cells_[static_cast<std::size_t>(i)]->SetDrawFlags(false, false, true);
  }
  SetDrawFlags(true, false, true);
  Layout(0);
}

HolderViewer::~HolderViewer() = default;

PointF HolderViewer::GetSlotGrid(int) { return PointF(1, 8); }

// The height has room for eight rows though seven are filled. The first player's cells stack up
// from the bottom, the second's down from the top. With cells 50 high, h is 406: cell 0 sits at
// 356 or at 0, cell 6 at 56 or at 300.
void HolderViewer::Layout(int mode) {
  const float s = BoardScale(mode);
  const float cw = PieceView::kCellWidth * s, ch = PieceView::kCellHeight * s;
  const PointF grid = GetSlotGrid(mode);
  const float h = 6 + ch * grid.y;
  SetSize(PointF(6 + cw * grid.x, h));
  for (int d = 0; d < kCells; ++d) {
    const float top = side_ == 0 ? h - (d + 1) * ch : d * ch;
    cells_[static_cast<std::size_t>(d)]->SetRect(RectF(0, top, cw, top + ch), 15);
  }
}

void HolderViewer::DrawBackground(const RectF&) {}

void HolderViewer::DrawContent(const RectF& rect) {
  if (sprites_ && images_ && images_->Get(ImageStore::kWood)) {
    VTR::DX::DrawSprite(*sprites_, images_->Get(ImageStore::kWood), rect.x, rect.y, 0, 0, rect.Width(), rect.Height(),
                        0.0f, VTR::DX::Color4p(VTR::DX::ColorType(1, 1, 1, 1)), 0, 0, 1, 1, 0.0f);
  }
  Refresh();
  if (sprites_) VTR::DX::FlushSprites(*sprites_, false);
}

// HandCount takes the kind 1 to 7 for both players; side_ picks the hand, so the offset of 16 is
// not added here.
void HolderViewer::Refresh() {
  const OV::Position position = GameManager::GetInstance()->GetPosition();
  for (int i = 0; i < kCells; ++i)
    cells_[static_cast<std::size_t>(i)]->SetCount(OV::HandCount(position.HandOf(side_), i + 1));
}

// A button other than the left, or a source that is not a cell, is consumed without touching the
// game. Piece 0 still goes to the manager, but the event then stops here instead of passing to the
// owner.
EventResult HolderViewer::OnMouseDown(const ComponentPtr& source, float, float, int& button) {
  const PieceView* cell = nullptr;
  for (const auto& c : cells_)
    if (c.get() == source.get()) cell = c.get();
  if (button != 0 || cell == nullptr) return VTR::GUC::kEventConsumed;
  const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
  const int piece = cell->GetPiece();
  gm->SelectDropPiece(piece);
  RedrawAll();
  return piece != 0 ? VTR::GUC::kEventToOwner : VTR::GUC::kEventConsumed;
}

}  // namespace OVV
