/*
 * Converts between SFEN text and a position. ParseSfen cuts the text at blanks and passes the
 * board and hands fields to ParseBoard and ParseHands, which fill a scratch position; the caller's
 * values are replaced only after the last field has passed. Each failure leaves through Refuse,
 * and text quoted from the input goes through ShownText unless it is already known to be a piece
 * letter. FormatSfen writes the fields in the same order, so its output follows the grammar the
 * parser reads.
 */
#include "shogi/OV_Sfen.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace OV {

namespace {

// The pieces are views into the given text, which must outlive them. Runs of blanks, also at
// either end, yield no empty piece.
std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The USI name of a square: file digit, row letter ("5a").
std::string SquareName(int x, int y) { return {static_cast<char>('1' + x), static_cast<char>('a' + y)}; }

// The result is false in every case, so a caller can report and fail in one return statement.
bool Refuse(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
  return false;
}

// Expects an empty board, since counts only skip squares and write nothing. x is the next square
// to fill and runs from 8 down to -1, which means the row is full. On failure the squares read so
// far stay written.
bool ParseBoard(std::string_view t, Position& pos, std::string* problem) {
  int x = 8, y = 0;  // text runs from file 9 to file 1, rank a first
  bool promoted = false;
  auto tooLong = [&] { return Refuse(problem, "sfen row " + std::to_string(y + 1) + " with more than nine squares"); };
  auto tooShort = [&] {
    return Refuse(problem, "sfen row " + std::to_string(y + 1) + " with fewer than nine squares");
  };
  auto strayPlus = [&] { return Refuse(problem, "sfen board with a + that no piece letter follows"); };
  for (char ch : t) {
    if (ch == '/') {
      if (promoted) return strayPlus();
      if (x >= 0) return tooShort();
      if (y >= 8) return Refuse(problem, "sfen board with more than nine rows");
      ++y;
      x = 8;
      continue;
    }
    if (ch >= '1' && ch <= '9') {
      if (promoted) return strayPlus();
      // For "1r5b1", x goes from 8 to 7, the rook lands on 7, 5 takes x from 6 to 1, the bishop
      // lands on 1, and the last 1 takes x from 0 to -1. A 2 there would give -2, one square too
      // many.
      x -= ch - '0';
      if (x < -1) return tooLong();
      continue;
    }
    if (ch == '+') {
      if (promoted) return strayPlus();
      promoted = true;
      continue;
    }
    int code = LetterToPiece(ch);
    if (code == 0)
      return Refuse(problem, "sfen board with " + ShownText({&ch, 1}) + ", which is neither a piece nor a count");
    if (x < 0) return tooLong();
    if (promoted) {
      // The low four bits drop the owner, so one test covers both sides: king codes 15 and 31 both
      // give 15.
      if ((code & 15) == kGold || (code & 15) == kKing)
        return Refuse(problem, std::string("sfen board with +") + ch + ", a piece that does not promote");
      code = PromotePiece(code);
      promoted = false;
    }
    // Tested after promotion, so the row is judged by how the promoted piece moves.
    if (!CanMoveFromRow(code, y))
      return Refuse(problem,
                    std::string("sfen board with ") + ch + " on " + SquareName(x, y) + ", where it can never move");
    pos.board[CellIndex(x, y)] = static_cast<uint8_t>(code);
    --x;
  }
  // No slash follows the last row, so its checks are made here. A text ending in a slash has just
  // opened a row and is refused as too short.
  if (promoted) return strayPlus();
  if (x >= 0) return tooShort();
  if (y < 8) return Refuse(problem, "sfen board with fewer than nine rows");
  return true;
}

bool ParseHands(std::string_view t, Position& pos, std::string* problem) {
  if (t == "-") return true;
  std::string_view digits;  // the count as written, before its letter
  for (size_t i = 0; i < t.size(); ++i) {
    const char ch = t[i];
    if (ch >= '0' && ch <= '9') {
      // Digits of one count are adjacent in t, so the view grows by one character in place. It is
      // emptied after each letter, so it never spans two counts.
      digits = digits.empty() ? t.substr(i, 1) : std::string_view(digits.data(), digits.size() + 1);
      continue;
    }
    const int piece = LetterToPiece(ch);
    const int kind = PieceToHandKind(piece);
    if (kind == kHandNone) return Refuse(problem, "sfen hand with " + ShownText({&ch, 1}) + ", which is no piece");
    if (kind == kHandKing) return Refuse(problem, "sfen hand with a king");
    int n = 1;
    if (!digits.empty()) {
      // More digits only make the count larger: it stops past any set.
      n = 0;
      // The cap keeps a long count from overflowing: "9999" runs 9, 99, 100, 100. Leading zeros do
      // no harm, "02" being 2.
      for (char d : digits) n = std::min(n * 10 + (d - '0'), 100);
      if (n == 0) return Refuse(problem, std::string("sfen hand count 0 of ") + ch);
    }
    Hand& h = pos.hands[PieceOwner(piece)];
    // A letter may come more than once and its counts add up: "PP" gives two pawns, like "2P".
    const int total = h.Count(kind) + n;
    if (total > kSetCount[kind]) {
      // n may have been capped, so a first count is quoted as written; once pieces are already
      // held, the sum is shown instead.
      const std::string count = h.Count(kind) == 0 && !digits.empty() ? ShownText(digits) : std::to_string(total);
      return Refuse(problem, "sfen hand count " + count + " of " + ch + " is more than a set holds");
    }
    h.Set(kind, total);
    digits = {};
  }
  if (!digits.empty()) return Refuse(problem, "sfen hand count " + ShownText(digits) + " without a piece");
  return true;
}

}  // namespace

std::string ShownText(std::string_view text) {
  constexpr size_t kLongest = 24;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // The limit counts input bytes, not output characters: 24 escaped bytes already make 96
  // characters before the dots.
  for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and c >> 4 would index before
    // the table.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= ' ' && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > kLongest) out += "...";
  return out;
}

bool ParseSfen(std::string_view text, Position& pos, int& sideToMove, int* moveNumber, std::string* problem) {
  std::vector<std::string_view> tok = SplitBlanks(text);
  if (!tok.empty() && tok[0] == "sfen") tok.erase(tok.begin());
  if (tok.empty()) return Refuse(problem, "sfen without a board");

  // The constructor supplies the empty board and hands that both field parsers build on.
  Position p;
  if (!ParseBoard(tok[0], p, problem)) return false;
  if (tok.size() < 2) return Refuse(problem, "sfen without a side to move");
  int side;
  if (tok[1] == "b")
    side = 0;
  else if (tok[1] == "w")
    side = 1;
  else
    return Refuse(problem, "sfen side to move " + ShownText(tok[1]) + " is neither b nor w");
  if (tok.size() < 3) return Refuse(problem, "sfen without hands");
  if (!ParseHands(tok[2], p, problem)) return false;
  int number = 1;
  if (tok.size() >= 4) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the loop below cannot
    // overflow.
    if (tok[3].size() > 9 || tok[3].find_first_not_of("0123456789") != std::string_view::npos)
      return Refuse(problem, "sfen move number " + ShownText(tok[3]) + " is not a number");
    number = 0;
    for (char ch : tok[3]) number = number * 10 + (ch - '0');
  }
  if (tok.size() > 4) return Refuse(problem, "sfen with " + ShownText(tok[4]) + " after the move number");
  // ParseBoard writes the bytes directly, so the king squares still have to be brought into line
  // before the position is handed out.
  p.FindKings();
  pos = p;
  sideToMove = side;
  if (moveNumber) *moveNumber = number;
  return true;
}

std::string FormatSfen(const Position& pos, int sideToMove, int moveNumber) {
  std::string s;
  for (int y = 0; y < 9; ++y) {
    int empty = 0;
    // Squares go from x = 8 down, the order ParseBoard reads. Empty squares are only counted and
    // the count is written before the next piece or at the row's end; it is at most 9, so one
    // digit is enough.
    for (int x = 8; x >= 0; --x) {
      const int c = pos.SquareAt(x, y);
      if (!IsPiece(c)) {
        ++empty;
        continue;
      }
      if (empty) {
        s += static_cast<char>('0' + empty);
        empty = 0;
      }
      if (IsPromoted(c)) s += '+';
      s += PieceToLetter(c);
    }
    if (empty) s += static_cast<char>('0' + empty);
    if (y < 8) s += '/';
  }
  s += sideToMove == 1 ? " w " : " b ";
  static constexpr int kOrder[7] = {kHandRook, kHandBishop, kHandGold, kHandSilver, kHandKnight, kHandLance, kHandPawn};
  std::string hands;
  for (int side = 0; side < 2; ++side) {
    for (int k : kOrder) {
      const int n = pos.hands[side].Count(k);
      if (n == 0) continue;
      // A single piece gets no number, which ParseHands reads as 1.
      if (n > 1) hands += std::to_string(n);
      hands += PieceToLetter(HandKindToPiece(k, side));
    }
  }
  // Empty hands need the dash: with nothing written, the move number would be read as the hands
  // field.
  s += hands.empty() ? "-" : hands;
  s += ' ';
  s += std::to_string(moveNumber);
  return s;
}

}  // namespace OV
