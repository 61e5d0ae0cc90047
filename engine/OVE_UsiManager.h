#pragma once
// tovik's USI dialogue: options, "isready" building the AI, "position",
// "go" and the periodic tick.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/OVE_Grid.h"
#include "engine/OVE_ThinkControl.h"
#include "engine/OVE_WeakAI.h"
#include "engine/OV_USI_Client.h"

namespace OVE {

// The log beside the executable: folder + "usi_log_clt.txt".
std::wstring GetUsiLogPath();

class UsiManager : public OV::USI_Client {
 public:
  // The engine on standard input and output, with its files beside the executable.
  UsiManager();
  // The same on other descriptors and another engine folder (tests).
  UsiManager(OV::USI_Io io, const std::wstring& folder);
  ~UsiManager() override;

  void On_Usi(std::string& reply) override;
  void On_IsReady(std::string& reply) override;
  void On_SetOption(std::string& reply, const char* name, const char* value) override;
  void On_Position(std::string& reply, const Position& position, int side, int moveCount,
                   const Move& lastMove) override;
  void On_PositionRefused(std::string& reply, const std::string& problem) override;
  void On_GoPonder(std::string& reply) override;
  void On_Go(std::string& reply, int btime, int wtime, int byoyomi) override;
  void On_GoMate(std::string& reply, int milliseconds) override;
  void On_Stop(std::string& reply) override;
  void OnTick() override;
  std::chrono::steady_clock::time_point NextTickDue() override;

  // The search tick of the normal (non-grid) mode.
  void TickNormal();

  // Host announced as the default grid server.
  static constexpr const char* kDefaultServerAddress = kGridDefaultServerAddress;
  // Accepted search thread counts.
  static constexpr int64_t kMinThreads = 1;
  static constexpr int64_t kMaxThreads = 16;
  // Accepted node-pool sizes in megabytes.
  static constexpr int64_t kMinHashMB = 1;
  static constexpr int64_t kMaxHashMB = 32768;

  // State, for the tests.
  const std::string& AIName() const { return aiName_; }
  int ThreadNum() const { return threadNum_; }
  int64_t UsiHash() const { return usiHash_; }
  int64_t PoolBytes() const { return poolBytes_; }
  bool GridModeOn() const { return grid_.On(); }
  int GridRole() const { return grid_.Role(); }
  const std::string& ServerAddress() const { return grid_.ServerAddress(); }
  // Tests: the grid port (0 lets a server take any free port).
  void SetGridPort(int port) { grid_.SetPort(port); }
  const std::shared_ptr<WeakAI>& AI() const { return ai_; }

 private:
  // Takes a number option's value when it is wholly a decimal integer in
  // min..max; otherwise keeps the old value and tells the GUI why.
  bool TakeNumberOption(const std::string& name, const std::string& text, int64_t min, int64_t max, int64_t& value);
  // True when "go" can search; otherwise it answers "resign" with the reason.
  bool CanSearch();
  // Each line of a problem text as its own "info string".
  void SendProblemLines(const std::string& problems);
  // What grid mode does with the AI and the server's reports.
  Grid::Hooks GridHooks();

  std::shared_ptr<WeakAI> ai_;
  ThinkControl think_;
  std::string aiName_ = "default";
  int threadNum_ = 1;
  int64_t usiHash_ = 256;
  // Grid mode: role, server address, sockets; zlib is loaded only when a
  // role is chosen.
  Grid grid_;

  std::wstring folder_;
  int64_t poolBytes_ = 0;      // node-pool capacity set by "isready"
  bool positionValid_ = true;  // false after a refused "position"
};

}  // namespace OVE
