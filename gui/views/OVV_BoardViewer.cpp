/*
 * Shows the game manager's position as 81 square components over a wood and grid picture, and
 * turns clicks on them into game input. Layout gives the squares their places. UpdatePieces then
 * pulls pieces, marks and attack counts from the manager into them and stores hover_, attackers_
 * and shown_, the snapshot from which Draw later paints its arrows. A click goes to the manager
 * first, then to the frame window as messages, and ends in a redraw.
 */
#include "gui/views/OVV_BoardViewer.h"

#include <cmath>
#include <string>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Sprite.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_ImageStore.h"
#include "gui/views/OVV_PieceView.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "platform/user.h"

namespace OVV {

using VTR::DX::ColorType;
using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

BoardViewer::BoardViewer(const ComponentPtr& owner, std::shared_ptr<VTR::DX::SpriteDrawManager> sprites,
                         std::shared_ptr<ImageStore> images)
    : RenderOwner(owner, PointF(0, 0), PointF(-1, -1), PointF(0, 0), PointF(BoardWidth, BoardHeight)),
      sprites_(std::move(sprites)),
      images_(std::move(images)) {
  font_ = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 12);
  SetDrawFlags(true, false, true);
  SetFrameWidthRaw(3.0f);
  // The squares are created inside the content container, so their rectangles are relative to it;
  // Draw adds its position back for the arrows.
  const ComponentPtr box = GetContentContainer();
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      auto& square = squares_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      square = VTR::Core::Factory<PieceView>::Create(box, PointF(0, 0), 0, sprites_, images_, font_);
      // "Square" with x and y: how the layout dump names it.
      square->SetUserID("Square" + std::to_string(x) + std::to_string(y));
    }
  }
  // Layout dereferences all 81 squares, so it has to wait until the loop above has filled them.
  Layout(0);
}

BoardViewer::~BoardViewer() = default;

// Uses the same BoardScale as the hands, so board squares and hand cells shrink together.
float BoardViewer::SizeScale(int mode) { return BoardScale(mode); }

PointF BoardViewer::GetBoardSize(int mode) {
  const float s = SizeScale(mode);
  return PointF(BoardWidth * s, BoardHeight * s);
}

// x counts from the right, hence 8 - x. At scale 1 square (0, 0) spans 510 to 570 across. At scale
// 0.8 a cell is 48 by 51.2 and the grid starts at (24, 24), which puts square (2, 1) at left 312,
// top 75.2. OnMouseDown reads the coordinates given to SetSquare back to tell the manager which
// square was hit.
void BoardViewer::Layout(int mode) {
  const float s = SizeScale(mode);
  const float cw = CellWidth * s, ch = CellHeight * s;
  origin_ = PointF(GridLeft * s, GridTop * s);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const float left = origin_.x + (8 - x) * cw, top = origin_.y + y * ch;
      PieceView& square = *squares_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      square.SetRect(RectF(left, top, left + cw, top + ch), 15);
      square.SetSquare(x, y);
    }
  }
  const PointF size = GetBoardSize(mode);
  SetSize(size);
  // The board's own texture covers it exactly: no frame inset, no scrolling.
  SetView(RectF(0, 0, size.x, size.y), size);
  Redraw();
}

// Works on a local position p that starts as the game's and may be replaced by a previewed one;
// pieces, attackers and counts are then all read from p. The members hover_, attackers_ and shown_
// are overwritten, so a caller that needs the old values must copy them first.
void BoardViewer::UpdatePieces() {
  const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
  OV::Position p = gm->GetPosition();
  const auto selected = gm->GetMarkedSquare();
  const auto hover = gm->GetHoverSquare();
  const std::array<std::uint8_t, 81> targets = gm->GetTargetMap();
  const ViewSupportFlags flags = gm->GetViewSupportFlags();
  hover_ = hover;
  attackers_.fill(0);
  // A hover square off the board (none entered yet) has no attackers.
  const bool hovering = OV::IsOnBoard(hover.first, hover.second);
  const int hx = static_cast<int>(hover.first), hy = static_cast<int>(hover.second);
  if (hovering) p.FindAttackers(hx, hy, attackers_.data());
  // hovering has to be tested first: targets holds 81 entries, and an off-board square has none to
  // look up.
  if (hovering && gm->GetInputStep() == GameManager::kTarget && targets[OV::CellIndex(hx, hy)] != 0 &&
      OV::IsOnBoard(selected.first, selected.second)) {
    // Preview the position the move would leave. The move is tried on a copy
    // so that one the rules refuse cannot leave a half-made position; a pawn
    // to the last rank previews its forced promotion.
    const int side = gm->GetSideToMove();
    const int sx = static_cast<int>(selected.first), sy = static_cast<int>(selected.second);
    OV::Move move = OV::Move::Board(sx, sy, hx, hy, side, false);
    const OV::Move promoting = OV::Move::Board(sx, sy, hx, hy, side, true);
    // The plain move is kept whenever it is legal, so an optional promotion is previewed
    // unpromoted.
    if (!p.IsLegalMove(move) && p.IsLegalMove(promoting)) move = promoting;
    OV::Position after = p;
    if (after.ApplyMove(move)) {
      p = after;
      // The moved piece has left its old square and may have opened a line, so the attackers are
      // searched again from a cleared map.
      attackers_.fill(0);
      p.FindAttackers(hx, hy, attackers_.data());
    }
  }
  // Counted on p and not on the game's position, so that during a preview the numbers fit the
  // pieces shown.
  OV::Position board;
  board.SetBoard(p);
  OV::AttackMaps counts;
  board.ComputeAttackMaps(counts);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int i = OV::CellIndex(x, y);
      PieceView& square = *squares_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      const int code = p.SquareAt(x, y);
      square.SetPiece(code);
      square.SetCount(code != 0 ? 1 : 0);
      if (flags.showMoveTarget) square.SetSelectedMark(selected.first == x && selected.second == y);
      square.SetTargetMark(targets[static_cast<std::size_t>(i)] != 0);
      square.SetAttackerMark(attackers_[static_cast<std::size_t>(i)] != 0);
      square.SetFirstAttackCount(counts.First()[i]);
      square.SetSecondAttackCount(counts.Second()[i]);
    }
  }
  // DrawAttackArrow takes the attackers' colours from shown_, so it must be the position
  // attackers_ was worked out on.
  shown_ = p;
}

void BoardViewer::Refresh() {
  // Copied before UpdatePieces overwrites both members; afterwards there would be nothing to
  // compare with.
  const auto hover = hover_;
  const auto attackers = attackers_;
  UpdatePieces();
  if (GameManager::GetInstance()->GetViewSupportFlags().showHitSelfToEnemy &&
      (hover != hover_ || attackers != attackers_)) {
    // An arrow can cross squares that did not change themselves, so the whole board area is
    // redrawn.
    const PointF size = GetSize();
    RedrawArea(RectF(0, 0, size.x, size.y));
  }
}

// Paints the wood first and the grid over it, both scaled from 600 by 640: at scale 0.6 they cover
// 360 by 384, the size GetBoardSize gives. A missing image is skipped and the other still drawn.
void BoardViewer::DrawBoardImages(const PointF& topLeft) {
  if (!sprites_ || !images_) return;
  const float s = SizeScale(GameManager::GetInstance()->GetBoardSizeMode());
  for (std::size_t entry : {ImageStore::kWood, ImageStore::kGrid}) {
    ID3D11ShaderResourceView* view = images_->Get(entry);
    if (view == nullptr) continue;
    VTR::DX::DrawSprite(*sprites_, view, topLeft.x, topLeft.y, 0, 0, BoardWidth, BoardHeight, 0.0f,
                        VTR::DX::Color4p(ColorType(1, 1, 1, 1)), 0, 0, s, s, 0.0f);
  }
  VTR::DX::FlushSprites(*sprites_, false);
}

void BoardViewer::DrawBackground(const RectF& rect) {
  // The board's own texture covers it with the same wood and grid; drawing
  // them under it too would only cost fill.
  if (GetContentTargetField() == nullptr) DrawBoardImages(PointF(rect.x, rect.y));
}

void BoardViewer::DrawContent(const RectF& rect) {
  // The board's texture starts transparent; its own wood and grid under the
  // squares make it opaque, so the squares' translucent tints blend with the
  // wood here and not once more with the window below.
  const std::shared_ptr<VTR::GUC::Layer> layer = GetContentTarget();
  const PointF scroll = layer ? layer->GetPosition() : PointF(0, 0);
  DrawBoardImages(PointF(rect.x + scroll.x, rect.y + scroll.y));
  // UpdatePieces and not Refresh, which could ask for another redraw in the middle of this paint.
  UpdatePieces();
  if (sprites_) VTR::DX::FlushSprites(*sprites_, false);
}

PointF BoardViewer::Draw(const ComponentPtr& target, const PointF& offset) {
  const PointF topLeft = RenderOwner::Draw(target, offset);
  if (!GameManager::GetInstance()->GetViewSupportFlags().showHitSelfToEnemy) return topLeft;
  if (!OV::IsOnBoard(hover_.first, hover_.second)) return topLeft;
  // Square rectangles are relative to this container, so its position is added to the board's
  // corner to get the arrows' origin.
  const std::shared_ptr<VTR::GUC::RenderBox> box = GetContentContainer();
  const PointF boxAt = box ? box->GetPosition() : PointF(0, 0);
  const PointF origin(topLeft.x + boxAt.x, topLeft.y + boxAt.y);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      if (attackers_[static_cast<std::size_t>(OV::CellIndex(x, y))] != 0)
        DrawAttackArrow(x, y, static_cast<int>(hover_.first), static_cast<int>(hover_.second), origin);
  return topLeft;
}

// Draws a half-transparent kite from the attacker's centre to the target's centre, with a circle
// at the attacker's end. origin moves both from container to drawing coordinates.
void BoardViewer::DrawAttackArrow(int fromX, int fromY, int toX, int toY, const PointF& origin) {
  const auto centre = [&](int x, int y) {
    const RectF r = GetSquare(x, y)->GetRect();
    return PointF((r.x + r.z) / 2, (r.y + r.w) / 2);
  };
  const PointF from = centre(fromX, fromY), to = centre(toX, toY);
  const float vx = to.x - from.x, vy = to.y - from.y;
  const float length = std::sqrt(vx * vx + vy * vy);
  // A zero vector has no direction.
  if (!(length > 0.0f)) return;
  const float dx = vx / length, dy = vy / length;
  // acos gives 0 to pi and loses the sign, which the dy test restores: acos(dy) reaches pi/2 when
  // dy is zero or negative, meaning upwards. A target straight above has dx = 0 and dy = -1, so
  // the angle becomes -pi/2. The clamps keep rounding from pushing the argument past 1, where acos
  // returns NaN.
  float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dx)));
  if (std::acos(std::fmax(-1.0f, std::fmin(1.0f, dy))) >= 1.570796f) angle = -angle;

  const int code = shown_.SquareAt(fromX, fromY);
  ColorType colour = GameManager::GetInstance()->GetSideColor(OV::IsFirstPlayerPiece(code) ? 0 : 1);
  colour.w = 0.5f;
  // A unit shape along the x axis: tail at 0, widest at 0.2, tip at 1. Scaled by (length, 5), an
  // arrow 100 long is widest 20 from its tail, 10 across, and its tip lands on the target's
  // centre.
  const VTR::GUC::ColorVertex kite[4] = {
      {0.0f, 0.0f, 0.0f, colour}, {0.2f, -1.0f, 0.0f, colour}, {1.0f, 0.0f, 0.0f, colour}, {0.2f, 1.0f, 0.0f, colour}};
  const std::uint32_t indices[6] = {0, 1, 3, 1, 2, 3};
  VTR::Core::Matrix3 m;
  m.Scale(length, 5.0f).Rotate(angle).Translate(from.x + origin.x, from.y + origin.y);
  DrawPrimitives(kite, 4, indices, 6, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, m);
  DrawCircle(PointF(from.x + origin.x, from.y + origin.y), 8.0f, colour, true);
}

// Returns null when the component is not one of the squares, which OnMouseDown takes as a click
// elsewhere on the board.
PieceView* BoardViewer::FindSquare(const VTR::GUC::Component* component) const {
  for (const auto& row : squares_)
    for (const auto& square : row)
      if (square.get() == component) return square.get();
  return nullptr;
}

EventResult BoardViewer::OnMouseDown(const ComponentPtr& source, float x, float y, int& button) {
  PieceView* square = FindSquare(source.get());
  if (square == nullptr) return RenderOwner::OnMouseDown(source, x, y, button);
  const std::shared_ptr<GameManager> gm = GameManager::GetInstance();
  if (button == 0) {
    const auto [sx, sy] = square->GetSquare();
    gm->OnBoardClick(sx, sy);
    // The manager has already handled the click, and SendMessageW returns after the frame has
    // processed each message, so record and score are dealt with before the redraw below. Without
    // a frame window the click still counts.
    if (VTR::GUC::FrameEvent* frame = GetFrameWindow()) {
      const HWND hwnd = frame->GetHwnd();
      SendMessageW(hwnd, Msg_UpdateRecord, 0, 0);
      SendMessageW(hwnd, Msg_UpdateScore, 0, 0);
    }
  } else if (button == 2) {
    gm->SetInputStep(GameManager::kSelect);
  }
  // A click may change marks on squares other than the one hit, so everything is redrawn.
  RedrawAll();
  return RenderOwner::OnMouseDown(source, x, y, button);
}

}  // namespace OVV
