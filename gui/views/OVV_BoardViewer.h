// The 9 x 9 board of the game window: wood and grid, the 81 squares, and
// the help the view-support options switch on (move targets, attack counts,
// arrows from every attacker of the hovered square). A left click on a
// square plays through the game manager; a right click drops the selection.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "guc/VTR_GUC_RenderOwner.h"
#include "shogi/OV_Position.h"

namespace VTR::DX {
class FontDrawManager;
class SpriteDrawManager;
}  // namespace VTR::DX

namespace OVV {

class ImageStore;
class PieceView;

class BoardViewer : public VTR::GUC::RenderOwner {
 public:
  static constexpr float BoardWidth = 600.0f;
  static constexpr float BoardHeight = 640.0f;
  static constexpr float CellWidth = 60.0f;
  static constexpr float CellHeight = 64.0f;
  static constexpr float GridLeft = 30.0f;
  static constexpr float GridTop = 30.0f;

  BoardViewer(const VTR::GUC::ComponentPtr& owner, std::shared_ptr<VTR::DX::SpriteDrawManager> sprites,
              std::shared_ptr<ImageStore> images);
  ~BoardViewer() override;

  // 1.0, 0.8 and 0.6 for the large, middle and small board.
  static float SizeScale(int mode);
  static VTR::GUC::PointF GetBoardSize(int mode);
  // Places the squares and sizes the board for a board size mode.
  void Layout(int mode);
  // Copies the game manager's state into the squares.
  void UpdatePieces();
  // UpdatePieces before a paint: the squares that change redraw themselves,
  // and the attack arrows (drawn over the whole board) when they change.
  void Refresh();

  // Square (x, y): x = 0 the rightmost column, y = 0 the top row.
  const std::shared_ptr<PieceView>& GetSquare(int x, int y) const {
    return squares_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  }
  // The position the squares show (after a previewed move, when there is one).
  const OV::Position& GetShownPosition() const { return shown_; }

  // The base drawing, then the attack arrows on top.
  VTR::GUC::PointF Draw(const VTR::GUC::ComponentPtr& target, const VTR::GUC::PointF& offset) override;
  // Wood, then grid.
  void DrawBackground(const VTR::GUC::RectF& rect) override;
  // Drawn into the board's own texture before the squares.
  void DrawContent(const VTR::GUC::RectF& rect) override;
  VTR::GUC::EventResult OnMouseDown(const VTR::GUC::ComponentPtr& source, float x, float y, int& button) override;

 private:
  void DrawBoardImages(const VTR::GUC::PointF& topLeft);
  void DrawAttackArrow(int fromX, int fromY, int toX, int toY, const VTR::GUC::PointF& origin);
  PieceView* FindSquare(const VTR::GUC::Component* component) const;

  std::shared_ptr<VTR::DX::SpriteDrawManager> sprites_;
  std::shared_ptr<VTR::DX::FontDrawManager> font_;
  std::shared_ptr<ImageStore> images_;
  VTR::GUC::PointF origin_{GridLeft, GridTop};
  std::array<std::array<std::shared_ptr<PieceView>, 9>, 9> squares_;
  // What the last update worked out, for the arrows drawn after it.
  OV::Position shown_;
  std::array<std::uint8_t, 81> attackers_{};
  std::pair<std::int64_t, std::int64_t> hover_{-1, -1};
};

}  // namespace OVV
