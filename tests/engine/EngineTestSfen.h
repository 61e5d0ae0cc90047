#pragma once
// A minimal SFEN reader for the board tests, independent of the engine's
// own USI parser so that the rules are tested on their own.

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/OVE_Position.h"

namespace enginetest {

inline int SfenCode(char c) {
  static const char* letters = "PLNSGBRK";
  static const int codes[] = {1, 2, 3, 4, 5, 6, 7, 15};
  const char* f = std::strchr(letters, std::toupper(static_cast<unsigned char>(c)));
  if (!f || !*f) throw std::invalid_argument(std::string("bad piece letter ") + c);
  const int k = codes[f - letters];
  return std::islower(static_cast<unsigned char>(c)) ? k + 16 : k;
}

// Fills pos from "board side hands [n]"; returns the side to move.
inline int ParseSfen(const std::string& sfen, OVE::Position& pos) {
  pos = OVE::EmptyPosition();
  size_t i = 0;
  int x = 8, y = 0;
  bool promote = false;
  for (; i < sfen.size() && sfen[i] != ' '; ++i) {
    const char c = sfen[i];
    if (c == '/') {
      ++y;
      x = 8;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      x -= c - '0';
    } else if (c == '+') {
      promote = true;
    } else {
      int code = SfenCode(c);
      if (promote) code = OVE::PromotedCode(code);
      promote = false;
      pos.board[y * 9 + x] = static_cast<uint8_t>(code);
      if (code == 15 || code == 31) {
        pos.king[code >> 4][0] = static_cast<uint8_t>(x);
        pos.king[code >> 4][1] = static_cast<uint8_t>(y);
      }
      --x;
    }
  }
  const int side = (i + 1 < sfen.size() && sfen[i + 1] == 'w') ? 1 : 0;
  i += 3;
  int n = 0;
  for (; i < sfen.size() && sfen[i] != ' ' && sfen[i] != '-'; ++i) {
    const char c = sfen[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      n = n * 10 + (c - '0');
      continue;
    }
    const int code = SfenCode(c);
    for (int k = 0; k < (n ? n : 1); ++k) OVE::HandAdd(pos.hand[code >> 4], code & 15);
    n = 0;
  }
  return side;
}

}  // namespace enginetest
