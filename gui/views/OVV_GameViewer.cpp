/*
 * Arranges the title strip, the board and both hands in one window and sizes the window around
 * them. Layout works from left to right, with the position of each part taken from the measured
 * rectangle of the one before, so its order matters. Refresh passes a game change on to the parts,
 * which fetch the state from the game manager themselves.
 */
#include "gui/views/OVV_GameViewer.h"

#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_State.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BoardViewer.h"
#include "gui/views/OVV_HolderViewer.h"
#include "gui/views/OVV_TitleViewer.h"

namespace OVV {

using VTR::GUC::PointF;
using VTR::GUC::RectF;

GameViewer::GameViewer(const ComponentPtr& owner, std::shared_ptr<VTR::DX::SpriteDrawManager> sprites,
                       std::shared_ptr<ImageStore> images)
    : BasicWindow(owner, PointF(0, 0), PointF(-1, -1)) {
  if (const auto& close = GetCloseButton()) close->SetVisible(false);
  const ComponentPtr content = GetContentTarget();
  title_ = VTR::Core::Factory<TitleViewer>::Create(content, sprites, images);
  board_ = VTR::Core::Factory<BoardViewer>::Create(content, sprites, images);
  holders_[0] = VTR::Core::Factory<HolderViewer>::Create(content, sprites, images, 0);
  holders_[1] = VTR::Core::Factory<HolderViewer>::Create(content, sprites, images, 1);
  // Needs all four children, since Layout returns early while one is missing.
  Layout();
  SetOptionFlag(true);
}

GameViewer::~GameViewer() = default;

void GameViewer::Layout() {
  const int mode = GameManager::GetInstance()->GetBoardSizeMode();
  const float margin = GetFormMargin();
  SetTitle(L"対局盤面");
  if (!title_ || !board_ || !holders_[0] || !holders_[1]) return;
  const float titleHeight = title_->GetSize().y;
  title_->SetRect(RectF(0, 0, 0, titleHeight), 2 | 8);

  HolderViewer& second = *holders_[1];
  second.SetPosition(PointF(margin, titleHeight + margin));
  second.Layout(mode);
  const RectF hand = second.GetRect();

  // hand.z is the right edge of the left hand; the board starts one margin beyond it at the same
  // top.
  board_->SetPosition(PointF(hand.z + margin, hand.y));
  board_->Layout(mode);
  const RectF board = board_->GetRect();

  HolderViewer& first = *holders_[0];
  // The first hand has not been laid out for this mode yet, so the height comes from the second,
  // which has the same size in a given mode. Its bottom ends one margin above the board's.
  first.SetPosition(PointF(board.z + margin, board.w - margin - second.GetSize().y));
  first.Layout(mode);

  // The full width is known once the right hand is placed, and the title must have it before the
  // extent is measured.
  title_->SetSize(PointF(first.GetRect().z, titleHeight));

  // The window fits its content: frame on both sides, the caption on top.
  const PointF extent = GetContentTarget()->GetExtent(false);
  const float fw = GetFrameWidth();
  SetSize(PointF(extent.x + 2 * fw, extent.y + 2 * fw + VTR::GUC::GetCaptionHeight()));
  RedrawAll();
}

void GameViewer::Refresh() {
  RefreshContent();
  RedrawTitle();
}

void GameViewer::RefreshContent() {
  if (board_) board_->Refresh();
  for (const auto& holder : holders_)
    if (holder) holder->Refresh();
}

// Redraws without comparing, unlike the board and hands, whose squares and cells decide for
// themselves.
void GameViewer::RedrawTitle() {
  if (title_) title_->Redraw();
}

}  // namespace OVV
