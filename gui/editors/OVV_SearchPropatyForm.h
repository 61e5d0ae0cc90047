// The fields of the current search set: the search mode and the five numbers
// of the record, one control each. Every change goes straight into the set
// the search list has current; there is no apply step.
#pragma once

#include <cstdint>
#include <memory>

#include "guc/VTR_GUC_Container.h"

namespace VTR::GUC {
class CaptionNumBox;
class CaptionSelector;
}  // namespace VTR::GUC

namespace OV {
struct SearchParamV2;
}

namespace OVV {

class SearchPropatyForm : public VTR::GUC::Container {
 public:
  using ComponentPtr = VTR::GUC::ComponentPtr;
  using EventResult = VTR::GUC::EventResult;
  using PointF = VTR::GUC::PointF;

  // Framed; the controls one below the other, shown from the current set,
  // then fitted with a margin of 4.
  SearchPropatyForm(const ComponentPtr& parent, const PointF& position, const PointF& size);
  ~SearchPropatyForm() override;

  // The current set into the controls, without value messages. Nothing
  // changes while no search set is current.
  void Refresh();

  // A value or selector change goes into the current set and tells the
  // owners (Msg_UpdateParam); then the container's own handling.
  EventResult On_ValueChanged(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam);
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

  const std::shared_ptr<VTR::GUC::CaptionSelector>& GetModeSelector() const { return mode_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetWeightBox() const { return weight_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetPriorityBox() const { return priority_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetInitialDepthBox() const { return initialDepth_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetQuiescenceBox() const { return quiescence_; }
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetResearchBox() const { return research_; }

  // The record of the search list's current set; null when none is current
  // or it is no search set.
  static OV::SearchParamV2* CurrentRecord();

 private:
  std::shared_ptr<VTR::GUC::CaptionSelector> mode_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> weight_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> priority_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> initialDepth_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> quiescence_;
  std::shared_ptr<VTR::GUC::CaptionNumBox> research_;
};

}  // namespace OVV
