#include "gui/game/OVV_EngineProcessUSI.h"

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Exception.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/game/OVV_GameNotifier.h"
#include "gui/game/OVV_ModalWait.h"
#include "platform/crt.h"
#include "platform/kernel.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace OVV {

namespace {

using namespace std::chrono_literals;

// The log is opened for each engine, but nothing is written to it here; a
// folder where it cannot be made must not stop the engine.
std::shared_ptr<OV::LogFile> OpenServerLog() {
  try {
    return std::make_shared<OV::LogFile>(ServerLogPath().c_str());
  } catch (const std::exception&) {
    VTR::Core::DebugOutput("EngineProcessUSI : usi_log_svr.txt cannot be opened\n");
    return {};
  }
}

// A decimal int with an optional sign; false for anything else or out of range.
bool ParseInt(const std::string& text, int& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto [p, ec] = std::from_chars(b, e, value);
  return ec == std::errc() && p == e;
}

std::atomic<std::uint64_t> gNextSerial{1};

// The engines whose process was started and whose release has not yet
// ended it, for EndRunningEngines. Never destroyed: an engine released by a
// static destructor still finds it.
struct RunningEngines {
  std::mutex lock;
  std::vector<EngineProcessUSI*> engines;
};

RunningEngines& Running() {
  static auto* running = new RunningEngines;
  return *running;
}

}  // namespace

std::wstring ServerLogPath() {
  // Beside the program, as every file of Pelmora, whatever folder it was
  // started from.
  std::wstring folder = GameManager::GetInstance()->GetRootDirectory();
  if (folder.empty()) folder = pel::Utf8ToUtf16(pel::ModuleFolderUtf8());
  if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  return folder + L"usi_log_svr.txt";
}

std::wstring EngineStartFailureText(const std::string& path) {
  return L"エンジンのロードに失敗しました。(" + VTR::Core::Utf8ToWide(path) + L")\n";
}

std::wstring EngineNoAnswerText(const std::string& path) {
  return L"エンジンが応答しませんでした。(" + VTR::Core::Utf8ToWide(path) + L")\n";
}

std::wstring EngineEndedText(const std::string& path) {
  return L"エンジンが終了しました。(" + VTR::Core::Utf8ToWide(path) + L")\n";
}

EngineProcessUSI::EngineProcessUSI(const char* path, int id, OV::USI_MessageCache dialogue)
    : OV::USI_Server(OpenServerLog(), std::make_shared<std::recursive_timed_mutex>(),
                     std::make_shared<std::recursive_timed_mutex>(), std::move(dialogue), id),
      serial_(gNextSerial.fetch_add(1, std::memory_order_relaxed)) {
  char text[VTR::Core::kDebugBufferSize];
  if (VTR::Core::FormatToBuffer(text, "EngineProcessUSI : pass = \"%s\"\n", path != nullptr ? path : "") >= 0)
    VTR::Core::DebugOutput(text);

  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = EngineInput();
  si.hStdOutput = EngineOutput();
  PROCESS_INFORMATION pi{};
  // Listed in the same step as it starts: an end from another thread finds
  // it whole or comes before its process exists.
  RunningEngines& running = Running();
  std::unique_lock<std::mutex> listed(running.lock);
  if (path == nullptr || path[0] == '\0' ||
      !CreateProcessA(path, nullptr, nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP, nullptr,
                      nullptr, &si, &pi)) {
    listed.unlock();
    // The reader goes before the pipes it polls.
    StopReader();
    throw std::invalid_argument("Failed to start the engine.\n");
  }
  // Only the engine holds its ends now: when it ends, its output pipe breaks
  // and writes to it fail instead of filling a pipe nobody reads.
  CloseEngineEnds();
  process_ = pi.hProcess;
  thread_ = pi.hThread;
  path_ = path;
  // The object is whole now: the reader may call its handlers.
  StartReader();
  running.engines.push_back(this);
}

EngineProcessUSI::~EngineProcessUSI() {
  SendQuit();
  // An engine that ignores "quit" is ended after the bound; the window is
  // served while it is given the time.
  if (process_ != nullptr) {
    WaitServingMessages([this] { return ProcessEnded(); }, kQuitBound);
    KillIfRunning();
  }
  // Listed until its process has gone: the window served above may lose
  // its display, and the end that follows must still find this engine.
  {
    RunningEngines& running = Running();
    std::lock_guard<std::mutex> guard(running.lock);
    running.engines.erase(std::remove(running.engines.begin(), running.engines.end(), this), running.engines.end());
  }
  // Join the reader before closing what it reads.
  StopReader();
  ClosePipes();
  std::this_thread::yield();
  if (process_ != nullptr) CloseHandle(process_);
  if (thread_ != nullptr) CloseHandle(thread_);
  process_ = thread_ = nullptr;
  std::this_thread::yield();
}

bool EngineProcessUSI::ProcessEnded() const {
  return process_ == nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

void EngineProcessUSI::KillIfRunning() {
  // The engine runs in a process group of its own, which goes with it (also
  // when it has ended by itself): a wrapper's child is not left running.
  if (process_ != nullptr && !pel::WaitOrKillProcess(process_, 0))
    VTR::Core::DebugOutput("EngineProcessUSI : the engine did not end after quit and was killed\n");
}

void EndRunningEngines() {
  RunningEngines& running = Running();
  // Held throughout: a release elsewhere waits instead of freeing an engine
  // in use here. Nobody holds it while waiting for anything else.
  std::lock_guard<std::mutex> guard(running.lock);
  for (EngineProcessUSI* engine : running.engines) engine->SendQuit();
  // One bound for them all: engines that ignore "quit" cost it once.
  const auto deadline = std::chrono::steady_clock::now() + EngineProcessUSI::kQuitBound;
  for (EngineProcessUSI* engine : running.engines) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() > 0 && engine->process_ != nullptr)
      WaitForSingleObject(engine->process_, static_cast<DWORD>(left.count()));
    engine->KillIfRunning();
  }
}

bool EngineProcessUSI::HasExited() const {
  if (IsEngineGone()) return true;
  return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

bool EngineProcessUSI::ScoreOf(const std::vector<std::string>& group, int& centipawns) {
  if (group.size() < 3 || group[0] != "score") return false;
  const std::string& kind = group[1];
  const std::string& text = group[2];
  if (kind == "cp") return ParseInt(text, centipawns);
  if (kind != "mate" || text.empty()) return false;
  // "mate N", "mate -N", and "mate +" / "mate -" without a distance.
  const int sign = text[0] == '-' ? -1 : 1;
  int distance = 0;
  const std::string digits = (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
  if (!digits.empty() && !ParseInt(digits, distance)) return false;
  distance = std::clamp(distance, 0, 1000);
  centipawns = sign * (kMateScore - distance);
  return true;
}

void EngineProcessUSI::OnReadyOk() {
  // "usinewgame" goes out before the flag rises (base class).
  OV::USI_Server::OnReadyOk();
  EngineAnswer answer;
  answer.kind = EngineAnswer::kReadyOk;
  answer.side = GetId();
  answer.engine = serial_;
  GameManager::GetInstance()->DeliverEngineAnswer(answer);
}

void EngineProcessUSI::OnEngineGone() {
  EngineAnswer answer;
  answer.kind = EngineAnswer::kGone;
  answer.side = GetId();
  answer.engine = serial_;
  GameManager::GetInstance()->DeliverEngineAnswer(answer);
}

void EngineProcessUSI::OnBestMove(const std::string& move) {
  EngineAnswer answer;
  answer.side = GetId();
  answer.engine = serial_;
  answer.score = score_.load(std::memory_order_relaxed);
  if (move == "resign") {
    std::this_thread::sleep_for(1us);
    answer.kind = EngineAnswer::kResign;
  } else if (move == "win" || !UsiTextToMove(move, answer.move)) {
    // No move the game can take: the engine that sent it loses.
    answer.kind = EngineAnswer::kUnusable;
  }
  // Applied on the GUI thread, if the game still waits for it.
  GameManager::GetInstance()->DeliverEngineAnswer(answer);
}

void EngineProcessUSI::OnInfo(const OV::USI_InfoGroups& groups) {
  for (const auto& group : groups) {
    if (group.empty() || group[0] != "score") continue;
    int cp = 0;
    if (!ScoreOf(group, cp)) continue;
    score_.store(cp, std::memory_order_relaxed);
    auto manager = GameManager::GetInstance();
    const float value = static_cast<float>(cp) * 0.01f;
    manager->GetPlayer(GetId()).SetScoreValue(0, value);
    manager->GetPlayer(OV::OtherSide(GetId())).SetScoreValue(0, -value);
    GameNotify().ScoreChanged();
  }
}

std::shared_ptr<EngineProcessUSI> LoadEngine(PlayerRecord& player, const char* path, int id, std::wstring* failure,
                                             std::chrono::milliseconds usiBound) {
  const std::string pathText = path != nullptr ? path : "";
  auto fail = [&](const std::wstring& text) -> std::shared_ptr<EngineProcessUSI> {
    if (failure != nullptr) *failure = text;
    GameNotify().EngineFailed(text);
    return {};
  };

  auto cache = std::make_shared<OV::USI_MessageCache>(std::make_shared<std::recursive_timed_mutex>(),
                                                      OV::USI_Server::kDialogueBound);
  player.SetMessageCache(cache);

  std::shared_ptr<EngineProcessUSI> engine;
  try {
    engine = std::make_shared<EngineProcessUSI>(path, id, *cache);
  } catch (const std::exception&) {
    return fail(EngineStartFailureText(pathText));
  }
  player.SetEngine(engine);

  engine->SendUsi();
  // The window is served while the engine introduces itself.
  WaitServingMessages([&] { return engine->IsUsiOk() || engine->IsEngineGone(); }, usiBound);
  if (!engine->IsUsiOk()) {
    const bool gone = engine->IsEngineGone();
    // Not left running in the player record.
    player.SetEngine(nullptr);
    engine.reset();
    return fail(gone ? EngineStartFailureText(pathText) : EngineNoAnswerText(pathText));
  }
  return engine;
}

}  // namespace OVV
