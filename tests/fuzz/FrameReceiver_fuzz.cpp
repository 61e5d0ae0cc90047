// Feeds arbitrary bytes to the frame receiver, frame after frame, as a
// peer would send them on a connection; every whole message then goes to
// the grid's message readers.
#include "engine/OVE_Grid.h"
#include "win/Net/VTR_WIN_WS_Base.h"
#include "win/Net/VTR_WIN_WS_Frame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct Sink : VTR::WIN::FrameSink {
  std::vector<unsigned char> body;
  std::uint32_t total = 0;
  std::size_t header = 0;
  bool open = false;
  void OnHeader(const std::vector<unsigned char>& h, std::uint32_t t) override {
    if (open) __builtin_trap();
    open = true;
    total = t;
    header = h.size();
    body.clear();
  }
  void OnData(const unsigned char* d, std::size_t n) override {
    if (!open) __builtin_trap();
    body.insert(body.end(), d, d + n);
  }
  void OnComplete() override {
    // A message handed out whole has exactly its announced size.
    if (!open || body.size() + header != total) __builtin_trap();
    open = false;
    OVE::Position p;
    int side = 0;
    if (OVE::ParseGridLayout(body.data(), body.size(), p, side) && (side < 0 || side > 1)) __builtin_trap();
    std::vector<OVE::GridRootMove> moves;
    if (OVE::ParseGridHandList(body.data(), body.size(), moves) && moves.size() > 593) __builtin_trap();
  }
  void OnAbort() override { open = false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<VTR::WIN::WinSock> ws = std::make_unique<VTR::WIN::WinSock>(2, 0, L"zlib.dll");
  // The first byte picks the receive key: none or a short one.
  std::string key;
  if (size > 0 && (data[0] & 1)) key = "k3y";
  std::size_t pos = size > 0 ? 1 : 0;
  auto read = [&](unsigned char* b, int n) -> int {
    if (n < 0 || size - pos < static_cast<std::size_t>(n)) return -2;
    std::memcpy(b, data + pos, static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    return n;
  };
  Sink sink;
  for (int i = 0; i < 64; ++i) {
    if (VTR::WIN::ReceiveFrame(read, sink, key) <= 0) break;
  }
  if (sink.open) __builtin_trap();
  return 0;
}
