// The evaluation editor's parts on the views' off-screen frame, over a
// scratch root whose eva/ folder the evaluation list reads and writes. The
// list and the editor's selection start and end at their defaults with no
// set current; the shared cell controls and button font go at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "guc/VTR_GUC_Component.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "tests/gui/views/ViewTestFrame.h"

namespace evaltest {

class EvaluationTest : public viewtest::ViewTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A set of defaults saved as name and made current.
  std::shared_ptr<OVV::EvaluationParamManager> MakeCurrentSet(const std::string& name);
  static std::shared_ptr<OVV::EvaluationEditManager> Manager() { return OVV::EvaluationEditManager::GetInstance(); }

  // The frame pixel at a component's centre.
  static VTR::Core::Point2<int> Centre(const VTR::GUC::Component& c);
  void ClickOn(const VTR::GUC::Component& c) {
    const auto p = Centre(c);
    Click(p.x, p.y);
  }
  void HoverOn(const VTR::GUC::Component& c) {
    const auto p = Centre(c);
    MouseMove(p.x, p.y);
  }
  void TypeChar(wchar_t c);
  int Received(UINT message) const;

  std::filesystem::path root_;
};

}  // namespace evaltest
