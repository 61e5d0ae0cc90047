/*
 * Fills a position from a start layout, from another position or from raw board bytes. The king
 * squares are stored beside the board, so whatever rewrites the board has to bring them along:
 * SetBoard looks them up with FindKings, while SetupStartBoard writes the fixed home squares,
 * since no layout moves or removes a king. CopyBoard leaves hands and king squares as they were.
 */
#include "shogi/OV_Position.h"

#include <cstring>

namespace OV {

const wchar_t* StartKindName(int kind) {
  static const wchar_t* const kNames[kStartKindCount] = {
      L"平手",     L"現局面",           L"香落ち（左側１枚）",       L"角落ち", L"飛車落ち", L"飛車と香車１枚（左側）",
      L"飛角落ち", L"飛角と香２枚落ち", L"飛角と香２枚と桂２枚落ち",
  };
  if (kind < 0 || kind >= kStartKindCount) return L"";
  return kNames[kind];
}

Position::Position() {
  std::memset(board, 0, sizeof board);
  hands[0].Clear();
  hands[1].Clear();
  kings[0] = SquareXY{4, 8};
  kings[1] = SquareXY{4, 0};
}

Position::Position(int startKind) : Position() { SetupStartBoard(startKind); }

void Position::CopyBoard(const Position& from) { std::memcpy(board, from.board, sizeof board); }

void Position::SetBoard(const Position& from) { SetBoard(from.board); }

void Position::SetBoard(const uint8_t (&from)[kBoardSize]) {
  // The source may be this position's own board, as in SetBoard(*this), so the copy has to allow
  // overlap.
  std::memmove(board, from, sizeof board);
  hands[0].Clear();
  hands[1].Clear();
  // FindKings skips an absent king, so without these defaults a board lacking one would keep the
  // square of the previous position.
  kings[0] = SquareXY{4, 8};
  kings[1] = SquareXY{4, 0};
  FindKings();
}

void Position::FindKings() {
  bool seen[2] = {false, false};
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const uint8_t c = board[CellIndex(x, y)];
      if (c == kKing && !seen[0]) {
        kings[0] = SquareXY{static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
        seen[0] = true;
      } else if (c == kKing + kSecond && !seen[1]) {
        kings[1] = SquareXY{static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
        seen[1] = true;
      }
      if (seen[0] && seen[1]) return;
    }
  }
}

void Position::SetupStartBoard(int kind) {
  std::memset(board, 0, sizeof board);
  // The row reads the same from both ends, so one table serves both sides: code 2 at x = 0 stays 2
  // in row 8 and becomes 18 in row 0.
  static constexpr uint8_t kBack[9] = {2, 3, 4, 5, 15, 5, 4, 3, 2};
  for (int x = 0; x < 9; ++x) {
    board[CellIndex(x, 0)] = static_cast<uint8_t>(FlipPieceOwner(kBack[x]));
    board[CellIndex(x, 2)] = kPawn + kSecond;
    board[CellIndex(x, 6)] = kPawn;
    board[CellIndex(x, 8)] = kBack[x];
  }
  board[CellIndex(1, 1)] = kBishop + kSecond;
  board[CellIndex(7, 1)] = kRook + kSecond;
  board[CellIndex(1, 7)] = kRook;
  board[CellIndex(7, 7)] = kBishop;

  auto clear = [this](int x, int y) { board[CellIndex(x, y)] = 0; };
  // Handicaps remove pieces from rows 0 and 1, the second player's. Kinds 0, 1 and unknown ones
  // keep the full layout.
  switch (kind) {
    case kStartLance:
      clear(0, 0);
      break;
    case kStartBishop:
      clear(1, 1);
      break;
    case kStartRook:
      clear(7, 1);
      break;
    case kStartRookLance:
      clear(7, 1);
      clear(0, 0);
      break;
    case kStartRookBishop:
      clear(7, 1);
      clear(1, 1);
      break;
    // Two knights go here, then the four pieces below: six in all.
    case kStartSixPieces:
      clear(1, 0);
      clear(7, 0);
      [[fallthrough]];
    case kStartFourPieces:
      clear(0, 0);
      clear(8, 0);
      clear(7, 1);
      clear(1, 1);
      break;
    default:
      break;
  }
  kings[0] = SquareXY{4, 8};
  kings[1] = SquareXY{4, 0};
  hands[0].Clear();
  hands[1].Clear();
}

}  // namespace OV
