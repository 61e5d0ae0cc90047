// The application frame as a message target: the window that the game
// manager, the engine link and the dialogs post and send their messages to.
// The frame itself (drawing, views, handlers) builds on this.
#pragma once

#include "gui/game/OVV_GameNotifier.h"
#include "platform/win32_types.h"

#include <atomic>
#include <memory>

namespace OVV {

class MainFrame : public GameNotifier {
 public:
  // The process-wide frame, made on first use; it installs itself as the
  // game side's notifier.
  static std::shared_ptr<MainFrame> GetInstance();

  // The frame's window; null until the window exists.
  HWND GetHWnd() const { return hwnd_.load(std::memory_order_acquire); }
  void SetHWnd(HWND hwnd) { hwnd_.store(hwnd, std::memory_order_release); }

  // PostMessageW / SendMessageW to the frame's window; without a window
  // nothing is sent (false / 0).
  bool Post(UINT msg, WPARAM wParam, LPARAM lParam) const;
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) const;

  // The game's messages, for the frame's window procedure (or the loop of a
  // program without a window of its own): game start, break and finish,
  // the clock timers, record selection and the engine answers. True when
  // msg was one of them. GUI thread.
  bool HandleGameMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // The finish handler; winner 0 first player, 1 second player, 2 none.
  // A learning game is learned from, saved when asked and followed by the
  // next one; any other game is broken and its result shown.
  void BattleFinish(WPARAM winner);

  // The game side's reports, posted to the frame's window as its messages.
  HWND Window() const override { return GetHWnd(); }
  void RecordChanged() override;
  void TitleChanged() override;
  void ScoreChanged() override;
  void ScoreSetup() override;
  void RedrawAll() override;
  void GameFinished(int winner) override;
  void EngineAnswerWaiting() override;
  void EngineFailed(const std::wstring& text) override;

 private:
  std::atomic<HWND> hwnd_{nullptr};
};

}  // namespace OVV
