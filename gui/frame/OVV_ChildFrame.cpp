/*
 * Runs a numbered extra frame whose close hides it first and has it forgotten later. On_Close sets
 * a flag and hides the window; On_ShowWindow sees that hide, clears the flag and posts the window
 * handle to the main frame. A hide from elsewhere finds no flag and posts nothing.
 */
#include "gui/frame/OVV_ChildFrame.h"

#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "win/VTR_WIN_Container.h"

namespace OVV {

namespace {
constexpr char kSubWindowPrefix[] = "SubWindow";
// sizeof counts the closing null: 10 - 1 = 9.
constexpr std::size_t kPrefixLength = sizeof kSubWindowPrefix - 1;
}  // namespace

// The length test also keeps back() off an empty string. "SubWindow3" has 9 + 1 characters and
// gives '3' - '0' = 3.
int ParseSubWindowName(const std::string& name) {
  if (name.size() != kPrefixLength + 1 || name.compare(0, kPrefixLength, kSubWindowPrefix) != 0) return 0;
  const char digit = name.back();
  return digit >= '1' && digit <= '8' ? digit - '0' : 0;
}

std::string SubWindowName(int number) { return kSubWindowPrefix + std::to_string(number); }

ChildFrame::ChildFrame(std::shared_ptr<VTR::DX::Graphics> graphics) : BaseFrame(std::move(graphics)) {}

ChildFrame::~ChildFrame() {
  // The window goes with the frame that draws it.
  if (GetHwnd() != nullptr) Destroy();
}

bool ChildFrame::CreateSubWindow(HWND parent) {
  return Create(parent, VTR::Core::Point2<int>(CW_USEDEFAULT, CW_USEDEFAULT),
                VTR::Core::Point2<int>(kClientSize, kClientSize), true, VTR::WIN::WindowStyle(kStyle, 0));
}

std::int64_t ChildFrame::OnShowWindow(std::uint32_t show) { return On_ShowWindow(show != 0); }

std::int64_t ChildFrame::OnClose() { return On_Close(); }

std::int64_t ChildFrame::OnDestroy() { return 0; }

std::int64_t ChildFrame::On_Close() {
  // Set before hiding, since On_ShowWindow may run inside SetVisible.
  hiddenByClose_ = true;
  SetVisible(false);
  return 1;
}

std::int64_t ChildFrame::On_ShowWindow(bool shown) {
  const std::int64_t result = BaseFrame::OnShowWindow(shown ? 1 : 0);
  if (!shown && hiddenByClose_) {
    hiddenByClose_ = false;
    if (const std::shared_ptr<MainFrame> main = MainFrame::GetInstance())
      main->Post(Msg_DelSubWindow, reinterpret_cast<WPARAM>(GetHwnd()), 0);
  }
  return result;
}

}  // namespace OVV
