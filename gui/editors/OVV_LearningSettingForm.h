// The window from which learning games are run ("強化学習"): which side
// learns, whether the records are kept, the three learning values, the AI
// set of each side, start and stop, and the counters of finished games. The
// main frame reads the choices through LearningChoices_i and keeps the
// values and the record check in sysdata.dat through LearningKeys_i.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/frame/OVV_LearningKeys.h"
#include "gui/params/OVV_ParameterSetsInstall.h"
#include "gui/views/OVV_BasicWindow.h"

namespace VTR::GUC {
class Button;
class CaptionMessage;
class CaptionNumBox;
class CaptionSelector;
}  // namespace VTR::GUC

namespace OVV {

class LearningSettingForm : public BasicWindow, public LearningChoices_i, public LearningKeys_i {
 public:
  static constexpr float kMargin = 4.0f;
  // The boxes' ranges and first values.
  static constexpr double kAppendMin = 0.001, kAppendMax = 10.0;
  static constexpr double kMultiplyMin = 1.0, kMultiplyMax = 2.0;
  static constexpr double kDecayMin = 0.1, kDecayMax = 1.0;

  // Builds the controls top to bottom, fits the window around them, and
  // hands the boxes' first values to the evaluation list, so the learning
  // update uses what the form shows from the first game on.
  LearningSettingForm(const ComponentPtr& owner, const PointF& position, const PointF& size);
  ~LearningSettingForm() override;

  VTR_DECLARE_GET_SELF(LearningSettingForm)

  // --- what the main frame reads and sets
  // 1 first player, 2 second player, 3 both.
  int GetLearningSide() const override { return side_; }
  // The chosen AI set of side 0 (first player) or any other (second), as
  // UTF-8; empty when nothing is chosen.
  std::string GetAIName(int side) const override;
  bool IsSaveRecordChecked() const override;
  double GetAppendValue() const override;
  double GetMultiplyValue() const override;
  double GetDecayValue() const override;
  // With notification: the box clamps the value and the evaluation list
  // follows it.
  void SetAppendValue(double value) override;
  void SetMultiplyValue(double value) override;
  void SetDecayValue(double value) override;
  void SetSaveRecordCheck(bool checked) override;
  // Refills both AI selectors from the AI sets (name order), keeping each
  // chosen name that still exists.
  void RefreshAIList();
  // The player record of that side gets the AI set name.
  void SetPlayerAIName(int side, const std::wstring& name);

  // --- redraw and layout
  // The redraw, then (once built) the counters from the evaluation list.
  void Update();
  void Redraw() override { Update(); }
  // Left and right edges of every control for a content width.
  void Layout(const PointF& size);

  // --- handlers
  EventResult On_Size(const ComponentPtr& source) override { return On_Resize(source); }
  EventResult On_Message(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override {
    return On_ValueChanged(source, message, wParam, lParam);
  }
  EventResult On_MouseClick(const ComponentPtr& source, float x, float y, int& button) override {
    return On_Click(source, x, y, button);
  }
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override {
    return On_VisibleChanged(source, visible);
  }
  EventResult On_Resize(const ComponentPtr& source);
  // "開始" sends Msg_LearningStart (the frame has started before this
  // returns); "停止" posts Msg_LearningStop.
  EventResult On_Click(const ComponentPtr& source, float x, float y, int& button);
  EventResult On_ValueChanged(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam);
  // Its own showing and hiding marks the menu item (Msg_CheckMenu).
  EventResult On_VisibleChanged(const ComponentPtr& source, bool visible);

  // --- the controls
  const std::shared_ptr<VTR::GUC::Button>& GetStartButton() const { return start_; }
  const std::shared_ptr<VTR::GUC::Button>& GetStopButton() const { return stop_; }
  const std::shared_ptr<VTR::GUC::CaptionSelector>& GetSideSelector() const { return sideSelector_; }
  const std::shared_ptr<VTR::GUC::Button>& GetSaveRecordButton() const { return saveRecord_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetAppendBox() const { return append_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetMultiplyBox() const { return multiply_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetDecayBox() const { return decay_; }
  const std::shared_ptr<VTR::GUC::CaptionMessage>& GetGameCounter() const { return games_; }
  const std::shared_ptr<VTR::GUC::CaptionMessage>& GetFirstWinsCounter() const { return firstWins_; }
  const std::shared_ptr<VTR::GUC::CaptionMessage>& GetSecondWinsCounter() const { return secondWins_; }
  const std::shared_ptr<VTR::GUC::CaptionMessage>& GetDrawsCounter() const { return draws_; }
  const std::shared_ptr<VTR::GUC::CaptionSelector>& GetFirstAISelector() const { return firstAI_; }
  const std::shared_ptr<VTR::GUC::CaptionSelector>& GetSecondAISelector() const { return secondAI_; }

 private:
  std::shared_ptr<VTR::GUC::Button> start_;
  std::shared_ptr<VTR::GUC::Button> stop_;
  std::shared_ptr<VTR::GUC::CaptionSelector> sideSelector_;
  std::shared_ptr<VTR::GUC::Button> saveRecord_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> append_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> multiply_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> decay_;
  std::shared_ptr<VTR::GUC::CaptionMessage> games_;
  std::shared_ptr<VTR::GUC::CaptionMessage> firstWins_;
  std::shared_ptr<VTR::GUC::CaptionMessage> secondWins_;
  std::shared_ptr<VTR::GUC::CaptionMessage> draws_;
  std::shared_ptr<VTR::GUC::CaptionSelector> firstAI_;
  std::shared_ptr<VTR::GUC::CaptionSelector> secondAI_;
  std::int32_t side_ = 3;
  // Setting the counters redraws them, which climbs back here.
  bool updating_ = false;
};

}  // namespace OVV
