// Arbitrary bytes as sysdata.dat or windata.dat, applied to the main frame
// on its real (off-screen) window as the start-up applies them: the records
// that read whole reach the frame, its toolbar, sub windows and views, and
// the texts the close would write are made. The first byte picks the file.
// Engine paths are not followed: registering one starts the named program.
// Run with ASAN_OPTIONS=detect_leaks=0: the GL driver keeps what it took.
#include "core/VTR_Core_Tag.h"
#include "gui/frame/OVV_ChildFrame.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/testing.h"
#include "platform/user.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using VTR::Core::zzz::Tag;

struct Host {
  std::string root;
  std::shared_ptr<OVV::MainFrame> frame;
  Host() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    char dir[] = "/tmp/pel_settings_fuzz_XXXXXX";
    root = mkdtemp(dir) ? dir : "/tmp";
    pel::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    frame = OVV::MainFrame::GetInstance();
    // The start-up reads from the empty root, then each input is read.
    OVV::GameManager::GetInstance()->SetRootDirectory(std::wstring(root.begin(), root.end()) + L"/");
    if (!frame->OnInitialize()) __builtin_trap();
    Pump();
  }
  static void Pump() {
    MSG m;
    for (int i = 0; i < 64 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // Sub windows a windata.dat opened go again, as a fresh start has none.
  void CloseSubWindows() {
    for (const std::shared_ptr<OVV::ChildFrame>& sub : std::vector(frame->subWindows)) {
      if (!sub) continue;
      const HWND hwnd = sub->GetHwnd();
      frame->DelSubWindow(hwnd);
      if (hwnd != nullptr) DestroyWindow(hwnd);
    }
    Pump();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host host;
  if (size == 0) return 0;
  const bool sysdata = (data[0] & 1) == 0;
  const wchar_t* name = sysdata ? L"sysdata.dat" : L"windata.dat";
  const std::string path = host.root + (sysdata ? "/sysdata.dat" : "/windata.dat");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  OVV::SettingsFileFate fate = OVV::SettingsFileFate::kKeep;
  const std::vector<Tag::Ptr> tags = host.frame->ReadSettingsTags(name, fate);
  if (fate == OVV::SettingsFileFate::kKeep) __builtin_trap();  // a file just written is readable
  for (const Tag::Ptr& tag : tags) {
    if (sysdata) {
      if (tag->GetName() != "EnginePath") host.frame->LoadSysDataTag(*tag);
    } else {
      host.frame->LoadWinDataTag(*tag);
    }
  }
  Host::Pump();
  // What the close would write: made from whatever was applied.
  const std::string text = sysdata ? host.frame->SysDataText() : host.frame->WinDataText();
  std::size_t stoppedAt = 0;
  Tag::ParseReadable(text, stoppedAt);
  if (!sysdata) host.CloseSubWindows();
  return 0;
}
