/*
 * Adds a scratch root and a reset evaluation list to the view tests' frame. The base class sets up
 * first and tears down last, so the frame is there for as long as the list and the shared controls
 * are in use. The manager is one object for the whole process, which is why it is reset at both
 * ends of a test.
 */
#include "tests/gui/editors/EvaluationTestFrame.h"

#include <unistd.h>

#include "gui/editors/OVV_EvaluationValuesEditor.h"
#include "gui/game/OVV_GameManager.h"

namespace evaltest {

namespace fs = std::filesystem;

namespace {
void ResetManager() {
  const auto m = OVV::EvaluationEditManager::GetInstance();
  m->Clear();
  m->Select("\x01");  // no set has it: nothing is current afterwards
  m->SetEditMode(0);
  m->SetReferenceSquare({4, 8});
  m->SetPieceCode(1);
  m->SetAttackLevels({0, 0});
}
}  // namespace

void EvaluationTest::SetUp() {
  ViewTest::SetUp();
  // A failed ASSERT in the base returns only from the base's SetUp, so it has to be checked for
  // here.
  if (HasFatalFailure()) return;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ = fs::temp_directory_path() / ("pel_evaledit_" + std::to_string(getpid()) + "_" + info->name());
  for (const char* sub : {"aip", "eva", "sch"}) fs::create_directories(root_ / "engine" / sub);
  OVV::GameManager::GetInstance()->SetRootDirectory(root_.wstring() + L"/");
  ResetManager();
}

void EvaluationTest::TearDown() {
  OVV::EvaluationValuesEditor::ReleaseSharedResources();
  ResetManager();
  OVV::GameManager::GetInstance()->SetRootDirectory(L"");
  std::error_code ec;
  fs::remove_all(root_, ec);
  ViewTest::TearDown();
}

std::shared_ptr<OVV::EvaluationParamManager> EvaluationTest::MakeCurrentSet(const std::string& name) {
  const auto m = Manager();
  EXPECT_TRUE(m->Add(name)) << name;
  m->Select(name);
  return m->GetCurrentEvaluation();
}

VTR::Core::Point2<int> EvaluationTest::Centre(const VTR::GUC::Component& c) {
  const VTR::GUC::RectF r = InFrame(c);
  // In a RectF, z and w are the right and bottom edges, not a size. Edges 10 and 21 give 15.5, cut
  // to pixel 15.
  return {static_cast<int>((r.x + r.z) / 2), static_cast<int>((r.y + r.w) / 2)};
}

void EvaluationTest::TypeChar(wchar_t c) { SendMessageW(Hwnd(), WM_CHAR, static_cast<WPARAM>(c), 0); }

int EvaluationTest::Received(UINT message) const {
  int n = 0;
  for (const auto& r : frame_->received)
    if (r.message == message) ++n;
  return n;
}

}  // namespace evaltest
