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
//                        exitafterusi end right after answering "usiok"
//   FAKE_USI_DELAY_MS  pause before "usiok"
//   FAKE_USI_BESTMOVE  the move answered to "go" (default 7g7f)
//   FAKE_USI_INFO      an "info" line sent before the best move
//                        noready     answer "usi" but never "isready"
//                        legal       play: follow "position", answer "go" with a
//                                    legal move (resign when there is none); a
//                                    position whose moves are not legal, or one
//                                    not preceded by "usinewgame" after
//                                    "isready", is answered by resigning and a
//                                    line "! <what>" in the log
//   FAKE_USI_LOG       file receiving every line read, each followed by "\n"
//   FAKE_USI_RESIGN_AT legal mode: resign once the position holds this many moves
//   FAKE_USI_THINK_MS  legal mode: pause before each answer to "go"
//   FAKE_USI_SLOW_AT   legal mode: the position with this many moves is
//   FAKE_USI_SLOW_MS     answered only after this pause
//   FAKE_USI_READY_MS  pause before "readyok"
//   FAKE_USI_DIE_AT_GO end, without a word, when this many "go" have arrived
//   FAKE_USI_PID_FILE  file receiving the engine's process id at its start
//   FAKE_USI_MODE=manyoptions  declare 30 options in all, some with long
//                      names (a dialog that must fit its screen)
//   FAKE_USI_FLOOD_MB  before answering the first "go", write this many MB
//                      of "info" lines as fast as the pipe takes them
//   FAKE_USI_FLOOD_DONE file created once the answer to the first "go" (and
//                      the flood before it) is written
// Started under another file name (a link to it), it gives that name as its
// "id name", so tests can tell registered engines apart.
#include "shogi/OV_Position.h"
#include "shogi/OV_Sfen.h"
#include "shogi/OV_USI_Server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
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

// The game as the last "position" gave it.
struct Game {
  OV::Position position{OV::kStartEven};
  int side = 0;
  int moves = 0;
  std::string error;  // what was wrong with the last position, if anything
  bool newGame = false;
};

// "position startpos|sfen <board> <side> <hands> <n> [moves ...]"
void ReadPosition(const std::string& line, Game& game) {
  std::istringstream in(line);
  std::string word;
  in >> word;  // position
  in >> word;
  game.error.clear();
  game.moves = 0;
  if (!game.newGame) game.error = "position before usinewgame";
  if (word == "startpos") {
    game.position = OV::Position(OV::kStartEven);
    game.side = 0;
    in >> word;
  } else {
    std::string sfen, field;
    for (int i = 0; i < 4 && in >> field; ++i) sfen += (i ? " " : "") + field;
    if (!OV::ParseSfen(sfen, game.position, game.side)) game.error = "bad sfen";
    word.clear();
    in >> word;
  }
  if (word != "moves") return;
  while (in >> word) {
    OV::Move m;
    m.Clear();
    m.bytes[2] = static_cast<std::uint8_t>(game.side);
    if (!OV::USI_Server::UsiTextToMove(word, m) || !game.position.IsLegalMove(m, game.side) ||
        !game.position.ApplyMove(m)) {
      if (game.error.empty()) game.error = "illegal move " + word;
      return;
    }
    game.side = 1 - game.side;
    ++game.moves;
  }
}

std::string ChooseMove(const Game& game) {
  const int resignAt = std::atoi(Env("FAKE_USI_RESIGN_AT", "0").c_str());
  if (!game.error.empty() || (resignAt > 0 && game.moves >= resignAt)) return "resign";
  OV::MoveList list;
  if (game.position.GenerateLegalMoves(list, game.side) == 0) return "resign";
  // Varied but repeatable: the ply picks the move.
  const int pick =
      static_cast<int>((static_cast<unsigned>(game.moves) * 2654435761u) % static_cast<unsigned>(list.Count()));
  return OV::USI_Server::MoveToUsiText(list[pick]);
}

// manyoptions: 23 more after the seven every mode declares, 30 in all.
void DeclareManyOptions() {
  static const char* const kLong[] = {"Analysis Contempt", "Evaluation Weight For Pieces Near The Enemy King",
                                      "Minimum Thinking Time"};
  for (const char* name : kLong) Say(std::string("option name ") + name + " type spin default 10 min 0 max 100");
  for (int i = 1; i <= 20; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    Say("option name Extra Option " + number + " type string default value" + number);
  }
}

// Some 100-byte "info" lines, each with a score, written in blocks of about
// 1 MB until `megabytes` MB have gone.
void Flood(int megabytes) {
  const std::size_t total = static_cast<std::size_t>(megabytes) << 20;
  std::size_t written = 0;
  long nodes = 0;
  std::string block;
  while (written < total) {
    block.clear();
    while (block.size() < (1u << 20)) {
      nodes += 4096;
      block += "info depth " + std::to_string(10 + nodes % 7) + " seldepth 24 score cp " +
               std::to_string(nodes % 201 - 100) + " nodes " + std::to_string(nodes) + " nps 1048576 time " +
               std::to_string(nodes / 1024) + " pv 7g7f 3c3d 2g2f 8c8d 2f2e\n";
    }
    WriteRaw(block);
    written += block.size();
  }
}

void MarkFloodDone() {
  const std::string path = Env("FAKE_USI_FLOOD_DONE");
  if (path.empty()) return;
  if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  std::string idName = "Fake Engine 1.0";
  if (argc > 0 && argv[0] != nullptr) {
    const std::string self = argv[0];
    const std::string base = self.substr(self.find_last_of('/') + 1);
    if (!base.empty() && base.rfind("fake_usi_engine", 0) != 0) idName = base;
  }
  gMode = Env("FAKE_USI_MODE");
  if (Has(gMode, "exit")) return 0;
  if (!Env("FAKE_USI_PID_FILE").empty())
    if (FILE* f = std::fopen(Env("FAKE_USI_PID_FILE").c_str(), "wb")) {
      std::fprintf(f, "%ld\n", static_cast<long>(getpid()));
      std::fclose(f);
    }
  FILE* log = nullptr;
  if (!Env("FAKE_USI_LOG").empty()) log = std::fopen(Env("FAKE_USI_LOG").c_str(), "ab");

  Game game;
  int goes = 0;
  const int dieAtGo = std::atoi(Env("FAKE_USI_DIE_AT_GO", "0").c_str());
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
        Say("id name " + idName);
      Say("id author Usi Link");
      Say("option name USI_Hash type spin default 256 min 1 max 1024");
      Say("option name Use Book type check default true");
      Say("option name Book File type filename default book/main book.db");
      Say("option name Style type combo default Normal var Solid var Normal var Risky");
      Say("option name Clear Hash type button");
      Say("option name Comment type string default <empty>");
      Say("option name Threads type spin min 1 max 16 default 4");
      if (Has(gMode, "manyoptions")) DeclareManyOptions();
      const int delay = std::atoi(Env("FAKE_USI_DELAY_MS", "0").c_str());
      if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      Say("usiok");
      if (Has(gMode, "exitafterusi")) return 0;
    } else if (line == "isready") {
      game.newGame = false;
      if (Has(gMode, "noready")) continue;
      const int delay = std::atoi(Env("FAKE_USI_READY_MS", "0").c_str());
      if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      Say("readyok");
    } else if (line == "usinewgame") {
      game.newGame = true;
    } else if (Has(gMode, "legal") && line.rfind("position", 0) == 0) {
      ReadPosition(line, game);
      if (!game.error.empty() && log != nullptr) {
        std::fprintf(log, "! %s\n", game.error.c_str());
        std::fflush(log);
      }
    } else if (line.rfind("go", 0) == 0) {
      if (Has(gMode, "dieongo") || ++goes == dieAtGo) return 1;
      const bool firstGo = goes == 1;
      const int flood = firstGo ? std::atoi(Env("FAKE_USI_FLOOD_MB", "0").c_str()) : 0;
      if (flood > 0) Flood(flood);
      if (Has(gMode, "legal")) {
        const int think = std::atoi(Env("FAKE_USI_THINK_MS", "0").c_str());
        if (think > 0) std::this_thread::sleep_for(std::chrono::milliseconds(think));
        const char* slowAt = std::getenv("FAKE_USI_SLOW_AT");
        if (slowAt != nullptr && std::atoi(slowAt) == game.moves)
          std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(Env("FAKE_USI_SLOW_MS", "0").c_str())));
        Say("info depth 1 score cp " + std::to_string(game.moves % 2 == 0 ? 30 : -30));
        Say("bestmove " + ChooseMove(game));
        if (firstGo) MarkFloodDone();
        continue;
      }
      const std::string info = Env("FAKE_USI_INFO");
      if (!info.empty()) Say(info);
      Say("bestmove " + Env("FAKE_USI_BESTMOVE", "7g7f"));
      if (firstGo) MarkFloodDone();
    }
  }
  return 0;
}
