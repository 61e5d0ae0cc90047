/*
 * Sets up a real window for the view tests and puts the process back afterwards. SetUp makes the
 * frame with its two layers, registers it as the application frame and shows it, then resets the
 * game, whose manager is shared between tests; TearDown resets it again. Messages from 43008 to
 * 43088 stop in WndProc, where they are recorded with the input step of that moment; the others go
 * on to the base class.
 */
#include "tests/gui/views/ViewTestFrame.h"

#include "core/VTR_Core_String.h"
#include "guc/VTR_GUC_State.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/testing.h"

namespace viewtest {

std::wstring BuildRoot() {
  const char* dir = std::getenv("PEL_BUILD_DIR");
  std::string root = dir != nullptr ? dir : PEL_BUILD_DIR;
  std::wstring wide(root.begin(), root.end());
  return wide + L"/";
}

std::shared_ptr<OVV::ImageStore> SharedImages() {
  static std::shared_ptr<OVV::ImageStore> images = std::make_shared<OVV::ImageStore>(BuildRoot());
  return images;
}

std::int64_t ViewFrame::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 43008 && message <= 43088) {
    received.push_back({message, OVV::GameManager::GetInstance()->GetInputStep(), wParam, lParam});
    return 0;
  }
  return FrameEvent::WndProc(message, wParam, lParam);
}

void ResetGame() {
  const std::shared_ptr<OVV::GameManager> gm = OVV::GameManager::GetInstance();
  gm->SetGameMode(OVV::GameManager::kModeNone);
  gm->SetStartPosition(OV::kStartEven);
  gm->SetInputStep(OVV::GameManager::kSelect);
  gm->ClearTargetMap();
  gm->SetHoverSquare({-1, -1});
  gm->GetViewSupportFlags() = OVV::ViewSupportFlags{};
  gm->SetSideColor(0, VTR::DX::ColorType(0, 0, 1, 1));
  gm->SetSideColor(1, VTR::DX::ColorType(1, 0, 0, 1));
  gm->SetBoardSizeMode(0);
  gm->GetPlayer(0).SetName(L"");
  gm->GetPlayer(1).SetName(L"");
}

void ViewTest::SetUp() {
  std::shared_ptr<VTR::DX::Graphics> graphics = SharedGraphics();
  ASSERT_TRUE(graphics) << "no Direct3D device";
  NoteProcessState();
  frame_ = std::make_shared<ViewFrame>(graphics, nullptr);
  ASSERT_TRUE(frame_->Create(nullptr, {0, 0}, {kWidth, kHeight}, true, VTR::WIN::WindowStyle(WS_OVERLAPPEDWINDOW, 0)));
  ASSERT_TRUE(frame_->InitializeLayers(graphics, frametest::SharedFont(L"ＭＳ Ｐゴシック", 14), 2));
  VTR::GUC::SetApplicationFrame(frame_);
  ShowWindow(Hwnd(), SW_SHOW);
  PumpPending();
  sprites_ = std::make_shared<VTR::DX::SpriteDrawManager>();
  images_ = SharedImages();
  ASSERT_EQ(3 + 29, images_->LoadedCount()) << "the build's images did not all load";
  ResetGame();
}

void ViewTest::TearDown() {
  // frame_ is null when SetUp stopped at the graphics check, and TearDown still runs then.
  if (frame_) {
    frame_->Destroy();
    frame_.reset();
  }
  RestoreProcessState();
  sprites_.reset();
  ResetGame();
}

VTR::GUC::RectF ViewTest::InFrame(const VTR::GUC::Component& c) {
  const VTR::GUC::RectF r = c.GetRect();
  VTR::GUC::PointF corners[2] = {VTR::GUC::PointF(r.x, r.y), VTR::GUC::PointF(r.z, r.w)};
  // GetRect is relative to the owner, so both corners are converted from the owner's coordinates
  // to the frame's, for which nullptr stands.
  VTR::GUC::ConvertPoints(c.GetRelative(VTR::GUC::kRelationOwner).get(), nullptr, corners, 2);
  return VTR::GUC::RectF(corners[0], corners[1]);
}

std::vector<std::uint32_t> ViewTest::Paint() {
  std::vector<std::uint32_t> pixels = frame_->PaintAndRead();
  // At finds a pixel by kWidth, so a back buffer of another size would yield the wrong pixels.
  EXPECT_EQ(static_cast<UINT>(kWidth), frame_->width);
  EXPECT_EQ(static_cast<UINT>(kHeight), frame_->height);
  return pixels;
}

}  // namespace viewtest
