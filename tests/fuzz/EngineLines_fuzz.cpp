// Feeds arbitrary bytes to Pelmora's reading of an engine's output: cut
// into lines as the pipe reader cuts them, each line understood by the USI
// server, scores and moves read as the game's engine process reads them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "gui/game/OVV_EngineProcessUSI.h"
#include "shogi/OV_USI_Server.h"

namespace {

using Mutex = std::recursive_timed_mutex;

class Reader : public OV::USI_Server {
 public:
  Reader()
      : OV::USI_Server(nullptr, std::make_shared<Mutex>(), std::make_shared<Mutex>(),
                       OV::USI_MessageCache(std::make_shared<Mutex>()), 0) {}
  void OnBestMove(const std::string& move) override {
    OV::Move m{};
    OV::USI_Server::UsiTextToMove(move, m);
  }
  void OnInfo(const OV::USI_InfoGroups& groups) override {
    for (const auto& g : groups) {
      int cp = 0;
      if (OVV::EngineProcessUSI::ScoreOf(g, cp) && (cp > 100000 || cp < -100000) && g[1] == "mate") __builtin_trap();
    }
  }
  // Replies go to a pipe nobody reads: keep them from filling it.
  void OnReadyOk() override {}
  void OnUsiOk() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Reader* reader = new Reader();
  OV::USI_LineSplitter splitter("fuzz: line dropped\n");
  std::string pending(reinterpret_cast<const char*>(data), size);
  pending += '\n';
  splitter.Split(pending, [](const std::string& line) {
    reader->OnLine(line);
    return true;
  });
  return 0;
}
