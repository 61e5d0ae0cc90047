#include "engine/OV_USI_ClientText.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "engine/OVE_Params.h"
#include "engine/OVE_SharedPosition.h"
#include "shogi/OV_Piece.h"
#include "shogi/OV_Sfen.h"

namespace OV::zzz_ {

namespace {

using Token = Lexer::Token;

// Only space and tab separate the fields of a position line, and CR and LF
// end it. The analyser also counts BEL, BS, VT and FF (and a CR with text
// after it) as blanks: such a run stays in its field, so that the field is
// refused and quoted with the byte escaped, as every other control byte is.
bool SeparatesFields(const Token& t, const Lexer& lex) {
  if (t.kind != Lexer::Blank && t.kind != Lexer::Newline) return false;
  if (t.text.find_first_not_of(" \t") == std::string::npos) return true;
  return lex.IsEnd() && t.text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The next field of the line: the tokens up to the next separator, as one
// text. False at the end of the line.
bool NextField(Lexer& lex, std::string& field) {
  field.clear();
  Token t;
  while (lex.NextToken(t, false)) {
    if (SeparatesFields(t, lex)) {
      if (!field.empty()) break;
      continue;
    }
    field += t.text;
  }
  return !field.empty();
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

bool ReadSfenFields(Lexer& lex, OVE::Position& pos, int& side, bool& movesFollow, std::string& problem) {
  // The word "sfen" starts the text, so that a second one is board text.
  std::string text = "sfen ", field;
  movesFollow = false;
  while (NextField(lex, field)) {
    if (field == "moves") {
      movesFollow = true;
      break;
    }
    text += field;
    text += ' ';
  }
  // The one SFEN reader both programs share says what is malformed.
  OV::Position shared;
  if (!OV::ParseSfen(text, shared, side, nullptr, &problem)) return false;
  pos = OVE::FromSharedPosition(shared);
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
    if (kinds[k] > OV::kSetCount[k]) {
      problem = std::string("sfen position with more ") + names[k] + " than a set holds";
      return false;
    }
  }
  return true;
}

bool CheckReachable(const OVE::Position& pos, int side, std::string& problem) {
  for (int x = 0; x < 9; ++x) {
    for (int s = 0; s < 2; ++s) {
      const int pawn = OVE::kPawn | s << 4;
      int pawns = 0;
      for (int y = 0; y < 9; ++y) pawns += pos.At(x, y) == pawn;
      if (pawns > 1) {
        problem = std::string("sfen board with two unpromoted ") + OV::PieceToLetter(pawn) + " on file " +
                  std::to_string(x + 1);
        return false;
      }
    }
  }
  if (OVE::IsInCheck(pos, 1 - side)) {
    problem = side == 0 ? "sfen position with w in check while b is to move"
                        : "sfen position with b in check while w is to move";
    return false;
  }
  return true;
}

namespace {

// A move token exactly as USI writes one: "7g7f", "8h2b+" or "P*5e".
bool ReadMoveToken(std::string_view t, int& fx, int& fy, int& tx, int& ty, int& kind, bool& promote) {
  auto file = [](char c) { return c >= '1' && c <= '9' ? c - '1' : -1; };
  auto rank = [](char c) { return c >= 'a' && c <= 'i' ? c - 'a' : -1; };
  kind = 0;
  promote = false;
  if (t.size() == 4 && t[1] == '*') {
    kind = OV::LetterToHandKind(t[0]);
    if (kind == 0) return false;
    fx = fy = 0;  // a drop has no origin
  } else if (t.size() == 4 || (t.size() == 5 && t[4] == '+')) {
    fx = file(t[0]);
    fy = rank(t[1]);
    promote = t.size() == 5;
  } else {
    return false;
  }
  tx = file(t[2]);
  ty = rank(t[3]);
  return fx >= 0 && fy >= 0 && tx >= 0 && ty >= 0;
}

}  // namespace

bool ParseMoves(Lexer& lex, OVE::Position& pos, int side, int& count, OVE::Move& lastMove, std::string& problem) {
  OVE::MoveList legal;
  std::string t;
  while (NextField(lex, t)) {
    int fx, fy, tx, ty, kind;
    bool promote;
    if (!ReadMoveToken(t, fx, fy, tx, ty, kind, promote)) {
      problem = "move " + OV::ShownText(t) + " is not a move";
      return false;
    }
    const int mover = side;
    side = 1 - side;
    const OVE::Move m{OVE::MakeSquare(fx, fy), OVE::MakeSquare(tx, ty),
                      static_cast<uint8_t>(mover | (promote ? OVE::Move::kPromote : 0) | kind << 3)};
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
      problem = "illegal move " + t + " at move " + std::to_string(count + 1);
      return false;
    }
    // The search counts plies in 16 bits from the root's move count.
    if (count >= OVE::kMaxGamePlies) {
      problem = "more than " + std::to_string(OVE::kMaxGamePlies) + " moves";
      return false;
    }
    ++count;
    lastMove = m;
  }
  return true;
}

bool ReadPositionCommand(Lexer& lex, PositionCommand& out, std::string& problem) {
  out = PositionCommand{};
  out.position = OVE::EmptyPosition();
  std::string word;
  int side = 0;
  bool movesFollow = false;
  if (!NextField(lex, word)) {
    problem = "position without startpos or sfen";
    return false;
  }
  if (word == "startpos") {
    OVE::SetStartPosition(out.position);
    std::string next;
    if (NextField(lex, next)) {
      if (next != "moves") {
        problem = "startpos followed by " + OV::ShownText(next) + " where moves or the end belongs";
        return false;
      }
      movesFollow = true;
    }
  } else if (word == "sfen") {
    if (!ReadSfenFields(lex, out.position, side, movesFollow, problem)) return false;
    if (!CheckMaterial(out.position, problem) || !CheckReachable(out.position, side, problem)) return false;
  } else {
    problem = "position " + OV::ShownText(word) + " is neither startpos nor sfen";
    return false;
  }
  // Without moves the last move carries only the side that is not to move.
  out.lastMove = OVE::Move{0, 0, static_cast<uint8_t>(side == 0 ? 1 : 0)};
  int count = 0;
  if (movesFollow && !ParseMoves(lex, out.position, side, count, out.lastMove, problem)) return false;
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
