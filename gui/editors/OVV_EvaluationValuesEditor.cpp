/*
 * Assembles the evaluation window from four parts placed left to right and keeps them laid out and
 * up to date. The parts are not wired to each other here: the choice of set, piece and levels
 * lives in EvaluationEditManager. An update message redraws the board and refreshes the panel,
 * while FollowGame compares the manager's current set with the one last remembered and redraws
 * only on a difference.
 */
#include "gui/editors/OVV_EvaluationValuesEditor.h"

#include <algorithm>

#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_State.h"
#include "gui/editors/OVV_BoxValueForm.h"
#include "gui/editors/OVV_EditorSupport.h"
#include "gui/editors/OVV_ParameterListComp.h"
#include "gui/editors/OVV_PiecePropaty.h"
#include "gui/editors/OVV_PieceSelectForm.h"
#include "gui/editors/OVV_ValuesForm.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/params/OVV_ParameterListManager.h"

namespace OVV {

using VTR::GUC::PointF;
using VTR::GUC::RectF;

namespace {
constexpr float kMargin = kEditorMargin;
constexpr float kPanelWidth = 100.0f;
}  // namespace

EvaluationValuesEditor::EvaluationValuesEditor(const ComponentPtr& parent, const PointF& position, const PointF& size,
                                               std::shared_ptr<ImageStore> images)
    : BasicWindow(parent, position, size) {
  SetTitle(L"評価設定");
  SetUserID("SettingWindow");
  const ComponentPtr content = GetContentTarget();
  // The order of creation is fixed by the layout: the selector is placed from the board's
  // rectangle, the panel from the selector's, and the list from the panel's.
  values_ = VTR::Core::Factory<ValuesForm>::Create(content, PointF(kMargin, kMargin),
                                                   VTR::Core::Point2<std::int16_t>(9, 9), images);
  values_->RedrawAll();
  pieces_ =
      VTR::Core::Factory<PieceSelectForm>::Create(content, PointF(values_->GetRect().z + kMargin, kMargin), images);
  const RectF pieces = pieces_->GetRect();
  propaty_ = VTR::Core::Factory<PiecePropaty>::Create(content, PointF(pieces.z + kMargin, 0), kPanelWidth);
  // The panel's height is known only once it is built, so it is created at the top and then moved
  // until its bottom meets the selector's.
  propaty_->SetPosition(PointF(pieces.z + kMargin, pieces.w - propaty_->GetSize().y));
  const RectF panel = propaty_->GetRect();
  // The 8 is two margins: with the panel's top at 300 the list runs from 4 to 296, leaving 4 above
  // and below it.
  list_ = VTR::Core::Factory<ParameterListComp>::Create(
      content, PointF(panel.x, kMargin), PointF(panel.z - panel.x, panel.y - 8), EvaluationEditManager::GetInstance());
  // The content, then the window, fit the children with the margin.
  FitWindowToContent(*this, kMargin, false);
  propaty_->Refresh();
  // Remembering the set here keeps the first FollowGame from redrawing when the set is still the
  // same.
  shownSet_ = EvaluationEditManager::GetInstance()->GetCurrentEvaluation();
}

void EvaluationValuesEditor::FollowGame() {
  const std::shared_ptr<const void> current = EvaluationEditManager::GetInstance()->GetCurrentEvaluation();
  // The weak pointer does not keep a removed set alive. Once that set is gone it yields null, so a
  // new set at the same address is not mistaken for it.
  if (current == shownSet_.lock()) return;
  shownSet_ = current;
  if (propaty_) propaty_->Refresh();
  RedrawSubtree();
}

EvaluationValuesEditor::~EvaluationValuesEditor() = default;

void EvaluationValuesEditor::ReleaseSharedResources() {
  PieceSelectForm::ReleaseSharedFont();
  BoxValueForm::ReleaseSharedControls();
}

VTR::GUC::EventResult EvaluationValuesEditor::On_Size(const ComponentPtr& source) {
  // Until all four parts exist there is nothing to lay out, and only the basic window's handling
  // runs.
  if (source.get() == this && propaty_ && list_ && values_ && pieces_) {
    const RectF client = GetClientRect();
    // A window smaller than the board scrolls its content: the right column
    // keeps the room it was built with (the list above the panel, the
    // panel's bottom level with the selector's) instead of pressing the
    // list into a sliver above a panel pushed up over it.
    const float built = std::max(values_->GetRect().w, pieces_->GetRect().w) + kMargin;
    const float w = std::max(client.z - client.x, propaty_->GetRect().x + kPanelWidth + kMargin);
    const float h = std::max(client.w - client.y, built);
    RectF panel = propaty_->GetRect();
    // The panel keeps its height and moves as a whole. With h at 480 and a height of 120 it spans
    // 356 to 476, and the list then ends at 352.
    const float height = panel.w - panel.y;
    propaty_->SetRect(RectF(panel.x, h - height - kMargin, w - kMargin, h - kMargin), 2 | 4 | 8);
    // The list depends on the panel's new top, so the panel must be placed first and its rectangle
    // read again.
    panel = propaty_->GetRect();
    list_->SetRect(RectF(0, 0, w - kMargin, panel.y - kMargin), 4 | 8);
  }
  return BasicWindow::On_Size(source);
}

VTR::GUC::EventResult EvaluationValuesEditor::On_Message(const ComponentPtr& source, std::uint32_t message,
                                                         WPARAM wParam, LPARAM lParam) {
  if (message == Msg_UpdateParam) {
    if (values_) values_->RedrawAll();
    if (propaty_) propaty_->Refresh();
    return VTR::GUC::kEventConsumed;
  }
  return BasicWindow::On_Message(source, message, wParam, lParam);
}

VTR::GUC::EventResult EvaluationValuesEditor::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  if (source.get() == this) PostToWindow(Msg_CheckMenu, MID_View_Window_Evaluate, visible ? 1 : 0);
  return BasicWindow::OnVisibleChanged(source, visible);
}

}  // namespace OVV
