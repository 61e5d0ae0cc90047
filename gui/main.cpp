// Pelmora's entry: the command line as one text, then WinMain's four steps.
#include "gui/frame/OVV_MainFrame.h"
#include "gui/game/OVV_EngineProcessUSI.h"
#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "win/VTR_WIN_Input.h"

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// The engines' end must fit in the time the platform gives a lost display.
static_assert(OVV::EngineProcessUSI::kQuitBound + std::chrono::seconds(1) <=
              std::chrono::milliseconds(pel::kDisplayLostBoundMs));

int WinMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int show) {
  // Without its display the program cannot go on, nor close as usual: the
  // engines go as at a close, and nothing else is done (no settings written).
  pel::SetDisplayLostHook(&OVV::EndRunningEngines);
  VTR::WIN::Input::SetClickHistoryDepth(4);
  const std::shared_ptr<OVV::MainFrame> frame = OVV::MainFrame::GetInstance();
  frame->Setup(instance, commandLine, show);
  return frame->Run();
}

// Start-up fills some 90 MB of heap: textures the driver clears, the
// evaluation set and its backup, the driver's own blocks. Each 4 KB page
// faulted in costs a trap of its own (some 10 µs on a virtual machine), so
// the heap is grown by that much at once and asked for large pages (advice
// only: a page takes memory once it is touched), then freed for what comes.
void GrowHeapInLargePages() {
  constexpr std::size_t kBlock = 24 << 20;  // under the mmap threshold: taken from the heap
  void* blocks[4] = {};
  for (void*& block : blocks)
    if ((block = std::malloc(kBlock)) != nullptr) pel::AdviseLargePages(block, kBlock);
  for (void* block : blocks) std::free(block);
}

}  // namespace

int main(int argc, char** argv) {
  // Blocks of megabytes freed while the window is built (textures made
  // again at their laid-out size, read buffers) stay in the heap for the
  // next ones instead of going back to the system: a fresh page faulted in
  // costs far more than its reuse, and start-up makes thousands. The trim
  // threshold is above the 96 MB the heap is grown by below, so that stays.
  // Below it nothing goes back on its own, nor from under a block still in
  // use: the main frame trims the heap itself after a burst of engine output.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  GrowHeapInLargePages();
  // The arguments after the program's name, separated by blanks.
  std::wstring commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += L' ';
    commandLine += pel::Utf8ToUtf16(argv[i]);
  }
  return WinMain(nullptr, nullptr, commandLine.c_str(), SW_SHOWDEFAULT);
}
