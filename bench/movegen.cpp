// Speed of the shared rules' legal-move generator.
//
//   movegen --benchmark_filter=Generate   legal moves per second
//   movegen --benchmark_filter=Perft      perft of the start position to depth 5 and 6

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "shogi/OV_Perft.h"
#include "shogi/OV_Sfen.h"

namespace {

// A crowded middle game: many pieces in hand, promoted pieces, checks.
constexpr const char* kCrowded = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1";
// The position with the most legal moves (593), almost all drops.
constexpr const char* kMostMoves = "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1";

OV::Position Load(const char* sfen, int& side)
{
    OV::Position p;
    if (!OV::ParseSfen(sfen, p, side)) {
        std::fprintf(stderr, "bad position %s\n", sfen);
        std::abort();
    }
    return p;
}

void Generate(benchmark::State& state, const char* sfen)
{
    int side = 0;
    const OV::Position p = Load(sfen, side);
    OV::MoveList list;
    int64_t moves = 0;
    for (auto _ : state) {
        moves += p.GenerateLegalMoves(list, side);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(moves);
    state.counters["moves"] = list.Count();
}

void Perft(benchmark::State& state, const char* sfen)
{
    int side = 0;
    const OV::Position p = Load(sfen, side);
    const int depth = static_cast<int>(state.range(0));
    uint64_t total = 0, n = 0;
    for (auto _ : state) {
        n = OV::Perft(p, side, depth);
        total += n;
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
    state.counters["sequences"] = static_cast<double>(n);
}

} // namespace

BENCHMARK_CAPTURE(Generate, start, OV::kStartSfen.data());
BENCHMARK_CAPTURE(Generate, crowded, kCrowded);
BENCHMARK_CAPTURE(Generate, most_moves, kMostMoves);
BENCHMARK_CAPTURE(Perft, start, OV::kStartSfen.data())->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Perft, crowded, kCrowded)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
