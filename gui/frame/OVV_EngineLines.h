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

// Pops every waiting line of the first player's engine queue, then of the
// second's, each decoded as UTF-8 with U+FFFD for bad bytes.
std::vector<std::wstring> DrainEngineLines(GameManager& manager);

}  // namespace OVV
