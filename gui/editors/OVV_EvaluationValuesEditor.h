// The window "評価設定": the value board of the current evaluation set, the
// piece selector and piece panel that choose its slice, and the list of
// evaluation sets. Edits go into the current set in memory; the main
// frame's auto-save writes the file.
#pragma once

#include <memory>

#include "gui/views/OVV_BasicWindow.h"

namespace OVV {

class ImageStore;
class ParameterListComp;
class PiecePropaty;
class PieceSelectForm;
class ValuesForm;

class EvaluationValuesEditor : public BasicWindow {
 public:
  EvaluationValuesEditor(const ComponentPtr& parent, const PointF& position, const PointF& size,
                         std::shared_ptr<ImageStore> images);
  ~EvaluationValuesEditor() override;

  const std::shared_ptr<PieceSelectForm>& GetPieceSelector() const { return pieces_; }
  const std::shared_ptr<PiecePropaty>& GetPiecePropaty() const { return propaty_; }
  const std::shared_ptr<ValuesForm>& GetValuesForm() const { return values_; }
  const std::shared_ptr<ParameterListComp>& GetListComp() const { return list_; }

  // The process-wide drawing objects of the editor's parts (the piece
  // buttons' font, the cell adjuster and number box); the main frame calls
  // it at teardown while the device is still there.
  static void ReleaseSharedResources();

  // Own size change: the piece panel keeps to the bottom-right corner and
  // the list fills the space above it.
  EventResult On_Size(const ComponentPtr& source) override;
  // Msg_UpdateParam: the board and the piece panel show the new state.
  EventResult On_Message(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
  // Tells the frame so its view menu marks the window's state.
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;
  // A move makes the mover's evaluation set current: the editor is drawn
  // again when that is another set than the one it shows.
  void FollowGame() override;

 private:
  std::weak_ptr<const void> shownSet_;
  std::shared_ptr<PieceSelectForm> pieces_;
  std::shared_ptr<PiecePropaty> propaty_;
  std::shared_ptr<ValuesForm> values_;
  std::shared_ptr<ParameterListComp> list_;
};

}  // namespace OVV
