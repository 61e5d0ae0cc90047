// Feeds arbitrary text to tovik's USI dispatch, one line at a time, with
// the engine (options, AI, position, think control) kept from line to line
// and from input to input. The engine folder holds no parameter files.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/OVE_UsiManager.h"

namespace {

std::wstring EngineFolder() {
  static std::wstring folder = [] {
    char dir[] = "/tmp/tovik_fuzz_XXXXXX";
    const char* made = mkdtemp(dir);
    std::string path = made ? made : "/tmp";
    return std::wstring(path.begin(), path.end()) + L"/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One engine for the whole run, as a GUI keeps it for a session: its
  // state carries from input to input as it does from line to line.
  static OVE::UsiManager& engine = *new OVE::UsiManager(OV::USI_Io::Idle(), EngineFolder());
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string reply;
    engine.Dispatch(reply, text.substr(start, end - start));
    engine.OnTick();
    start = end + 1;
  }
  std::string reply;
  engine.Dispatch(reply, "stop");
  return 0;
}
