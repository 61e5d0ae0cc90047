// Speed of the two legal-move generators, tovik's own and Pelmora's rules,
// on the same positions.
//
//   engine_movegen --benchmark_filter=Generate   legal moves per second
//   engine_movegen --benchmark_filter=Perft      perft of the start position

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/OVE_Evaluate.h"
#include "engine/OVE_SharedPosition.h"
#include "shogi/OV_Perft.h"
#include "shogi/OV_Sfen.h"

namespace {

// Times move generation, perft and evaluation on fixed SFEN positions, with the same benchmark
// body written once per rule set so that the figures can be set side by side. Each body parses its
// position before the timed loop, then repeats the work on that constant position. The parser is
// shared: the engine's board is converted from its result, so both generators start from the same
// text and side to move. Besides the rate, the generator and perft runs report a plain count,
// which should agree between the two for the same position and depth.
constexpr const char* kStart = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
// A crowded middle game: many pieces in hand, promoted pieces, checks.
constexpr const char* kCrowded = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1";
// The position with the most legal moves (593), almost all drops.
constexpr const char* kMostMoves = "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1";

// Gives the position and writes the side to move into side. A malformed string ends the whole
// program, so no figure is ever reported for a half-parsed board.
OV::Position LoadShared(const char* sfen, int& side) {
  OV::Position p;
  if (!OV::ParseSfen(sfen, p, side)) {
    std::fprintf(stderr, "bad position %s\n", sfen);
    std::abort();
  }
  return p;
}

OVE::Position LoadEngine(const char* sfen, int& side) { return OVE::FromSharedPosition(LoadShared(sfen, side)); }

void EngineGenerate(benchmark::State& state, const char* sfen) {
  int side = 0;
  const OVE::Position p = LoadEngine(sfen, side);
  OVE::MoveList list;
  int64_t moves = 0;
  for (auto _ : state) {
    // The returned counts add up over all passes, so items per second means moves, not calls: 1000
    // passes over a position with 593 moves count as 593000 items.
    moves += OVE::GenerateLegalMoves(list, p, side, false);
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(moves);
  state.counters["moves"] = list.size();
}

void RulesGenerate(benchmark::State& state, const char* sfen) {
  int side = 0;
  const OV::Position p = LoadShared(sfen, side);
  OV::MoveList list;
  int64_t moves = 0;
  for (auto _ : state) {
    moves += p.GenerateLegalMoves(list, side);
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(moves);
  state.counters["moves"] = list.Count();
}

void EnginePerft(benchmark::State& state, const char* sfen) {
  int side = 0;
  const OVE::Position p = LoadEngine(sfen, side);
  const int depth = static_cast<int>(state.range(0));
  uint64_t total = 0, n = 0;
  for (auto _ : state) {
    // n keeps the count of the last pass for the "sequences" counter, while total grows with every
    // pass and gives the rate.
    n = OVE::Perft(p, side, depth);
    total += n;
  }
  state.SetItemsProcessed(static_cast<int64_t>(total));
  state.counters["sequences"] = static_cast<double>(n);
}

void RulesPerft(benchmark::State& state, const char* sfen) {
  int side = 0;
  const OV::Position p = LoadShared(sfen, side);
  const int depth = static_cast<int>(state.range(0));
  uint64_t total = 0, n = 0;
  for (auto _ : state) {
    n = OV::Perft(p, side, depth);
    total += n;
  }
  state.SetItemsProcessed(static_cast<int64_t>(total));
  state.counters["sequences"] = static_cast<double>(n);
}

// Attack counts and evaluation of one position: the work per search node.
void EngineAttackAndEvaluate(benchmark::State& state, const char* sfen) {
  int side = 0;
  const OVE::Position p = LoadEngine(sfen, side);
  // The offset is divided by 4, the size of a float, to turn bytes into elements. Being static,
  // the table is filled once and serves both captured positions.
  static std::vector<float> image(OVE::EvalTables::kBoardOffset / 4 + OVE::EvalTables::kBoardFloats, 0.01f);
  const OVE::EvalTables tables = OVE::EvalTables::FromRecord(image.data());
  uint8_t counts[OVE::kAttackMapBytes];
  for (auto _ : state) {
    // Must come before Evaluate, which is handed these counts; the array is uninitialised until
    // then.
    OVE::ComputeAttackMaps(p, counts);
    benchmark::DoNotOptimize(OVE::Evaluate(tables, p, side, counts));
  }
  // Here an item is one position evaluated.
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(EngineGenerate, start, kStart);
BENCHMARK_CAPTURE(RulesGenerate, start, kStart);
BENCHMARK_CAPTURE(EngineGenerate, crowded, kCrowded);
BENCHMARK_CAPTURE(RulesGenerate, crowded, kCrowded);
BENCHMARK_CAPTURE(EngineGenerate, most_moves, kMostMoves);
BENCHMARK_CAPTURE(RulesGenerate, most_moves, kMostMoves);
BENCHMARK_CAPTURE(EnginePerft, start, kStart)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
// Depth 6 runs for the rules only; compare the two at 4 and 5.
BENCHMARK_CAPTURE(RulesPerft, start, kStart)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(EnginePerft, crowded, kCrowded)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RulesPerft, crowded, kCrowded)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(EngineAttackAndEvaluate, start, kStart);
BENCHMARK_CAPTURE(EngineAttackAndEvaluate, crowded, kCrowded);
