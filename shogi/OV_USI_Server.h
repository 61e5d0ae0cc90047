// The GUI end of the USI dialogue with one engine process: the commands sent
// to the engine, the reading of its answers over a pipe, and the SFEN and
// move texts.
#pragma once

#include "platform/win32_types.h"
#include "shogi/OV_Move.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_USI_Base.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OV {

// Option name -> (value, type). Names are ordered byte by byte. A row of
// type "button" is sent only when its value says it was pressed.
using USI_OptionRow = std::pair<std::string, std::string>;
inline constexpr char kUsiButtonPressed[] = "pressed";
using USI_OptionMap = std::map<std::string, USI_OptionRow>;

struct EngineInfo {
  USI_OptionMap options;
  std::string author;
  std::string name;
};

// The words of one "info" line, grouped: (depth 3), (score cp -120),
// (pv 7g7f 3c3d).
using USI_InfoGroups = std::vector<std::vector<std::string>>;

class USI_Server : public USI_Base {
 public:
  // One anonymous pipe as the GUI holds it.
  struct PipeData {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    void Close();
  };

  // Longest engine line kept; a longer one is dropped whole.
  static constexpr std::size_t kMaxLine = USI_LineSplitter::kMaxLine;
  // What the dialogue copy of an engine may hold while its reader (the
  // debug view) falls behind: past it, the oldest "info" lines are folded.
  static constexpr std::size_t kDialogueBound = 4 << 20;

  // Makes both pipes and fills the preset options. A pipe that cannot be
  // made throws VTR::Core::Exception<std::exception>. The pipe reader starts
  // with the first line sent (or StartReader), once the object is whole:
  // its thread calls the handlers of the most derived class.
  USI_Server(std::shared_ptr<LogFile> log, std::shared_ptr<std::recursive_timed_mutex> sendMutex,
             std::shared_ptr<std::recursive_timed_mutex> readerLock, USI_MessageCache dialogue, int id);
  ~USI_Server() override;

  // ---- handlers, called on the reader thread
  virtual void OnIdName(const std::string& text);
  virtual void OnIdAuthor(const std::string& text);
  virtual void OnUsiOk();
  virtual void OnReadyOk();
  virtual void OnBestMove(const std::string& move);
  virtual void OnInfo(const USI_InfoGroups& groups);
  virtual void OnOption(const std::string& name, const std::string& type, const std::string& value);
  // The engine's output pipe broke: the engine has ended. Called once.
  virtual void OnEngineGone();
  // Understands one line from the engine (its line end removed).
  virtual void OnLine(const std::string& line);

  // ---- commands; each writes one line to the engine at once
  void SendUsi();
  // One "setoption" per row, then "isready": a text value that is empty
  // goes as "<empty>", a button only when pressed, and a row of another type
  // without a value is left out (the engine keeps its default).
  void SendOptions(const USI_OptionMap& options);
  void SendSetOption(const std::string& name);
  void SendSetOption(const std::string& name, const std::string& value);
  void SendEngineOptions();
  void SendUsiNewGame();
  void SendPosition(bool fromSfen, const std::vector<Move>& moves, int sideToMove);
  void SendGo(int firstTime, int secondTime, int byoyomi);
  // "stop" first when the engine is still thinking.
  void SendQuit();
  void SendStop();
  // "gameover win|lose|draw" for an engine that stays for the next game.
  void SendGameOver(const char* result);
  // True from a "go" until its "bestmove".
  bool IsThinking() const { return thinking_.load(std::memory_order_acquire); }

  // Writes one line (with its line feed) to the engine and copies it to the
  // debugger output and the dialogue copy as "S<id>:<line>". Lines from
  // several threads never interleave. A dead engine makes the write fail
  // quietly.
  void Send(const char* text);
  void Send(const std::string& text);

  void SetStartPosition(const Position& position) { startPosition_ = position; }
  const Position& GetStartPosition() const { return startPosition_; }
  bool IsUsiOk() const { return usiOk_.load(std::memory_order_acquire); }
  bool IsReadyOk() const { return readyOk_.load(std::memory_order_acquire); }
  // True once the engine's output pipe has broken (the engine ended).
  bool IsEngineGone() const { return engineGone_.load(std::memory_order_acquire); }
  int GetId() const { return id_; }

  // The engine's reported name, author and options. Read them after
  // IsUsiOk() is true; the reader thread fills them before.
  EngineInfo& GetEngineInfo() { return engineInfo_; }
  const EngineInfo& GetEngineInfo() const { return engineInfo_; }
  USI_MessageCache& GetDialogueCopy() { return dialogue_; }

  // The position as SFEN for "position sfen": hands in the usual order
  // (R B G S N L P, the first player's first), move number 1.
  static std::string MakeSfen(const Position& position, int sideToMove);
  static std::string MoveToUsiText(const Move& move);
  static bool UsiTextToMove(const std::string& text, Move& move);

  // Starts the pipe reader once; later calls do nothing. Lines the engine
  // wrote before wait in the pipe.
  void StartReader();

  // The pipe reader: sleeps until the engine writes, its pipe breaks, or a
  // stop is requested.
  int Run() override;
  // Also wakes the reader from its wait on the pipe.
  void RequestStop() override;

 protected:
  // Stops the pipe reader and waits for it; the most derived destructor calls
  // it first, before anything the handlers use goes away.
  void StopReader();
  // The engine's ends of the pipes (its stdin read end, its stdout write end).
  HANDLE EngineInput() const { return sendPipe_->read; }
  HANDLE EngineOutput() const { return receivePipe_->write; }
  // Closes this program's copies of the engine's pipe ends once the engine
  // holds them, so that the engine's end breaks the pipes.
  void CloseEngineEnds();
  void ClosePipes();

 private:
  void HandleLines(std::string& pending);

  std::shared_ptr<PipeData> sendPipe_;
  std::shared_ptr<PipeData> receivePipe_;
  Position startPosition_;
  std::shared_ptr<std::recursive_timed_mutex> readerLock_;
  EngineInfo engineInfo_;
  std::atomic<bool> usiOk_{false};
  std::atomic<bool> readyOk_{false};
  std::atomic<bool> engineGone_{false};
  std::atomic<bool> thinking_{false};
  int id_;
  USI_MessageCache dialogue_;
  std::mutex sendLock_;
  std::once_flag readerStarted_;
  HANDLE stopEvent_ = nullptr;  // set by RequestStop
  USI_LineSplitter lines_{"USI_Server: an over-long engine line was dropped\n"};
};

}  // namespace OV
