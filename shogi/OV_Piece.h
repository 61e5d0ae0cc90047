#pragma once
// Squares, piece codes, per-code tables and the packed hand.
//
// A square is (x, y): x = file - 1 (0 is file 1, the first player's right),
// y = rank - 1 (0 is the second player's back rank). Cell index y*9 + x.
// Piece codes: 1..15 first player, 17..31 second player (code + 16);
// 0, 8, 16 and 24 hold no piece.

#include <cstdint>
#include <initializer_list>

namespace OV {

constexpr int kBoardSize = 81;

constexpr bool IsOnBoard(long long x, long long y) {
  return static_cast<unsigned long long>(x) <= 8 && static_cast<unsigned long long>(y) <= 8;
}

constexpr int CellIndex(int x, int y) { return y * 9 + x; }

// Where a square travels as a pair of 64-bit values: (-1, -1) is no square,
// (-10, -10) a selected piece in hand.
constexpr long long kNoSquare = -1;
constexpr long long kHandSquare = -10;

constexpr int OtherSide(int side) { return side == 0 ? 1 : 0; }

// Piece codes.
enum PieceCode : uint8_t {
  kEmpty = 0,
  kPawn = 1,
  kLance = 2,
  kKnight = 3,
  kSilver = 4,
  kGold = 5,
  kBishop = 6,
  kRook = 7,
  kProPawn = 9,
  kProLance = 10,
  kProKnight = 11,
  kProSilver = 12,
  kHorse = 13,
  kDragon = 14,
  kKing = 15,
  kSecond = 16,  // added to a first-player code gives the second player's twin
};

// Hand kinds (the unpromoted kind of a piece without its owner).
enum HandKind : int {
  kHandNone = 0,
  kHandPawn = 1,
  kHandLance = 2,
  kHandKnight = 3,
  kHandSilver = 4,
  kHandGold = 5,
  kHandBishop = 6,
  kHandRook = 7,
  kHandKing = 8,
};

namespace tables {
// Values for codes 0..15; codes 16..31 follow from them.
inline constexpr uint8_t kPieceToHandKind[32] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 6, 7, 8,
                                                 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 6, 7, 8};
inline constexpr uint8_t kPieceValueIndex[32] = {0, 1, 2, 3, 5, 9, 10, 11, 0, 4, 6, 7, 8, 12, 13, 14,
                                                 0, 1, 2, 3, 5, 9, 10, 11, 0, 4, 6, 7, 8, 12, 13, 14};
inline constexpr uint8_t kIsPiece[32] = {0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1,
                                         0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1};
inline constexpr uint8_t kIsFirstPlayerPiece[32] = {0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1,
                                                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr uint8_t kIsSecondPlayerPiece[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1};
inline constexpr uint8_t kFlipPieceOwner[32] = {0, 17, 18, 19, 20, 21, 22, 23, 0, 25, 26, 27, 28, 29, 30, 31,
                                                0, 1,  2,  3,  4,  5,  6,  7,  0, 9,  10, 11, 12, 13, 14, 15};
inline constexpr uint8_t kPromotePiece[32] = {0, 9,  10, 11, 12, 5,  13, 14, 0, 9,  10, 11, 12, 13, 14, 15,
                                              0, 25, 26, 27, 28, 21, 29, 30, 0, 25, 26, 27, 28, 29, 30, 31};
inline constexpr uint8_t kIsPromoted[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0};
inline constexpr uint8_t kPieceOwner[32] = {2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                            2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1};
inline constexpr uint8_t kOwnerClass[32] = {0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1,
                                            0, 2, 2, 2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2};

// Codes outside 0..31 read as the fallback instead of past the table.
constexpr uint8_t Lookup(const uint8_t (&t)[32], int code, uint8_t fallback) {
  return static_cast<unsigned>(code) < 32u ? t[code] : fallback;
}
}  // namespace tables

constexpr int PieceToHandKind(int code) { return tables::Lookup(tables::kPieceToHandKind, code, 0); }
constexpr int PieceValueIndex(int code) { return tables::Lookup(tables::kPieceValueIndex, code, 0); }
constexpr int IsPiece(int code) { return tables::Lookup(tables::kIsPiece, code, 0); }
constexpr int IsFirstPlayerPiece(int code) { return tables::Lookup(tables::kIsFirstPlayerPiece, code, 0); }
constexpr int IsSecondPlayerPiece(int code) { return tables::Lookup(tables::kIsSecondPlayerPiece, code, 0); }
constexpr int FlipPieceOwner(int code) { return tables::Lookup(tables::kFlipPieceOwner, code, 0); }
constexpr int PromotePiece(int code) { return tables::Lookup(tables::kPromotePiece, code, 0); }
constexpr int IsPromoted(int code) { return tables::Lookup(tables::kIsPromoted, code, 0); }
constexpr int PieceOwner(int code) { return tables::Lookup(tables::kPieceOwner, code, 2); }
constexpr int OwnerClass(int code) { return tables::Lookup(tables::kOwnerClass, code, 0); }
constexpr bool IsPieceOfSide(int side, int code) { return PieceOwner(code) == side; }

// Both codes hold something and belong to the same owner class.
constexpr bool IsSameSide(int a, int b) { return a != 0 && b != 0 && OwnerClass(a) == OwnerClass(b); }

// The code of a hand kind (1..7) for a side.
constexpr int HandKindToPiece(int kind, int side) { return side == 1 ? kind + 16 : kind; }

// Piece letters of SFEN and USI text: "P" "L" "N" "S" "G" "B" "R" "K" for
// the first player, lower case for the second; a promoted piece is "+" and
// the letter of its unpromoted kind.
namespace zzz_ {
inline constexpr char kPieceLetters[16] = {0, 'P', 'L', 'N', 'S', 'G', 'B', 'R', 0, 'P', 'L', 'N', 'S', 'B', 'R', 'K'};
}  // namespace zzz_

// The letter of a code (upper case for the first player, lower case for the
// second); 0 for a code that holds no piece.
constexpr char PieceToLetter(int code) {
  if (!IsPiece(code)) return 0;
  const char letter = zzz_::kPieceLetters[code & 15];
  return IsSecondPlayerPiece(code) ? static_cast<char>(letter - 'A' + 'a') : letter;
}

// The unpromoted code of a letter (the second player's for lower case); 0
// for any other character.
constexpr int LetterToPiece(char c) {
  const bool second = c >= 'a' && c <= 'z';
  const char upper = second ? static_cast<char>(c - 'a' + 'A') : c;
  for (int code : {kPawn, kLance, kKnight, kSilver, kGold, kBishop, kRook, kKing})
    if (zzz_::kPieceLetters[code] == upper) return second ? code + kSecond : code;
  return 0;
}
static_assert(LetterToPiece('N') == kKnight && LetterToPiece('k') == kKing + kSecond && LetterToPiece('+') == 0);
static_assert(PieceToLetter(kDragon + kSecond) == 'r' && PieceToLetter(kGold) == 'G' && PieceToLetter(8) == 0);

// The hand kind (1-7) of an upper-case letter, as a drop is written in USI
// move text ("P*5e"); 0 for any other character.
constexpr int LetterToHandKind(char c) {
  const int code = LetterToPiece(c);
  return code >= kPawn && code <= kRook ? code : 0;
}

// How many pieces of each hand kind (index) one set holds.
inline constexpr int kSetCount[8] = {0, 18, 4, 4, 4, 4, 2, 2};

// False on the rows where a piece could never move again: a pawn or lance
// on its owner's last row, a knight on its last two. No drop may go there
// and no piece may stand there.
constexpr bool CanMoveFromRow(int code, int y) {
  switch (code) {
    case kPawn:
    case kLance:
      return y != 0;
    case kPawn + kSecond:
    case kLance + kSecond:
      return y != 8;
    case kKnight:
      return y >= 2;
    case kKnight + kSecond:
      return y <= 6;
    default:
      return true;
  }
}

// Captured pieces of one player in 4 bytes: byte 0 pawns, then
// lance/knight, silver/gold, bishop/rook in the low/high nibbles.
struct Hand {
  uint8_t bytes[4] = {0, 0, 0, 0};

  int Count(int kind) const {
    switch (kind) {
      case kHandPawn:
        return bytes[0];
      case kHandLance:
        return bytes[1] & 0x0F;
      case kHandKnight:
        return bytes[1] >> 4;
      case kHandSilver:
        return bytes[2] & 0x0F;
      case kHandGold:
        return bytes[2] >> 4;
      case kHandBishop:
        return bytes[3] & 0x0F;
      case kHandRook:
        return bytes[3] >> 4;
      default:
        return 0;
    }
  }
  // One more / one fewer piece of the kind; the new count. Kinds without
  // a place (0, king, larger) change nothing and give 0.
  int Add(int kind) { return Step(kind, +1); }
  int Remove(int kind) { return Step(kind, -1); }
  bool IsEmpty(int kind) const {
    if (kind < kHandPawn || kind > kHandRook) return false;
    return Count(kind) == 0;
  }
  bool IsAllEmpty() const { return (bytes[0] | bytes[1] | bytes[2] | bytes[3]) == 0; }
  void Clear() { bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0; }
  // Sets a count directly (pawns 0..255, others 0..15; larger values are cut).
  void Set(int kind, int count);

  bool operator==(const Hand&) const = default;

 private:
  int Step(int kind, int delta) {
    if (kind < kHandPawn || kind > kHandRook) return 0;
    if (kind == kHandPawn) {
      bytes[0] = static_cast<uint8_t>(bytes[0] + delta);
      return bytes[0];
    }
    const int byte = kind >> 1;            // 2,3 -> 1; 4,5 -> 2; 6,7 -> 3
    const int shift = (kind & 1) ? 4 : 0;  // knight, gold, rook high nibble
    const int n = ((bytes[byte] >> shift) + delta) & 0x0F;
    bytes[byte] = static_cast<uint8_t>((bytes[byte] & ~(0x0F << shift)) | (n << shift));
    return n;
  }
};
static_assert(sizeof(Hand) == 4);

inline void Hand::Set(int kind, int count) {
  if (kind < kHandPawn || kind > kHandRook) return;
  if (kind == kHandPawn) {
    bytes[0] = static_cast<uint8_t>(count);
    return;
  }
  const int byte = kind >> 1;
  const int shift = (kind & 1) ? 4 : 0;
  bytes[byte] = static_cast<uint8_t>((bytes[byte] & ~(0x0F << shift)) | ((count & 0x0F) << shift));
}

inline int HandCount(const Hand& hand, int kind) { return hand.Count(kind); }

// Adds value to the byte of (x, y) in an 81-byte map; the new byte.
inline uint8_t AddToSquare(uint8_t* map, int x, int y, int value) {
  uint8_t& b = map[CellIndex(x, y)];
  b = static_cast<uint8_t>(b + value);
  return b;
}

// Zeroes the 81 bytes of a square map.
inline uint8_t* ClearSquareMap(uint8_t* map) {
  for (int i = 0; i < kBoardSize; ++i) map[i] = 0;
  return map;
}

// A square as two bytes (x, y), as positions keep the king squares.
struct SquareXY {
  uint8_t x = 0;
  uint8_t y = 0;
  bool operator==(const SquareXY&) const = default;
};

}  // namespace OV
