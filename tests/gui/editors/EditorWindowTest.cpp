/*
 * Brings up a real frame for an editor test and takes it down again, with the process-wide
 * parameter list managers pointed at a folder of the test's own. SetUp goes from folders to root
 * to emptied lists to frame, so the lists already use the scratch root when a test builds its
 * editor. TearDown runs the other way and deletes the folder last. The input helpers call the
 * controls' handlers directly instead of sending window messages.
 */
#include "tests/gui/editors/EditorWindowTest.h"

#include <unistd.h>

#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Selector.h"
#include "guc/VTR_GUC_State.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "platform/testing.h"

namespace editorwin {

namespace fs = std::filesystem;

namespace {

std::vector<OVV::ParameterListManager*> Lists() {
  return {OVV::AIParamListManager::GetInstance().get(), OVV::SearchParamListManager::GetInstance().get(),
          OVV::EvaluationEditManager::GetInstance().get()};
}

// No sets and none current: a name no list holds clears the current set.
// Any edits of the current set are written to the root they belong to.
void ResetLists() {
  for (OVV::ParameterListManager* list : Lists()) {
    list->Clear();
    list->Select("\x01");
  }
}

}  // namespace

std::int64_t RecordingFrame::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Both ends are included, and a recorded message stops here: 43088 is kept and answered with 0,
  // while 43089 goes to the base class unrecorded.
  if (message >= 43008 && message <= 43088) {
    received.push_back({message, wParam, lParam});
    return 0;
  }
  return FrameEvent::WndProc(message, wParam, lParam);
}

int RecordingFrame::Count(UINT message) const {
  int n = 0;
  for (const Received& r : received) n += r.message == message ? 1 : 0;
  return n;
}

void EditorTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ = fs::temp_directory_path() / ("pel_editors_" + std::to_string(getpid()) + "_" + info->name());
  fs::remove_all(root_);
  for (const char* sub : {"aip", "eva", "sch"}) fs::create_directories(root_ / "engine" / sub);
  OVV::GameManager::GetInstance()->SetRootDirectory(root_.wstring() + L"/");
  ResetLists();

  std::shared_ptr<VTR::DX::Graphics> graphics = frametest::SharedGraphics();
  ASSERT_TRUE(graphics) << "no Direct3D device";
  NoteProcessState();
  frame_ = std::make_shared<RecordingFrame>(graphics, nullptr);
  ASSERT_TRUE(frame_->Create(nullptr, {0, 0}, {kWidth, kHeight}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
  ASSERT_TRUE(frame_->InitializeLayers(graphics, frametest::SharedFont(L"ＭＳ Ｐゴシック", 14), 2));
  VTR::GUC::SetApplicationFrame(frame_);
  ShowWindow(Hwnd(), SW_SHOW);
  PumpPending();
}

void EditorTest::TearDown() {
  // gtest runs TearDown even when an ASSERT ended SetUp early, so without a graphics device there
  // is no frame to destroy.
  if (frame_) {
    frame_->Destroy();
    frame_.reset();
  }
  RestoreProcessState();
  // Done before the root is blanked and the folder deleted, because clearing the lists can still
  // write edits under the scratch root.
  ResetLists();
  OVV::GameManager::GetInstance()->SetRootDirectory(L"");
  std::error_code ec;
  fs::remove_all(root_, ec);
}

VTR::GUC::ComponentPtr EditorTest::ViewArea() const {
  const auto layer = frame_->GetLayer(0);
  return layer ? layer->GetContentContainer() : nullptr;
}

void EditorTest::Type(const std::shared_ptr<VTR::GUC::CaptionNumBox>& box, const std::wstring& text) {
  const auto numBox = box->GetNumBox();
  VTR::GUC::Component::SetFocus(numBox);
  // With everything selected, the first character typed replaces the old text instead of joining
  // it.
  numBox->SetSelection(0, static_cast<int>(numBox->GetTextRef().Length()));
  for (wchar_t c : text) numBox->OnChar(numBox, static_cast<std::uint16_t>(c), 0);
}

void EditorTest::Choose(const std::shared_ptr<VTR::GUC::ActiveSelector>& selector, int index) {
  selector->OnMessage(selector->GetList(), VTR::GUC::GucMessage::SelectorChanged, static_cast<WPARAM>(index), 0);
}

}  // namespace editorwin
