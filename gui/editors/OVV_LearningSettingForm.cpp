/*
 * Builds and runs a settings window for self-play learning, and passes what the user enters on to
 * the objects that use it. Number boxes feed the evaluation list through their change messages,
 * the AI selectors write names into the game manager's player records, and the side choice is kept
 * in a field for others to read. The other way round, each redraw copies the finished-game
 * counters from the evaluation list into the window. The constructor has to finish before those
 * counters are touched, which the class level signals. Start and stop are handed to the main frame
 * as messages.
 */
#include "gui/editors/OVV_LearningSettingForm.h"

#include <string>

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Selector.h"
#include "guc/VTR_GUC_State.h"
#include "gui/editors/OVV_EditorSupport.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"

namespace OVV {

namespace {

using VTR::Core::Factory;
using VTR::GUC::Button;
using VTR::GUC::ButtonKind;
using VTR::GUC::ButtonState;
using VTR::GUC::CaptionMessage;
using VTR::GUC::CaptionNumBox;
using VTR::GUC::CaptionSelector;
using VTR::GUC::ComponentPtr;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

// Shown to the user as part of the three hints; nothing here computes with it. The loser's formula
// undoes the winner's: with A=2, M=1.5 and R=1, X=100 becomes (100+2)*1.5 = 153 for a winner, and
// 153/1.5-2 gives 100 again. At R=0 both leave X unchanged.
constexpr wchar_t kFormula[] =
    L"新しい評価値は以下の計算式で求められます。\n元の値[X] 加算値[A] 乗算値[M] 補正率[R]\n"
    L"勝者：(X + A * R) * ((M - 1) * R + 1)\n敗者：X / ((M - 1) * R + 1) - A * R";

// Whether the event's source is the control or lies inside it.
bool From(const ComponentPtr& control, const ComponentPtr& source) {
  // A null control or source gives false, so a message that arrives before a box exists matches
  // nothing.
  return control && source && (control == source || control->IsAncestorOf(source));
}

// An empty string stands for "nothing chosen", which covers both a missing selector and a negative
// index. RefreshAIList relies on this to tell whether there is a choice to restore.
std::wstring ChosenText(const std::shared_ptr<CaptionSelector>& selector) {
  if (!selector || selector->GetSelected() < 0) return {};
  return selector->SelectedText().Str();
}

std::wstring CountText(std::int32_t n) { return std::to_wstring(n); }

}  // namespace

// Each control is placed below the one before it, so the order of creation fixes the vertical
// order. Layout later moves only the left and right edges.
LearningSettingForm::LearningSettingForm(const ComponentPtr& owner, const PointF& position, const PointF& size)
    : BasicWindow(owner, position, size) {
  side_ = 3;
  SetTitle(L"強化学習");
  const ComponentPtr content = GetContentTarget();
  const float unit = VTR::GUC::GetUnitHeight();

  start_ = Factory<Button>::Create(content, PointF(kMargin, kMargin), PointF(100, unit), L"開始", ButtonKind::Push);
  // Starts on top of the start button; the first layout puts it beside it.
  stop_ = std::dynamic_pointer_cast<Button>(start_->Clone(content, PointF(0, 0)));
  stop_->SetText(L"停止");

  // Placed below the stop button, which still covers the start button here, so this row clears
  // both.
  sideSelector_ = Factory<CaptionSelector>::Create(content, RowBelow(stop_), L"学習手番選択", 100.0f, 50.0f);
  for (const wchar_t* entry : {L"先後両方", L"先手のみ", L"後手のみ"}) sideSelector_->AddItem(entry);
  // Entry 0 is "both", which matches side_ = 3 set above.
  sideSelector_->SetSelected(0);

  saveRecord_ =
      Factory<Button>::Create(content, RowBelow(sideSelector_), PointF(-1, -1), L"棋譜保存", ButtonKind::AutoCheck,
                              L"棋譜を保存する場合、チェックを入れます。\nlog/learning/に保存されます。");
  saveRecord_->SetState(ButtonState(true));

  CaptionNumBox::Param param;
  param.parent = content;
  param.captionWidth = 140;
  param.boxWidth = 80;
  param.mode = VTR::GUC::NumBoxDecimal;
  // The three boxes share one param, captured by reference, so they get the same parent, widths
  // and decimal mode and differ only in what is passed here.
  const auto makeBox = [&](const ComponentPtr& above, const wchar_t* caption, double minimum, double maximum,
                           double value, const std::wstring& hint) {
    return AddNumberRow(param, above, caption, minimum, maximum, value, hint.c_str());
  };
  append_ = makeBox(saveRecord_, L"加算値[A](0.0-10.0)", kAppendMin, kAppendMax, LearningKeysHolder::kInitialAppend,
                    std::wstring(L"勝者局面に加算する値を指定します。\n") + kFormula);
  multiply_ = makeBox(append_, L"乗算値[M](1.0-2.0)", kMultiplyMin, kMultiplyMax, LearningKeysHolder::kInitialMultiply,
                      std::wstring(L"勝者局面に乗算する値を指定します。\n") + kFormula);
  // Per its hint, the correction rate R is 1.0 at the resignation position and is multiplied by
  // this value for each move back: with 0.5 it runs 1.0, 0.5, 0.25.
  decay_ =
      makeBox(multiply_, L"減衰率(1.0-0.1)", kDecayMin, kDecayMax, LearningKeysHolder::kInitialDecay,
              std::wstring(L"補正率の減衰率を指定します。\n補正率は投了局面を1.0とし、１手戻る毎に減衰率が乗算されま"
                           L"す。\n") +
                  kFormula);

  firstAI_ = Factory<CaptionSelector>::Create(content, RowBelow(decay_), L"先手AI", 55.0f, 100.0f);
  secondAI_ = Factory<CaptionSelector>::Create(content, RowBelow(firstAI_), L"後手AI", 55.0f, 100.0f);

  games_ = Factory<CaptionMessage>::Create(content, RowBelow(secondAI_), L"対局数", L"0", 100.0f, 80.0f);
  // A clone is offset from the control it is cloned from, so cloning each counter from the
  // previous one with the same step stacks them. With a height of 20 they sit 20, 40 and 60 below
  // the first.
  const PointF step(0, games_->GetSize().y);
  firstWins_ = std::dynamic_pointer_cast<CaptionMessage>(games_->Clone(content, step));
  firstWins_->SetCaption(L"先手勝利数");
  secondWins_ = std::dynamic_pointer_cast<CaptionMessage>(firstWins_->Clone(content, step));
  secondWins_->SetCaption(L"後手勝利数");
  draws_ = std::dynamic_pointer_cast<CaptionMessage>(secondWins_->Clone(content, step));
  draws_->SetCaption(L"引き分け数");

  // The window takes the size of its content, which lies below the caption
  // inside the frame.
  content->FitToContent(PointF(5, 5), false);
  // Content size plus a frame on both sides, the caption on top and one margin. With an inner size
  // of 210 x 300, a frame of 3 and a caption of 20, the window becomes 220 x 330.
  const PointF inner = content->GetSize();
  const float frame = GetFrameWidth();
  SetSize(PointF(inner.x + 2 * frame + kMargin, inner.y + 2 * frame + VTR::GUC::GetCaptionHeight() + kMargin));
  if (const auto box = GetContentContainer()) Layout(box->GetSize());

  // The learning update reads the evaluation list's values: it starts with
  // the ones shown here, not with its own.
  const auto list = EvaluationEditManager::GetInstance();
  list->SetLearningAppend(static_cast<float>(append_->GetValue()));
  list->SetLearningMultiply(static_cast<float>(multiply_->GetValue()));
  list->SetLearningDecay(static_cast<float>(decay_->GetValue()));

  // Built: Update fills the counters from now on.
  SetClassLevel(VTR::GUC::ClassLevel5);
}

LearningSettingForm::~LearningSettingForm() = default;

std::string LearningSettingForm::GetAIName(int side) const {
  return VTR::Core::WideToUtf8(ChosenText(side == 0 ? firstAI_ : secondAI_));
}

bool LearningSettingForm::IsSaveRecordChecked() const { return saveRecord_ && saveRecord_->GetState().IsChecked(); }

// Without a box these getters give 0.0, which lies below the minimum of each of the three ranges.
double LearningSettingForm::GetAppendValue() const { return append_ ? append_->GetValue() : 0.0; }
double LearningSettingForm::GetMultiplyValue() const { return multiply_ ? multiply_->GetValue() : 0.0; }
double LearningSettingForm::GetDecayValue() const { return decay_ ? decay_->GetValue() : 0.0; }

// The evaluation list is not written here. The notification comes back as ValueChanged, and
// On_ValueChanged copies the box's value to the list, so dropping the true would leave the list on
// the old value.
void LearningSettingForm::SetAppendValue(double value) {
  if (append_) append_->SetValue(value, true);
}
void LearningSettingForm::SetMultiplyValue(double value) {
  if (multiply_) multiply_->SetValue(value, true);
}
void LearningSettingForm::SetDecayValue(double value) {
  if (decay_) decay_->SetValue(value, true);
}

void LearningSettingForm::SetSaveRecordCheck(bool checked) {
  if (!saveRecord_) return;
  saveRecord_->SetState(ButtonState(checked));
  saveRecord_->Redraw();
}

void LearningSettingForm::RefreshAIList() {
  if (!firstAI_ || !secondAI_) return;
  // Both names are read before the clearing below, which would lose them.
  const std::wstring first = ChosenText(firstAI_);
  const std::wstring second = ChosenText(secondAI_);
  firstAI_->Clear();
  secondAI_->Clear();
  // Both selectors are filled in the same pass, so an index means the same AI set in either of
  // them.
  for (const auto& [name, set] : AIParamListManager::GetInstance()->GetSets()) {
    const std::wstring wide = VTR::Core::Utf8ToWide(name);
    firstAI_->AddItem(wide.c_str());
    secondAI_->AddItem(wide.c_str());
  }
  // Adding chose the first entry: only a name chosen before stays chosen.
  firstAI_->SetSelected(-1);
  secondAI_->SetSelected(-1);
  if (!first.empty()) firstAI_->SelectText(first.c_str());
  if (!second.empty()) secondAI_->SelectText(second.c_str());
  firstAI_->Redraw();
  secondAI_->Redraw();
}

void LearningSettingForm::SetPlayerAIName(int side, const std::wstring& name) {
  GameManager::GetInstance()->GetPlayer(side).SetAIName(VTR::Core::WideToUtf8(name));
}

void LearningSettingForm::Update() {
  // Called by its qualified name because Redraw is overridden to call Update; a plain Redraw()
  // would recurse without end.
  BasicWindow::Redraw();
  // A nested call, caused by a counter's own redraw, still gets the base redraw above but stops
  // here instead of setting the texts again.
  if (GetClassLevel() < VTR::GUC::ClassLevel5 || updating_) return;
  updating_ = true;
  const auto list = EvaluationEditManager::GetInstance();
  if (games_) games_->GetMessage()->SetText(CountText(list->GetGameCount()).c_str());
  if (firstWins_) firstWins_->GetMessage()->SetText(CountText(list->GetFirstWins()).c_str());
  if (secondWins_) secondWins_->GetMessage()->SetText(CountText(list->GetSecondWins()).c_str());
  if (draws_) draws_->GetMessage()->SetText(CountText(list->GetDraws()).c_str());
  updating_ = false;
}

void LearningSettingForm::Layout(const PointF& size) {
  const float w = size.x;
  const auto edges = [](const ComponentPtr& c, float left, float right) {
    // The mask 1 | 4 applies the left and right edges only, so the zeros given for top and bottom
    // are not used and each row keeps its height.
    if (c) c->SetRect(RectF(left, 0, right, 0), 1 | 4);
  };
  // The two buttons share the row with a gap of 4 in the middle. For a width of 200, start spans 4
  // to 98 and stop 102 to 196, while the rows below span 4 to 196.
  edges(start_, kMargin, w * 0.5f - 2);
  edges(stop_, w * 0.5f + 2, w - kMargin);
  for (const ComponentPtr& c :
       {ComponentPtr(sideSelector_), ComponentPtr(saveRecord_), ComponentPtr(append_), ComponentPtr(multiply_),
        ComponentPtr(decay_), ComponentPtr(firstAI_), ComponentPtr(secondAI_), ComponentPtr(games_),
        ComponentPtr(firstWins_), ComponentPtr(secondWins_), ComponentPtr(draws_)})
    edges(c, kMargin, w - kMargin);
}

LearningSettingForm::EventResult LearningSettingForm::On_Resize(const ComponentPtr& source) {
  const EventResult result = BasicWindow::On_Size(source);
  const auto box = GetContentContainer();
  // Resizes of other components reach this handler too; the content container's own size is the
  // one the controls are laid out for.
  if (box && source == box) Layout(box->GetSize());
  return result;
}

LearningSettingForm::EventResult LearningSettingForm::On_Click(const ComponentPtr& source, float x, float y,
                                                               int& button) {
  const EventResult result = BasicWindow::On_MouseClick(source, x, y, button);
  if (!source) return result;
  const auto frame = MainFrame::GetInstance();
  if (source == start_) {
    const auto game = GameManager::GetInstance();
    // The names must be in the player records before the Send, since learning has already started
    // when it returns. With nothing chosen, an empty name is written.
    game->GetPlayer(0).SetAIName(GetAIName(0));
    game->GetPlayer(1).SetAIName(GetAIName(1));
    frame->Send(Msg_LearningStart, 0, 0);
  } else if (source == stop_) {
    // Posted: the stop is handled after this click has returned.
    frame->Post(Msg_LearningStop, 0, 0);
  }
  return result;
}

LearningSettingForm::EventResult LearningSettingForm::On_ValueChanged(const ComponentPtr& source, std::uint32_t message,
                                                                      WPARAM wParam, LPARAM lParam) {
  const EventResult result = BasicWindow::On_Message(source, message, wParam, lParam);
  if (message == VTR::GUC::GucMessage::SelectorChanged) {
    // The message may come from the selector inside the captioned control, so ancestry is tested
    // instead of equality.
    if (sideSelector_ && sideSelector_->IsAncestorOf(source)) {
      // wParam is the chosen entry's index: 0 (both) becomes 3, while 1 and 2 already are the side
      // numbers.
      side_ = wParam != 0 ? static_cast<std::int32_t>(wParam) : 3;
    } else if (firstAI_ && firstAI_->IsAncestorOf(source)) {
      SetPlayerAIName(0, ChosenText(firstAI_));
    }
    if (secondAI_ && secondAI_->IsAncestorOf(source)) SetPlayerAIName(1, ChosenText(secondAI_));
  } else if (message == VTR::GUC::GucMessage::ValueChanged) {
    const auto list = EvaluationEditManager::GetInstance();
    // The value is read back from the box, not taken from the message, so the list gets what the
    // box holds after clamping.
    if (From(append_, source)) {
      list->SetLearningAppend(static_cast<float>(append_->GetValue()));
    } else if (From(multiply_, source)) {
      list->SetLearningMultiply(static_cast<float>(multiply_->GetValue()));
    } else if (From(decay_, source)) {
      list->SetLearningDecay(static_cast<float>(decay_->GetValue()));
    }
  }
  return result;
}

LearningSettingForm::EventResult LearningSettingForm::On_VisibleChanged(const ComponentPtr& source, bool visible) {
  // Visibility changes of child controls can arrive here as well; without the test against this
  // they would alter the menu mark.
  if (source && source.get() == this) PostToWindow(Msg_CheckMenu, MID_View_Window_Learning, visible ? 1 : 0);
  return BasicWindow::OnVisibleChanged(source, visible);
}

}  // namespace OVV
