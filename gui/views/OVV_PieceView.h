// One cell that can hold a piece: a board square or a hand slot. It draws
// the piece, the marks the board works out for it (selected source, move
// target, attacker of the hovered square, attack counts of both sides), a
// hand slot's count and, while a destination is chosen, a pale copy of the
// moving piece under the mouse. Entering and leaving a board square drive
// the game manager's hover square and its hover preview.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "guc/VTR_GUC_Component.h"

namespace VTR::DX {
class FontDrawManager;
class SpriteDrawManager;
}  // namespace VTR::DX

namespace OVV {

class ImageStore;

class PieceView : public VTR::GUC::Component {
 public:
  static constexpr float kCellWidth = 60.0f;
  static constexpr float kCellHeight = 64.0f;

  enum Mark : std::uint32_t {
    kMarkSelected = 1u << 0,
    kMarkTarget = 1u << 1,
    kMarkAttacker = 1u << 2,
  };
  static constexpr int kFirstCountShift = 3;
  static constexpr int kSecondCountShift = 7;

  // Size 60 x 64, no count, no marks; background and content drawn, no frame.
  PieceView(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position, int pieceCode,
            std::shared_ptr<VTR::DX::SpriteDrawManager> sprites, std::shared_ptr<ImageStore> images,
            std::shared_ptr<VTR::DX::FontDrawManager> font);
  ~PieceView() override;

  // Each setter redraws the cell when what it shows changes.
  void SetPiece(int code) { Change(piece_, static_cast<std::uint8_t>(code)); }
  // The code while the cell holds a piece, else 0.
  int GetPiece() const { return count_ != 0 ? piece_ : 0; }
  int GetPieceCode() const { return piece_; }
  void SetCount(int count) { Change(count_, static_cast<std::uint8_t>(count)); }
  int GetHeldCount() const { return count_; }
  // A board square; a hand slot never gets one.
  void SetSquare(int x, int y);
  std::pair<int, int> GetSquare() const { return {x_, y_}; }
  bool IsBoardSquare() const { return onBoard_; }

  void SetSelectedMark(bool on) { SetMark(kMarkSelected, on); }
  void SetTargetMark(bool on) { SetMark(kMarkTarget, on); }
  void SetAttackerMark(bool on) { SetMark(kMarkAttacker, on); }
  bool IsSelected() const { return (marks_ & kMarkSelected) != 0; }
  bool IsTarget() const { return (marks_ & kMarkTarget) != 0; }
  bool IsAttacker() const { return (marks_ & kMarkAttacker) != 0; }
  // 0..15 each; larger counts are cut to 4 bits.
  void SetFirstAttackCount(int n) { SetField(kFirstCountShift, n); }
  void SetSecondAttackCount(int n) { SetField(kSecondCountShift, n); }
  int GetFirstAttackCount() const { return static_cast<int>((marks_ >> kFirstCountShift) & 15u); }
  int GetSecondAttackCount() const { return static_cast<int>((marks_ >> kSecondCountShift) & 15u); }
  std::uint32_t GetMarks() const { return marks_; }

  // Only to the end of its sibling list: drawn last among the cells.
  void BringToFront(bool stopAtContained) override;
  // The move-target tint in the colour of the side to move.
  void DrawBackground(const VTR::GUC::RectF& rect) override;
  void DrawContent(const VTR::GUC::RectF& rect) override;
  VTR::GUC::EventResult OnMouseEnter(const VTR::GUC::ComponentPtr& source,
                                     const VTR::GUC::ComponentPtr& other) override;
  VTR::GUC::EventResult OnMouseLeave(const VTR::GUC::ComponentPtr& source,
                                     const VTR::GUC::ComponentPtr& other) override;

 private:
  // The board this square belongs to brings all its squares up to date.
  void RefreshBoard();
  void SetMark(std::uint32_t bit, bool on) { Change(marks_, on ? (marks_ | bit) : (marks_ & ~bit)); }
  void SetField(int shift, int n) {
    Change(marks_, (marks_ & ~(15u << shift)) | ((static_cast<std::uint32_t>(n) & 15u) << shift));
  }
  template <class T>
  void Change(T& field, T value) {
    if (field == value) return;
    field = value;
    Redraw();
  }
  // The piece's picture at the cell's place, scaled to the board size.
  void DrawPiece(int code, const VTR::GUC::RectF& rect, float scale, const VTR::DX::ColorType& color);

  std::shared_ptr<VTR::DX::SpriteDrawManager> sprites_;
  std::shared_ptr<VTR::DX::FontDrawManager> font_;
  std::shared_ptr<ImageStore> images_;
  std::uint8_t piece_ = 0;
  std::uint8_t count_ = 0;
  std::uint8_t x_ = 0, y_ = 0;
  bool onBoard_ = false;
  std::uint32_t marks_ = 0;
};

// The scale of a board size mode: 0 large 1.0, 1 middle 0.8, 2 small 0.6.
float BoardScale(int mode);

}  // namespace OVV
