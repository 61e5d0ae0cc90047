// What the game side tells the window that shows it: the game code and the
// engine link report through this and never name a window class. The main
// frame installs itself as the notifier; without one, nothing is reported.
#pragma once

#include "platform/win32_types.h"

#include <memory>
#include <string>

namespace OVV {

class GameNotifier {
 public:
  virtual ~GameNotifier() = default;

  // The window that owns the clocks' timers and the game's questions; null
  // while there is none.
  virtual HWND Window() const = 0;

  // Each may be called from any thread; the notifier hands it to the GUI
  // thread.
  virtual void RecordChanged() = 0;
  virtual void TitleChanged() = 0;
  virtual void ScoreChanged() = 0;
  // The evaluation shown belongs to another side or engine now.
  virtual void ScoreSetup() = 0;
  virtual void RedrawAll() = 0;
  // winner 0 first player, 1 second player, 2 none.
  virtual void GameFinished(int winner) = 0;
  // Engine answers wait in the game manager's queue for the GUI thread.
  virtual void EngineAnswerWaiting() = 0;
  // A text for the person (an engine that could not be loaded); the call
  // returns once the window has taken it.
  virtual void EngineFailed(const std::wstring& text) = 0;
};

// The installed notifier, or one that reports nothing.
GameNotifier& GameNotify();
void SetGameNotifier(std::shared_ptr<GameNotifier> notifier);

}  // namespace OVV
