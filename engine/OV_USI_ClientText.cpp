#include "engine/OV_USI_ClientText.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/OVE_Params.h"
#include "shogi/OV_Piece.h"

namespace OV::zzz_ {

namespace {

using Token = Lexer::Token;

// How many pieces of each hand kind one set holds (index = kind).
constexpr int kSetTotal[8] = {0, 18, 4, 4, 4, 4, 2, 2};

// Finds the kings on the board (the SFEN fields do not carry their squares).
void FindKings(OVE::Position& pos) {
  for (int q = 0; q < 81; ++q) {
    const int c = pos.board[q];
    if (c == OVE::kKing || c == OVE::kKing + 16) {
      pos.king[c >> 4][0] = static_cast<uint8_t>(q % 9);
      pos.king[c >> 4][1] = static_cast<uint8_t>(q / 9);
    }
  }
}

}  // namespace

bool ParseDecimal(const std::string& text, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v <= INT_MAX) v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  value = static_cast<int>(v);
  return true;
}

OptionNumber ParseOptionNumber(const std::string& text, int64_t min, int64_t max, int64_t& value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
  if (i >= text.size()) return OptionNumber::NotANumber;
  // Digits past what the range can hold only make the value larger: the
  // magnitude is held just past the range instead of overflowing.
  const uint64_t cap = static_cast<uint64_t>(std::max(max, -min)) + 1;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return OptionNumber::NotANumber;
    magnitude = std::min(cap, magnitude * 10 + static_cast<uint64_t>(text[i] - '0'));
  }
  const int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (v < min || v > max) return OptionNumber::OutOfRange;
  value = v;
  return OptionNumber::Taken;
}

bool ParseSfenBoard(Lexer& lex, OVE::Position& pos, std::string& problem) {
  std::memset(pos.board, 0, sizeof pos.board);
  int y = 0;
  int i = 0;  // squares taken in the row, from file 9 towards file 1
  bool seen = false;
  bool promote = false;
  Token t;
  auto store = [&](int code) {
    if (i >= 9) {
      problem = "sfen row with more than nine squares";
      return false;
    }
    pos.board[y * 9 + (8 - i)] = static_cast<uint8_t>(code);
    ++i;
    return true;
  };
  while (lex.NextToken(t, false)) {
    if (t.kind == Lexer::Blank) {
      if (seen) break;
      continue;
    }
    if (t.kind != Lexer::Word) continue;
    seen = true;
    for (char c : t.text) {
      if (c == '/') {
        if (++y > 8) {
          problem = "sfen board with more than nine rows";
          return false;
        }
        i = 0;
        promote = false;
      } else if (c >= '1' && c <= '9') {
        i += c - '0';
        if (i > 9) {
          problem = "sfen row with more than nine squares";
          return false;
        }
      } else if (c == '+') {
        promote = true;
      } else {
        int code = OV::LetterToPiece(c);
        if (code != 0 && promote) code = OVE::PromotedCode(code);
        promote = false;
        if (!store(code)) return false;
      }
    }
  }
  return true;
}

bool ParseSfenSideAndHands(Lexer& lex, OVE::Position& pos, int& side, std::string& problem) {
  side = 0;
  Token t;
  while (lex.NextToken(t, false)) {
    if (t.text == "b" || t.text == "w") {
      side = t.text == "w" ? 1 : 0;
      break;
    }
  }
  std::memset(pos.hand, 0, sizeof pos.hand);
  lex.SkipToken(Lexer::Blank);
  while (lex.NextToken(t, false)) {
    if (t.text == "-" || t.kind == Lexer::Blank || t.kind == Lexer::Newline) break;
    if (t.kind != Lexer::Word) continue;
    int count = -1;
    for (char c : t.text) {
      if (c >= '0' && c <= '9') {
        count = (count < 0 ? 0 : count) * 10 + (c - '0');
        if (count > 1000) count = 1000;
        continue;
      }
      const int code = OV::LetterToPiece(c);
      const int kind = code & 15;
      if (code == 0 || kind > 7) {
        continue;
      }
      const int n = count < 0 ? 1 : count;
      count = -1;
      if (n > kSetTotal[kind]) {
        problem = std::string("sfen hand count ") + std::to_string(n) + " of " + c + " is more than a set holds";
        return false;
      }
      OVE::HandSet(pos.hand[code >> 4], kind, n);
    }
  }
  lex.SkipToken(Lexer::Blank);
  lex.NextToken(t, false);
  return true;
}

bool CheckMaterial(const OVE::Position& pos, std::string& problem) {
  int kinds[9] = {};
  int kings[2] = {};
  for (int q = 0; q < 81; ++q) {
    const int c = pos.board[q];
    if (c == 0) continue;
    const int k = OVE::HandKindOf(c);
    if (k == 8)
      ++kings[c >> 4];
    else
      ++kinds[k];
  }
  for (int s = 0; s < 2; ++s) {
    if (kings[s] > 1) {
      problem = "sfen board with more than one king of a side";
      return false;
    }
    for (int k = 1; k <= 7; ++k) kinds[k] += OVE::HandCount(pos.hand[s], k);
  }
  static const char* names[8] = {"", "pawns", "lances", "knights", "silvers", "golds", "bishops", "rooks"};
  for (int k = 1; k <= 7; ++k) {
    if (kinds[k] > kSetTotal[k]) {
      problem = std::string("sfen position with more ") + names[k] + " than a set holds";
      return false;
    }
  }
  return true;
}

bool ParseMoves(Lexer& lex, OVE::Position& pos, int side, int& count, OVE::Move& lastMove, std::string& problem) {
  Token t;
  bool found = false;
  while (lex.NextToken(t, false)) {
    if (t.kind == Lexer::Word && t.text == "moves") {
      found = true;
      break;
    }
  }
  if (!found) return true;
  lex.SkipToken(Lexer::Blank);
  OVE::MoveList legal;
  while (lex.NextToken(t, false)) {
    // Origin and destination columns and rows; 0xF until the text sets them.
    int fx = 0xF, fy = 0xF, tx = 0xF, ty = 0xF;
    int kind = 0;
    bool promote = false;
    for (char c : t.text) {
      if (c >= '1' && c <= '9') {
        if (fx == 0xF)
          fx = c - '1';
        else
          tx = c - '1';
      } else if (c >= 'a' && c <= 'i') {
        if (fy == 0xF)
          fy = c - 'a';
        else
          ty = c - 'a';
      } else if (const int k = OV::LetterToHandKind(c); k != 0) {
        kind = k;
        fx = 0;
        fy = 0;
      } else if (c == '+') {
        promote = true;
      }
    }
    const int mover = side;
    side = 1 - side;
    OVE::Move m{static_cast<uint8_t>(fx | fy << 4), static_cast<uint8_t>((tx & 15) | (ty & 15) << 4),
                static_cast<uint8_t>(mover | (promote ? OVE::Move::kPromote : 0) | kind << 3)};
    if (fx == 0xF || fy == 0xF || tx == 0xF || ty == 0xF) {
      problem = "move " + t.text + " is not a move";
      return false;
    }
    // Only a move that is legal in turn reaches the board.
    OVE::GenerateLegalMoves(legal, pos, mover, false);
    bool ok = false;
    for (const OVE::Move& g : legal) {
      if (g.to == m.to && g.flags == m.flags && (m.IsDrop() || g.from == m.from)) {
        ok = true;
        break;
      }
    }
    if (!ok || !OVE::ApplyMove(pos, m)) {
      problem = "illegal move " + t.text + " at move " + std::to_string(count + 1);
      return false;
    }
    // The search counts plies in 16 bits from the root's move count.
    if (count >= OVE::kMaxGamePlies) {
      problem = "more than " + std::to_string(OVE::kMaxGamePlies) + " moves";
      return false;
    }
    ++count;
    lastMove = m;
    lex.SkipToken(Lexer::Blank);
  }
  return true;
}

bool ReadPositionCommand(Lexer& lex, PositionCommand& out, std::string& problem) {
  out = PositionCommand{};
  out.position = OVE::EmptyPosition();
  Token t;
  int side = 0;
  if (!lex.NextToken(t, true)) {
    problem = "position without startpos or sfen";
    return false;
  }
  if (t.text == "startpos") {
    OVE::SetStartPosition(out.position);
  } else {
    if (!ParseSfenBoard(lex, out.position, problem)) return false;
    if (!ParseSfenSideAndHands(lex, out.position, side, problem)) return false;
    if (!CheckMaterial(out.position, problem)) return false;
    FindKings(out.position);
  }
  // Without moves the last move carries only the side that is not to move.
  out.lastMove = OVE::Move{0, 0, static_cast<uint8_t>(side == 0 ? 1 : 0)};
  int count = 0;
  if (!ParseMoves(lex, out.position, side, count, out.lastMove, problem)) return false;
  out.moveCount = count;
  out.side = (count & 1) ? 1 - side : side;
  return true;
}

GoCommand ReadGoCommand(Lexer& lex) {
  GoCommand g;
  Token t;
  auto number = [&](const char* key, int& value) {
    Token v;
    if (!lex.NextToken(v, true) || !ParseDecimal(v.text, value)) {
      value = -1;
      if (g.problem.empty()) g.problem = std::string("go ") + key + " without a number";
    }
  };
  while (lex.NextToken(t, false)) {
    if (t.kind != Lexer::Word) continue;
    if (t.text == "ponder") {
      g.kind = GoCommand::Ponder;
      return g;
    }
    if (t.text == "btime")
      number("btime", g.btime);
    else if (t.text == "wtime")
      number("wtime", g.wtime);
    else if (t.text == "byoyomi")
      number("byoyomi", g.byoyomi);
    else if (t.text == "infinite") {
      g.btime = g.wtime = g.byoyomi = -1;
      return g;
    } else if (t.text == "mate") {
      g.kind = GoCommand::Mate;
      Token v;
      const bool read = lex.NextToken(v, true);
      if (read && v.text == "infinite") {
        g.mate = -1;
      } else if (!read || !ParseDecimal(v.text, g.mate)) {
        g.mate = -1;
        g.problem = "go mate without a number";
      }
      return g;
    }
  }
  return g;
}

std::string MoveToUsiText(const OVE::Move& m) {
  std::string s;
  auto square = [&s](uint8_t b) {
    s += static_cast<char>('1' + (b & 15));
    s += static_cast<char>('a' + (b >> 4));
  };
  if (m.IsDrop()) {
    const int k = m.DropKind();
    s += k <= 7 ? OV::PieceToLetter(k) : '?';
    s += '*';
  } else {
    square(m.from);
  }
  square(m.to);
  if (m.Promotes()) s += '+';
  return s;
}

}  // namespace OV::zzz_
