#include "gui/frame/OVV_EngineLines.h"

#include "core/VTR_Core_Encoding.h"
#include "gui/game/OVV_GameManager.h"

#include <deque>

namespace OVV {

EngineLineBatch DrainEngineLines(GameManager& manager) {
  EngineLineBatch batch;
  std::deque<std::string> newest;
  for (int side = 0; side < 2; ++side) {
    // The queue outlives its engine: the last lines of an engine that has
    // just quit are shown too.
    const auto cache = manager.GetPlayer(side).GetMessageCache();
    if (!cache) continue;
    std::string line;
    std::size_t folded = 0;
    while (cache->Pop(line, &folded)) {
      batch.poppedBytes += line.size() + folded;
      newest.push_back(std::move(line));
      if (newest.size() > kMaxEngineLines) newest.pop_front();
    }
  }
  batch.lines.reserve(newest.size());
  for (const std::string& text : newest) batch.lines.push_back(VTR::Core::Utf8ToWide(text));
  return batch;
}

bool HeapTrimAfterBurst::AfterDrain(std::size_t poppedBytes) {
  sinceTrim_ += poppedBytes;
  if (poppedBytes != 0 || sinceTrim_ < kBurstBytes) return false;
  sinceTrim_ = 0;
  return true;
}

}  // namespace OVV
