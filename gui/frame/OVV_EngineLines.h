// The engines' dialogue on its way into the debug view: every 200 ms the
// main frame pops what both players' engines said and hands it over in one
// batch. Engines write UTF-8 here; a line with bad bytes is shown with
// U+FFFD in their place, never dropped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace OVV {

class GameManager;

// The most engine lines the debug view keeps; older ones leave at the top.
inline constexpr std::size_t kMaxEngineLines = 2000;

// Where the drained lines go: the debug view's text.
class EngineLineSink_i {
 public:
  virtual ~EngineLineSink_i() = default;
  // Appends the lines (each ends in "\n") at the end of the text, drops
  // lines from the top beyond kMaxEngineLines and lays the text out once.
  // Only called with at least one line.
  virtual void AppendEngineLines(const std::vector<std::wstring>& lines) = 0;
};

struct EngineLineBatch {
  // The newest kMaxEngineLines of the lines popped, oldest first: the view
  // would push any older one out again at once.
  std::vector<std::wstring> lines;
  // The bytes of every line popped and of the lines they stand for (those
  // a queue folded away while the view fell behind included).
  std::size_t poppedBytes = 0;
};

// Pops every waiting line of the first player's engine queue, then of the
// second's, each kept decoded as UTF-8 with U+FFFD for bad bytes.
EngineLineBatch DrainEngineLines(GameManager& manager);

// When the heap should give its free pages back: once the drains have
// taken kBurstBytes or more since the last time, at the first drain that
// finds nothing new (the burst of engine output is over, and what it left
// in the heap is free).
class HeapTrimAfterBurst {
 public:
  static constexpr std::size_t kBurstBytes = 16 << 20;

  // Called with each drain's popped bytes; true when the heap is to be
  // trimmed now.
  bool AfterDrain(std::size_t poppedBytes);

 private:
  std::size_t sinceTrim_ = 0;
};

}  // namespace OVV
