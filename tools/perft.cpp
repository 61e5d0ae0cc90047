// perft: counts the legal move sequences from a position.
//
//   perft startpos 4
//   perft "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1" 4
//   perft --divide startpos 3      (one line per first move, then the total)
//   perft startpos moves 7g7f 3c3d 2            (USI moves, each checked for legality)
//
// The position may also be given as several words; the last word is the depth.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shogi/OV_Perft.h"
#include "shogi/OV_Sfen.h"
#include "shogi/OV_USI_Server.h"

namespace {

// "7g7f", "8h2b+", "P*5e" for the side to move; false when malformed.
bool ParseMove(const std::string& t, int side, OV::Move& m) {
  auto square = [](char f, char r, int& x, int& y) {
    if (f < '1' || f > '9' || r < 'a' || r > 'i') return false;
    x = f - '1';
    y = r - 'a';
    return true;
  };
  int x = 0, y = 0;
  if (t.size() == 4 && t[1] == '*') {
    const int kind = OV::LetterToHandKind(t[0]);
    if (kind == 0 || !square(t[2], t[3], x, y)) return false;
    m = OV::Move::Drop(kind, x, y, side);
    return true;
  }
  if (t.size() != 4 && !(t.size() == 5 && t[4] == '+')) return false;
  int sx = 0, sy = 0;
  if (!square(t[0], t[1], sx, sy) || !square(t[2], t[3], x, y)) return false;
  m = OV::Move::Board(sx, sy, x, y, side, t.size() == 5);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: perft [--divide] startpos|SFEN DEPTH\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool divide = false;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--divide") == 0) {
    divide = true;
    first = 2;
  }
  if (argc - first < 2) return Usage();

  char* end = nullptr;
  const long depth = std::strtol(argv[argc - 1], &end, 10);
  if (!end || *end != '\0' || depth < 0 || depth > 20) return Usage();

  std::string text;
  int movesAt = argc - 1;
  for (int i = first; i < argc - 1; ++i) {
    if (std::strcmp(argv[i], "moves") == 0) {
      movesAt = i + 1;
      break;
    }
    if (!text.empty()) text += ' ';
    text += argv[i];
  }
  if (text == "startpos") text = OV::kStartSfen;

  OV::Position pos;
  int side = 0;
  if (!OV::ParseSfen(text, pos, side)) {
    std::fprintf(stderr, "perft: not a position: %s\n", text.c_str());
    return 2;
  }
  for (int i = movesAt; i < argc - 1; ++i) {
    OV::Move m;
    if (!ParseMove(argv[i], side, m) || !pos.IsLegalMove(m, side)) {
      std::fprintf(stderr, "perft: not a legal move here: %s\n", argv[i]);
      return 2;
    }
    pos.ApplyMove(m);
    side = OV::OtherSide(side);
  }

  const auto t0 = std::chrono::steady_clock::now();
  uint64_t total = 0;
  if (divide && depth > 0) {
    OV::MoveList list;
    pos.GenerateLegalMoves(list, side);
    for (const OV::Move& m : list) {
      OV::Position child = pos;
      child.ApplyMove(m);
      const uint64_t n = OV::Perft(child, OV::OtherSide(side), static_cast<int>(depth) - 1);
      std::printf("%s %llu\n", OV::USI_Server::MoveToUsiText(m).c_str(), static_cast<unsigned long long>(n));
      total += n;
    }
  } else {
    total = OV::Perft(pos, side, static_cast<int>(depth));
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  std::fprintf(stderr, "perft: depth %ld, %.3f s, %.0f sequences/s\n", depth, secs, secs > 0 ? total / secs : 0.0);
  return 0;
}
