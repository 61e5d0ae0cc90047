// One USI engine run as a child process without a window, joined by two
// pipes; its "bestmove" and "info score" answers go to the game manager and
// the main frame.
#pragma once

#include "shogi/OV_USI_Server.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace OVV {

class PlayerRecord;

class EngineProcessUSI : public OV::USI_Server {
 public:
  // How long the release waits for an engine to end after "quit" before it
  // is killed.
  static constexpr std::chrono::milliseconds kQuitBound{3000};
  // A mate score, in centipawns, less the distance to mate.
  static constexpr int kMateScore = 10000;

  // Starts the engine at path (used exactly as given, never through a
  // shell), in a process group of its own. Throws std::invalid_argument("Failed to start the engine.\n")
  // when the process cannot be started.
  EngineProcessUSI(const char* path, int id, OV::USI_MessageCache dialogue);
  ~EngineProcessUSI() override;

  int GetSide() const { return GetId(); }
  const std::string& GetPath() const { return path_; }
  // The last score the engine reported, in centipawns from its own view.
  int GetScore() const { return score_.load(std::memory_order_relaxed); }
  // A number of this engine object alone, never reused in the process.
  std::uint64_t GetSerial() const { return serial_; }
  // True once the engine process has ended (or its output pipe broke).
  bool HasExited() const;

  // Answers go to the game manager's queue, for the GUI thread.
  void OnReadyOk() override;
  void OnBestMove(const std::string& move) override;
  void OnInfo(const OV::USI_InfoGroups& groups) override;
  // A process that ended by itself: the game side hears of it at once.
  void OnEngineGone() override;

  // The centipawn value of a "score" group (score cp N / score mate N);
  // false when the group carries no usable number.
  static bool ScoreOf(const std::vector<std::string>& group, int& centipawns);

 private:
  friend void EndRunningEngines();

  // The steps of an end that a close and EndRunningEngines share: after
  // "quit" (SendQuit), whether the process has gone, and, once the wait is
  // over, the kill of its process group if it has not.
  bool ProcessEnded() const;
  void KillIfRunning();

  HANDLE thread_ = nullptr;
  HANDLE process_ = nullptr;
  std::string path_;
  std::atomic<int> score_{0};
  const std::uint64_t serial_;
};

// Ends every engine whose process still runs as a close does ("quit" to
// each, one bounded wait for them all, then the process groups of those
// left are killed), without the window: for a program that cannot go on,
// from any thread. It serves no messages, joins no reader and takes no lock
// that a thread waiting on the window may hold; the engine objects stay as
// they are, to be released or not.
void EndRunningEngines();

// Where the engine link's log goes: "usi_log_svr.txt" in the program's
// folder.
std::wstring ServerLogPath();

// The texts shown when an engine cannot be used: it did not start, it did
// not answer in time, or it ended by itself.
std::wstring EngineStartFailureText(const std::string& path);
std::wstring EngineNoAnswerText(const std::string& path);
std::wstring EngineEndedText(const std::string& path);

// Starts the engine for a player and waits for its "usiok". The player gets
// a new message cache and, while loading, the engine. Empty on failure: a
// process that does not start, an engine that ends or does not answer
// "usiok" within the bound (it is then released, not left in the player
// record). The failure text goes to the game notifier (EngineFailed) and
// into *failure when given.
std::shared_ptr<EngineProcessUSI> LoadEngine(PlayerRecord& player, const char* path, int id,
                                             std::wstring* failure = nullptr,
                                             std::chrono::milliseconds usiBound = std::chrono::seconds(10));

}  // namespace OVV
