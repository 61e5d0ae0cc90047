/*
 * Edits the current AI parameter set through a form on the left and a list of the sets on the
 * right. Choosing a row in the list makes that set current, and Refresh then copies its record
 * into the controls. In the other direction, On_ValueChanged finds out which control sent a
 * message and writes that one value straight into the record, with no separate apply step. The
 * evaluation and per-thread search choices are held in the record as names of sets that other
 * managers own. list_ is created last, and the handlers do nothing to the record until it exists.
 */
#include "gui/editors/OVV_AIParameterWindow.h"

#include <algorithm>
#include <limits>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_Selector.h"
#include "gui/editors/OVV_EditorSupport.h"
#include "gui/editors/OVV_ParameterListComp.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/params/OVV_ParameterListManager.h"

namespace OVV {

using VTR::Core::Factory;
using VTR::GUC::ActiveSelector;
using VTR::GUC::CaptionNumBox;
using VTR::GUC::CaptionSelector;

namespace {

constexpr float kMargin = kEditorMargin;
constexpr float kRowGap = 1.0f;
constexpr float kThreadRowMargin = 2.0f;
constexpr float kSelectorWidth = 150.0f;
constexpr std::int64_t kMinuteMs = 60000;

const wchar_t kThinkTimeHelp[] =
    L"最大思考時間を指定します。\nこの設定時間もしくは最大シミュレーション数を\n超えた場合に探索が強制終了され差し手が"
    L"決定されます。";

}  // namespace

AIParameterWindow::AIParameterWindow(const ComponentPtr& owner, const PointF& position, const PointF& size)
    : BasicWindow(owner, position, size) {
  SetTitle(L"ＡＩパラメタ");
  // No menu entry can bring the window back, so it cannot be closed.
  if (const auto& close = GetCloseButton()) close->SetVisible(false);
  const ComponentPtr content = GetContentTarget();
  form_ = Factory<VTR::GUC::Container>::Create(content, PointF(kMargin, kMargin), PointF(-1, -1));
  form_->SetDrawFrame(true);

  // One Param serves the number rows: the parent is set once, while widths and mode change between
  // rows, so the order of these assignments and calls matters.
  CaptionNumBox::Param p;
  p.parent = form_;
  p.captionWidth = -1;
  p.boxWidth = 80;
  p.mode = VTR::GUC::NumBoxDecimal;
  scoreWidth_ = AddNumberRow(
      p, nullptr, L"指し手選択得点幅", 0, 100, 1.0,
      L"指し手の候補数を、最善手からの得点で指定します。最終的に候補手となる個数は、指し手指し手選択最大数との両方の条"
      L"件を満たす個数となります。");
  candidates_ = AddNumberRow(
      p, scoreWidth_, L"指し手選択最大数", 0, 100, 1.0,
      L"指し手の候補数の最大個数を指定します。\n最終的に候補手となる個数は、指し手選択得点幅との両方の条件を満たす個数"
      L"となります。");
  weight_ =
      AddNumberRow(p, candidates_, L"指し手選択重み係数", 0, 100, 1.0, L"指し手の候補選択の重み係数を指定します。");

  const auto timeHeading = Factory<VTR::GUC::Label>::Create(
      form_, RowBelow(weight_), PointF(-1, -1), VTR::Core::String(L"最大思考時間"), VTR::GUC::kAlignLeftMiddle);

  p.captionWidth = 4;
  p.boxWidth = -30;
  p.mode = VTR::GUC::NumBoxInteger;
  minutes_ = AddNumberRow(p, timeHeading, L"分", 0, kMaxMinutes, 0, kThinkTimeHelp);

  // Beside the minutes, not below them.
  p.position = PointF(minutes_->GetRect().z + kMargin, minutes_->GetRect().y);
  // This box is created directly from p with the position just set, whereas the other number rows
  // are placed by the control handed to AddNumberRow.
  p.caption = L"ミリ秒";
  p.captionWidth = 20;
  p.boxWidth = -60;
  p.minimum = 0;
  p.maximum = kMaxMilliseconds;
  p.value = 30000;
  milliseconds_ = Factory<CaptionNumBox>::Create(p);

  p.captionWidth = -1;
  p.boxWidth = 100;
  simulations_ = AddNumberRow(
      p, milliseconds_, L"最大シミュレーション数", 1, 10000000, 10000,
      L"最大局面評価数を指定します。\n最大局面評価数もしくは最大思考時間を\n超えた場合に探索が強制終了され、差し手が決"
      L"定されます。");

  evaluation_ = Factory<CaptionSelector>::Create(form_, RowBelow(simulations_), VTR::Core::String(L"評価パラメタ"),
                                                 -kSelectorWidth, kSelectorWidth,
                                                 VTR::Core::String(L"使用する評価パラメタを選択します。"));
  threadCount_ =
      Factory<CaptionSelector>::Create(form_, RowBelow(evaluation_), VTR::Core::String(L"スレッド数"), -kSelectorWidth,
                                       kSelectorWidth, VTR::Core::String(L"同時に実行するスレッド数を指定します。"));
  // Item index i stands for i + 1 threads; Refresh and On_ValueChanged convert by that offset.
  for (int i = 1; i <= kThreadRows; ++i) threadCount_->AddItem(VTR::Core::String::FromInt(i));

  threadHeading_ = Factory<VTR::GUC::Label>::Create(
      form_, RowBelow(threadCount_), PointF(-1, -1), VTR::Core::String(L"関連付ける探索パラメタ"),
      VTR::GUC::kAlignLeftMiddle, VTR::Core::String(L"各スレッドで使用する探索パラメタを選択します。"));
  float y = threadHeading_->GetRect().w + kRowGap;
  // The selectors for the largest thread count are made and stacked once. Later changes only show
  // or hide them, so a row keeps its place.
  for (auto& selector : threads_) {
    selector = Factory<ActiveSelector>::Create(form_, PointF(kMargin, y), kSelectorWidth);
    selector->SetVisible(false);
    y = selector->GetRect().w + kRowGap;
  }
  threads_[0]->SetVisible(true);
  form_->FitToContent(PointF(kMargin, kMargin), false);

  // The list starts 2 to the right of the form's right edge, so the form has to be fitted to its
  // content before this.
  list_ = Factory<ParameterListComp>::Create(content, PointF(form_->GetRect().z + 2, kMargin), PointF(100, 100),
                                             AIParamListManager::GetInstance());
  // The list has made a set current by now: show it, not the boxes' first
  // values, and fit the window to the thread rows it uses.
  Refresh();
  FitWindowToContent(*this, kMargin, false);
}

AIParameterWindow::~AIParameterWindow() = default;

// Null when no set is current or the current one is not an AI_ParamManager. The pointer leads into
// the manager's current set, so fetch it again after a selection instead of keeping it.
OV::AI_Param* AIParameterWindow::CurrentRecord() {
  const auto set = std::dynamic_pointer_cast<AI_ParamManager>(AIParamListManager::GetInstance()->GetCurrent());
  return set ? &set->Record() : nullptr;
}

// Loads the controls from the current record, and leaves them as they are when there is no record
// or the list is not made yet.
void AIParameterWindow::Refresh() {
  const OV::AI_Param* record = CurrentRecord();
  if (!record || !list_) return;
  scoreWidth_->SetValue(record->selectMargin, false);
  candidates_->SetValue(record->selectMaxCount, false);
  simulations_->SetValue(record->maxSimulations, false);
  const std::int32_t think = record->maxThinkMs;
  // The stored time is one number of milliseconds split over two boxes: 90500 shows as 1 minute
  // (90500 / 60000) and 30500 milliseconds (90500 % 60000).
  milliseconds_->SetValue(static_cast<double>(think % kMinuteMs), false);
  minutes_->SetValue(static_cast<double>(think / kMinuteMs), false);
  weight_->SetValue(record->selectWeight, false);

  if (const auto selector = evaluation_->GetSelector())
    FillSetNames(*selector, *EvaluationEditManager::GetInstance(), std::string(record->EvaluationName()));
  // The selector counts from 0, so a thread count of 4 selects item 3.
  threadCount_->SetSelected(record->threadCount - 1);
  ShowThreadRows(record->threadCount);
  const auto searchSets = SearchParamListManager::GetInstance();
  for (int i = 0; i < kThreadRows; ++i) FillSetNames(*threads_[i], *searchSets, std::string(record->SearchName(i)));
}

// Shows the first n thread selectors and refits the form around them. The clamp affects only the
// display: a count above kThreadRows shows all the rows, and the record keeps its own value.
void AIParameterWindow::ShowThreadRows(int n) {
  const int shown = std::clamp(n, 0, kThreadRows);
  for (int i = 0; i < kThreadRows; ++i)
    if (threads_[i]) threads_[i]->SetVisible(i < shown);
  if (form_) form_->FitToContent(PointF(kThreadRowMargin, kThreadRowMargin), false);
}

void AIParameterWindow::StoreEvaluationName(OV::AI_Param& record) {
  const auto selector = evaluation_->GetSelector();
  if (!selector) return;
  // SetEvaluationName can refuse a name. The selector is then put back to the name in the record,
  // so that the form does not show a choice that was not stored.
  if (!record.SetEvaluationName(ChosenSetName(*selector)))
    ChooseSetName(*selector, std::string(record.EvaluationName()));
}

// Same fallback as for the evaluation name, but for one thread's slot; thread must be a valid
// index into threads_.
void AIParameterWindow::StoreSearchName(OV::AI_Param& record, int thread) {
  ActiveSelector& selector = *threads_[thread];
  if (!record.SetSearchName(thread, ChosenSetName(selector)))
    ChooseSetName(selector, std::string(record.SearchName(thread)));
}

AIParameterWindow::EventResult AIParameterWindow::On_ValueChanged(const ComponentPtr& source, std::uint32_t message,
                                                                  WPARAM wParam, LPARAM lParam) {
  OV::AI_Param* record = CurrentRecord();
  // The list_ test also covers construction: a value message sent while the boxes are being made
  // finds list_ null and cannot overwrite the record with their first values.
  if (message == VTR::GUC::GucMessage::ValueChanged && record && source && list_) {
    bool stored = true;
    if (source == weight_) {
      record->selectWeight = static_cast<float>(weight_->GetValue());
    } else if (source == simulations_) {
      record->maxSimulations = TruncateToInt(simulations_->GetValue());
    } else if (source == minutes_ || source == milliseconds_) {
      // Both boxes are read whichever changed; a sum past the int is held
      // at its end.
      const std::int64_t ms = static_cast<std::int64_t>(TruncateToInt(minutes_->GetValue())) * kMinuteMs +
                              TruncateToInt(milliseconds_->GetValue());
      // The sum is formed in 64 bits, so the product cannot overflow before the clamp. 35791
      // minutes and 23647 milliseconds give exactly 2147483647, the largest value the field holds;
      // one more millisecond is cut back to it.
      record->maxThinkMs = static_cast<std::int32_t>(std::clamp<std::int64_t>(
          ms, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    } else if (source == scoreWidth_) {
      record->selectMargin = static_cast<float>(scoreWidth_->GetValue());
    } else if (source == candidates_) {
      record->selectMaxCount = TruncateToInt(candidates_->GetValue());
    } else {
      // A value change from some other control leaves the record alone, and so nothing is
      // broadcast for it.
      stored = false;
    }
    if (stored) BroadcastMessage(GetSelf(), Msg_UpdateParam, 0, 0, VTR::GUC::kRelationOwner);
  } else if (message == VTR::GUC::GucMessage::SelectorChanged && record && source && list_) {
    // Only a control inside the captioned selector counts. A message whose source is evaluation_
    // itself matches no branch here, and the same goes for threadCount_ below.
    if (source->IsSelfOrAncestor(evaluation_, VTR::GUC::kRelationParent) && source != evaluation_) {
      StoreEvaluationName(*record);
    } else if (source->IsSelfOrAncestor(threadCount_, VTR::GUC::kRelationParent) && source != threadCount_) {
      // wParam is taken as the chosen item's index: item 0 means one thread.
      record->threadCount = static_cast<std::int32_t>(wParam) + 1;
      ShowThreadRows(record->threadCount);
    } else {
      for (int i = 0; i < kThreadRows; ++i) {
        // The thread selectors have no caption wrapper, so the source is compared directly, and
        // its index is the thread whose search name changes.
        if (source == threads_[i]) {
          StoreSearchName(*record, i);
          break;
        }
      }
    }
  } else if (message == VTR::GUC::GucMessage::ListSelectionChanged && list_ && source &&
             source->IsSelfOrAncestor(list_, VTR::GUC::kRelationParent)) {
    if (const auto& box = list_->GetListBox()) {
      // The row's text is the key by which the manager finds the set. With no current row the
      // selection stays as it was, and Refresh shows the same set again.
      if (const ComponentPtr row = box->GetCurrent())
        AIParamListManager::GetInstance()->SelectByWideName(ParameterListComp::RowText(row));
    }
    Refresh();
  }
  // The base class gets the message whether or not a branch above handled it.
  return BasicWindow::On_Message(source, message, wParam, lParam);
}

AIParameterWindow::EventResult AIParameterWindow::On_Message(const ComponentPtr& source, std::uint32_t message,
                                                             WPARAM wParam, LPARAM lParam) {
  return On_ValueChanged(source, message, wParam, lParam);
}

AIParameterWindow::EventResult AIParameterWindow::On_Resize(const ComponentPtr& source) {
  // The base On_Size is called by its qualified name; a plain On_Size would come back here through
  // the override below and never end.
  const EventResult result = BasicWindow::On_Size(source);
  // Size events from other sources also pass through here; only the window's own one stretches the
  // form and the list, once both exist.
  if (source.get() == this && form_ && list_) StretchFormAndList(*this, *form_, *list_);
  return result;
}

AIParameterWindow::EventResult AIParameterWindow::On_Size(const ComponentPtr& source) { return On_Resize(source); }

}  // namespace OVV
