/*
 * Sets up a complete window frame for each dialog test and offers the clicks, typing, painting and
 * message lookups the tests work with. SetUp makes the frame the main frame's window, so game
 * messages reach DialogFrame::WndProc, which collects them in noted for Count and Last. Message
 * boxes and file dialogs are answered by callbacks instead of a person. TearDown undoes this in an
 * order that matters: the game first, then callbacks and window, and the process-wide state once
 * the frame is gone.
 */
#include "tests/gui/dialogs/DialogTestFrame.h"

#include <unistd.h>

#include "dx/VTR_DX_Font.h"
#include "guc/VTR_GUC_State.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/testing.h"

namespace dialogtest {

std::int64_t DialogFrame::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 43008 && message <= 43088) {
    // Noted before it is handed on, so messages sent while the hub handles this one come after it
    // in the list.
    noted.push_back({message, wParam, lParam});
    if (toHub) OVV::MainFrame::GetInstance()->HandleGameMessage(message, wParam, lParam);
    return 0;
  }
  return FrameEvent::WndProc(message, wParam, lParam);
}

// The game manager is one shared instance, so a test's game, engines and player settings would
// otherwise carry over into the next.
void ResetGame() {
  const auto gm = OVV::GameManager::GetInstance();
  gm->BreakGame();
  gm->SetGameMode(OVV::GameManager::kModeNone);
  gm->SetStartPosition(0);
  gm->GetEngineList().clear();
  for (int side = 0; side < 2; ++side) {
    OVV::PlayerRecord& p = gm->GetPlayer(side);
    p.SetEngine(nullptr);
    p.SetName(L"");
    p.SetEnginePath(L"");
    p.Clock().SetLimit(OVV::GameClock::kDefaultLimit);
    p.Clock().SetConfiguredByoyomi(OVV::GameClock::kGameByoyomi);
  }
}

void DialogTest::SetUp() {
  std::shared_ptr<VTR::DX::Graphics> graphics = frametest::SharedGraphics();
  ASSERT_TRUE(graphics) << "no Direct3D device";
  NoteProcessState();
  frame_ = std::make_shared<DialogFrame>(graphics, nullptr);
  ASSERT_TRUE(frame_->Create(nullptr, {0, 0}, {kWidth, kHeight}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
  ASSERT_TRUE(frame_->InitializeLayers(graphics, frametest::SharedFont(L"ＭＳ Ｐゴシック", 14), 2));
  VTR::GUC::SetApplicationFrame(frame_);
  ShowWindow(Hwnd(), SW_SHOW);
  PumpPending();
  OVV::MainFrame::GetInstance()->SetHWnd(Hwnd());
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id and the test name keep the folders of parallel runs apart.
  dir_ = std::filesystem::temp_directory_path() / ("pel_dialogs_" + std::to_string(getpid()) + "_" + info->name());
  std::filesystem::create_directories(dir_);
  for (const char* name : {"FAKE_USI_MODE", "FAKE_USI_LOG", "FAKE_USI_DELAY_MS", "FAKE_USI_READY_MS"}) unsetenv(name);
  pel::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
    boxes_.push_back(text + L"|" + caption);
    return IDOK;
  });
  pel::SetFileDialogResponder([this](bool, const OPENFILENAMEW& ofn, std::wstring& path) {
    return fileAnswer_ ? fileAnswer_(ofn, path) : false;
  });
  ResetGame();
}

void DialogTest::TearDown() {
  ResetGame();
  // The callbacks hold the fixture's this pointer, so they must go before the fixture does.
  pel::SetMessageBoxResponder(nullptr);
  pel::SetFileDialogResponder(nullptr);
  OVV::MainFrame::GetInstance()->SetHWnd(nullptr);
  if (frame_) {
    frame_->Destroy();
    frame_.reset();
  }
  RestoreProcessState();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void DialogTest::ClickOn(const VTR::GUC::ComponentPtr& component) {
  ASSERT_TRUE(component);
  // The two corners are turned into frame coordinates and averaged: (40, 20) and (140, 44) give a
  // click at (90, 32).
  VTR::GUC::PointF corners[2] = {VTR::GUC::PointF(0, 0), component->GetSize()};
  VTR::GUC::ConvertPoints(component.get(), nullptr, corners, 2);
  Click(static_cast<int>((corners[0].x + corners[1].x) / 2), static_cast<int>((corners[0].y + corners[1].y) / 2));
}

void DialogTest::TypeInto(const VTR::GUC::ComponentPtr& component, const std::wstring& text) {
  ClickOn(component);
  // WM_CHAR names no component, so the click before it is what directs the text.
  for (wchar_t c : text) SendMessageW(Hwnd(), WM_CHAR, static_cast<WPARAM>(c), 0);
}

// A negative delta travels as a signed high word: -120 becomes 0xFF88.
void DialogTest::Wheel(int delta) {
  // The frame takes the pointer where the last mouse message left it.
  SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))), 0);
}

std::vector<std::uint32_t> DialogTest::Paint() {
  std::vector<std::uint32_t> pixels = frame_->PaintAndRead();
  EXPECT_EQ(static_cast<UINT>(kWidth), frame_->width);
  EXPECT_EQ(static_cast<UINT>(kHeight), frame_->height);
  return pixels;
}

int DialogTest::Count(UINT message) const {
  int n = 0;
  for (const Noted& x : frame_->noted) n += x.message == message ? 1 : 0;
  return n;
}

// The result points into noted and holds only until the next message is added.
const Noted* DialogTest::Last(UINT message) const {
  for (auto it = frame_->noted.rbegin(); it != frame_->noted.rend(); ++it)
    if (it->message == message) return &*it;
  return nullptr;
}

// The name may contain folders, and different names give one engine program several paths. A name
// can be linked once per test, since create_symlink throws if the path exists.
std::string DialogTest::LinkEngine(const std::string& name) const {
  const std::filesystem::path link = dir_ / name;
  std::filesystem::create_directories(link.parent_path());
  std::filesystem::create_symlink(PEL_FAKE_ENGINE, link);
  return link.string();
}

}  // namespace dialogtest
