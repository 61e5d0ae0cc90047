// The application frame as a message target: the window that the game
// manager, the engine link and the dialogs post and send their messages to.
// The frame itself (drawing, views, handlers) builds on this.
#pragma once

#include "platform/win32_types.h"

#include <atomic>
#include <memory>

namespace OVV {

class MainFrame {
 public:
  // The process-wide frame, made on first use.
  static std::shared_ptr<MainFrame> GetInstance();

  // The frame's window; null until the window exists.
  HWND GetHWnd() const { return hwnd_.load(std::memory_order_acquire); }
  void SetHWnd(HWND hwnd) { hwnd_.store(hwnd, std::memory_order_release); }

  // PostMessageW / SendMessageW to the frame's window; without a window
  // nothing is sent (false / 0).
  bool Post(UINT msg, WPARAM wParam, LPARAM lParam) const;
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) const;

 private:
  std::atomic<HWND> hwnd_{nullptr};
};

}  // namespace OVV
