// The main frame of the gui tests: a message-only window on the test thread
// that receives what the game side posts and sends, and the loop that
// delivers it.
#pragma once

#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/testing.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

// A frame message (kID_VTR_USER and above) as the frame window got it.
struct Noted {
  UINT msg;
  WPARAM wParam;
};
// Where NotingGameProc notes the frame messages; nowhere while null.
inline std::vector<Noted>* gNoted = nullptr;

// A frame window procedure: notes the frame messages and hands the game's
// messages to the main frame's game handling.
inline LRESULT NotingGameProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (gNoted != nullptr && msg >= OVV::kID_VTR_USER) gNoted->push_back(Noted{msg, w});
  if (OVV::MainFrame::GetInstance()->HandleGameMessage(msg, w, l)) return 0;
  return DefWindowProcW(hwnd, msg, w, l);
}

// Detaches and destroys the frame window and drops what is still queued.
inline void DropFrameWindow(HWND hwnd) {
  OVV::MainFrame::GetInstance()->SetHWnd(nullptr);
  DestroyWindow(hwnd);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
}

// Ends a main frame made on its real window: the window, what it left
// queued, then the frame's own end; the frame is let go.
inline void EndMainFrameWindow(std::shared_ptr<OVV::MainFrame>& frame) {
  if (frame->GetHwnd() != nullptr) DestroyWindow(frame->GetHwnd());
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
  frame->OnTerminate();
  frame.reset();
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
