// A close while the start-up runs its check of the registered engines: the
// main frame's real (off-screen) window reads a sysdata.dat of six engines,
// one of them a wrapper that starts slowly, and is closed while that one
// is being checked: every engine stays registered, and none after it is
// started. One frame per process, as in the program.
#include "gui/frame/OVV_MainFrame.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/testing.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST(CloseDuringEngineCheck, KeepsEveryRegisteredEngineAndTheMenuState) {
  const fs::path root = fs::temp_directory_path() / ("pel_enginecheck_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path started = root / "slow.started";

  // Five quick engines (links to the fake engine) and, third in the file,
  // a wrapper that takes seconds before the engine itself starts.
  std::vector<std::string> paths;
  for (const char* name : {"engine1", "engine2", "slow", "engine4", "engine5", "engine6"}) {
    const fs::path path = root / name;
    if (std::string(name) == "slow") {
      WriteText(path, "#!/bin/sh\n: > '" + started.string() + "'\nsleep 5\nexec '" PEL_FAKE_ENGINE "'\n");
      fs::permissions(path, fs::perms::owner_all);
    } else {
      fs::create_symlink(PEL_FAKE_ENGINE, path);
    }
    paths.push_back(path.string());
  }
  std::string sysdata = "SizeMode{ Small }\n";
  for (const std::string& path : paths) sysdata += "EnginePath{ " + path + " }\n";
  sysdata +=
      "Menu{\n\tUID{ MID_MenuFrame },\n\tVisible{ true },\n\tMenu{\n\t\tUID{ MID_ViewSupport_ShowHit_SelfToEnemy },\n"
      "\t\tVisible{ true },\n\t\tCheck{ true }\n\t}\n}\n";
  WriteText(root / "sysdata.dat", sysdata);

  pel::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
  // Each engine started says so in the debugger output, with its path.
  pel::DebugCapture capture;
  auto frame = OVV::MainFrame::GetInstance();
  ASSERT_TRUE(frame->OnInitialize());
  const auto gm = OVV::GameManager::GetInstance();
  gm->SetRootDirectory(root.wstring() + L"/");
  const HWND hwnd = frame->GetHwnd();

  // The person closes the window while the slow engine is being checked.
  std::thread closer([&] {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(started) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(pel_test::PumpUntil([&] { return IsWindow(hwnd) == FALSE; }, 30s)) << "the window closes";
  closer.join();
  EXPECT_TRUE(fs::exists(started)) << "the slow engine was being checked";
  std::vector<std::string> checked;
  for (const std::string& text : capture.Texts())
    for (const std::string& path : paths)
      if (text.find("pass = \"" + path + "\"") != std::string::npos) checked.push_back(path);
  EXPECT_EQ(checked, std::vector<std::string>(paths.begin(), paths.begin() + 3))
      << "only the engines up to the close are started";

  const std::string written = pel_test::ReadFileText(root / "sysdata.dat");
  for (const std::string& path : paths)
    EXPECT_NE(written.find("EnginePath{ " + path + " }\n"), std::string::npos) << path << "\n" << written;
  EXPECT_NE(written.find("SizeMode{ Small }"), std::string::npos) << written;
  const std::size_t entry = written.find("UID{ MID_ViewSupport_ShowHit_SelfToEnemy }");
  ASSERT_NE(entry, std::string::npos) << written;
  const std::string entryTag = written.substr(entry, written.find("UID{", entry + 1) - entry);
  EXPECT_NE(entryTag.find("Check{ true }"), std::string::npos) << "the menu state read before the close: " << written;
  EXPECT_FALSE(fs::exists(root / "sysdata.dat.bad"));

  pel_test::EndMainFrameWindow(frame);
  pel::SetMessageBoxResponder(nullptr);
  gm->GetEngineList().clear();
  gm->GetViewSupportFlags() = OVV::ViewSupportFlags{};
  gm->SetBoardSizeMode(0);
  gm->SetRootDirectory(L"");
  fs::remove_all(root);
}

}  // namespace
