// The application frame as a message target: the window that the game
// manager, the engine link and the dialogs post and send their messages to.
// The frame itself (drawing, views, handlers) builds on this.
#pragma once

#include "gui/game/OVV_GameNotifier.h"
#include "platform/win32_types.h"
#include "shogi/OV_EvaluationParam3.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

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

  // Every 3 s: modified parameter sets are saved.
  static constexpr UINT_PTR TID_AUTOSAVE = 104;
  // The one-shot timer that starts the next learning game after the gap.
  static constexpr UINT_PTR TID_LEARNING_NEXT = 106;
  static constexpr std::chrono::milliseconds kDefaultLearningGap{3000};

  // The game's messages, for the frame's window procedure (or the loop of a
  // program without a window of its own): game start, break and finish,
  // learning start, stop and learning from a file, the clock timers, the
  // auto-save timer and the learning gap, record selection and the engine answers. True when msg
  // was one of them. GUI thread.
  bool HandleGameMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  // Starts a game (mask as Msg_BattleStart, 4 a learning game) from a start
  // kind, with every score shown back at 0. A start whose engine did not get
  // ready is shown ("エラー"); false then.
  bool BattleStart(int mask, int kind);
  // Breaks the game. Ending the learning loop writes the sets it learned.
  void BattleBreak();
  // Grid mode on the program's own engine: kind 0 master, 1 server, 2
  // client. False when the engine does not start.
  bool StartGridMode(int kind);
  // The finish handler; winner 0 first player, 1 second player, 2 none.
  // A learning game is learned from, saved when asked and followed by the
  // next one once the gap has passed; any other game is broken and its
  // result shown.
  void BattleFinish(WPARAM winner);
  // The learning update after a learning game: counts it, and learns into
  // the learning sides' sets unless it was a draw.
  void LearnFromFinishedGame(WPARAM result);
  // The evaluation set a side learns into: that of the AI set chosen for
  // the side; empty when there is none.
  std::shared_ptr<OV::EvaluationParam3> GetLearningParameterSet(int side);
  // Learns from a record file the person chooses, as a game won by the side
  // of its last move. A file that does not load is shown and learns nothing.
  void LearningLoad();

  // Saves the modified current sets (evaluation, search, AI), except during
  // a learning game, which keeps the files the engines read unchanged.
  void AutoSaveParameters();

  // The least time from the end of one learning game to the start of the
  // next.
  void SetLearningGap(std::chrono::milliseconds gap) { learningGap_ = gap; }
  std::chrono::milliseconds GetLearningGap() const { return learningGap_; }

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
  // The gap after a learning game is over: the next game, if the loop still
  // runs.
  void OnLearningGapOver();

  std::atomic<HWND> hwnd_{nullptr};
  std::chrono::milliseconds learningGap_ = kDefaultLearningGap;
};

// Where a learning record of that local time goes: root +
// "log/learning/YYYYMMDD/hhmmss.ovr", every field zero-padded.
std::wstring LearningRecordPath(const std::wstring& root, const std::tm& local);

}  // namespace OVV
