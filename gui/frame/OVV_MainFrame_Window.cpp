// The main frame as a window: creation, size, timers, title and close.
#include "gui/frame/OVV_MainFrame.h"

#include "dx/VTR_DX_Graphics.h"

namespace OVV {

const wchar_t* const ProgramTitle = L"Pelmora";

MainFrame::MainFrame() : BaseFrame(std::make_shared<VTR::DX::Graphics>()) {}

MainFrame::~MainFrame() = default;

bool MainFrame::OnInitialize() { return BaseFrame::OnInitialize(); }
void MainFrame::OnTerminate() { BaseFrame::OnTerminate(); }

std::int64_t MainFrame::OnCreate() { return BaseFrame::OnCreate(); }
std::int64_t MainFrame::OnSize(int& type) {
  On_Size();
  return 0;
}
std::int64_t MainFrame::OnTimer(UINT_PTR id) { return On_Timer(id); }
std::int64_t MainFrame::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  return On_UserMessage(message, wParam, lParam);
}
std::int64_t MainFrame::OnCommand(std::uint16_t id, std::uint16_t code, HWND control) {
  return On_Command(id, code, control);
}
std::int64_t MainFrame::OnClose() { return OnCloseRequest() == 0 ? 0 : 1; }

void MainFrame::On_Size() {
  int type = SIZE_RESTORED;
  BaseFrame::OnSize(type);
}
int MainFrame::OnCloseRequest() { return 0; }
void MainFrame::UpdateTitle() {}
std::wstring MainFrame::TitleText() { return ProgramTitle; }

void MainFrame::SetSettingsSavers(SettingsSaver sysData, SettingsSaver winData) {
  saveSysData_ = std::move(sysData);
  saveWinData_ = std::move(winData);
}
void MainFrame::SetSettingsLoaders(SettingsLoader winData, SettingsLoader sysData) {
  loadWinData_ = std::move(winData);
  loadSysData_ = std::move(sysData);
}

std::shared_ptr<ChildFrame> MainFrame::AddSubWindow(const std::string&) { return nullptr; }
bool MainFrame::DelSubWindow(HWND) { return false; }
bool MainFrame::ChangeSubWindow(const ChangeSubWindowParam&) { return false; }
BaseFrame* MainFrame::FindFrame(const std::string&) { return nullptr; }
void MainFrame::StartupLoad() {}

}  // namespace OVV
