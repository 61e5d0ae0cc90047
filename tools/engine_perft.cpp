// engine_perft: counts legal move sequences with tovik's own board and,
// with --compare, checks the count against Pelmora's rules.
//
//   engine_perft startpos 5
//   engine_perft --compare "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1" 3
//
// The position may also be given as several words; the last word is the depth.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/OVE_SharedPosition.h"
#include "shogi/OV_Perft.h"
#include "shogi/OV_Sfen.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  bool compare = false;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--compare") == 0) {
    compare = true;
    first = 2;
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: engine_perft [--compare] startpos|SFEN DEPTH\n");
    return 2;
  }
  char* end = nullptr;
  const long depth = std::strtol(argv[argc - 1], &end, 10);
  if (!end || *end || depth < 0 || depth > 12) {
    std::fprintf(stderr, "engine_perft: bad depth %s\n", argv[argc - 1]);
    return 2;
  }
  std::string text;
  for (int i = first; i < argc - 1; ++i) {
    if (!text.empty()) text += ' ';
    text += argv[i];
  }
  if (text == "startpos") text = std::string(OV::kStartSfen);
  OV::Position shared;
  int side = 0;
  if (!OV::ParseSfen(text, shared, side)) {
    std::fprintf(stderr, "engine_perft: cannot read the position\n");
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  const uint64_t n = OVE::Perft(OVE::FromSharedPosition(shared), side, static_cast<int>(depth));
  const double s = Seconds(t0);
  std::printf("engine: %llu  (%.3f s, %.1f M/s)\n", static_cast<unsigned long long>(n), s, s > 0 ? n / s / 1e6 : 0.0);
  if (!compare) return 0;
  t0 = std::chrono::steady_clock::now();
  const uint64_t m = OV::Perft(shared, side, static_cast<int>(depth));
  const double r = Seconds(t0);
  std::printf("rules:  %llu  (%.3f s, %.1f M/s)\n", static_cast<unsigned long long>(m), r, r > 0 ? m / r / 1e6 : 0.0);
  if (m != n) {
    std::printf("MISMATCH\n");
    return 1;
  }
  return 0;
}
