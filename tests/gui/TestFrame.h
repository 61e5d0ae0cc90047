// The main frame of the gui tests: a message-only window on the test thread
// that receives what the game side posts and sends, and the loop that
// delivers it.
#pragma once

#include "gui/frame/OVV_MainFrame.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/testing.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace pel_test {

// Makes a window of the class (registered on first use) and makes it the
// main frame's window.
inline HWND MakeFrameWindow(const wchar_t* className, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  const HWND hwnd = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  OVV::MainFrame::GetInstance()->SetHWnd(hwnd);
  return hwnd;
}

// Detaches and destroys the frame window and drops what is still queued.
inline void DropFrameWindow(HWND hwnd) {
  OVV::MainFrame::GetInstance()->SetHWnd(nullptr);
  DestroyWindow(hwnd);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
}

inline void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// Runs the message loop until the condition holds or the bound passes.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (pel::WaitMessageFor(5)) Pump();
  }
  return true;
}

// Whether a noted message (a record with msg and wParam) is msg; its wParam
// goes to *w.
template <class Noted>
bool Saw(const std::vector<Noted>& noted, UINT msg, WPARAM* w = nullptr) {
  for (const Noted& n : noted)
    if (n.msg == msg) {
      if (w != nullptr) *w = n.wParam;
      return true;
    }
  return false;
}

inline std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace pel_test
