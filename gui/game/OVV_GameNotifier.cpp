#include "gui/game/OVV_GameNotifier.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace OVV {

namespace {

class SilentNotifier : public GameNotifier {
 public:
  HWND Window() const override { return nullptr; }
  void RecordChanged() override {}
  void TitleChanged() override {}
  void ScoreChanged() override {}
  void ScoreSetup() override {}
  void RedrawAll() override {}
  void GameFinished(int) override {}
  void EngineAnswerWaiting() override {}
  void EngineFailed(const std::wstring&) override {}
};

// Every notifier ever installed lives until the process ends, so a reader
// thread that has just read the pointer never sees it go away under it.
std::atomic<GameNotifier*> g_notifier{nullptr};
std::mutex g_keepLock;
std::vector<std::shared_ptr<GameNotifier>>* g_kept = new std::vector<std::shared_ptr<GameNotifier>>();

}  // namespace

GameNotifier& GameNotify() {
  static SilentNotifier silent;
  GameNotifier* n = g_notifier.load(std::memory_order_acquire);
  return n != nullptr ? *n : silent;
}

void SetGameNotifier(std::shared_ptr<GameNotifier> notifier) {
  {
    std::lock_guard<std::mutex> guard(g_keepLock);
    g_kept->push_back(notifier);
  }
  g_notifier.store(notifier.get(), std::memory_order_release);
}

}  // namespace OVV
