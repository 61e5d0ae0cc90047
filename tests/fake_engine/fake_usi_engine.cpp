// A small USI engine for the engine-link tests. What it does is chosen by
// the environment it inherits:
//   FAKE_USI_MODE      comma-separated flags:
//                        crlf        end lines with "\r\n"
//                        split       write answers in small pieces with pauses
//                        silent      never answer
//                        exit        end at once
//                        ignorequit  stay alive after "quit"
//                        dieongo     end when "go" arrives
//                        nul         put a NUL byte inside the "id name" line
//                        long        answer "usi" with an 8000-byte info line first
//   FAKE_USI_DELAY_MS  pause before "usiok"
//   FAKE_USI_BESTMOVE  the move answered to "go" (default 7g7f)
//   FAKE_USI_INFO      an "info" line sent before the best move
//   FAKE_USI_LOG       file receiving every line read, each followed by "\n"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string Env(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v != nullptr ? v : fallback;
}

bool Has(const std::string& flags, const char* flag) {
  const std::string f = "," + flags + ",";
  return f.find("," + std::string(flag) + ",") != std::string::npos;
}

std::string gMode;

void WriteRaw(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::exit(3);
    done += static_cast<std::size_t>(n);
  }
}

void Say(const std::string& line) {
  const std::string text = line + (Has(gMode, "crlf") ? "\r\n" : "\n");
  if (!Has(gMode, "split")) {
    WriteRaw(text);
    return;
  }
  // Pieces of three bytes with pauses, so the reader sees partial lines.
  for (std::size_t i = 0; i < text.size(); i += 3) {
    WriteRaw(text.substr(i, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

int main() {
  gMode = Env("FAKE_USI_MODE");
  if (Has(gMode, "exit")) return 0;
  FILE* log = nullptr;
  if (!Env("FAKE_USI_LOG").empty()) log = std::fopen(Env("FAKE_USI_LOG").c_str(), "ab");

  std::string line;
  while (std::getline(std::cin, line)) {
    if (log != nullptr) {
      std::fwrite(line.data(), 1, line.size(), log);
      std::fputc('\n', log);
      std::fflush(log);
    }
    if (line == "quit") {
      if (Has(gMode, "ignorequit")) continue;
      return 0;
    }
    if (Has(gMode, "silent")) continue;
    if (line == "usi") {
      if (Has(gMode, "long")) WriteRaw("info string " + std::string(8000, 'x') + "\n");
      if (Has(gMode, "nul"))
        WriteRaw(std::string("id name Nul\0Engine\n", 19));
      else
        Say("id name Fake Engine 1.0");
      Say("id author Usi Link");
      Say("option name USI_Hash type spin default 256 min 1 max 1024");
      Say("option name Use Book type check default true");
      Say("option name Book File type filename default book/main book.db");
      Say("option name Style type combo default Normal var Solid var Normal var Risky");
      Say("option name Clear Hash type button");
      Say("option name Comment type string default <empty>");
      Say("option name Threads type spin min 1 max 16 default 4");
      const int delay = std::atoi(Env("FAKE_USI_DELAY_MS", "0").c_str());
      if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      Say("usiok");
    } else if (line == "isready") {
      Say("readyok");
    } else if (line.rfind("go", 0) == 0) {
      if (Has(gMode, "dieongo")) return 1;
      const std::string info = Env("FAKE_USI_INFO");
      if (!info.empty()) Say(info);
      Say("bestmove " + Env("FAKE_USI_BESTMOVE", "7g7f"));
    }
  }
  return 0;
}
