#include "shogi/OV_Sfen.h"

#include <vector>

namespace OV {

namespace {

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

bool ParseBoard(std::string_view t, Position& pos) {
  int x = 8, y = 0;  // text runs from file 9 to file 1, rank a first
  bool promoted = false;
  for (char ch : t) {
    if (ch == '/') {
      if (x != -1 || promoted || y >= 8) return false;
      ++y;
      x = 8;
      continue;
    }
    if (ch >= '1' && ch <= '9') {
      if (promoted) return false;
      x -= ch - '0';
      if (x < -1) return false;
      continue;
    }
    if (ch == '+') {
      if (promoted) return false;
      promoted = true;
      continue;
    }
    int code = LetterToPiece(ch);
    if (code == 0 || x < 0) return false;
    if (promoted) {
      if ((code & 15) == kGold || (code & 15) == kKing) return false;
      code = PromotePiece(code);
      promoted = false;
    }
    pos.board[CellIndex(x, y)] = static_cast<uint8_t>(code);
    --x;
  }
  return y == 8 && x == -1 && !promoted;
}

bool ParseHands(std::string_view t, Position& pos) {
  if (t == "-") return true;
  if (t.empty()) return false;
  int count = -1;
  for (char ch : t) {
    if (ch >= '0' && ch <= '9') {
      count = (count < 0 ? 0 : count) * 10 + (ch - '0');
      if (count > 99) return false;
      continue;
    }
    const int piece = LetterToPiece(ch);
    const int kind = PieceToHandKind(piece);
    if (kind == kHandNone || kind == kHandKing || count == 0) return false;
    const int n = count < 0 ? 1 : count;
    count = -1;
    Hand& h = pos.hands[PieceOwner(piece)];
    const int total = h.Count(kind) + n;
    if (total > (kind == kHandPawn ? 18 : 15)) return false;
    h.Set(kind, total);
  }
  return count < 0;
}

}  // namespace

bool ParseSfen(std::string_view text, Position& pos, int& sideToMove, int* moveNumber) {
  std::vector<std::string_view> tok = SplitBlanks(text);
  if (!tok.empty() && tok[0] == "sfen") tok.erase(tok.begin());
  if (tok.size() != 3 && tok.size() != 4) return false;

  Position p;
  if (!ParseBoard(tok[0], p)) return false;
  int side;
  if (tok[1] == "b")
    side = 0;
  else if (tok[1] == "w")
    side = 1;
  else
    return false;
  if (!ParseHands(tok[2], p)) return false;
  int number = 1;
  if (tok.size() == 4) {
    if (tok[3].empty() || tok[3].size() > 9) return false;
    number = 0;
    for (char ch : tok[3]) {
      if (ch < '0' || ch > '9') return false;
      number = number * 10 + (ch - '0');
    }
  }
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
      if (n > 1) hands += std::to_string(n);
      hands += PieceToLetter(HandKindToPiece(k, side));
    }
  }
  s += hands.empty() ? "-" : hands;
  s += ' ';
  s += std::to_string(moveNumber);
  return s;
}

}  // namespace OV
