// The AI-parameter editor: how the engine chooses its move, when it stops
// thinking, which evaluation set it uses and which search set each of its
// threads uses, for the current AI set, beside the list of AI sets. It has
// no entry in the view menu, so it has no close button either: once hidden
// it could not be shown again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gui/views/OVV_BasicWindow.h"

namespace VTR::GUC {
class ActiveSelector;
class CaptionNumBox;
class CaptionSelector;
class Container;
class Label;
}  // namespace VTR::GUC

namespace OV {
struct AI_Param;
}

namespace OVV {

class ParameterListComp;

class AIParameterWindow : public BasicWindow {
 public:
  static constexpr int kThreadRows = 16;
  // The thinking time is split into whole minutes and the milliseconds
  // left; the minutes reach as far as the record's int does.
  static constexpr double kMaxMinutes = 35791;
  static constexpr double kMaxMilliseconds = 59999;

  // The form of fields, the list of AI sets right of it, the window fitted
  // to both; the fields show the set the list made current.
  AIParameterWindow(const ComponentPtr& owner, const PointF& position, const PointF& size);
  ~AIParameterWindow() override;

  // The current AI set into every control (the set-name choices refilled),
  // without value messages. Nothing changes while no AI set is current.
  void Refresh();
  // Thread selectors 0 to n - 1 shown, the rest hidden; the form refits.
  void ShowThreadRows(int n);

  // Numbers go into the current set and tell the owners (Msg_UpdateParam);
  // selectors go into the set silently; a pick in the list shows the set.
  // Then the basic window's handling.
  EventResult On_ValueChanged(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam);
  // The form's bottom and the list's right and bottom follow the window.
  EventResult On_Resize(const ComponentPtr& source);

  EventResult On_Message(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
  EventResult On_Size(const ComponentPtr& source) override;
  // The AI sets do not change with the game.
  void FollowGame() override {}

  const std::shared_ptr<VTR::GUC::Container>& GetForm() const { return form_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetScoreWidthBox() const { return scoreWidth_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetWeightBox() const { return weight_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetCandidateBox() const { return candidates_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetMinutesBox() const { return minutes_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetMillisecondsBox() const { return milliseconds_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetSimulationBox() const { return simulations_; }
  const std::shared_ptr<VTR::GUC::CaptionSelector>& GetEvaluationSelector() const { return evaluation_; }
  const std::shared_ptr<VTR::GUC::CaptionSelector>& GetThreadCountSelector() const { return threadCount_; }
  const std::shared_ptr<VTR::GUC::ActiveSelector>& GetThreadSelector(int i) const { return threads_.at(i); }
  const std::shared_ptr<ParameterListComp>& GetList() const { return list_; }

  // The record of the AI list's current set; null when none is current or
  // it is no AI set.
  static OV::AI_Param* CurrentRecord();

 private:
  // The selector's choice as the evaluation name or thread's search name;
  // a name the record cannot hold is refused and the stored one shown again.
  void StoreEvaluationName(OV::AI_Param& record);
  void StoreSearchName(OV::AI_Param& record, int thread);

  std::shared_ptr<VTR::GUC::Container> form_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> scoreWidth_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> weight_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> candidates_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> minutes_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> milliseconds_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> simulations_;
  std::shared_ptr<VTR::GUC::CaptionSelector> evaluation_;
  std::shared_ptr<VTR::GUC::CaptionSelector> threadCount_;
  std::shared_ptr<VTR::GUC::Label> threadHeading_;
  std::array<std::shared_ptr<VTR::GUC::ActiveSelector>, kThreadRows> threads_;
  std::shared_ptr<ParameterListComp> list_;
};

}  // namespace OVV
