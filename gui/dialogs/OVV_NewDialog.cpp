/*
 * Builds the game setup dialog and starts a game from it. Both side forms are filled from the
 * GameManager's players and engine map; a selector change comes in as a message, rebuilds that
 * side's option rows and refits the dialog to the frame. On OK the fields are read first, then
 * stored in players and map, then the dialog closes, the engines load and the start message is
 * posted. In the player selectors item 0 is the human and item k the engine at map position k - 1,
 * so both must keep the same order.
 */
#include "gui/dialogs/OVV_NewDialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_FrameLink.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderOwner.h"
#include "guc/VTR_GUC_Selector.h"
#include "guc/VTR_GUC_State.h"
#include "gui/dialogs/OVV_EngineSetupDialog.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_EngineProcessUSI.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/crt.h"

namespace OVV {

using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;

namespace {

// The gap between neighbouring controls and inside the group frames, in the same pixels as the
// control rectangles.
constexpr float kMargin = 4.0f;
// The width of an option's value box.
constexpr float kValueWidth = 100.0f;
// The option rows never scroll down to fewer than this many pixels.
constexpr float kMinRowsHeight = 60.0f;
constexpr std::int64_t kHourMs = 3600000;
constexpr std::int64_t kMinuteMs = 60000;

VTR::Core::String Wide(const std::string& utf8) { return VTR::Core::String(pel::Utf8ToUtf16(utf8)); }

// Text without data becomes an empty string, so callers need no null test.
std::string Utf8(const VTR::Core::String& text) {
  return text.Data() != nullptr ? pel::Utf16ToUtf8(text.Data()) : std::string();
}

// A rectangle holds its right edge in z and its bottom edge in w. A missing control counts as 0,
// so the next one is placed from the origin.
float Bottom(const ComponentPtr& c) { return c ? c->GetRect().w : 0.0f; }
float Right(const ComponentPtr& c) { return c ? c->GetRect().z : 0.0f; }

// The source is the control or lies inside it.
bool IsFrom(const ComponentPtr& control, const ComponentPtr& source) {
  // False when either pointer is null. NewDialog counts on this when it passes a null source to
  // mean "no side changed".
  return control && source && (control == source || control->IsAncestorOf(source));
}

std::shared_ptr<VTR::GUC::CaptionNumBox> MakeNumber(const ComponentPtr& parent, const PointF& position,
                                                    const wchar_t* caption, double minimum, double maximum,
                                                    double value) {
  VTR::GUC::CaptionNumBox::Param p;
  p.parent = parent;
  p.position = position;
  p.caption = caption;
  // The caption right of a 30-wide box.
  p.captionWidth = 4;
  p.boxWidth = -30;
  p.minimum = minimum;
  p.maximum = maximum;
  // A stored value outside the range would not fit the box: 0 seconds in a box of 1 to 3600 starts
  // at 1.
  p.value = std::clamp(value, minimum, maximum);
  p.mode = VTR::GUC::NumBoxInteger;
  return VTR::Core::Factory<VTR::GUC::CaptionNumBox>::Create(p);
}

}  // namespace

// ---- option rows

NewDialog_OptionForm::NewDialog_OptionForm(const ComponentPtr& parent, const PointF& position)
    : Group(parent, position, PointF(-1, -1), L"オプション") {
  // The rows start below the title line of the group.
  const PointF corner(kMargin, VTR::GUC::GetUnitHeight() + kMargin);
  // The view's size here is only a start; ArrangeRows sets the real one at the end of the
  // constructor.
  view_ = VTR::Core::Factory<VTR::GUC::RenderOwner>::Create(GetSelf(), corner, PointF(kMinNameColumn, 1), PointF(0, 0),
                                                            PointF(1, 1));
  if (view_) view_->SetDrawFlags(false, false, true);
  ArrangeRows();
}

NewDialog_OptionForm::~NewDialog_OptionForm() = default;

// The form keeps no list of its own: the rows are the children of the view's content, found anew
// on each call. AddOption takes the last one as the lowest.
std::vector<std::shared_ptr<VTR::GUC::CaptionTextBox>> NewDialog_OptionForm::Rows() const {
  std::vector<std::shared_ptr<VTR::GUC::CaptionTextBox>> rows;
  const auto content = view_ ? view_->GetContentTarget() : nullptr;
  if (!content) return rows;
  for (ComponentPtr c = content->GetFirstChild(); c; c = c->GetNext())
    if (auto row = std::dynamic_pointer_cast<VTR::GUC::CaptionTextBox>(c)) rows.push_back(std::move(row));
  return rows;
}

void NewDialog_OptionForm::AddOption(const std::string& name, const std::string& value) {
  const auto content = view_ ? view_->GetContentTarget() : nullptr;
  if (!content) return;
  const auto rows = Rows();
  // Stacks the new row under the last one. With rows 20 high the first lies at 0, the second at 24
  // and the third at 48.
  const float y = rows.empty() ? 0.0f : Bottom(rows.back()) + kMargin;
  // The new row is not stored here; Rows finds it among the content's children.
  VTR::Core::Factory<VTR::GUC::CaptionTextBox>::Create(ComponentPtr(content), PointF(0, y), Wide(name), Wide(value),
                                                       kMinNameColumn, kValueWidth);
  ArrangeRows();
}

void NewDialog_OptionForm::ClearOptions() {
  // Rows returns a separate list of owning pointers, so detaching a row does not disturb the walk
  // or free a row still in use.
  for (const auto& row : Rows()) row->Detach(false);
  ArrangeRows();
}

OptionValues NewDialog_OptionForm::Values() const {
  OptionValues values;
  for (const auto& row : Rows()) {
    if (!row->GetCaption()) continue;
    // The caption doubles as the option's key. ArrangeRows may narrow it but leaves its text
    // whole, so a name that is cut on screen still finds its option. Should two rows share a name,
    // the later one wins.
    values[Utf8(row->GetCaption()->GetText())] = Utf8(row->GetText());
  }
  return values;
}

int NewDialog_OptionForm::RowCount() const { return static_cast<int>(Rows().size()); }

// A height of 0 lifts the limit, and negative values count as 0.
void NewDialog_OptionForm::SetMaxRowsHeight(float height) {
  maxRowsHeight_ = std::max(0.0f, height);
  ArrangeRows();
}

float NewDialog_OptionForm::GetRowsViewHeight() const { return view_ ? view_->GetSize().y : 0.0f; }

// Sizes everything from the inside out: captions, the shared name column, rows, the view and
// finally the group. It runs after each change to the rows or to the height limit, and can be
// repeated because it measures afresh.
void NewDialog_OptionForm::ArrangeRows() {
  if (!view_) return;
  const auto rows = Rows();
  // Every name at its own width first, then one column for all.
  float column = kMinNameColumn;
  for (const auto& row : rows) {
    if (const auto caption = row->GetCaption()) {
      // Restores the natural width first. Without this, a name cut by an earlier run would be
      // measured at its cut width.
      caption->FitToContent(PointF(2, 2), false);
      column = std::max(column, caption->GetSize().x + kMargin);
    }
  }
  // From here on a name can be wider than the column, but only where this cap took effect.
  column = std::min(column, kMaxNameColumn);
  float width = column + kValueWidth;
  float height = 0.0f;
  for (const auto& row : rows) {
    const auto caption = row->GetCaption();
    const auto box = row->GetTextBox();
    if (!caption || !box) continue;
    // The gap to the value box counts as part of the name. Under a cap of 200, a name 300 wide is
    // cut to 196.
    const bool cut = caption->GetSize().x + kMargin > column;
    if (cut) caption->SetSize(PointF(column - kMargin, caption->GetSize().y));
    // A cut name shows whole under the mouse, on the name and on its box.
    const VTR::Core::String hint = cut ? caption->GetText() : VTR::Core::String();
    caption->SetHintText(hint);
    box->SetHintText(hint);
    box->SetPosition(PointF(column, box->GetPosition().y));
    row->FitToContent(PointF(0, 0), false);
    width = std::max(width, Right(row));
    // The lowest edge of the rows becomes the content height, whether or not all of it is going to
    // be visible.
    height = std::max(height, Bottom(row));
  }
  // An arrow click moves the rows by one row: AddOption stacks them this
  // far apart.
  if (!rows.empty()) {
    if (const auto bar = view_->GetVerticalScrollBar()) bar->SetStep(rows.front()->GetSize().y + kMargin);
  }
  // Room for the vertical bar when the rows scroll.
  const bool scrolls = maxRowsHeight_ > 0.0f && height > maxRowsHeight_;
  // Ten rows 20 high with gaps of 4 make 236. Under a limit of 100 the view is 100 high and
  // scrolls over content of 236; without a limit it is 236 itself. The minimum of 1 keeps a view
  // without rows from having no height.
  const float viewHeight = std::max(1.0f, scrolls ? maxRowsHeight_ : height);
  const float viewWidth = width + (scrolls ? VTR::GUC::RenderOwner::kBarThickness + 1.0f : 0.0f);
  view_->SetSize(PointF(viewWidth, viewHeight));
  view_->SetViewAndContent(VTR::GUC::RectF(0, 0, viewWidth, viewHeight),
                           VTR::GUC::RectF(0, 0, width, std::max(1.0f, height)));
  view_->Redraw();
  // Has to come last, as the group takes its size from the view set above.
  FitToContent(PointF(kMargin, kMargin), false);
}

EventResult NewDialog_OptionForm::OnMouseWheel(const ComponentPtr& source, int keys, int delta) {
  const auto bar = view_ ? view_->GetVerticalScrollBar() : nullptr;
  // The wheel is used up only over the rows and while their bar shows; otherwise the base class
  // gets it.
  if (bar && bar->IsVisible() && IsFrom(view_, source)) {
    bar->StepByWheel(delta, 1.0f);
    return VTR::GUC::kEventConsumed;
  }
  return Group::OnMouseWheel(source, keys, delta);
}

// ---- time

NewDialog_TimerForm::NewDialog_TimerForm(const ComponentPtr& parent, const PointF& position, int side)
    : Group(parent, position, PointF(-1, -1), L"持ち時間"), side_(side == 0 ? 0 : 1) {
  // The boxes start from the player's own clock, so the player must exist before the form is
  // built.
  const GameClock& clock = GameManager::GetInstance()->GetPlayer(side_).Clock();
  const std::int64_t limit = clock.GetLimit();
  const float top = VTR::GUC::GetUnitHeight() + kMargin;
  hours_ = MakeNumber(GetSelf(), PointF(kMargin, top), L"時間", 0, 8, static_cast<double>(limit / kHourMs));
  // Splits the limit by whole division: 5400000 ms gives 1 hour above and 90 % 60 = 30 minutes
  // here. Leftover seconds are dropped.
  minutes_ = MakeNumber(GetSelf(), PointF(Right(hours_) + kMargin, top), L"分", 0, 59,
                        static_cast<double>((limit / kMinuteMs) % 60));
  // The byoyomi the next game runs with, in seconds.
  byoyomi_ = MakeNumber(GetSelf(), PointF(minutes_->GetPosition().x, Bottom(minutes_) + kMargin), L"秒", 1, 3600,
                        static_cast<double>(clock.GetConfiguredByoyomi() / 1000));
  VTR::Core::Factory<VTR::GUC::Label>::Create(GetSelf(), PointF(kMargin, byoyomi_->GetPosition().y), PointF(-1, -1),
                                              L"秒読み");
  FitToContent(PointF(kMargin, kMargin), false);
}

NewDialog_TimerForm::~NewDialog_TimerForm() = default;

EventResult NewDialog_TimerForm::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == VTR::GUC::GucMessage::ValueCommitted) {
    // Hours and minutes make up one limit, so a change in either box writes both.
    if (source && (source == hours_ || source == minutes_)) CommitMainTime();
    if (source && source == byoyomi_) CommitByoyomi();
  }
  return Group::OnMessage(source, message, wParam, lParam);
}

// Stores both times without waiting for the boxes to report. StartBattle calls it so that text
// still being edited is not lost.
void NewDialog_TimerForm::Commit() {
  CommitMainTime();
  CommitByoyomi();
}

void NewDialog_TimerForm::CommitMainTime() {
  if (!hours_ || !minutes_) return;
  const auto hours = static_cast<std::int64_t>(hours_->GetValue());
  const auto minutes = static_cast<std::int64_t>(minutes_->GetValue());
  // The reverse of the split in the constructor: 1 hour and 30 minutes give 90 * 60000 = 5400000
  // ms.
  GameManager::GetInstance()->GetPlayer(side_).Clock().SetLimit((hours * 60 + minutes) * kMinuteMs);
}

void NewDialog_TimerForm::CommitByoyomi() {
  if (!byoyomi_) return;
  const auto seconds = static_cast<std::int64_t>(byoyomi_->GetValue());
  // The clock counts in milliseconds, so 30 seconds are stored as 30000. The clamp repeats the
  // limits of the box.
  GameManager::GetInstance()->GetPlayer(side_).Clock().SetConfiguredByoyomi(std::clamp<std::int64_t>(seconds, 1, 3600) *
                                                                            1000);
}

// ---- one side

NewDialog_TurnParam::NewDialog_TurnParam(const ComponentPtr& parent, const PointF& position,
                                         const VTR::Core::String& title, PlayerRecord& player, int side)
    : Group(parent, position, PointF(100, 100), title), side_(side == 0 ? 0 : 1) {
  // The controls are made from top to bottom, because each takes its place from the bottom edge of
  // the one before.
  name_ = VTR::Core::Factory<VTR::GUC::CaptionTextBox>::Create(
      GetSelf(), PointF(kMargin, 25), L"名前", VTR::Core::String(player.GetName().c_str()), 50.0f, 160.0f);
  player_ = VTR::Core::Factory<VTR::GUC::CaptionSelector>::Create(GetSelf(), PointF(kMargin, Bottom(name_) + 5),
                                                                  L"対局者", 50.0f, 160.0f);
  if (player_ && player_->GetSelector())
    player_->GetSelector()->SetUserID(side_ == 0 ? "NewGameFirstPlayer" : "NewGameSecondPlayer");
  // Fills the selector only. The option rows stay empty until the owner calls ShowOptions with the
  // selected index.
  RefreshEngineChoices(player);
  timer_ =
      VTR::Core::Factory<NewDialog_TimerForm>::Create(GetSelf(), PointF(kMargin, Bottom(player_) + kMargin), side_);
  options_ = VTR::Core::Factory<NewDialog_OptionForm>::Create(GetSelf(), PointF(kMargin, Bottom(timer_) + kMargin));
  FitToContent(PointF(kMargin, kMargin), false);
}

NewDialog_TurnParam::~NewDialog_TurnParam() = default;

// Rebuilds the choices from the engine map and selects by the player's stored path, not by what
// was last picked in the dialog. A path that matches no key selects nothing here.
void NewDialog_TurnParam::RefreshEngineChoices(const PlayerRecord& player) {
  if (!player_) return;
  player_->Clear();
  player_->AddItem(L"人 (human)");
  // Engine keys are UTF-8 paths, as the player's path is compared here.
  const std::string path = pel::Utf16ToUtf8(player.GetEnginePath());
  // Starts at 1 because the human has taken item 0. ShowOptions and CollectSettings subtract this
  // 1 again.
  int k = 1;
  for (const auto& [key, entry] : GameManager::GetInstance()->GetEngineList()) {
    player_->AddItem(Wide(entry.name));
    if (!path.empty() && key == path) player_->SetSelected(k);
    ++k;
  }
}

// Shows the stored values of the chosen engine for one side. It replaces the rows, so values typed
// but not yet stored are lost when the choice changes.
void NewDialog_TurnParam::ShowOptions(int choice, int side) {
  if (!options_) return;
  // Covers the human and a selector with nothing selected. The form is refitted because hiding the
  // options changes its height.
  if (choice <= 0) {
    options_->SetVisible(false);
    FitToContent(PointF(kMargin, kMargin), false);
    return;
  }
  options_->SetVisible(true);
  const auto gm = GameManager::GetInstance();
  // Choice 1 is the engine at map position 0. A position past the end gives the map's end, and the
  // old rows then stay.
  const auto entry = gm->FindEngineAt(static_cast<std::size_t>(choice - 1));
  if (entry != gm->GetEngineList().end()) {
    options_->ClearOptions();
    // An engine keeps one set of values for each side, so the same engine can play both with
    // different settings.
    const OV::USI_OptionMap& values = side == 0 ? entry->second.firstOptions : entry->second.secondOptions;
    for (const auto& [name, row] : values) options_->AddOption(name, row.first);
    // An engine without options still shows its (empty) titled frame.
    if (values.empty()) options_->FitToContent(PointF(kMargin, kMargin), false);
  }
  FitToContent(PointF(kMargin, kMargin), false);
}

// Reads the form without changing anything. The name and options are filled in for a human too;
// the returned map key is empty for a human and for a choice that is no longer in the map.
std::string NewDialog_TurnParam::CollectSettings(std::wstring& name, OptionValues& options) const {
  const VTR::Core::String typed = name_ ? name_->GetText() : VTR::Core::String();
  name = typed.Data() != nullptr ? typed.Data() : L"";
  options = options_ ? options_->Values() : OptionValues();
  const int choice = player_ ? player_->GetSelected() : 0;
  if (choice < 1) return {};
  const auto gm = GameManager::GetInstance();
  const auto entry = gm->FindEngineAt(static_cast<std::size_t>(choice - 1));
  return entry != gm->GetEngineList().end() ? entry->first : std::string();
}

void NewDialog_TurnParam::SetName(const std::wstring& name) {
  if (name_) name_->SetText(VTR::Core::String(name.c_str()));
}

// ---- the body

const wchar_t* NewDialogItemForm::StartPositionText(int index) {
  // The order counts: the position in this table is the selector index, and StartBattle posts that
  // index as the start position.
  static const wchar_t* const kTexts[kStartPositionCount] = {
      L"平手",     L"現局面",           L"香落ち（左側１枚）",       L"角落ち", L"飛車落ち", L"飛車と香車１枚（左側）",
      L"飛角落ち", L"飛角と香２枚落ち", L"飛角と香２枚と桂２枚落ち",
  };
  return index >= 0 && index < kStartPositionCount ? kTexts[index] : L"";
}

NewDialogItemForm::NewDialogItemForm(const ComponentPtr& parent) : Container(parent, PointF(0, 0), PointF(-1, -1)) {
  const auto gm = GameManager::GetInstance();
  start_ = VTR::Core::Factory<VTR::GUC::CaptionSelector>::Create(GetSelf(), PointF(kMargin, kMargin), L"開始局面",
                                                                 -1.0f, 200.0f);
  for (int i = 0; i < kStartPositionCount; ++i) start_->AddItem(StartPositionText(i));
  start_->SetSelected(0);
  registration_ = VTR::Core::Factory<VTR::GUC::Button>::Create(GetSelf(), PointF(100, kMargin), PointF(-1, -1),
                                                               L"エンジン登録設定");
  // Both side forms start below the selector row.
  const float top = kMargin + start_->GetSize().y + kMargin;
  first_ =
      VTR::Core::Factory<NewDialog_TurnParam>::Create(GetSelf(), PointF(kMargin, top), L"先手", gm->GetPlayer(0), 0);
  // Each side shows the rows of the engine it starts with, so OK never
  // stores an empty list over that engine's values.
  first_->ShowOptions(first_->GetPlayerSelector()->GetSelected(), 0);
  // Comes after the first form's ShowOptions, which can change the width that this position is
  // taken from.
  second_ = VTR::Core::Factory<NewDialog_TurnParam>::Create(GetSelf(), PointF(Right(first_) + kMargin, top), L"後手",
                                                            gm->GetPlayer(1), 1);
  second_->ShowOptions(second_->GetPlayerSelector()->GetSelected(), 1);
  FitToContent(PointF(0, 0), false);
  // Needed after the first fit, as the button can be set against the right edge only once the
  // body's width is known.
  Relayout();
}

NewDialogItemForm::~NewDialogItemForm() = default;

// Run after a side form has changed size: it moves the second form next to the first and the
// button to the right edge.
void NewDialogItemForm::Relayout() {
  if (first_ && second_) second_->SetPosition(PointF(Right(first_) + kMargin, second_->GetPosition().y));
  FitToContent(PointF(0, 0), false);
  if (registration_) {
    const float width = registration_->GetSize().x;
    // Uses the width of the fit just made: a body 500 wide and a button 120 wide give 500 - (120 +
    // 4) = 376.
    registration_->SetPosition(PointF(GetSize().x - (width + kMargin), registration_->GetPosition().y));
  }
}

EventResult NewDialogItemForm::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  // Only on showing: hiding on OK must not undo the names before they are
  // read.
  if (source.get() == this && visible) {
    // Names edited and then abandoned are replaced by the stored ones the next time the body is
    // shown.
    const auto gm = GameManager::GetInstance();
    if (first_) first_->SetName(gm->GetPlayer(0).GetName());
    if (second_) second_->SetName(gm->GetPlayer(1).GetName());
  }
  return Container::OnVisibleChanged(source, visible);
}

// ---- the dialog

NewDialog::NewDialog(const ComponentPtr& owner)
    : DialogWindow(owner, L"対局設定", nullptr, VTR::GUC::kDialogOk | VTR::GUC::kDialogCancel) {
  SetUserID("NewGameDialog");
  body_ = VTR::Core::Factory<NewDialogItemForm>::Create(GetContentTarget());
  SetContent(body_);
  // A null source matches neither side, so this only fits the dialog to the frame; the body has
  // already set up the option rows itself.
  OnSelectorChanged(nullptr, 0);
  SetOptionFlag(true);
  CenterOver(nullptr);
}

NewDialog::~NewDialog() = default;

// Brings both sides in line with a changed engine map. The selectors have to be refilled first,
// since a removed engine shifts the positions of those after it.
void NewDialog::RefreshEngineList() {
  if (!body_) return;
  const auto gm = GameManager::GetInstance();
  for (int side = 0; side < 2; ++side) {
    const auto& form = body_->GetSideForm(side);
    if (!form) continue;
    form->RefreshEngineChoices(gm->GetPlayer(side));
    // The rows follow the choice the refresh made.
    form->ShowOptions(form->GetPlayerSelector()->GetSelected(), side);
  }
  OnSelectorChanged(nullptr, 0);
}

EventResult NewDialog::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  // For this message wParam holds the new index. The base class still gets the message afterwards.
  if (message == VTR::GUC::GucMessage::SelectorChanged) OnSelectorChanged(source, static_cast<int>(wParam));
  return DialogWindow::OnMessage(source, message, wParam, lParam);
}

void NewDialog::OnSelectorChanged(const ComponentPtr& source, int index) {
  if (!body_) return;
  for (int side = 0; side < 2; ++side) {
    const auto& form = body_->GetSideForm(side);
    // The message may come from the selector inside the captioned control, so anything within it
    // counts as this side's.
    if (form && IsFrom(form->GetPlayerSelector(), source)) {
      form->ShowOptions(index, side);
      break;
    }
  }
  // Runs even when no side matched, since other callers use this method just to refit.
  FitToFrame();
}

// Lays out twice at most: first with the rows at full height to learn what the dialog needs, then
// with limited rows if the frame is too low.
void NewDialog::FitToFrame() {
  if (!body_) return;
  // Works outwards: rows, side form, body, then dialog. Each level takes its size from the one
  // inside it, so the order cannot change.
  auto layOut = [this](float maxRows) {
    for (int side = 0; side < 2; ++side) {
      const auto& form = body_->GetSideForm(side);
      if (!form || !form->GetOptionForm()) continue;
      form->GetOptionForm()->SetMaxRowsHeight(maxRows);
      form->FitToContent(PointF(kMargin, kMargin), false);
    }
    body_->Relayout();
    body_->FitToContent(PointF(GetFrameWidth(), GetFrameWidth()), false);
    Layout(1, 5);
  };
  // Lifts any limit left from an earlier call; otherwise the rows would stay short after the frame
  // has grown.
  layOut(0.0f);
  const auto client = VTR::GUC::zzz_::FrameClientSize(GetFrameWindow());
  // Without a client height there is nothing to fit into, so the full layout and the position
  // stay.
  if (client.y <= 0) return;
  const float over = GetSize().y - static_cast<float>(client.y);
  if (over > 0.0f) {
    // Only the option rows give way: the taller side's view shrinks by
    // what is too much, and both sides scroll from that height on.
    float tallest = 0.0f;
    for (int side = 0; side < 2; ++side) {
      const auto& form = body_->GetSideForm(side);
      // Hidden rows keep their height but take no room, so counting them would make the shown ones
      // shrink by the wrong amount.
      if (form && form->GetOptionForm() && form->GetOptionForm()->IsVisible())
        tallest = std::max(tallest, form->GetOptionForm()->GetRowsViewHeight());
    }
    // A dialog 900 high in a client area of 700 is 200 too high; a tallest view of 350 then goes
    // down to 150. At an excess of 320 the result would be 30, and the minimum of 60 holds
    // instead.
    if (tallest > 0.0f) layOut(std::max(kMinRowsHeight, std::floor(tallest - over)));
  }
  // Inside the client area, the top-left corner first.
  const PointF size = GetSize();
  PointF at = GetPosition();
  // The outer max wins when the dialog is larger than the frame. In a client width of 800, a
  // dialog 600 wide at x 300 moves to 200, and one 900 wide goes to 0, not -100.
  at.x = std::max(0.0f, std::min(at.x, static_cast<float>(client.x) - size.x));
  at.y = std::max(0.0f, std::min(at.y, static_cast<float>(client.y) - size.y));
  SetPosition(at);
}

EventResult NewDialog::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  // The frame may have changed size while the dialog was hidden.
  if (source.get() == this && visible) FitToFrame();
  return DialogWindow::OnVisibleChanged(source, visible);
}

EventResult NewDialog::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  if (source) {
    if (body_ && source == body_->GetRegistrationButton()) {
      // The pointer is not kept: the setup dialog lives in its layer and takes itself out when
      // closed.
      VTR::Core::Factory<EngineSetupDialog>::Create(GetSelf());
    } else if (source == GetOkButton()) {
      // Closes the dialog itself, between storing the settings and loading the engines, so there
      // is no close call here.
      StartBattle();
    } else if (source == GetCancelButton()) {
      Window::OnCloseButton(GetSelf());
    }
  }
  return Window::OnMouseUp(source, x, y, button);
}

// Collects, stores, closes, loads and posts, in that order. The settings are stored even when an
// engine then fails to load and false is returned.
bool NewDialog::StartBattle() {
  const auto gm = GameManager::GetInstance();
  // Everything is read before the dialog hides.
  std::wstring names[2];
  OptionValues options[2];
  std::string keys[2];
  for (int side = 0; side < 2; ++side) {
    const auto& form = body_ ? body_->GetSideForm(side) : nullptr;
    if (!form) continue;
    // A time typed but not yet committed still counts.
    if (form->GetTimerForm()) form->GetTimerForm()->Commit();
    keys[side] = form->CollectSettings(names[side], options[side]);
  }
  // A selector with nothing selected gives a negative index and counts as the first start
  // position.
  const int pos = body_ && body_->GetStartSelector() ? std::max(0, body_->GetStartSelector()->GetSelected()) : 0;

  for (int side = 0; side < 2; ++side) {
    PlayerRecord& player = gm->GetPlayer(side);
    player.SetName(names[side]);
    // An empty key clears the path, which marks the player as human the next time the choices are
    // filled.
    player.SetEnginePath(pel::Utf8ToUtf16(keys[side]));
    // The rows of a hidden option form were collected too, but they belong to no engine now and
    // are dropped here.
    if (keys[side].empty()) continue;
    auto entry = gm->GetEngineList().find(keys[side]);
    if (entry == gm->GetEngineList().end()) continue;
    // Only values of options the engine reported; each keeps its type.
    OV::USI_OptionMap& known = side == 0 ? entry->second.firstOptions : entry->second.secondOptions;
    for (const auto& [name, value] : options[side]) {
      // A name the map does not know is skipped, never added. Only the value is replaced, and the
      // other half of the pair stays.
      const auto row = known.find(name);
      if (row != known.end()) row->second.first = value;
    }
  }

  Window::OnCloseButton(GetSelf());

  const bool eng0 = !keys[0].empty();
  const bool eng1 = !keys[1].empty();
  // A failed load is shown by the main frame (the game notifier's report);
  // no game starts then.
  if (eng0 && !LoadEngine(gm->GetPlayer(0), keys[0].c_str(), 0)) return false;
  if (eng1 && !LoadEngine(gm->GetPlayer(1), keys[1].c_str(), 1)) return false;
  // Bit 2 stands for an engine on side 0 and bit 1 for one on side 1, the reverse of the side
  // numbers. A human on side 0 against an engine gives 1, two engines give 3 and two humans 0.
  const WPARAM mask = (eng0 ? 2 : 0) | (eng1 ? 1 : 0);
  PostToWindow(Msg_BattleStart, mask, static_cast<LPARAM>(pos));
  return true;
}

}  // namespace OVV
