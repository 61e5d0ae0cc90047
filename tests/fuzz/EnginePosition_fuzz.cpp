// Feeds arbitrary text to the engine's "position" reader (startpos or an
// SFEN, then the moves). A position it takes must pass its own material
// and reachability checks again (legal moves keep both) and keep every code
// on the board a piece code; a refusal quotes only printable ASCII.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/OV_USI_ClientText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  OV::zzz_::Lexer lex(line, OV::zzz_::Lexer::ShiftJIS, false);
  lex.SetupWordSyntax();
  OV::zzz_::PositionCommand cmd;
  std::string problem;
  if (!OV::zzz_::ReadPositionCommand(lex, cmd, problem)) {
    for (const char c : problem)
      if (c < ' ' || c > '~') __builtin_trap();
    return 0;
  }
  if (!OV::zzz_::CheckMaterial(cmd.position, problem)) __builtin_trap();
  if (!OV::zzz_::CheckReachable(cmd.position, cmd.side, problem)) __builtin_trap();
  for (int q = 0; q < 81; ++q)
    if (cmd.position.board[q] > 31) __builtin_trap();
  if (cmd.side != 0 && cmd.side != 1) __builtin_trap();
  if (cmd.moveCount < 0) __builtin_trap();
  return 0;
}
