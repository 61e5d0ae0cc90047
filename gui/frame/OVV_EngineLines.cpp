#include "gui/frame/OVV_EngineLines.h"

#include "core/VTR_Core_Encoding.h"
#include "gui/game/OVV_GameManager.h"

namespace OVV {

std::vector<std::wstring> DrainEngineLines(GameManager& manager) {
  std::vector<std::wstring> lines;
  for (int side = 0; side < 2; ++side) {
    // The queue outlives its engine: the last lines of an engine that has
    // just quit are shown too.
    const auto cache = manager.GetPlayer(side).GetMessageCache();
    if (!cache) continue;
    std::string line;
    while (cache->Pop(line)) lines.push_back(VTR::Core::Utf8ToWide(line));
  }
  return lines;
}

}  // namespace OVV
