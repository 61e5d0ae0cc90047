#pragma once
// The engine end of USI: a dialogue thread that takes one received line per
// pass, dispatches it to one handler per command, queues the reply, and
// gives the derived engine a periodic tick.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "core/VTR_Core_LexicalAnalysis.h"
#include "engine/OVE_Position.h"
#include "shogi/OV_USI_Base.h"

namespace OV {

class USI_Client : public USI_Base {
 public:
  USI_Client(std::shared_ptr<LogFile> log, std::shared_ptr<std::recursive_timed_mutex> sendMutex, USI_Io io = USI_Io());
  ~USI_Client() override;

  std::string GetName() const override;
  // The dialogue loop; ends after "quit" or when the input has ended.
  int Run() override;

  // One handler per command; each fills its reply (empty: nothing is sent).
  virtual void On_Usi(std::string& reply);
  virtual void On_IsReady(std::string& reply);
  virtual void On_SetOption(std::string& reply, const char* name, const char* value);
  virtual void On_UsiNewGame(std::string& reply);
  virtual void On_Position(std::string& reply, const OVE::Position& position, int side, int moveCount,
                           const OVE::Move& lastMove);
  virtual void On_GoPonder(std::string& reply);
  virtual void On_Go(std::string& reply, int btime, int wtime, int byoyomi);
  virtual void On_GoMate(std::string& reply, int milliseconds);
  virtual void On_Stop(std::string& reply);
  virtual void On_PonderHit(std::string& reply);
  virtual void On_Quit(std::string& reply);
  virtual void On_GameOver(std::string& reply);
  // A "position" line that could not be taken (the position is refused).
  virtual void On_PositionRefused(std::string& reply, const std::string& problem);

  // Splits the line and calls one handler.
  virtual void Dispatch(std::string& reply, const std::string& line);
  // Answers a line the reader dropped as too long, of which only the head
  // is known; a "position" is refused.
  void RefuseOverlong(std::string& reply, const std::string& head);
  // The periodic tick, once per pass of the loop.
  virtual void OnTick() = 0;
  // When the tick next has something to do. The loop sleeps until then, or
  // until a line arrives or Wake is called; time_point::max() (the default):
  // only a line or a Wake.
  virtual std::chrono::steady_clock::time_point NextTickDue();
  // Ends the loop's current sleep: the tick runs at once (any thread).
  void Wake() { receiveQueue_.Wake(); }
  // Also wakes the loop.
  void RequestStop() override;

  // Writes to the log when there is one (and it is enabled).
  void WriteLog(const std::string& text);
  // Queues one line for standard output.
  void SendLine(const std::string& line);

  static std::string MoveToUsiText(const OVE::Move& move);

  // Longest time the end of the dialogue waits for queued lines to leave.
  static constexpr int kDrainMilliseconds = 5000;

 protected:
  void ParsePosition(std::string& reply, VTR::Core::LexicalAnalysis& lex);
  void ParseGo(std::string& reply, VTR::Core::LexicalAnalysis& lex);
};

}  // namespace OV
