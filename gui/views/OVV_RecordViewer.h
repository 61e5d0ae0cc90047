// The move list ("棋譜"): a movable window with one list row for the start
// position and one per move of the game record (number, mover's mark, the
// move in KI2 notation and a bar showing the evaluation after the move).
// Pressing a row, or stepping off a row with Up and Down, asks the frame to
// show that position (Msg_SelectRecordIdx); the frame then selects the row
// here. Showing and hiding the window keeps its menu entry checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/VTR_Core_String.h"
#include "guc/VTR_GUC_Label.h"
#include "gui/views/OVV_BasicWindow.h"

namespace VTR::GUC {
class ListBox;
}

namespace OV {
class GameRecord;
}

namespace OVV {

// One move row: a label whose background carries the evaluation bar.
class RVListItem : public VTR::GUC::Label {
 public:
  using ComponentPtr = VTR::GUC::ComponentPtr;
  using EventResult = VTR::GUC::EventResult;
  using PointF = VTR::GUC::PointF;

  // The bar leaves this much room for the text on its left and a margin on
  // its right.
  static constexpr float kTextWidth = 150.0f;
  static constexpr float kRightMargin = 20.0f;
  static constexpr float kBarInset = 3.0f;

  // Left aligned, vertically centred, no hint; ratio is the share of the
  // bar in the first player's colour.
  RVListItem(const ComponentPtr& parent, const PointF& position, const PointF& size, const VTR::Core::String& text,
             float ratio);
  ~RVListItem() override;

  float GetRatio() const { return ratio_; }

  // The bar's area in a row rectangle; false when the row is too narrow to
  // hold one.
  static bool BarArea(const VTR::GUC::RectF& row, VTR::GUC::RectF& bar);

  // The colour-set row for the state, then the bar in the colours of both
  // players' first score series.
  void DrawBackground(const VTR::GUC::RectF& rect) override;
  EventResult OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) override;

 private:
  float ratio_;
};

class RecordViewer : public BasicWindow {
 public:
  // The window titled "棋譜" with the list filling its client area.
  RecordViewer(const ComponentPtr& owner, const PointF& position, const PointF& size);
  ~RecordViewer() override;

  // Rebuilds the rows when the game record has changed since the last
  // rebuild, and selects the row of the position the record shows.
  void UpdateList();
  // Rebuilds the rows from this record, whatever its changed flag says.
  void Fill(const OV::GameRecord& record);
  // Selects only that row and scrolls it into view; false past the end.
  bool SelectRow(std::uint64_t index);

  const std::shared_ptr<VTR::GUC::ListBox>& GetListBox() const { return list_; }

  // The bar share of the first player's colour for a first-player
  // evaluation in pawns: even at 0, all of it at -80 and below, none at +80
  // and above; 0.5 for a value that is no number.
  static float EvaluationRatio(float firstPlayerEvaluation);
  // "  1▲７六歩": the number right-aligned in three characters, the mark of
  // the side (0 first player), the move.
  static std::wstring RowText(std::uint64_t number, int side, const std::wstring& move);

  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;
  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnKeyDown(const ComponentPtr& source, std::uint32_t key) override;

  // The list follows the client area.
  EventResult On_Size(const ComponentPtr& source) override;
  // Tells the frame the window's new visibility, for its menu entry.
  virtual EventResult On_VisibleChanged(const ComponentPtr& source, bool visible);
  // A press on a row asks for its position; then the window's own press
  // handling (caption drag).
  virtual EventResult On_MouseDown(const ComponentPtr& source, float x, float y, int& button);
  // Up and Down on a focused row step to the row before or after it.
  virtual EventResult On_KeyDown(const ComponentPtr& source, std::uint32_t key);

 private:
  // The row index of a component of the list; -1 when it is none.
  std::int64_t RowIndexOf(const ComponentPtr& component) const;

  std::shared_ptr<VTR::GUC::ListBox> list_;
};

}  // namespace OVV
