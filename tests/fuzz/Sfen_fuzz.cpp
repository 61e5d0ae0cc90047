// Feeds arbitrary text to Pelmora's SFEN reader; a position it takes must
// be written and read back to the same position and side.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shogi/OV_Sfen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  OV::Position pos(0);
  int side = 0, number = 0;
  if (!OV::ParseSfen(text, pos, side, &number)) return 0;
  if (side != 0 && side != 1) __builtin_trap();
  const std::string written = OV::FormatSfen(pos, side, number);
  OV::Position back(0);
  int backSide = -1, backNumber = 0;
  if (!OV::ParseSfen(written, back, backSide, &backNumber)) __builtin_trap();
  if (!(back == pos) || backSide != side || backNumber != number) __builtin_trap();
  return 0;
}
