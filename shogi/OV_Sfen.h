#pragma once
// SFEN text of a position: "<board> <b|w> <hands> [<move number>]".

#include <string>
#include <string_view>

#include "shogi/OV_Position.h"

namespace OV {

// The SFEN of the even start position.
inline constexpr std::string_view kStartSfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// Reads an SFEN (a leading "sfen " is accepted). On success the position
// and side to move are replaced and the move number (1 when absent) is
// stored when asked for; on any malformed text nothing changes, the result
// is false and, when asked for, problem says in a few words what is wrong.
// Every count and index is checked: nine ranks of exactly nine squares, no
// pawn, lance or knight where it could never move, hand counts within one
// set. The material of board and hands together is the caller's to check.
bool ParseSfen(std::string_view text, Position& pos, int& sideToMove, int* moveNumber = nullptr,
               std::string* problem = nullptr);

// Text from outside as a problem may quote it, on one line and in plain
// ASCII: printable characters as they are, a backslash and every other byte
// escaped ("\\", "\xff"), and past 24 bytes of it only "...".
std::string ShownText(std::string_view text);

// Writes the SFEN of a position (hands in the order R B G S N L P).
std::string FormatSfen(const Position& pos, int sideToMove, int moveNumber = 1);

}  // namespace OV
