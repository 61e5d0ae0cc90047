/*
 * Hands out one shared frame object and passes messages to its window; Post and Send read the
 * handle once each, so the null test and the call see the same window.
 */
#include "gui/OVV_MainFrame.h"

#include "platform/user.h"

namespace OVV {

std::shared_ptr<MainFrame> MainFrame::GetInstance() {
  static const std::shared_ptr<MainFrame> instance = std::make_shared<MainFrame>();
  return instance;
}

bool MainFrame::Post(UINT msg, WPARAM wParam, LPARAM lParam) const {
  const HWND hwnd = GetHWnd();
  return hwnd != nullptr && PostMessageW(hwnd, msg, wParam, lParam) != FALSE;
}

LRESULT MainFrame::Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
  const HWND hwnd = GetHWnd();
  return hwnd != nullptr ? SendMessageW(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace OVV
