/*
 * Builds the controls for one search record and moves values both ways between them and the search
 * list's current set. Refresh copies the record into the controls. On_ValueChanged finds which
 * control sent a change, stores it in the record and broadcasts Msg_UpdateParam, whereupon an
 * owner may call Refresh again. That round trip happens while a person is still typing, which is
 * why ShowField compares before it rewrites a box. CurrentRecord is looked up afresh each time, so
 * a change of set needs no bookkeeping here.
 */
#include "gui/editors/OVV_SearchPropatyForm.h"

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Selector.h"
#include "gui/editors/OVV_EditorSupport.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/params/OVV_ParameterListManager.h"

namespace OVV {

using VTR::Core::Factory;
using VTR::GUC::CaptionNumBox;
using VTR::GUC::CaptionSelector;

namespace {

constexpr float kMargin = kEditorMargin;

// What a box's value becomes in the record.
double AsStoredDecimal(double value) { return static_cast<float>(value); }
// Goes through the same TruncateToInt as On_ValueChanged, so that ShowField's comparison agrees
// with what was stored.
double AsStoredInt(double value) { return TruncateToInt(value); }

// Shows the record's value in the box, unless the person is typing in that
// box and what is typed is what the record holds: rewriting the text there
// would move the caret under their fingers (typing 12 would give 21).
void ShowField(CaptionNumBox& box, double stored, double (*asStored)(double)) {
  const auto numBox = box.GetNumBox();
  // Focus lies on the inner number box, not on the captioned box around it.
  const bool typing = numBox && VTR::GUC::Component::GetFocus() == numBox;
  // Compares after conversion, not the raw number. A typed 2.7 in a depth box is stored as 2 and
  // still counts as equal; likewise 0.1 matches its single-precision value, which differs slightly
  // from the double.
  if (typing && asStored(box.GetValue()) == stored) return;
  box.SetValue(stored, false);
}

}  // namespace

SearchPropatyForm::SearchPropatyForm(const ComponentPtr& parent, const PointF& position, const PointF& size)
    : Container(parent, position, size) {
  SetDrawFrame(true);
  const ComponentPtr self = GetSelf();

  mode_ = Factory<CaptionSelector>::Create(self, PointF(kMargin, kMargin), VTR::Core::String(L"探索モード"), -100.0f,
                                           150.0f, VTR::Core::String(L"探索モードを選択します。"));
  mode_->AddItem(L"全幅探索");
  mode_->AddItem(L"シミュレーション");

  // One parameter block serves all rows; only the mode changes on the way, from decimal to integer
  // before the depth rows.
  CaptionNumBox::Param p;
  p.parent = self;
  p.captionWidth = -1;
  p.boxWidth = 80;
  p.mode = VTR::GUC::NumBoxDecimal;
  // The numbers are the lower limit, the upper limit and the starting value. Each row is given the
  // control above it, so the order of these calls is the order on screen.
  weight_ = AddNumberRow(p, mode_, L"重み係数", 1.0, 10.0, 2.0,
                         L"シミュレーション時、評価値が1.0差時の重み倍率を設定します。");
  // From the first refresh on the weight shows three decimals; the priority
  // box keeps the general form.
  weight_->GetNumBox()->SetDigits(3);
  priority_ = AddNumberRow(
      p, weight_, L"優先度補正", 0.1, 1.0, 0.75,
      L"シミュレーションを行う差し手の重み補正係数\nを指定します。シミュレーションした指し手の\n優先度を下げるために使"
      L"われます。\n指定範囲は0.1～1.0になり、1.0で無効になります。");

  p.mode = VTR::GUC::NumBoxInteger;
  initialDepth_ = AddNumberRow(
      p, priority_, L"初期探索深度", 1, 15, 3,
      L"最初に探索を行う深さを設定します。\n探索スレッド数に応じて初期探索深度を１つ\nずつずらすと探索効率が良くなりま"
      L"す。");
  quiescence_ = AddNumberRow(
      p, initialDepth_, L"静止探索最大深度", 0, 15, 7,
      L"静止探索の最大探索深度を設定します。現在\n実装されているものは、取り合いにおける同一\n座標の追探索となります。"
      L"範囲は0～15。\n0を指定すると無効になります。");
  research_ = AddNumberRow(p, quiescence_, L"再探索加算深度", 1, 16, 1, L"再探索を行う際に加算する深さを指定します。");

  // Replaces the starting values with the current set's. If no set is current they stay as they
  // are.
  Refresh();
  FitToContent(PointF(kMargin, kMargin), false);
}

SearchPropatyForm::~SearchPropatyForm() = default;

OV::SearchParamV2* SearchPropatyForm::CurrentRecord() {
  // The cast gives null both for no current set and for a set of another type. The returned
  // pointer leads into the set and does not keep it alive, so use it at once and do not store it.
  const auto set = std::dynamic_pointer_cast<SearchParamManager>(SearchParamListManager::GetInstance()->GetCurrent());
  return set ? &set->Record() : nullptr;
}

void SearchPropatyForm::Refresh() {
  const OV::SearchParamV2* record = CurrentRecord();
  // research_ is the last control made, so once it exists the other boxes do too.
  if (!record || !mode_ || !research_) return;
  mode_->SetSelected(record->searchMode);
  ShowField(*weight_, record->weightCoefficient, AsStoredDecimal);
  ShowField(*priority_, record->priorityCorrection, AsStoredDecimal);
  ShowField(*initialDepth_, record->initialDepth, AsStoredInt);
  ShowField(*quiescence_, record->quiescenceDepth, AsStoredInt);
  ShowField(*research_, record->researchDepth, AsStoredInt);
}

SearchPropatyForm::EventResult SearchPropatyForm::On_ValueChanged(const ComponentPtr& source, std::uint32_t message,
                                                                  WPARAM wParam, LPARAM lParam) {
  OV::SearchParamV2* record = CurrentRecord();
  bool changed = false;
  if (record && message == VTR::GUC::GucMessage::ValueChanged && source) {
    const auto box = std::dynamic_pointer_cast<CaptionNumBox>(source);
    const double value = box ? box->GetValue() : 0.0;
    // Assumed true for the chain below; the final else takes it back when the sender is none of
    // the five boxes.
    changed = true;
    // The two doubles are kept at single precision, as the engine reads them.
    if (source == weight_) {
      record->weightCoefficient = AsStoredDecimal(value);
    } else if (source == priority_) {
      record->priorityCorrection = AsStoredDecimal(value);
    } else if (source == initialDepth_) {
      // Cuts off the fraction: 3.9 is stored as 3.
      record->initialDepth = TruncateToInt(value);
    } else if (source == quiescence_) {
      record->quiescenceDepth = TruncateToInt(value);
    } else if (source == research_) {
      record->researchDepth = TruncateToInt(value);
    } else {
      changed = false;
    }
  } else if (record && message == VTR::GUC::GucMessage::SelectorChanged) {
    // This message comes from the selector inside the captioned control, hence GetSelector().
    // wParam carries the chosen index.
    if (mode_ && source == mode_->GetSelector()) record->searchMode = static_cast<std::int32_t>(wParam);
    changed = true;
  }
  // Sent only after the record is written, because owners respond by reading the record back into
  // the controls.
  if (changed) BroadcastMessage(GetSelf(), Msg_UpdateParam, 0, 0, VTR::GUC::kRelationOwner);
  return Container::OnMessage(source, message, wParam, lParam);
}

SearchPropatyForm::EventResult SearchPropatyForm::OnMessage(const ComponentPtr& source, std::uint32_t message,
                                                            WPARAM wParam, LPARAM lParam) {
  return On_ValueChanged(source, message, wParam, lParam);
}

}  // namespace OVV
