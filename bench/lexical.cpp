// Lexical analyser and Tag text: an analyser built per USI line (as the
// engine does), and settings-sized Tag documents written and read.
#include "core/VTR_Core_LexicalAnalysis.h"
#include "core/VTR_Core_Tag.h"

#include <benchmark/benchmark.h>

#include <string>

using VTR::Core::LexicalAnalysis;
using VTR::Core::zzz::Tag;

namespace {

// A fixed sixteen-move position command, so that each pass has the same text to split.
const char kUsiLine[] =
    "position startpos moves 7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 6i7h 4a3b 2e2d 2c2d 2h2d 8e8f 8g8f 8b8f 2d3d 2b8h+";

// The analyser is built inside the loop, so its construction and word-syntax setup are timed with
// the splitting. One iteration counts as one item, so the reported rate is lines per second, not
// words.
void BM_UsiLinePerAnalyser(benchmark::State& state) {
  for (auto _ : state) {
    LexicalAnalysis lex(kUsiLine, LexicalAnalysis::kNulTerminated, LexicalAnalysis::ShiftJIS);
    lex.SetupWordSyntax();
    LexicalAnalysis::Token token;
    int words = 0;
    while (lex.NextToken(token, true)) {
      ++words;
    }
    benchmark::DoNotOptimize(words);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UsiLinePerAnalyser);

// Joins one top-level Window tag per count into a single text. Only the first Rect number differs
// between them: window 3 gets 30. With 0 the text is empty.
std::string SettingsText(int windows) {
  std::string text;
  for (int i = 0; i < windows; ++i) {
    Tag window("Window");
    window.AddValue("Board View");
    window.AddChild(Tag("Rect", 10 * i, 20, 640, 480));
    window.AddChild(Tag("IsVisible", true));
    window.AddChild(Tag("Alpha", 0.75f));
    // Multi-byte characters and a comma inside one value.
    window.AddChild(Tag("Title", "\xE5\x85\x88\xE6\x89\x8B, \xE5\xBE\x8C\xE6\x89\x8B"));
    text += window.ToString();
  }
  return text;
}

// The text is built before the loop, so only parsing is timed.
void BM_TagParse(benchmark::State& state) {
  const std::string text = SettingsText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto tags = Tag::Parse(text);
    benchmark::DoNotOptimize(tags.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TagParse)->Arg(1)->Arg(100);

void BM_TagWrite(benchmark::State& state) {
  const auto tags = Tag::Parse(SettingsText(100));
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A fresh string each pass, so its growth is part of the measured cost.
    std::string text;
    for (const auto& t : tags) {
      t->Write(text, true, 0);
    }
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_TagWrite);

}  // namespace
