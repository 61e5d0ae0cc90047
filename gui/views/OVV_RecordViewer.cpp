/*
 * Turns a game record into list rows, and input on those rows into requests to the frame.
 * UpdateList fetches the record from the game manager only when it has changed and passes it to
 * Fill, which words each move against the position before it and finally selects the current row.
 * Row 0 is the start and row n stands for the position after move n, so a row index can be sent to
 * the frame as it is. The press and key handlers select no row themselves; that comes back through
 * SelectRow. Rows look up the players' colours each time they paint.
 */
#include "gui/views/OVV_RecordViewer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/record/OVV_RecordIO_KI2.h"
#include "platform/crt.h"
#include "platform/user.h"
#include "shogi/OV_GameRecord.h"

namespace OVV {

namespace {

using VTR::GUC::ColorSetPtr;
using VTR::GUC::ComponentPtr;
using VTR::GUC::DrawColorSet;
using VTR::GUC::EventResult;
using VTR::GUC::ListBox;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

// Full colour share at this many pawns either way.
constexpr float kFullBarPawns = 80.0f;

ColorSetPtr MakeRowColors(const VTR::DX::ColorType& normal, const VTR::DX::ColorType& lit) {
  const VTR::DX::Color4p& shade = VTR::GUC::GetBaseGradient(1.0f);
  const VTR::DX::Color4p plain = VTR::GUC::MakeRow(normal) * shade;
  const VTR::DX::Color4p bright = VTR::GUC::MakeRow(lit) * shade;
  return std::make_shared<DrawColorSet>(DrawColorSet::Assign(plain, bright, bright, plain));
}

// Bluish rows for the first player's moves, reddish for the second's.
const ColorSetPtr& RowColors(int side) {
  // Built on first use and shared by all rows of a side, so a long record needs just two sets.
  // Altering one of them would recolour every row that uses it.
  static const ColorSetPtr sets[2] = {
      MakeRowColors(VTR::DX::ColorType(0.95f, 0.95f, 1.0f, 1.0f), VTR::DX::ColorType(0.75f, 0.75f, 1.0f, 1.0f)),
      MakeRowColors(VTR::DX::ColorType(1.0f, 0.95f, 0.95f, 1.0f), VTR::DX::ColorType(1.0f, 0.75f, 0.75f, 1.0f)),
  };
  return sets[side == 0 ? 0 : 1];
}

// The move texts in the Japanese code page, converted explicitly below so
// the process locale does not matter.
const RecordIO_KI2& MoveWriter() {
  static const RecordIO_KI2 writer(2);
  return writer;
}

}  // namespace

// ---- RVListItem

RVListItem::RVListItem(const ComponentPtr& parent, const PointF& position, const PointF& size,
                       const VTR::Core::String& text, float ratio)
    : VTR::GUC::Label(parent, position, size, text, VTR::GUC::kAlignLeftMiddle, VTR::Core::String()), ratio_(ratio) {}

RVListItem::~RVListItem() = default;

// Cuts the text space and the margins off the row. A row 300 wide and 20 high at (0, 0) leaves 300
// - 150 - 20 = 130, so the bar runs from x 150 to 280 and from y 3 to 17. A row 170 wide or less,
// or 6 high or less, gives false and leaves bar untouched.
bool RVListItem::BarArea(const RectF& row, RectF& bar) {
  const float width = row.Width() - kTextWidth - kRightMargin;
  const float top = row.y + kBarInset;
  const float bottom = row.w - kBarInset;
  if (width <= 0.0f || bottom <= top) return false;
  const float left = row.x + kTextWidth;
  bar = RectF(left, top, left + width, bottom);
  return true;
}

void RVListItem::DrawBackground(const RectF& rect) {
  // The label's background comes first, as the bar is painted over it.
  VTR::GUC::Label::DrawBackground(rect);
  RectF bar;
  if (!BarArea(rect, bar)) return;
  const auto gm = GameManager::GetInstance();
  PlayerRecord& first = gm->GetPlayer(0);
  PlayerRecord& second = gm->GetPlayer(1);
  // The colours of both players' first series; without them, no bar.
  if (first.ScoreCount() < 1 || second.ScoreCount() < 1) return;
  // The first player's part starts at the left. In a bar from 150 to 280 a ratio of 0.25 puts the
  // split at 182.5; at 0 or 1 one of the two parts is empty and is skipped below.
  const float split = bar.x + bar.Width() * std::clamp(ratio_, 0.0f, 1.0f);
  if (split > bar.x) FillRect(RectF(bar.x, bar.y, split, bar.w), first.ScoreAt(0).color);
  if (split < bar.z) FillRect(RectF(split, bar.y, bar.z, bar.w), second.ScoreAt(0).color);
}

// The row looks different under the mouse, so entering and leaving both redraw it. The event then
// goes straight to Component, past any handler of Label.
EventResult RVListItem::OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) {
  if (source.get() == this) Redraw();
  return VTR::GUC::Component::OnMouseEnter(source, other);
}

EventResult RVListItem::OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) {
  if (source.get() == this) Redraw();
  return VTR::GUC::Component::OnMouseLeave(source, other);
}

// ---- RecordViewer

RecordViewer::RecordViewer(const ComponentPtr& owner, const PointF& position, const PointF& size)
    : BasicWindow(owner, position, size) {
  // In the view itself, not the scrolled content: the list scrolls its
  // own rows.
  const auto view = GetContentContainer();
  list_ = VTR::Core::Factory<ListBox>::Create(ComponentPtr(view), PointF(0, 0), view ? view->GetSize() : size);
  SetTitle(L"棋譜");
}

RecordViewer::~RecordViewer() { list_.reset(); }

float RecordViewer::EvaluationRatio(float firstPlayerEvaluation) {
  // This test has to come before the clamp, which would let a NaN through into the bar's geometry.
  // Infinities also count as even here.
  if (!std::isfinite(firstPlayerEvaluation)) return 0.5f;
  // The share falls as the evaluation rises: +40 gives -40 / 160 + 0.5 = 0.25, -40 gives 0.75, and
  // +100 gives -0.125, which is clamped to 0.
  return std::clamp(-firstPlayerEvaluation / (2.0f * kFullBarPawns) + 0.5f, 0.0f, 1.0f);
}

std::wstring RecordViewer::RowText(std::uint64_t number, int side, const std::wstring& move) {
  const VTR::Core::String padded = VTR::Core::ToWStringPadded(static_cast<int>(number), false, 3, false);
  // Data() can be null, and a wstring must not be built from a null pointer.
  std::wstring text = padded.Data() != nullptr ? padded.Data() : L"";
  text += side == 0 ? L"▲" : L"△";
  return text + move;
}

void RecordViewer::UpdateList() {
  OV::GameRecord record;
  // With an unchanged record the rows and the selection stay as they are.
  if (!GameManager::GetInstance()->TakeChangedRecord(record)) return;
  Fill(record);
}

void RecordViewer::Fill(const OV::GameRecord& record) {
  if (!list_) return;
  list_->Clear();
  list_->Add(L"開始", ListBox::npos, false);
  const std::shared_ptr<VTR::GUC::Layer> rows = list_->GetContentTarget();
  const OV::RecordData& data = record.Data();
  // Declared outside the loop so that whatever MoveText leaves in it carries over to the next
  // move; the first move has no square before it.
  RecordIO_KI2::Square previous = RecordIO_KI2::kNoSquare;
  // Move i needs the position before it (i) and the one after it (i + 1). Three moves with four
  // positions give three rows; with only three positions the last move gets none.
  for (std::size_t i = 0; rows && i < data.MoveCount() && i + 1 < data.PositionCount(); ++i) {
    const OV::RecordMove& entry = data.MoveAt(i);
    const int side = entry.move.Side();
    std::wstring move;
    pel::ToWide(pel::CodePage::Cp932, MoveWriter().MoveText(entry.move, data.PositionAt(i), side, previous), move);
    const std::wstring text = RowText(i + 1, side, move);
    auto row = VTR::Core::Factory<RVListItem>::Create(ComponentPtr(rows), PointF(0, 0), PointF(-1, -1),
                                                      VTR::Core::String(text), EvaluationRatio(entry.eval[0]));
    if (!row) continue;
    list_->Insert(row, ListBox::npos, false);
    row->SetColorBG(RowColors(side));
    row->SetDrawBackground(true);
  }
  // One layout for the whole list, ahead of the selection below, which scrolls to its row and so
  // needs the rows in place.
  list_->Layout();
  // The row of the position on show: the last one while a game is played,
  // the kept index after a record was read.
  const std::size_t count = list_->GetCount();
  // An index past the end selects the last row: with 3 rows, 7 becomes 2. The count test keeps
  // count - 1 from wrapping around on an empty list.
  if (count > 0) SelectRow(std::min<std::uint64_t>(record.CurrentIndex(), count - 1));
}

bool RecordViewer::SelectRow(std::uint64_t index) {
  if (!list_) return false;
  return list_->SelectIndex(static_cast<std::size_t>(index));
}

// Turns npos into -1, so callers can test the sign and do signed arithmetic on the row.
std::int64_t RecordViewer::RowIndexOf(const ComponentPtr& component) const {
  if (!list_ || !component) return -1;
  const std::size_t index = list_->IndexOf(component);
  return index == ListBox::npos ? -1 : static_cast<std::int64_t>(index);
}

// ---- events

EventResult RecordViewer::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  // The three On... overrides just forward to the On_... virtuals, which hold the handling and are
  // the place for a derived class to change it.
  return On_VisibleChanged(source, visible);
}

EventResult RecordViewer::OnMouseDown(const ComponentPtr& source, float x, float y, int& button) {
  return On_MouseDown(source, x, y, button);
}

EventResult RecordViewer::OnKeyDown(const ComponentPtr& source, std::uint32_t key) { return On_KeyDown(source, key); }

EventResult RecordViewer::On_Size(const ComponentPtr& source) {
  // The base handles the new size first; the list then takes the size its view has afterwards.
  const EventResult result = BasicWindow::On_Size(source);
  if (list_)
    if (const auto view = GetContentContainer()) list_->SetSize(view->GetSize());
  return result;
}

EventResult RecordViewer::On_VisibleChanged(const ComponentPtr& source, bool visible) {
  // Visibility events of child components also arrive with their own source; only the window's own
  // may change the menu entry.
  if (source.get() == this) PostToWindow(Msg_CheckMenu, MID_View_Window_Record, visible ? 1 : 0);
  return BasicWindow::OnVisibleChanged(source, visible);
}

EventResult RecordViewer::On_MouseDown(const ComponentPtr& source, float x, float y, int& button) {
  // A press on the window itself is no row, and RowIndexOf answers -1 for components that are not
  // list rows. In each case the base still gets the press.
  if (source && source.get() != this) {
    const std::int64_t row = RowIndexOf(source);
    if (row >= 0) PostToWindow(Msg_SelectRecordIdx, static_cast<WPARAM>(row), 0);
  }
  return BasicWindow::OnMouseDown(source, x, y, button);
}

EventResult RecordViewer::On_KeyDown(const ComponentPtr& source, std::uint32_t key) {
  if (!source || !IsAncestorOf(source)) return VTR::GUC::kEventToBoth;
  const std::int64_t row = RowIndexOf(source);
  if (row < 0) return VTR::GUC::kEventToBoth;
  const auto count = static_cast<std::int64_t>(list_->GetCount());
  bool sent = false;
  // The ends do not wrap: with 5 rows, Up works from rows 1 to 4 and Down from rows 0 to 3.
  if (key == VK_UP && row > 0) {
    PostToWindow(Msg_SelectRecordIdx, static_cast<WPARAM>(row - 1), 0);
    sent = true;
  } else if (key == VK_DOWN && row < count - 1) {
    PostToWindow(Msg_SelectRecordIdx, static_cast<WPARAM>(row + 1), 0);
    sent = true;
  }
  if (sent)
    // The next press comes from the row now selected, so presses walk.
    if (const ComponentPtr current = list_->GetCurrent()) {
      current->BringToFront(false);
      SetFocus(current);
    }
  return VTR::GUC::kEventToBoth;
}

}  // namespace OVV
