#include "shogi/OV_USI_Server.h"

#include "core/VTR_Core_Exception.h"
#include "platform/kernel.h"
#include "shogi/OV_Sfen.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

namespace OV {

namespace {

using namespace std::chrono_literals;

// One blank-separated word of a line and where it starts.
struct Word {
  std::string_view text;
  std::size_t pos;
};

std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back(Word{line.substr(start, i - start), start});
  }
  return words;
}

// The text of words [first, last) as it stands in the line, inner blanks
// kept.
std::string Span(std::string_view line, const std::vector<Word>& w, std::size_t first, std::size_t last) {
  if (first >= last || first >= w.size()) return {};
  const std::size_t end = w[last - 1].pos + w[last - 1].text.size();
  return std::string(line.substr(w[first].pos, end - w[first].pos));
}

// "S0:usi\n", "C1:usiok\n": a dialogue line with its direction and engine.
std::string CopyLine(char direction, int id, const std::string& text) {
  std::string s(1, direction);
  s += std::to_string(id);
  s += ':';
  s += text;
  return s;
}

bool IsOptionKeyword(std::string_view s) { return s == "default" || s == "min" || s == "max" || s == "var"; }

// Whether word i is one that OnLine acts on.
bool IsLineKeyword(const std::vector<Word>& w, std::size_t i) {
  const std::string_view word = w[i].text;
  if (word == "id") return i + 1 < w.size() && (w[i + 1].text == "name" || w[i + 1].text == "author");
  return word == "usiok" || word == "readyok" || word == "bestmove" || word == "option" || word == "info";
}

// Lines that only tell of the search ("info", or no word OnLine knows):
// their copy may be folded away when the window falls behind. Every other
// line's copy is kept.
bool IsProgressLine(std::string_view line) {
  const std::vector<Word> w = SplitWords(line);
  for (std::size_t i = 0; i < w.size(); ++i)
    if (IsLineKeyword(w, i)) return w[i].text == "info";
  return true;
}

}  // namespace

// ------------------------------------------------------------------ pipes

void USI_Server::PipeData::Close() {
  if (read != nullptr) CloseHandle(read);
  if (write != nullptr) CloseHandle(write);
  read = nullptr;
  write = nullptr;
}

namespace {

// A pipe whose one end (the engine's) is an inheritable duplicate.
std::shared_ptr<USI_Server::PipeData> MakePipe(bool engineReads, const char* failure, int line) {
  auto pipe = std::make_shared<USI_Server::PipeData>();
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, nullptr, 0)) throw VTR::Core::Exception<std::exception>(failure, "OV_USI_Server", line);
  HANDLE& engineEnd = engineReads ? r : w;
  HANDLE dup = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), engineEnd, GetCurrentProcess(), &dup, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    CloseHandle(r);
    CloseHandle(w);
    throw VTR::Core::Exception<std::exception>(failure, "OV_USI_Server", line);
  }
  CloseHandle(engineEnd);
  engineEnd = dup;
  pipe->read = r;
  pipe->write = w;
  return pipe;
}

}  // namespace

USI_Server::USI_Server(std::shared_ptr<LogFile> log, std::shared_ptr<std::recursive_timed_mutex> sendMutex,
                       std::shared_ptr<std::recursive_timed_mutex> readerLock, USI_MessageCache dialogue, int id)
    : USI_Base(std::move(log), std::move(sendMutex), USI_Io::Idle()),
      readerLock_(readerLock ? std::move(readerLock) : std::make_shared<std::recursive_timed_mutex>()),
      id_(id),
      dialogue_(std::move(dialogue)) {
  // Only the engine's own progress lines are ever folded: a notice stands
  // among them, and says whose they were when two engines play.
  dialogue_.SetNoticePrefix(CopyLine('C', id_, std::string()));
  sendPipe_ = MakePipe(true, "Faild to CreatePipe for send\n", 47);
  receivePipe_ = MakePipe(false, "Faild to CreatePipe for recv\n", 59);
  stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  engineInfo_.options["USI_Ponder"] = USI_OptionRow("true", "check");
  engineInfo_.options["USI_Hash"] = USI_OptionRow("32", "spin");
}

void USI_Server::StartReader() {
  std::call_once(readerStarted_, [this] { Start(); });
}

USI_Server::~USI_Server() {
  StopReader();
  ClosePipes();
  if (stopEvent_ != nullptr) CloseHandle(stopEvent_);
}

void USI_Server::StopReader() {
  RequestStop();
  Join();
}

void USI_Server::RequestStop() {
  VTR::Core::ThreadEx::RequestStop();
  if (stopEvent_ != nullptr) SetEvent(stopEvent_);
}

void USI_Server::CloseEngineEnds() {
  std::lock_guard<std::mutex> guard(sendLock_);
  if (sendPipe_ && sendPipe_->read != nullptr) {
    CloseHandle(sendPipe_->read);
    sendPipe_->read = nullptr;
  }
  if (receivePipe_ && receivePipe_->write != nullptr) {
    CloseHandle(receivePipe_->write);
    receivePipe_->write = nullptr;
  }
}

void USI_Server::ClosePipes() {
  std::lock_guard<std::mutex> guard(sendLock_);
  if (receivePipe_) receivePipe_->Close();
  if (sendPipe_) sendPipe_->Close();
}

// ------------------------------------------------------------ the reader

int USI_Server::Run() {
  if (IsStopRequested()) return 0;
  std::string pending;
  std::vector<char> buffer;
  while (!IsStopRequested()) {
    const HANDLE pipe = receivePipe_ ? receivePipe_->read : nullptr;
    if (pipe == nullptr) break;
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) VTR::Core::DebugOutput("server end\n");
      break;
    }
    if (available == 0) {
      // Sleeps until bytes arrive, the engine's end closes, or a stop is
      // requested. Without the event (it could not be made), the stop flag
      // is looked at every 5 ms.
      pel::WaitPipeOrEvent(pipe, stopEvent_, stopEvent_ != nullptr ? INFINITE : 5);
      continue;
    }
    // Taken for each read-and-dispatch pass; waited for at most 3 s.
    std::unique_lock<std::recursive_timed_mutex> lock(*readerLock_, std::defer_lock);
    if (!lock.try_lock_until(std::chrono::steady_clock::now() + 3s)) continue;
    const DWORD want = std::min<DWORD>(available, 1 << 16);
    buffer.resize(want);
    DWORD got = 0;
    if (!ReadFile(pipe, buffer.data(), want, &got, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) {
        VTR::Core::DebugOutput("server end\n");
        break;
      }
      continue;
    }
    // A NUL byte is no text; the bytes after it still are.
    for (DWORD i = 0; i < got; ++i)
      if (buffer[i] != '\0') pending.push_back(buffer[i]);
    HandleLines(pending);
  }
  // Left the loop without being asked to: the pipe is gone with the engine.
  if (!IsStopRequested()) {
    engineGone_.store(true, std::memory_order_release);
    thinking_.store(false, std::memory_order_release);
    OnEngineGone();
  }
  return 0;
}

void USI_Server::HandleLines(std::string& pending) {
  lines_.Split(pending, [this](const std::string& line) {
    char text[VTR::Core::kDebugBufferSize];
    if (VTR::Core::FormatToBuffer(text, "C%d:%s\n", id_, line.c_str()) >= 0) VTR::Core::DebugOutput(text);
    // The copy goes in before the handlers run, so that what they send in
    // answer ("usinewgame" for "readyok") follows it in the copy too.
    dialogue_.Push(CopyLine('C', id_, line + "\n"),
                   IsProgressLine(line) ? USI_MessageCache::Keep::IfRoom : USI_MessageCache::Keep::Always);
    try {
      OnLine(line);
    } catch (...) {
      // A line that breaks a handler is dropped; the next line is read.
    }
    return true;
  });
}

// ------------------------------------------------------------- handlers

void USI_Server::OnIdName(const std::string& text) { engineInfo_.name = text; }
void USI_Server::OnIdAuthor(const std::string& text) { engineInfo_.author = text; }
void USI_Server::OnUsiOk() {}
void USI_Server::OnReadyOk() {
  SendUsiNewGame();
  readyOk_.store(true, std::memory_order_release);
}
void USI_Server::OnBestMove(const std::string&) {}
void USI_Server::OnInfo(const USI_InfoGroups&) {}
void USI_Server::OnOption(const std::string& name, const std::string& type, const std::string& value) {
  engineInfo_.options[name] = USI_OptionRow(value, type);
}
void USI_Server::OnEngineGone() {}

void USI_Server::OnLine(const std::string& lineText) {
  const std::string_view line(lineText);
  const std::vector<Word> w = SplitWords(line);
  const std::size_t n = w.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsLineKeyword(w, i)) continue;
    const std::string_view word = w[i].text;
    if (word == "id") {
      // The rest of the line is the name (or author), blanks and all.
      if (i + 1 < n && w[i + 1].text == "name") {
        OnIdName(Span(line, w, i + 2, n));
        return;
      }
      if (i + 1 < n && w[i + 1].text == "author") {
        OnIdAuthor(Span(line, w, i + 2, n));
        return;
      }
    } else if (word == "usiok") {
      usiOk_.store(true, std::memory_order_release);
      OnUsiOk();
    } else if (word == "readyok") {
      OnReadyOk();
    } else if (word == "bestmove") {
      thinking_.store(false, std::memory_order_release);
      // "ponder <move>" after the move is not used.
      OnBestMove(i + 1 < n ? std::string(w[i + 1].text) : std::string());
      return;
    } else if (word == "option") {
      // option name <name> type <type> [default <value>] [min m] [max M] [var v]...
      std::string name, type, value;
      std::size_t j = i + 1;
      if (j < n && w[j].text == "name") {
        const std::size_t first = ++j;
        while (j < n && w[j].text != "type") ++j;
        name = Span(line, w, first, j);
      }
      if (j < n && w[j].text == "type") {
        ++j;
        if (j < n) type = std::string(w[j++].text);
      }
      const bool textual = type == "string" || type == "filename";
      while (j < n) {
        const std::string_view key = w[j++].text;
        std::size_t last = j;
        if (key == "default" && textual) {
          last = n;  // a text value runs to the end of the line
        } else {
          while (last < n && !IsOptionKeyword(w[last].text)) ++last;
        }
        if (key == "default") {
          value = Span(line, w, j, last);
          if (value == "<empty>") value.clear();
        }
        j = last;
      }
      if (!name.empty()) OnOption(name, type, value);
      return;
    } else if (word == "info") {
      USI_InfoGroups groups;
      std::size_t j = i + 1;
      while (j < n) {
        std::vector<std::string> group{std::string(w[j].text)};
        const std::string_view key = w[j++].text;
        if (key == "pv") {
          for (; j < n; ++j) group.emplace_back(w[j].text);
        } else if (key == "string") {
          if (j < n) group.push_back(Span(line, w, j, n));  // the rest, as written
          j = n;
        } else if (key == "score") {
          for (int k = 0; k < 2 && j < n; ++k) group.emplace_back(w[j++].text);
          if (j < n && (w[j].text == "lowerbound" || w[j].text == "upperbound")) group.emplace_back(w[j++].text);
        } else if (key == "lowerbound" || key == "upperbound") {
          // a bound alone belongs to the score before it
        } else if (j < n) {
          group.emplace_back(w[j++].text);
        }
        groups.push_back(std::move(group));
      }
      OnInfo(groups);
      return;
    }
  }
}

// ------------------------------------------------------------- commands

void USI_Server::Send(const std::string& text) {
  StartReader();
  std::lock_guard<std::mutex> guard(sendLock_);
  // The copy goes in before the line reaches the engine: its answer, read
  // on the reader thread, then follows the line in the copy too.
  const std::string copy = CopyLine('S', id_, text);
  VTR::Core::DebugOutput(copy.c_str());
  dialogue_.Push(copy);
  if (sendPipe_ && sendPipe_->write != nullptr) {
    DWORD written = 0;
    WriteFile(sendPipe_->write, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

void USI_Server::Send(const char* text) { Send(std::string(text != nullptr ? text : "")); }

void USI_Server::SendUsi() { Send("usi\n"); }

void USI_Server::SendSetOption(const std::string& name) { Send("setoption name " + name + "\n"); }

void USI_Server::SendSetOption(const std::string& name, const std::string& value) {
  Send("setoption name " + name + " value " + value + "\n");
}

void USI_Server::SendOptions(const USI_OptionMap& options) {
  for (const auto& [name, row] : options) {
    const auto& [value, type] = row;
    if (type == "button") {
      if (value == kUsiButtonPressed) SendSetOption(name);
    } else if (!value.empty()) {
      SendSetOption(name, value);
    } else if (type == "string" || type == "filename") {
      SendSetOption(name, "<empty>");
    }
  }
  // A new "isready" waits for a new "readyok" (and its "usinewgame").
  readyOk_.store(false, std::memory_order_release);
  Send("isready\n");
}

void USI_Server::SendEngineOptions() {
  const USI_OptionMap copy = engineInfo_.options;
  SendOptions(copy);
}

void USI_Server::SendUsiNewGame() { Send("usinewgame\n"); }

void USI_Server::SendPosition(bool fromSfen, const std::vector<Move>& moves, int sideToMove) {
  std::string line = "position";
  line += fromSfen ? " sfen " + MakeSfen(startPosition_, sideToMove) : std::string(" startpos");
  if (!moves.empty()) line += " moves";
  for (const Move& m : moves) {
    line += ' ';
    line += MoveToUsiText(m);
  }
  line += '\n';
  Send(line);
}

void USI_Server::SendGo(int firstTime, int secondTime, int byoyomi) {
  std::string line = "go btime " + std::to_string(static_cast<std::uint32_t>(firstTime)) + " wtime " +
                     std::to_string(static_cast<std::uint32_t>(secondTime));
  if (byoyomi != 0) line += " byoyomi " + std::to_string(static_cast<std::uint32_t>(byoyomi));
  line += '\n';
  thinking_.store(true, std::memory_order_release);
  Send(line);
}

void USI_Server::SendStop() { Send("stop\n"); }

void USI_Server::SendQuit() {
  // The answer to this "stop" is not waited for: the engine is leaving.
  if (thinking_.exchange(false, std::memory_order_acq_rel)) SendStop();
  Send("quit\n");
}

void USI_Server::SendGameOver(const char* result) {
  if (thinking_.exchange(false, std::memory_order_acq_rel)) SendStop();
  Send(std::string("gameover ") + result + "\n");
}

// ------------------------------------------------------------ texts

// The move number is always 1: the moves follow the position in the line.
std::string USI_Server::MakeSfen(const Position& position, int sideToMove) {
  return FormatSfen(position, sideToMove != 0 ? 1 : 0, 1);
}

std::string USI_Server::MoveToUsiText(const Move& move) {
  std::string s;
  const int drop = move.DropKind();
  if (drop >= 1 && drop <= 7) {
    s += PieceToLetter(drop);
    s += '*';
  } else {
    s += static_cast<char>('1' + move.FromX());
    s += static_cast<char>('a' + move.FromY());
  }
  s += static_cast<char>('1' + move.ToX());
  s += static_cast<char>('a' + move.ToY());
  if (move.IsPromotion()) s += '+';
  return s;
}

bool USI_Server::UsiTextToMove(const std::string& text, Move& move) {
  std::uint8_t& from = move.bytes[0];
  std::uint8_t& to = move.bytes[1];
  std::uint8_t& flags = move.bytes[2];
  flags &= 0x05;  // keep the side bit (and bit 2), clear promotion and drop
  from = 0xAA;    // 10 in a half: not given yet
  bool toFile = false, toRank = false;
  for (const char c : text) {
    if (c >= '1' && c <= '9') {
      const int x = c - '1';
      if ((from & 0x0F) == 0x0A) {
        from = static_cast<std::uint8_t>((from & 0xF0) | x);
      } else {
        to = static_cast<std::uint8_t>((to & 0xF0) | x);
        toFile = true;
      }
    } else if (c >= 'a' && c <= 'i') {
      const int y = c - 'a';
      if ((from >> 4) == 0x0A) {
        from = static_cast<std::uint8_t>((from & 0x0F) | (y << 4));
      } else {
        to = static_cast<std::uint8_t>((to & 0x0F) | (y << 4));
        toRank = true;
      }
    } else if (const int kind = LetterToHandKind(c); kind != 0) {
      flags = static_cast<std::uint8_t>((flags & 0x07) | (kind << 3));
      from = 0xFF;
    } else if (c == '+') {
      flags |= 0x02;
    }
  }
  // True only for a whole move: a source (or a drop) and a destination.
  const bool source = from == 0xFF || ((from & 0x0F) <= 8 && (from >> 4) <= 8);
  return source && toFile && toRank;
}

}  // namespace OV
