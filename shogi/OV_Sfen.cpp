#include "shogi/OV_Sfen.h"

#include <vector>

namespace OV {

namespace {

// Code of a board letter for the first player (0 when not a piece).
int LetterToCode(char c) {
  switch (c) {
    case 'P':
      return kPawn;
    case 'L':
      return kLance;
    case 'N':
      return kKnight;
    case 'S':
      return kSilver;
    case 'G':
      return kGold;
    case 'B':
      return kBishop;
    case 'R':
      return kRook;
    case 'K':
      return kKing;
    default:
      return 0;
  }
}

char CodeToLetter(int code) {
  static constexpr char kLetters[16] = {0, 'P', 'L', 'N', 'S', 'G', 'B', 'R', 0, 'P', 'L', 'N', 'S', 'B', 'R', 'K'};
  return kLetters[code & 15];
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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
    int code = LetterToCode(ToUpper(ch));
    if (code == 0 || x < 0) return false;
    if (promoted) {
      if (code == kGold || code == kKing) return false;
      code = PromotePiece(code);
      promoted = false;
    }
    if (!IsUpper(ch)) code += kSecond;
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
    const int code = LetterToCode(ToUpper(ch));
    if (code == 0 || code == kKing || count == 0) return false;
    const int n = count < 0 ? 1 : count;
    count = -1;
    Hand& h = pos.hands[IsUpper(ch) ? 0 : 1];
    const int total = h.Count(code) + n;
    if (total > (code == kPawn ? 18 : 15)) return false;
    h.Set(code, total);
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
      char letter = CodeToLetter(c);
      if (IsSecondPlayerPiece(c)) letter = static_cast<char>(letter - 'A' + 'a');
      s += letter;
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
      char letter = CodeToLetter(k);
      if (side == 1) letter = static_cast<char>(letter - 'A' + 'a');
      hands += letter;
    }
  }
  s += hands.empty() ? "-" : hands;
  s += ' ';
  s += std::to_string(moveNumber);
  return s;
}

}  // namespace OV
