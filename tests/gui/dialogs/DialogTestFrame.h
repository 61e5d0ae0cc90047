// The dialogs' test frame: a GUC frame on an off-screen window with two
// MasterLayers and the shared font, registered as the application frame and
// as the main frame's window. The Msg_ ids that reach it are noted (wParam,
// lParam) and, when asked, handled by the main frame's hub as the program's
// window would. Input goes in through the window procedure; message boxes
// and file dialogs are answered by the fixture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "tests/guc/support/FrameTestSupport.h"

namespace dialogtest {

struct Noted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class DialogFrame : public frametest::PixelFrame<VTR::GUC::FrameEvent> {
 public:
  using PixelFrame::PixelFrame;
  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  std::vector<Noted> noted;
  bool toHub = false;
};

class DialogTest : public frametest::FrameTestBase {
 protected:
  static constexpr int kWidth = 900;
  static constexpr int kHeight = 700;

  void SetUp() override;
  void TearDown() override;

  HWND Hwnd() const override { return frame_->GetHwnd(); }
  std::shared_ptr<VTR::GUC::MasterLayer> Layer(int index) const { return frame_->GetLayer(index); }

  // A left click at the centre of the component, in frame coordinates.
  void ClickOn(const VTR::GUC::ComponentPtr& component);
  // Focus on the component, then the text typed (WM_CHAR per character).
  void TypeInto(const VTR::GUC::ComponentPtr& component, const std::wstring& text);
  // One wheel message: +120 a notch away from the user, -120 towards.
  void Wheel(int delta);
  // One paint pass of the frame, read back (RGBA, rows top first).
  std::vector<std::uint32_t> Paint();
  int Count(UINT message) const;
  const Noted* Last(UINT message) const;

  // A link to the fake engine under dir/name: an executable of its own whose
  // "id name" is name.
  std::string LinkEngine(const std::string& name) const;

  std::shared_ptr<DialogFrame> frame_;
  std::vector<std::wstring> boxes_;  // "text|caption"
  std::function<bool(const OPENFILENAMEW&, std::wstring&)> fileAnswer_;
  std::filesystem::path dir_;
};

// The game manager back at rest: no game, no engines registered or loaded,
// players without names or paths, default clocks.
void ResetGame();

}  // namespace dialogtest
