/*
 * Draws the value board and lets whole rows, whole columns and the reference square be changed
 * from it. The cells show and own access to single weights; the scroll buttons along the left and
 * bottom edges add one change to every entry in their line. The mouse handlers share the edit mode
 * kept in EvaluationEditManager: in mode 1 the next click on an ordinary cell picks the reference
 * square. Row buttons, cells and column buttons are created in that order because each group is
 * placed from the one before.
 */
#include "gui/editors/OVV_ValuesForm.h"

#include <cmath>
#include <string>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Sprite.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Paint.h"
#include "guc/VTR_GUC_ScrollButton.h"
#include "guc/VTR_GUC_State.h"
#include "gui/editors/OVV_BoxValueForm.h"
#include "gui/editors/OVV_EditorSupport.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/views/OVV_ImageStore.h"

namespace OVV {

using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;
using VTR::GUC::RectF;
using VTR::GUC::ScrollButton;

namespace {

constexpr double kAdjusterLimit = 999.999;

}  // namespace

ValuesForm::ValuesForm(const ComponentPtr& parent, const PointF& position, VTR::Core::Point2<std::int16_t> boardSize,
                       std::shared_ptr<ImageStore> images)
    : Group(parent, position, PointF(100, 100), L"得点盤"), boardSize_(boardSize), images_(std::move(images)) {
  // One font object is made here and handed to all the cells.
  font_ = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 14);
  const ComponentPtr self = GetSelf();
  const float s = kAdjusterSize;
  const float unit = VTR::GUC::GetUnitHeight();
  for (int y = 0; y < kFiles; ++y) {
    // Rounded down to whole pixels. With a whole-numbered size s the button's right edge falls at
    // 27, and the cells start 3 further on, at 30.
    rows_[static_cast<std::size_t>(y)] = VTR::Core::Factory<ScrollButton>::Create(
        self, PointF(std::floor(30 - s - 3), std::floor(unit + 3 + 24 + 51.2f * static_cast<float>(y))),
        -kAdjusterLimit, kAdjusterLimit, 1.0, 0.01, 0, PointF(s, s));
  }
  const RectF first = rows_[0]->GetRect();
  // x counts from right to left, as files do on a shogi board: x = 0 lies 8 widths to the right of
  // the first column position, x = 8 directly on it.
  for (int y = 0; y < kFiles; ++y)
    for (int x = 0; x < kFiles; ++x)
      cells_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = VTR::Core::Factory<BoxValueForm>::Create(
          self,
          PointF(first.z + 3 + BoxValueForm::kWidth * 8 - BoxValueForm::kWidth * static_cast<float>(x),
                 first.y + BoxValueForm::kHeight * static_cast<float>(y)),
          VTR::Core::Point2<int>(x, y), images_, font_);
  // Named like the board's squares, so a layout listing finds them.
  for (int y = 0; y < kFiles; ++y)
    for (int x = 0; x < kFiles; ++x) GetCell(x, y)->SetUserID("ValueCell" + std::to_string(x) + std::to_string(y));
  // The bottom cell of file 0, at the right. The column buttons hang 3 below it and step one cell
  // width to the left per file, so button x stands under file x.
  const RectF corner = GetCell(0, kFiles - 1)->GetRect();
  for (int x = 0; x < kFiles; ++x) {
    const float left = corner.x + 24 - s - BoxValueForm::kWidth * static_cast<float>(x);
    columns_[static_cast<std::size_t>(x)] =
        VTR::Core::Factory<ScrollButton>::Create(self, PointF(std::floor(left), std::floor(corner.w + 3)),
                                                 -kAdjusterLimit, kAdjusterLimit, 1.0, 0.01, 1, PointF(s, s));
  }
  SetDrawFlags(false, true, true);
  FitToContent(PointF(40, 10), false);
}

ValuesForm::~ValuesForm() = default;

void ValuesForm::DrawContent(const RectF& rect) {
  if (!images_) return;
  VTR::GUC::PaintResources& res = VTR::GUC::GetPaintResources();
  const float unit = VTR::GUC::GetUnitHeight();
  // Order counts: the wood goes down first and the grid on top. A missing picture is skipped
  // without stopping the other.
  for (std::size_t entry : {ImageStore::kWood, ImageStore::kGrid}) {
    ID3D11ShaderResourceView* view = images_->Get(entry);
    if (view == nullptr) continue;
    VTR::DX::DrawSprite(res.sprites, view, rect.x + 4, rect.y + 4 + unit, 0, 0, 600, 640, 0.0f,
                        VTR::DX::Color4p(VTR::DX::ColorType(1, 1, 1, 1)), 0, 0, kScale, kScale, 0.0f);
  }
  VTR::DX::FlushSprites(res.sprites, false);
}

int ValuesForm::ColumnOf(const VTR::GUC::Component* c) const {
  // LiesIn is used rather than pointer equality, so a source within a scroll button is also
  // assigned to its column.
  for (int i = 0; i < kFiles; ++i)
    if (LiesIn(c, columns_[static_cast<std::size_t>(i)].get())) return i;
  return -1;
}

int ValuesForm::RowOf(const VTR::GUC::Component* c) const {
  for (int i = 0; i < kFiles; ++i)
    if (LiesIn(c, rows_[static_cast<std::size_t>(i)].get())) return i;
  return -1;
}

BoxValueForm* ValuesForm::CellOf(const VTR::GUC::Component* c) const {
  // Here only the cell itself matches; a component inside a cell gives null.
  for (const auto& row : cells_)
    for (const auto& cell : row)
      if (cell.get() == c) return cell.get();
  return nullptr;
}

void ValuesForm::SetHoverFlags(int column, int row) {
  bool changed = false;
  for (int y = 0; y < kFiles; ++y)
    for (int x = 0; x < kFiles; ++x) {
      BoxValueForm& cell = *GetCell(x, y);
      // -1 matches no file or row. (2, -1) marks all of file 2 and nothing else, and (-1, -1)
      // clears the board.
      const bool on = x == column || y == row;
      // The old flag must be compared before SetHovered overwrites it; otherwise no change would
      // ever be seen and the redraw below would not happen.
      changed |= cell.IsHovered() != on;
      cell.SetHovered(on);
    }
  if (changed) RedrawAll();
}

EventResult ValuesForm::OnMouseDown(const ComponentPtr& source, float x, float y, int& button) {
  BoxValueForm* cell = button == 0 ? CellOf(source.get()) : nullptr;
  if (cell != nullptr) {
    const auto manager = EvaluationEditManager::GetInstance();
    // The reference cell works as a switch: one click starts picking a new square, a second click
    // cancels and leaves the reference as it was.
    if (cell->IsReferenceCell()) {
      if (manager->GetEditMode() == 1) {
        manager->SetEditMode(0);
      } else {
        manager->SetEditMode(1);
        BoxValueForm::HideSharedControls();
      }
      RedrawAll();
    } else if (manager->GetEditMode() == 1) {
      // Picking ends with this one click: the mode returns to 0 together with the new square.
      manager->SetReferenceSquare(cell->GetCell());
      manager->SetEditMode(0);
      RedrawAll();
    }
  }
  return Group::OnMouseDown(source, x, y, button);
}

EventResult ValuesForm::OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) {
  const int column = ColumnOf(source.get());
  const int row = RowOf(source.get());
  // Entering anything other than a scroll button leaves the marks alone.
  if (column >= 0 || row >= 0) SetHoverFlags(column, row);
  return Group::OnMouseEnter(source, other);
}

EventResult ValuesForm::OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) {
  SetHoverFlags(-1, -1);
  return Group::OnMouseLeave(source, other);
}

EventResult ValuesForm::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  // ValueChangeOf works the change out from both parameters, so a message lacking either is only
  // passed on.
  if (message == VTR::GUC::GucMessage::ValueChanged && wParam != 0 && lParam != 0) {
    const int column = ColumnOf(source.get());
    const int row = RowOf(source.get());
    const auto manager = EvaluationEditManager::GetInstance();
    const auto set = manager->GetCurrentEvaluation();
    if ((column >= 0 || row >= 0) && set) {
      const float d = static_cast<float>(ValueChangeOf(wParam, lParam));
      for (int i = 0; i < kFiles; ++i) {
        // One coordinate is fixed and i runs along the other. A change of 0.5 on row 2 adds 0.5 to
        // (0, 2), (1, 2) and so on, which keeps the differences between the squares.
        const VTR::Core::Point2<int> square =
            column >= 0 ? VTR::Core::Point2<int>(column, i) : VTR::Core::Point2<int>(i, row);
        // A cell without an entry returns null and is passed over.
        if (float* entry = GetCell(square.x, square.y)->Entry()) *entry += d;
      }
      RedrawAll();
    }
  }
  return Group::OnMessage(source, message, wParam, lParam);
}

}  // namespace OVV
