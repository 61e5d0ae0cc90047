// Pelmora's entry: the command line as one text, then WinMain's four steps.
#include "gui/frame/OVV_MainFrame.h"
#include "platform/crt.h"
#include "win/VTR_WIN_Input.h"

#include <string>

namespace {

int WinMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int show) {
  VTR::WIN::Input::SetClickHistoryDepth(4);
  const std::shared_ptr<OVV::MainFrame> frame = OVV::MainFrame::GetInstance();
  frame->Setup(instance, commandLine, show);
  return frame->Run();
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments after the program's name, separated by blanks.
  std::wstring commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += L' ';
    commandLine += pel::Utf8ToUtf16(argv[i]);
  }
  return WinMain(nullptr, nullptr, commandLine.c_str(), SW_SHOWDEFAULT);
}
