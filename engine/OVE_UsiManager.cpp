#include "engine/OVE_UsiManager.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "core/VTR_Core_Exception.h"
#include "engine/OVE_NodePool.h"
#include "engine/OVE_Params.h"
#include "engine/OVE_ThinkControl.h"
#include "engine/OV_USI_ClientText.h"
#include "platform/kernel.h"

namespace OVE {

namespace {

std::shared_ptr<OV::LogFile> OpenLog(const std::wstring& path) {
  try {
    return std::make_shared<OV::LogFile>(path.c_str());
  } catch (const std::exception&) {
    // Without a log file the engine still plays.
    VTR::Core::DebugOutput("tovik: the USI log cannot be opened\n");
    return nullptr;
  }
}

std::shared_ptr<std::recursive_timed_mutex> NewMutex() { return std::make_shared<std::recursive_timed_mutex>(); }

}  // namespace

std::wstring GetUsiLogPath() { return GetEngineFolder() + L"usi_log_clt.txt"; }

UsiManager::UsiManager() : UsiManager(OV::USI_Io(), GetEngineFolder()) {}

UsiManager::UsiManager(OV::USI_Io io, const std::wstring& folder)
    : OV::USI_Client(OpenLog(folder + L"usi_log_clt.txt"), NewMutex(), io),
      think_([this](const std::string& line) { SendLine(line); }),
      grid_(GridHooks()),
      folder_(folder) {}

UsiManager::~UsiManager() {
  // Stop the dialogue thread while the handlers it calls still exist.
  RequestStop();
  Join();
  ai_.reset();
}

void UsiManager::On_Usi(std::string& reply) {
  SendLine("id name Pelmora");
  SendLine("id author Kavdrel");
  SendLine("option name AI_Name type string default default");
  SendLine(std::string("option name ServerAddress type string default ") + kDefaultServerAddress);
  SendLine("option name GridMode type string default No");
  SendLine("option name ThreadNum type string default 1");
  SendLine("usiok");
  reply.clear();
}

void UsiManager::On_IsReady(std::string& reply) {
  poolBytes_ = usiHash_ << 20;
  ai_.reset();  // the old AI's threads end before the new one loads
  TypePool::Instance().SetCapacity(poolBytes_);
  // The tree's memory becomes resident now, while the GUI waits for
  // readyok, instead of page by page during the first searches; never more
  // than half of what the machine has free. Every core helps: the system
  // zeroes each fresh page, slowly.
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  const int64_t room = GlobalMemoryStatusEx(&memory) ? static_cast<int64_t>(memory.ullAvailPhys / 2) : 0;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  TypePool::Instance().WarmUp(std::min(poolBytes_, room), std::max(threadNum_, cores));
  ai_ = std::make_shared<WeakAI>(
      0, threadNum_, [this](const std::string& text) { WriteLog(text); }, aiName_, folder_);
  ai_->SetHold(true);
  // A node limit reached is seen when the AI gathers the counts.
  ai_->SetCountsListener([this] { Wake(); });
  ai_->Start();
  // Sets that could not be read, and what stands in for them: the GUI hears why.
  SendProblemLines(ai_->Problem());
  reply = "readyok";
}

void UsiManager::On_SetOption(std::string& reply, const char* name, const char* value) {
  VTR::Core::DebugPrintF("setoption : %s / %s\n", name, value);
  WriteLog(std::string(name) + " = " + value + "\n");
  const std::string n = name;
  const std::string v = value;
  reply.clear();
  if (n == "AI_Name") {
    if (!IsPlainName(v)) {
      SendLine("info string AI_Name " + ShownName(v) + " is not a plain file name");
      return;
    }
    aiName_ = v;
    std::string problem;
    if (ai_ && !ReadAIParam(ai_->Param(), folder_, aiName_, &problem))
      SendLine("info string " + problem + "; the AI set read before is kept");
  } else if (n == "ServerAddress" || n == "GridMode") {
    const std::string failure = grid_.SetOption(n, v);
    if (!failure.empty()) SendLine("info string " + failure);
  } else if (n == "LogSave") {
    if (log_) log_->SetEnabled(v == "true");
  } else if (n == "ThreadNum") {
    int64_t t = threadNum_;
    if (TakeNumberOption(n, v, kMinThreads, kMaxThreads, t)) threadNum_ = static_cast<int>(t);
  } else if (n == "USI_Hash") {
    TakeNumberOption(n, v, kMinHashMB, kMaxHashMB, usiHash_);
  }
}

bool UsiManager::TakeNumberOption(const std::string& name, const std::string& text, int64_t min, int64_t max,
                                  int64_t& value) {
  int64_t taken = 0;
  if (OV::zzz_::ParseOptionNumber(text, min, max, taken) == OV::zzz_::OptionNumber::Taken) {
    value = taken;
    return true;
  }
  SendLine("info string " + name + " " + ShownName(text) + " is refused: not a whole number in " + std::to_string(min) +
           ".." + std::to_string(max) + "; " + name + " stays " + std::to_string(value));
  return false;
}

void UsiManager::On_Position(std::string& reply, const Position& position, int side, int moveCount,
                             const Move& lastMove) {
  reply.clear();
  positionValid_ = true;
  if (!ai_) {
    SendLine("info string position before isready is ignored");
    return;
  }
  ai_->sideToMove = side;
  ai_->moveCount = static_cast<uint16_t>(moveCount);
  ai_->SetPosition(position, lastMove, moveCount);
  grid_.OnPosition(position, side);
}

void UsiManager::On_PositionRefused(std::string& reply, const std::string& problem) {
  positionValid_ = false;
  OV::USI_Client::On_PositionRefused(reply, problem);
}

void UsiManager::On_GoPonder(std::string& reply) {
  reply.clear();
  if (ai_ && CanSearch()) think_.GoPonder(*ai_);
}

void UsiManager::On_Go(std::string& reply, int btime, int wtime, int byoyomi) {
  reply.clear();
  if (ai_ && CanSearch()) think_.Go(*ai_, btime, wtime, byoyomi);
}

void UsiManager::On_GoMate(std::string& reply, int) {
  // No mate search: the standard answer, so that a driver waiting for a
  // "checkmate" line is not left waiting.
  reply = "checkmate notimplemented";
}

void UsiManager::On_Stop(std::string& reply) {
  reply.clear();
  if (ai_) think_.Stop(*ai_);
}

bool UsiManager::CanSearch() {
  if (!ai_->HasEvaluation()) {
    SendProblemLines(ai_->Problem());
    SendLine("bestmove resign");
    return false;
  }
  if (!positionValid_) {
    SendLine("info string no valid position");
    SendLine("bestmove resign");
    return false;
  }
  return true;
}

void UsiManager::SendProblemLines(const std::string& problems) {
  std::size_t from = 0;
  while (from < problems.size()) {
    std::size_t end = problems.find('\n', from);
    if (end == std::string::npos) end = problems.size();
    if (end > from) SendLine("info string " + problems.substr(from, end - from));
    from = end + 1;
  }
}

void UsiManager::OnTick() {
  // Grid server and client roles leave the answer to the grid.
  if (!grid_.Tick()) return;
  TickNormal();
}

Grid::Hooks UsiManager::GridHooks() {
  Grid::Hooks h;
  h.setPosition = [this](const Position& position, int side, bool search) {
    if (!ai_) {
      WriteLog("grid: a position before isready is ignored\n");
      return;
    }
    ai_->Reset();
    // The side goes first: the root list is built for it. The grid
    // knows no last move and no move count.
    ai_->sideToMove = side;
    ai_->SetPosition(position, Move{}, 0);
    if (search) {
      ai_->SetHold(false);
      ai_->Resume();
    }
  };
  h.rootMoves = [this](std::vector<GridRootMove>& out) {
    if (!ai_) return false;
    out.clear();
    if (const SearchNode* root = ai_->Root())
      for (const SearchNode* c = root->FirstChild(); c && out.size() < kGridMaxRootMoves; c = c->Next())
        out.push_back(GridRootMove{c->move, c->Score()});
    return true;
  };
  h.handList = [this](const std::vector<GridRootMove>& moves) {
    std::string line = "info string grid server: " + std::to_string(moves.size()) + " root moves";
    if (!moves.empty()) {
      const GridRootMove* best = &moves[0];
      for (const GridRootMove& m : moves)
        if (m.score > best->score) best = &m;
      line += ", best " + OV::zzz_::MoveToUsiText(best->move) + " score cp " + std::to_string(CentiPawns(best->score));
    }
    SendLine(line);
  };
  h.wake = [this] { Wake(); };
  return h;
}

void UsiManager::TickNormal() { think_.Tick(ai_.get()); }

std::chrono::steady_clock::time_point UsiManager::NextTickDue() {
  int64_t due = grid_.On() ? grid_.NextDue() : INT64_MAX;
  // The master and grid-less engines run the normal think control too.
  if (!grid_.On() || grid_.Role() == 0) due = std::min(due, think_.NextDue(ai_.get()));
  if (due == INT64_MAX) return std::chrono::steady_clock::time_point::max();
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(due));
}

}  // namespace OVE
