// Pelmora's entry: the command line as one text, then WinMain's four steps.
#include "gui/frame/OVV_MainFrame.h"
#include "platform/crt.h"
#include "win/VTR_WIN_Input.h"

#include <malloc.h>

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
  // Blocks of megabytes freed while the window is built (textures made
  // again at their laid-out size, read buffers) stay in the heap for the
  // next ones instead of going back to the system: a fresh page faulted in
  // costs far more than its reuse, and start-up makes thousands.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // The arguments after the program's name, separated by blanks.
  std::wstring commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += L' ';
    commandLine += pel::Utf8ToUtf16(argv[i]);
  }
  return WinMain(nullptr, nullptr, commandLine.c_str(), SW_SHOWDEFAULT);
}
