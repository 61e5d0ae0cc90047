/*
 * Paints one cell and turns mouse movement over board squares into the game manager's hover state.
 * Each paint reads the step, flags, side colours and marked square afresh from the manager, while
 * piece, count and marks are the cell's own and come in through its setters. Sprites and text are
 * queued in batches that cells share, and the last cell of a run flushes them. Entering or leaving
 * a square updates the manager first and then has the board refresh, because other squares may
 * look different afterwards.
 */
#include "gui/views/OVV_PieceView.h"

#include <string>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Sprite.h"
#include "guc/VTR_GUC_RenderOwner.h"
#include "guc/VTR_GUC_State.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BoardViewer.h"
#include "gui/views/OVV_ImageStore.h"
#include "shogi/OV_Position.h"

namespace OVV {

using VTR::DX::ColorType;
using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

// Any mode other than 1 and 2, a negative one included, gives full size, so the result is never 0.
float BoardScale(int mode) {
  switch (mode) {
    case 1:
      return 0.8f;
    case 2:
      return 0.6f;
    default:
      return 1.0f;
  }
}

namespace {

ColorType WithAlpha(ColorType c, float alpha) {
  c.w = alpha;
  return c;
}

VTR::DX::FontDrawManager::Packed4 Packed(const ColorType& c) {
  const std::uint32_t v = c.ToRGBA8();
  return {v, v, v, v};
}

// One line of text in the font's batch; flushed with the cell.
void QueueText(VTR::DX::FontDrawManager& font, const std::wstring& text, const RectF& area, const ColorType& color,
               std::uint32_t alignment) {
  VTR::DX::FontDrawManager::TextInfo info(text.c_str(), area, 0.0f, Packed(color), 0.0f, {0, 0}, -1, alignment, {1, 1});
  font.Draw(info);
}

constexpr std::uint32_t kAlignLeftTop = 0x11;
constexpr std::uint32_t kAlignRightBottom = 0x22;

}  // namespace

PieceView::PieceView(const ComponentPtr& parent, const PointF& position, int pieceCode,
                     std::shared_ptr<VTR::DX::SpriteDrawManager> sprites, std::shared_ptr<ImageStore> images,
                     std::shared_ptr<VTR::DX::FontDrawManager> font)
    : Component(parent, position, PointF(kCellWidth, kCellHeight)),
      sprites_(std::move(sprites)),
      font_(std::move(font)),
      images_(std::move(images)),
      piece_(static_cast<std::uint8_t>(pieceCode)) {
  SetDrawFlags(true, false, true);
}

PieceView::~PieceView() = default;

// Besides storing the coordinates this makes the cell a board square: hover handling and the
// selected-square test depend on onBoard_, and nothing here clears it again. Unlike the piece,
// count and mark setters it does not redraw.
void PieceView::SetSquare(int x, int y) {
  x_ = static_cast<std::uint8_t>(x);
  y_ = static_cast<std::uint8_t>(y);
  onBoard_ = true;
}

void PieceView::BringToFront(bool) { MoveToEnd(); }

void PieceView::DrawBackground(const RectF& rect) {
  const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
  if (!gm->GetViewSupportFlags().showMoveTarget || !IsTarget()) return;
  FillRect(rect, WithAlpha(gm->GetSideColor(gm->GetSideToMove()), 0.66f));
}

void PieceView::DrawPiece(int code, const RectF& rect, float scale, const ColorType& color) {
  // A damaged position can hold any byte: only codes with a loaded picture
  // are drawn.
  ID3D11ShaderResourceView* view = images_ ? images_->Piece(code) : nullptr;
  if (view == nullptr) return;
  // The size stays the unscaled 60 x 64 and the scale goes in separately: in mode 2 the picture
  // comes out at about 36 x 38.
  VTR::DX::DrawSprite(*sprites_, view, rect.x - 2.0f, rect.y, 0, 0, kCellWidth, kCellHeight, 0.0f,
                      VTR::DX::Color4p(color), 0, 0, scale, scale, 0.0f);
}

void PieceView::DrawContent(const RectF& rect) {
  if (!sprites_ || !font_) return;
  const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
  const float scale = BoardScale(gm->GetBoardSizeMode());
  const int step = gm->GetInputStep();
  const ViewSupportFlags flags = gm->GetViewSupportFlags();
  const auto selected = gm->GetMarkedSquare();
  // A hand slot keeps x_ and y_ at 0, so without the onBoard_ test it would pass for the square
  // (0, 0).
  const bool isSelectedSquare = onBoard_ && selected.first == x_ && selected.second == y_;

  // The count decides whether the cell holds anything; piece_ may still name a code while the
  // count is 0.
  if (count_ != 0) {
    DrawPiece(piece_, rect, scale, ColorType(1, 1, 1, step == GameManager::kTarget && isSelectedSquare ? 0.75f : 1.0f));
    if (IsSelected()) {
      const int owner = OV::PieceOwner(piece_);
      // The selected mark is the same picture drawn once more in the owner's colour at 0.3 alpha.
      // Only owners 0 and 1 have a side colour, so any other value gets no tint.
      if (owner <= 1) DrawPiece(piece_, rect, scale, WithAlpha(gm->GetSideColor(owner), 0.3f));
    }
  }
  // A single piece shows no number. The black digits are queued after the white ones and sit 2
  // units further right and down, which leaves a light edge.
  if (count_ > 1) {
    const std::wstring text = std::to_wstring(count_);
    QueueText(*font_, text, RectF(rect.x + 5, rect.y + 5, rect.z, rect.w), ColorType(1, 1, 1, 1), kAlignLeftTop);
    QueueText(*font_, text, RectF(rect.x + 7, rect.y + 7, rect.z + 2, rect.w + 2), ColorType(0, 0, 0, 1),
              kAlignLeftTop);
  }
  // All three conditions are needed: a source has been chosen, this cell is one of its targets,
  // and the mouse is on this very cell.
  if (step != GameManager::kSelect && IsTarget() && VTR::GUC::GetHoveredComponent().get() == this) {
    const int moving = gm->GetSelectedCode();
    if (OV::IsPiece(moving)) DrawPiece(moving, rect, scale, ColorType(1, 1, 1, 0.66f));
  }
  if (flags.showHitEnemyToSelf) {
    const RectF inner(rect.x + 3, rect.y + 3, rect.z - 3, rect.w - 3);
    const RectF shifted(inner.x + 2, inner.y + 2, inner.z + 2, inner.w + 2);
    const struct {
      int count;
      int side;
      std::uint32_t alignment;
    } counts[2] = {{GetFirstAttackCount(), 0, kAlignRightBottom}, {GetSecondAttackCount(), 1, kAlignLeftTop}};
    for (const auto& c : counts) {
      if (c.count == 0) continue;
      const ColorType colour = gm->GetSideColor(c.side);
      const std::wstring text = std::to_wstring(c.count);
      QueueText(*font_, text, inner, colour, c.alignment);
      QueueText(*font_, text, shifted, VTR::Core::MakeInvertedColor(colour), c.alignment);
    }
  }
  // Neighbouring cells do not overlap: they share one batch of sprites and
  // one of text, which the last of them drawn flushes.
  const VTR::GUC::ComponentPtr next = GetNext();
  const auto* cell = dynamic_cast<const PieceView*>(next.get());
  // The flush may be left to the next cell only if that cell will paint and uses both of the same
  // batches. A hidden one would never flush, and the queued pictures would wait.
  if (cell != nullptr && cell->IsVisible() && cell->sprites_ == sprites_ && cell->font_ == font_) return;
  // Sprites go out before text so that the numbers lie over the pieces.
  VTR::DX::FlushSprites(*sprites_, false);
  VTR::DX::FlushText(*font_);
}

void PieceView::RefreshBoard() {
  // The hover changed marks on other squares too: they redraw before the paint.
  if (auto* board = dynamic_cast<BoardViewer*>(VTR::GUC::GetRenderOwner(*this).get())) board->Refresh();
}

EventResult PieceView::OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) {
  if (source.get() == this && onBoard_) {
    const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
    gm->SetHoverSquare({x_, y_});
    // Only while a source is being chosen, and only for pieces of the side to move. In the later
    // steps the map holds the targets of the chosen piece and must not be replaced by a preview.
    if (gm->GetInputStep() == GameManager::kSelect && OV::PieceOwner(piece_) == gm->GetSideToMove()) {
      // The destinations of the piece under the mouse, before it is chosen.
      OV::Position board;
      board.SetBoard(gm->GetPosition());
      std::array<std::uint8_t, 81> map{};
      board.GetMoveTargets(map.data(), x_, y_);
      gm->SetTargetMap(map);
    }
    RefreshBoard();
  }
  return Component::OnMouseEnter(source, other);
}

EventResult PieceView::OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) {
  if (source.get() == this) {
    const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
    // Outside the select step the map is no hover preview, so it has to survive the mouse leaving.
    if (gm->GetInputStep() == GameManager::kSelect) gm->ClearTargetMap();
    if (onBoard_) RefreshBoard();
  }
  return Component::OnMouseLeave(source, other);
}

}  // namespace OVV
