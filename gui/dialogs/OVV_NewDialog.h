// The new-game dialog "対局設定": the start position and, for each side, the
// player's name, who plays (a person or a registered engine), the clock and
// the engine's option values for that side. OK writes all of it into the
// game manager's player records and engine entries, loads the chosen engines
// and starts the game through Msg_BattleStart. The main frame makes it once
// and shows it again on later commands.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "guc/VTR_GUC_Dialog.h"
#include "guc/VTR_GUC_Label.h"

namespace VTR::GUC {
class Button;
class CaptionNumBox;
class CaptionSelector;
class CaptionTextBox;
class RenderOwner;
}  // namespace VTR::GUC

namespace OVV {

class PlayerRecord;
class NewDialogItemForm;
class NewDialog_TurnParam;

// The option values of one engine for one side, as the rows show them.
using OptionValues = std::map<std::string, std::string>;

// One row per option of the chosen engine: caption = option name, text box
// = value. The rows sit in a view of their own that scrolls when they are
// taller than the height the dialog can give them, a row per arrow click
// and per wheel notch. The name column is as wide as the longest name up
// to a limit; a name cut there shows whole as the row's hint.
class NewDialog_OptionForm : public VTR::GUC::Group {
 public:
  // The name column's narrowest and widest.
  static constexpr float kMinNameColumn = 100.0f;
  static constexpr float kMaxNameColumn = 220.0f;

  NewDialog_OptionForm(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position);
  ~NewDialog_OptionForm() override;

  // A row below the last one; the form fits itself.
  void AddOption(const std::string& name, const std::string& value);
  void ClearOptions();
  // The rows in row order: name -> typed value.
  OptionValues Values() const;
  int RowCount() const;
  std::vector<std::shared_ptr<VTR::GUC::CaptionTextBox>> Rows() const;

  // The rows scroll when taller than height (0: the view shows them all);
  // the form fits itself.
  void SetMaxRowsHeight(float height);
  // The height of the rows' view as shown.
  float GetRowsViewHeight() const;
  const std::shared_ptr<VTR::GUC::RenderOwner>& GetRowsView() const { return view_; }

  // The wheel over the rows (a row's name or value box, or the view's bar)
  // scrolls them while they scroll at all.
  VTR::GUC::EventResult OnMouseWheel(const VTR::GUC::ComponentPtr& source, int keys, int delta) override;

 private:
  // The name column, the view's size and the form's.
  void ArrangeRows();

  std::shared_ptr<VTR::GUC::RenderOwner> view_;
  float maxRowsHeight_ = 0.0f;
};

// The side's clock: hours and minutes of main time, byoyomi in seconds.
class NewDialog_TimerForm : public VTR::GUC::Group {
 public:
  NewDialog_TimerForm(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position, int side);
  ~NewDialog_TimerForm() override;

  // A committed hours or minutes value sets the side's main time; a
  // committed byoyomi sets the side's byoyomi for the next game.
  VTR::GUC::EventResult OnMessage(const VTR::GUC::ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                  LPARAM lParam) override;
  // Writes what the three boxes show into the side's clock.
  void Commit();

  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetHours() const { return hours_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetMinutes() const { return minutes_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetByoyomi() const { return byoyomi_; }
  int GetSide() const { return side_; }

 private:
  void CommitMainTime();
  void CommitByoyomi();

  std::shared_ptr<VTR::GUC::CaptionNumBox> hours_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> minutes_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> byoyomi_;
  int side_ = 0;
};

// One side: name, player, time, options.
class NewDialog_TurnParam : public VTR::GUC::Group {
 public:
  NewDialog_TurnParam(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position,
                      const VTR::Core::String& title, PlayerRecord& player, int side);
  ~NewDialog_TurnParam() override;

  // The player choices: "人 (human)" and the registered engines in map
  // order; the engine of the player's path is chosen, else the person.
  void RefreshEngineChoices(const PlayerRecord& player);
  // The rows of choice (0 the person: no rows, form hidden) for the side.
  void ShowOptions(int choice, int side);
  // The typed name and the rows' values; the chosen engine's key (its
  // executable path), "" for the person.
  std::string CollectSettings(std::wstring& name, OptionValues& options) const;
  void SetName(const std::wstring& name);

  int GetSide() const { return side_; }
  const std::shared_ptr<VTR::GUC::CaptionTextBox>& GetNameBox() const { return name_; }
  const std::shared_ptr<VTR::GUC::CaptionSelector>& GetPlayerSelector() const { return player_; }
  const std::shared_ptr<NewDialog_TimerForm>& GetTimerForm() const { return timer_; }
  const std::shared_ptr<NewDialog_OptionForm>& GetOptionForm() const { return options_; }

 private:
  std::shared_ptr<VTR::GUC::CaptionTextBox> name_;
  std::shared_ptr<VTR::GUC::CaptionSelector> player_;
  std::shared_ptr<NewDialog_TimerForm> timer_;
  std::shared_ptr<NewDialog_OptionForm> options_;
  int side_ = 0;
};

// The dialog's body: start position, the two side forms, the registration
// button.
class NewDialogItemForm : public VTR::GUC::Container {
 public:
  // The nine start positions, in selector order.
  static constexpr int kStartPositionCount = 9;
  static const wchar_t* StartPositionText(int index);

  explicit NewDialogItemForm(const VTR::GUC::ComponentPtr& parent);
  ~NewDialogItemForm() override;

  // The second form beside the first, the button in the top-right corner.
  void Relayout();
  // Shown: the names come back from the player records (an edit that was
  // cancelled is dropped). Hiding keeps what was typed.
  VTR::GUC::EventResult OnVisibleChanged(const VTR::GUC::ComponentPtr& source, bool visible) override;

  const std::shared_ptr<VTR::GUC::CaptionSelector>& GetStartSelector() const { return start_; }
  const std::shared_ptr<NewDialog_TurnParam>& GetSideForm(int side) const { return side == 0 ? first_ : second_; }
  const std::shared_ptr<VTR::GUC::Button>& GetRegistrationButton() const { return registration_; }

 private:
  std::shared_ptr<VTR::GUC::CaptionSelector> start_;
  std::shared_ptr<VTR::GUC::Button> registration_;
  std::shared_ptr<NewDialog_TurnParam> first_;
  std::shared_ptr<NewDialog_TurnParam> second_;
};

class NewDialog : public VTR::GUC::DialogWindow {
 public:
  explicit NewDialog(const VTR::GUC::ComponentPtr& owner);
  ~NewDialog() override;

  // Both sides' player choices again from the engine map (and the rows of
  // the choices they then show).
  void RefreshEngineList();

  VTR::GUC::EventResult OnMouseUp(const VTR::GUC::ComponentPtr& source, float x, float y, int& button) override;
  VTR::GUC::EventResult OnMessage(const VTR::GUC::ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                  LPARAM lParam) override;

  // A choice in one of the selectors: the side's rows, then the layout.
  void OnSelectorChanged(const VTR::GUC::ComponentPtr& source, int index);
  // Shown again: fitted to the frame as it is now.
  VTR::GUC::EventResult OnVisibleChanged(const VTR::GUC::ComponentPtr& source, bool visible) override;
  // Lays the dialog out whole and, when it is taller than the frame's client
  // area, lets the option rows scroll so that all of it, OK and CANCEL
  // included, fits; then moves it inside the client area.
  void FitToFrame();
  // OK: the settings into the game manager, the dialog hidden, the engines
  // loaded, the game started. False when an engine did not load (shown in
  // a box) and so no game started.
  bool StartBattle();

  const std::shared_ptr<NewDialogItemForm>& GetBody() const { return body_; }

 private:
  std::shared_ptr<NewDialogItemForm> body_;
};

}  // namespace OVV
