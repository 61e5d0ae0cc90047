// A sub window: an extra top-level frame, owned by the main window, that
// shows views moved out of the main frame and nothing else (no toolbar, no
// timers, no settings of its own). Numbered 1 to 8: UserID "SubWindow<n>",
// caption "サブウィンドウ<n>".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/frame/OVV_BaseFrame.h"

namespace OVV {

// The number n of a sub window's UserID: exactly "SubWindow" and one digit
// 1..8. 0 for anything else ("SubWindow0", "SubWindow9", "SubWindow3x",
// "SubWindow 3", "SubWindow-1", "SubWindow03").
int ParseSubWindowName(const std::string& name);
// "SubWindow<n>".
std::string SubWindowName(int number);

class ChildFrame : public BaseFrame {
 public:
  explicit ChildFrame(std::shared_ptr<VTR::DX::Graphics> graphics);
  ~ChildFrame() override;

  // The window of a sub window: owned by parent, client area 400 x 400 at the
  // default place, caption, system menu and sizing border, not yet shown.
  bool CreateSubWindow(HWND parent);

  std::int64_t OnShowWindow(std::uint32_t show) override;
  std::int64_t OnClose() override;
  // 0: only the main window's end ends the message loop.
  std::int64_t OnDestroy() override;

  // The close request: the window is hidden, not destroyed (1 refuses the
  // default close).
  virtual std::int64_t On_Close();
  // Once the window that its own close hid is hidden, the main frame is told
  // to forget it (posted, so it happens after the close handling).
  virtual std::int64_t On_ShowWindow(bool shown);

  static constexpr int kClientSize = 400;
  static constexpr std::uint32_t kStyle = 0x80CC0000u;  // popup, caption, system menu, sizing border

 private:
  bool hiddenByClose_ = false;
};

}  // namespace OVV
