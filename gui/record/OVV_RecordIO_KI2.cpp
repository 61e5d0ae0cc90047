#include "gui/record/OVV_RecordIO_KI2.h"

#include "core/VTR_Core_Encoding.h"

#include <exception>

namespace OVV {

namespace {

// Every literal exists in both encodings: [0] UTF-8, [1] Shift_JIS.
using Literal = const char* const[2];

enum Word {
  kBlack,
  kWhite,
  kColon,
  kSame,
  kWideSpace,
  kRight,
  kLeft,
  kUp,
  kSideways,
  kDown,
  kStraight,
  kDrop,
  kPromote,
  kNoPromote,
  kEvent,
  kFirst,
  kSecond,
  kRemarks,
  kVariation,
  kHandicap,
  kUntil,
  kLower,
  kUpper,
  kResign,
  kBreak,
  kRepetition,
  kImpasse,
  kMate,
  kHandFirst,
  kHandSecond,
  kHandLower,
  kHandUpper,
  kNone,
  kEmptyCell,
  kTen,
  kFirstToMove,
  kSecondToMove,
  kLowerToMove,
  kUpperToMove,
  kOtherStart,
  kWordCount
};

const char* const kWords[kWordCount][2] = {
    {"\xe2\x96\xb2", "\x81\xa3"},                                          // ▲
    {"\xe2\x96\xb3", "\x81\xa2"},                                          // △
    {"\xef\xbc\x9a", "\x81\x46"},                                          // ：
    {"\xe5\x90\x8c", "\x93\xaf"},                                          // 同
    {"\xe3\x80\x80", "\x81\x40"},                                          // full-width space
    {"\xe5\x8f\xb3", "\x89\x45"},                                          // 右
    {"\xe5\xb7\xa6", "\x8d\xb6"},                                          // 左
    {"\xe4\xb8\x8a", "\x8f\xe3"},                                          // 上
    {"\xe5\xaf\x84", "\x8a\xf1"},                                          // 寄
    {"\xe5\xbc\x95", "\x88\xf8"},                                          // 引
    {"\xe7\x9b\xb4", "\x92\xbc"},                                          // 直
    {"\xe6\x89\x93", "\x91\xc5"},                                          // 打
    {"\xe6\x88\x90", "\x90\xac"},                                          // 成
    {"\xe4\xb8\x8d\xe6\x88\x90", "\x95\x73\x90\xac"},                      // 不成
    {"\xe6\xa3\x8b\xe6\x88\xa6", "\x8a\xfb\x90\xed"},                      // 棋戦
    {"\xe5\x85\x88\xe6\x89\x8b", "\x90\xe6\x8e\xe8"},                      // 先手
    {"\xe5\xbe\x8c\xe6\x89\x8b", "\x8c\xe3\x8e\xe8"},                      // 後手
    {"\xe5\x82\x99\xe8\x80\x83", "\x94\xf5\x8d\x6c"},                      // 備考
    {"\xe5\xa4\x89\xe5\x8c\x96", "\x95\xcf\x89\xbb"},                      // 変化
    {"\xe6\x89\x8b\xe5\x90\x88\xe5\x89\xb2", "\x8e\xe8\x8d\x87\x8a\x84"},  // 手合割
    {"\xe3\x81\xbe\xe3\x81\xa7", "\x82\xdc\x82\xc5"},                      // まで
    {"\xe4\xb8\x8b\xe6\x89\x8b", "\x89\xba\x8e\xe8"},                      // 下手
    {"\xe4\xb8\x8a\xe6\x89\x8b", "\x8f\xe3\x8e\xe8"},                      // 上手
    {"\xe6\x8a\x95\xe4\xba\x86", "\x93\x8a\x97\xb9"},                      // 投了
    {"\xe4\xb8\xad\xe6\x96\xad", "\x92\x86\x92\x66"},                      // 中断
    {"\xe5\x8d\x83\xe6\x97\xa5\xe6\x89\x8b", "\x90\xe7\x93\xfa\x8e\xe8"},  // 千日手
    {"\xe6\x8c\x81\xe5\xb0\x86\xe6\xa3\x8b", "\x8e\x9d\x8f\xab\x8a\xfb"},  // 持将棋
    {"\xe8\xa9\xb0\xe3\x81\xbf", "\x8b\x6c\x82\xdd"},                      // 詰み
    {"\xe5\x85\x88\xe6\x89\x8b\xe3\x81\xae\xe6\x8c\x81\xe9\xa7\x92",
     "\x90\xe6\x8e\xe8\x82\xcc\x8e\x9d\x8b\xee"},  // 先手の持駒
    {"\xe5\xbe\x8c\xe6\x89\x8b\xe3\x81\xae\xe6\x8c\x81\xe9\xa7\x92",
     "\x8c\xe3\x8e\xe8\x82\xcc\x8e\x9d\x8b\xee"},  // 後手の持駒
    {"\xe4\xb8\x8b\xe6\x89\x8b\xe3\x81\xae\xe6\x8c\x81\xe9\xa7\x92",
     "\x89\xba\x8e\xe8\x82\xcc\x8e\x9d\x8b\xee"},  // 下手の持駒
    {"\xe4\xb8\x8a\xe6\x89\x8b\xe3\x81\xae\xe6\x8c\x81\xe9\xa7\x92",
     "\x8f\xe3\x8e\xe8\x82\xcc\x8e\x9d\x8b\xee"},                          // 上手の持駒
    {"\xe3\x81\xaa\xe3\x81\x97", "\x82\xc8\x82\xb5"},                      // なし
    {"\xe3\x83\xbb", "\x81\x45"},                                          // ・ (an empty square)
    {"\xe5\x8d\x81", "\x8f\x5c"},                                          // 十
    {"\xe5\x85\x88\xe6\x89\x8b\xe7\x95\xaa", "\x90\xe6\x8e\xe8\x94\xd4"},  // 先手番
    {"\xe5\xbe\x8c\xe6\x89\x8b\xe7\x95\xaa", "\x8c\xe3\x8e\xe8\x94\xd4"},  // 後手番
    {"\xe4\xb8\x8b\xe6\x89\x8b\xe7\x95\xaa", "\x89\xba\x8e\xe8\x94\xd4"},  // 下手番
    {"\xe4\xb8\x8a\xe6\x89\x8b\xe7\x95\xaa", "\x8f\xe3\x8e\xe8\x94\xd4"},  // 上手番
    {"\xe3\x81\x9d\xe3\x81\xae\xe4\xbb\x96", "\x82\xbb\x82\xcc\x91\xbc"},  // その他
};

// Piece names by value index 1..14.
const char* const kPieceNames[15][2] = {
    {"", ""},
    {"\xe6\xad\xa9", "\x95\xe0"},                      // 歩
    {"\xe9\xa6\x99", "\x8d\x81"},                      // 香
    {"\xe6\xa1\x82", "\x8c\x6a"},                      // 桂
    {"\xe3\x81\xa8", "\x82\xc6"},                      // と
    {"\xe9\x8a\x80", "\x8b\xe2"},                      // 銀
    {"\xe6\x88\x90\xe9\xa6\x99", "\x90\xac\x8d\x81"},  // 成香
    {"\xe6\x88\x90\xe6\xa1\x82", "\x90\xac\x8c\x6a"},  // 成桂
    {"\xe6\x88\x90\xe9\x8a\x80", "\x90\xac\x8b\xe2"},  // 成銀
    {"\xe9\x87\x91", "\x8b\xe0"},                      // 金
    {"\xe8\xa7\x92", "\x8a\x70"},                      // 角
    {"\xe9\xa3\x9b", "\x94\xf2"},                      // 飛
    {"\xe9\xa6\xac", "\x94\x6e"},                      // 馬
    {"\xe9\xbe\x8d", "\x97\xb4"},                      // 龍
    {"\xe7\x8e\x89", "\x8b\xca"},                      // 玉
};

// Other spellings readers meet, with the value index they stand for.
struct Alias {
  int index;
  const char* text[2];
};
const Alias kAliases[] = {
    {13, {"\xe7\xab\x9c", "\x97\xb3"}},  // 竜
    {14, {"\xe7\x8e\x8b", "\x89\xa4"}},  // 王
    {6, {"\xe6\x9d\x8f", "\x88\xc7"}},   // 杏
    {7, {"\xe5\x9c\xad", "\x8c\x5c"}},   // 圭
    {8, {"\xe5\x85\xa8", "\x91\x53"}},   // 全
};

// Files as full-width digits, ranks as kanji numerals, for x or y 0..8.
const char* const kFileDigits[9][2] = {
    {"\xef\xbc\x91", "\x82\x50"}, {"\xef\xbc\x92", "\x82\x51"}, {"\xef\xbc\x93", "\x82\x52"},
    {"\xef\xbc\x94", "\x82\x53"}, {"\xef\xbc\x95", "\x82\x54"}, {"\xef\xbc\x96", "\x82\x55"},
    {"\xef\xbc\x97", "\x82\x56"}, {"\xef\xbc\x98", "\x82\x57"}, {"\xef\xbc\x99", "\x82\x58"},
};
const char* const kRankNumerals[9][2] = {
    {"\xe4\xb8\x80", "\x88\xea"}, {"\xe4\xba\x8c", "\x93\xf1"}, {"\xe4\xb8\x89", "\x8e\x4f"},
    {"\xe5\x9b\x9b", "\x8e\x6c"}, {"\xe4\xba\x94", "\x8c\xdc"}, {"\xe5\x85\xad", "\x98\x5a"},
    {"\xe4\xb8\x83", "\x8e\xb5"}, {"\xe5\x85\xab", "\x94\xaa"}, {"\xe4\xb9\x9d", "\x8b\xe3"},
};

// Marks that only UTF-8 text can hold: ☗ and ☖.
const char* const kUtf8Black = "\xe2\x98\x97";
const char* const kUtf8White = "\xe2\x98\x96";
// The filled and hollow marks other writers put with their tips down: ▼
// for the first player, ▽ for the second.
const char* const kDownMarks[2][2] = {
    {"\xe2\x96\xbc", "\x81\xa5"},  // ▼
    {"\xe2\x96\xbd", "\x81\xa4"},  // ▽
};

// The starts that 手合割 names: the pieces the handicap giver (上手, the
// second player, who moves first) leaves out, as the squares they stand on
// in the even start (file and rank digits). kind is the start kind that
// sets up the same board, -1 where there is none.
struct HandicapStart {
  const wchar_t* name;
  int kind;
  const char* removed;
};
const HandicapStart kHandicapStarts[] = {
    {L"平手", 0, ""},
    {L"香落ち", 2, "11"},
    {L"右香落ち", -1, "91"},
    {L"角落ち", 3, "22"},
    {L"飛車落ち", 4, "82"},
    {L"飛香落ち", 5, "82 11"},
    {L"角香落ち", -1, "22 11"},
    {L"二枚落ち", 6, "82 22"},
    {L"三枚落ち", -1, "82 22 11"},
    {L"四枚落ち", 7, "82 22 11 91"},
    {L"五枚落ち", -1, "82 22 11 91 81"},
    {L"左五枚落ち", -1, "82 22 11 91 21"},
    {L"六枚落ち", 8, "82 22 11 91 81 21"},
    {L"左七枚落ち", -1, "82 22 11 91 81 21 31"},
    {L"右七枚落ち", -1, "82 22 11 91 81 21 71"},
    {L"八枚落ち", -1, "82 22 11 91 81 21 71 31"},
    {L"十枚落ち", -1, "82 22 11 91 81 21 71 31 61 41"},
};

OV::Position HandicapPosition(const HandicapStart& start) {
  OV::Position p(OV::kStartEven);
  for (const char* r = start.removed; r[0] && r[1]; r += r[2] ? 3 : 2) p.SquareAt(r[0] - '1', r[1] - '1') = 0;
  return p;
}

const HandicapStart* FindHandicapStart(const std::wstring& name) {
  for (const HandicapStart& start : kHandicapStarts)
    if (name == start.name) return &start;
  return nullptr;
}

// Drop kind 1..7 to value index, and value index to hand kind.
constexpr int kDropToValueIndex[8] = {0, 1, 2, 3, 5, 9, 10, 11};
constexpr int kValueIndexToHandKind[15] = {0, 1, 2, 3, 1, 4, 2, 3, 4, 5, 6, 7, 6, 7, 8};

int Column(uint64_t option) { return option == 0 ? 0 : 1; }

bool At(std::string_view s, size_t i, const char* lit) {
  const std::string_view l(lit);
  return i <= s.size() && s.size() - i >= l.size() && s.compare(i, l.size(), l) == 0;
}

// Byte length of the character at i (at least 1, never past the end).
size_t CharLength(std::string_view s, size_t i, int col) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  size_t n = 1;
  if (col == 0) {
    if (b >= 0xC0 && b <= 0xDF)
      n = 2;
    else if (b >= 0xE0 && b <= 0xEF)
      n = 3;
    else if (b >= 0xF0 && b <= 0xF7)
      n = 4;
  } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
    n = 2;
  }
  return n <= s.size() - i ? n : s.size() - i;
}

// Length of a blank (ASCII blank, tab, carriage return or full-width
// space) at i, or 0.
size_t BlankAt(std::string_view s, size_t i, int col) {
  if (i >= s.size()) return 0;
  const char c = s[i];
  if (c == ' ' || c == '\t' || c == '\r') return 1;
  if (At(s, i, kWords[kWideSpace][col])) return std::string_view(kWords[kWideSpace][col]).size();
  return 0;
}

size_t SkipBlanks(std::string_view s, size_t i, int col) {
  while (size_t n = BlankAt(s, i, col)) i += n;
  return i;
}

// The text without the blanks (full-width spaces too) around it.
std::string_view TrimBlanks(std::string_view s, int col) {
  s.remove_prefix(SkipBlanks(s, 0, col));
  // Forward, character by character: a Shift_JIS trail byte must not be
  // taken for the start of a full-width space.
  size_t end = 0;
  for (size_t i = 0; i < s.size();) {
    if (const size_t n = BlankAt(s, i, col)) {
      i += n;
      continue;
    }
    i += CharLength(s, i, col);
    end = i;
  }
  return s.substr(0, end);
}

// Side of the mark at i (0 or 1) with its length, or -1.
int MarkAt(std::string_view s, size_t i, int col, size_t& len) {
  for (int side = 0; side < 2; ++side) {
    const char* mark = kWords[side == 0 ? kBlack : kWhite][col];
    if (At(s, i, mark)) {
      len = std::string_view(mark).size();
      return side;
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (At(s, i, kDownMarks[side][col])) {
      len = std::string_view(kDownMarks[side][col]).size();
      return side;
    }
  }
  if (col == 0) {
    if (At(s, i, kUtf8Black)) {
      len = 3;
      return 0;
    }
    if (At(s, i, kUtf8White)) {
      len = 3;
      return 1;
    }
  }
  return -1;
}

// Length of the well-formed UTF-8 character at i, or 0.
size_t Utf8CharAt(std::string_view s, size_t i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  size_t n;
  if (b < 0x80)
    n = 1;
  else if (b >= 0xC2 && b <= 0xDF)
    n = 2;
  else if (b >= 0xE0 && b <= 0xEF)
    n = 3;
  else if (b >= 0xF0 && b <= 0xF4)
    n = 4;
  else
    return 0;
  if (s.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

// UTF-8 when its multi-byte characters outnumber the bytes that fit no
// UTF-8 character. Shift_JIS text is almost all such bytes, so a damaged
// byte or two in a UTF-8 file cannot turn the reading of every line.
bool LooksLikeUtf8(std::string_view s) {
  size_t good = 0, bad = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8CharAt(s, i);
    if (n == 0) {
      ++bad;
      ++i;
      continue;
    }
    good += n > 1 ? 1 : 0;
    i += n;
  }
  return bad == 0 || good > bad;
}

// True when the text stops inside a character: a cut file.
bool EndsInsideCharacter(std::string_view s, int col) {
  const size_t lineStart = s.rfind('\n') == std::string_view::npos ? 0 : s.rfind('\n') + 1;
  if (col == 0) {
    // The last lead byte among the final four, and whether its
    // character has all its bytes.
    for (size_t back = 1; back <= 4 && back <= s.size() - lineStart; ++back) {
      const unsigned char b = static_cast<unsigned char>(s[s.size() - back]);
      if ((b & 0xC0) == 0x80) continue;
      const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      return need > back;
    }
    return false;
  }
  for (size_t i = lineStart; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (lead && i + 1 == s.size()) return true;
    i += lead ? 2 : 1;
  }
  return false;
}

// Reading direction of a move for its side: dy > 0 is forward.
struct Step {
  int dx;  // source x minus destination x, turned for the side
  int dy;  // forward distance
};
Step StepOf(const OV::Move& m, int side) {
  const int dx = m.FromX() - m.ToX();
  const int dy = m.FromY() - m.ToY();
  return side == 0 ? Step{dx, dy} : Step{-dx, -dy};
}

// Word flags of a move text.
enum : unsigned {
  kWRight = 1,
  kWLeft = 2,
  kWUp = 4,
  kWSideways = 8,
  kWDown = 16,
  kWStraight = 32,
};

struct Parsed {
  int64_t x = -1, y = -1;
  int index = 0;       // value index of the piece name
  unsigned words = 0;  // relative and movement words
  bool drop = false, promote = false, noPromote = false;
  size_t used = 0;
};

// Reads the pieces of a move text; false when it is not one.
bool ReadMoveText(std::string_view s, int col, const RecordIO_KI2::Square& previous, Parsed& out) {
  size_t i = 0;
  if (At(s, i, kWords[kSame][col])) {
    i += std::string_view(kWords[kSame][col]).size();
    i = SkipBlanks(s, i, col);
    out.x = previous.first;
    out.y = previous.second;
  } else {
    int x = -1;
    for (int d = 0; d < 9 && x < 0; ++d) {
      if (At(s, i, kFileDigits[d][col])) {
        x = d;
        i += std::string_view(kFileDigits[d][col]).size();
      }
    }
    if (x < 0 && i < s.size() && s[i] >= '1' && s[i] <= '9') {
      x = s[i] - '1';
      ++i;
    }
    int y = -1;
    for (int d = 0; d < 9 && y < 0 && x >= 0; ++d) {
      if (At(s, i, kRankNumerals[d][col])) {
        y = d;
        i += std::string_view(kRankNumerals[d][col]).size();
      }
    }
    if (x < 0 || y < 0) return false;
    out.x = x;
    out.y = y;
  }
  if (!OV::IsOnBoard(out.x, out.y)) return false;

  // Longer names first, so that 成香 is not read as 成 and 香.
  static constexpr int kOrder[14] = {6, 7, 8, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14};
  for (int k : kOrder) {
    if (At(s, i, kPieceNames[k][col])) {
      out.index = k;
      i += std::string_view(kPieceNames[k][col]).size();
      break;
    }
  }
  if (out.index == 0) {
    for (const Alias& a : kAliases) {
      if (At(s, i, a.text[col])) {
        out.index = a.index;
        i += std::string_view(a.text[col]).size();
        break;
      }
    }
  }
  if (out.index == 0) return false;

  static constexpr struct {
    int word;
    unsigned flag;
  } kRelative[] = {{kRight, kWRight},       {kLeft, kWLeft}, {kUp, kWUp},
                   {kSideways, kWSideways}, {kDown, kWDown}, {kStraight, kWStraight}};
  for (int pass = 0; pass < 3; ++pass) {
    bool found = false;
    for (const auto& r : kRelative) {
      if (At(s, i, kWords[r.word][col])) {
        out.words |= r.flag;
        i += std::string_view(kWords[r.word][col]).size();
        found = true;
        break;
      }
    }
    if (!found) break;
  }
  if (At(s, i, kWords[kNoPromote][col])) {
    out.noPromote = true;
    i += std::string_view(kWords[kNoPromote][col]).size();
  } else if (At(s, i, kWords[kPromote][col])) {
    out.promote = true;
    i += std::string_view(kWords[kPromote][col]).size();
  } else if (At(s, i, kWords[kDrop][col])) {
    out.drop = true;
    i += std::string_view(kWords[kDrop][col]).size();
  }
  out.used = i;
  return true;
}

// The legal move that a read text names, from the side's legal moves in
// p; false when none or more than one fits.
bool Resolve(const Parsed& t, const OV::MoveList& legal, const OV::Position& p, int side, OV::Move& result) {
  OV::Move found[OV::MoveList::kInline];
  int n = 0;
  const int handKind = kValueIndexToHandKind[t.index];
  const bool dropName = handKind >= 1 && handKind <= 7 && kDropToValueIndex[handKind] == t.index;
  bool anyBoard = false;
  for (const OV::Move& m : legal) {
    if (m.Side() != side || m.ToX() != t.x || m.ToY() != t.y) continue;
    if (m.IsDrop()) {
      if (!dropName || m.DropKind() != handKind) continue;
    } else if (OV::PieceValueIndex(p.SquareAt(m.FromX(), m.FromY())) != t.index) {
      continue;
    }
    if (n < OV::MoveList::kInline) found[n++] = m;
    anyBoard |= !m.IsDrop();
  }

  // Drops only with 打; without it a board move is meant when one fits.
  auto keep = [&](auto pred) {
    int k = 0;
    for (int i = 0; i < n; ++i)
      if (pred(found[i])) found[k++] = found[i];
    n = k;
  };
  if (t.drop)
    keep([](const OV::Move& m) { return m.IsDrop(); });
  else if (anyBoard)
    keep([](const OV::Move& m) { return !m.IsDrop(); });

  if (t.promote) {
    keep([](const OV::Move& m) { return m.IsPromotion(); });
  } else {
    bool anyPlain = false;
    for (int i = 0; i < n; ++i) anyPlain |= !found[i].IsPromotion();
    // Without a word the plain move is meant; a promotion that is
    // forced is still read when the word was left out.
    if (t.noPromote || anyPlain) keep([](const OV::Move& m) { return !m.IsPromotion(); });
  }

  if (t.words & (kWUp | kWDown | kWSideways | kWStraight)) {
    const unsigned w = t.words;
    keep([w, side](const OV::Move& m) {
      if (m.IsDrop()) return false;
      const Step s = StepOf(m, side);
      if ((w & kWUp) && !(s.dy > 0)) return false;
      if ((w & kWDown) && !(s.dy < 0)) return false;
      if ((w & kWSideways) && !(s.dy == 0 && s.dx != 0)) return false;
      if ((w & kWStraight) && !(s.dx == 0 && s.dy > 0)) return false;
      return true;
    });
  }
  if (t.words & (kWRight | kWLeft)) {
    // Right is the side's own right: smaller x for the first player.
    for (unsigned flag : {kWRight, kWLeft}) {
      if (!(t.words & flag)) continue;
      int best = -1;
      for (int i = 0; i < n; ++i) {
        if (found[i].IsDrop()) continue;
        const int x = found[i].FromX();
        const bool wantSmall = (flag == kWRight) == (side == 0);
        if (best < 0 || (wantSmall ? x < best : x > best)) best = x;
      }
      keep([best](const OV::Move& m) { return !m.IsDrop() && m.FromX() == best; });
    }
  }
  if (n != 1) return false;
  result = found[0];
  return true;
}

// The relative words of move m as other writers choose them: weighed
// against every piece of the side with the same code whose steps reach the
// destination, whether or not it is pinned and whether or not it could
// promote there. Empty when no other piece could go.
std::string RelativeWords(const OV::Move& m, const OV::Position& p, int side, int col) {
  const int tx = m.ToX(), ty = m.ToY();
  if (!OV::IsOnBoard(tx, ty)) return std::string();
  const int code = m.IsDrop() ? (m.DropKind() <= 7 ? OV::HandKindToPiece(m.DropKind(), side) : 0)
                              : (OV::IsOnBoard(m.FromX(), m.FromY()) ? p.SquareAt(m.FromX(), m.FromY()) : 0);
  if (code == 0) return std::string();
  uint8_t reach[OV::kBoardSize] = {};
  p.FindAttackers(tx, ty, reach);
  struct Source {
    int x, dx, dy;  // dx, dy as StepOf gives them
  };
  Source all[OV::kBoardSize];
  int n = 0;
  int self = -1;
  for (int i = 0; i < OV::kBoardSize; ++i) {
    if (!reach[i] || p.board[i] != code) continue;
    const OV::Move step = OV::Move::Board(i % 9, i / 9, tx, ty, side, false);
    const Step s = StepOf(step, side);
    if (!m.IsDrop() && i == OV::CellIndex(m.FromX(), m.FromY())) self = n;
    all[n++] = Source{i % 9, s.dx, s.dy};
  }
  if (m.IsDrop()) return n > 0 ? std::string(kWords[kDrop][col]) : std::string();
  if (self < 0 || n < 2) return std::string();

  // Reads words as a reader weighing the same pieces does: movement words
  // filter, then 右 or 左 keep the outermost file; the words fit when
  // only this move is left.
  auto fits = [&](unsigned w) {
    bool keep[OV::kBoardSize];
    for (int i = 0; i < n; ++i) {
      const Source& s = all[i];
      keep[i] = !((w & kWUp) && !(s.dy > 0)) && !((w & kWDown) && !(s.dy < 0)) &&
                !((w & kWSideways) && !(s.dy == 0 && s.dx != 0)) && !((w & kWStraight) && !(s.dx == 0 && s.dy > 0));
    }
    if (w & (kWRight | kWLeft)) {
      // The side's own right: smaller x for the first player.
      const bool wantSmall = ((w & kWRight) != 0) == (side == 0);
      int best = -1;
      for (int i = 0; i < n; ++i)
        if (keep[i] && (best < 0 || (wantSmall ? all[i].x < best : all[i].x > best))) best = all[i].x;
      for (int i = 0; i < n; ++i) keep[i] = keep[i] && all[i].x == best;
    }
    int left = 0;
    for (int i = 0; i < n; ++i) left += keep[i] ? 1 : 0;
    return left == 1 && keep[self];
  };
  // Movement alone first, then 直 (never for 馬 and 龍), then the file,
  // then the file with the movement.
  const int base = code & 15;
  const bool ranged = base == OV::kHorse || base == OV::kDragon;
  struct Wording {
    unsigned flags;
    int words[2];
  };
  const Wording kWordings[] = {
      {kWUp, {kUp, -1}},
      {kWDown, {kDown, -1}},
      {kWSideways, {kSideways, -1}},
      {kWStraight, {kStraight, -1}},
      {kWRight, {kRight, -1}},
      {kWLeft, {kLeft, -1}},
      {kWRight | kWUp, {kRight, kUp}},
      {kWRight | kWDown, {kRight, kDown}},
      {kWRight | kWSideways, {kRight, kSideways}},
      {kWLeft | kWUp, {kLeft, kUp}},
      {kWLeft | kWDown, {kLeft, kDown}},
      {kWLeft | kWSideways, {kLeft, kSideways}},
  };
  for (const Wording& w : kWordings) {
    if (ranged && (w.flags & kWStraight)) continue;
    if (!fits(w.flags)) continue;
    std::string out = kWords[w.words[0]][col];
    if (w.words[1] >= 0) out += kWords[w.words[1]][col];
    return out;
  }
  return std::string();
}

}  // namespace

bool RecordIO_KI2::ParseMoveText(std::string_view text, const OV::Position& p, int side, Square& previous,
                                 OV::Move& move, size_t* used) const {
  Parsed t;
  if (!ReadMoveText(text, Column(option), previous, t)) return false;
  OV::MoveList legal;
  p.GenerateLegalMoves(legal, side == 1 ? 1 : 0);
  if (!Resolve(t, legal, p, side == 1 ? 1 : 0, move)) return false;
  previous = Square{move.ToX(), move.ToY()};
  if (used) *used = t.used;
  return true;
}

std::string RecordIO_KI2::MoveText(const OV::Move& m, const OV::Position& p, int side, Square& previous) const {
  const int col = Column(option);
  side = side == 1 ? 1 : 0;
  const Square dest{m.ToX(), m.ToY()};
  std::string head;
  if (dest == previous) {
    head = kWords[kSame][col];
  } else if (OV::IsOnBoard(dest.first, dest.second)) {
    head = kFileDigits[dest.first][col];
    head += kRankNumerals[dest.second][col];
  }
  previous = dest;

  int index = 0;
  int code = 0;
  if (m.IsDrop()) {
    index = m.DropKind() <= 7 ? kDropToValueIndex[m.DropKind()] : 0;
  } else if (OV::IsOnBoard(m.FromX(), m.FromY())) {
    code = p.SquareAt(m.FromX(), m.FromY());
    index = OV::PieceValueIndex(code);
  }
  if (index == 0) return head;
  head += kPieceNames[index][col];

  std::string tail;
  if (m.IsPromotion())
    tail = kWords[kPromote][col];
  else if (!m.IsDrop() && OV::PromotionState(code, m.FromY(), m.ToY()) == 1)
    tail = kWords[kNoPromote][col];

  // The words other writers choose: they weigh every piece of the same
  // name that could reach the square by its steps, pinned or not,
  // promoting or not. Our reader resolves among legal moves only, a subset
  // of those pieces, so such a text reads back too; the check below keeps
  // a text that would read as another move from ever being written.
  OV::MoveList legal;
  p.GenerateLegalMoves(legal, side);
  auto readsBack = [&](const std::string& words, const std::string& end) {
    const std::string text = head + words + end;
    Parsed t;
    if (!ReadMoveText(text, col, dest, t) || t.used != text.size()) return false;
    OV::Move back;
    return Resolve(t, legal, p, side, back) && back == m;
  };
  const std::string words = RelativeWords(m, p, side, col);
  if (readsBack(words, tail)) return head + words + tail;

  // Fallback: the first wording, plainest first, that reads back here.
  if (m.IsDrop()) {
    if (readsBack(std::string(), std::string())) return head;
    return head + kWords[kDrop][col];
  }
  const bool rangedPromoted = index == 12 || index == 13;  // 馬 and 龍 take no 直
  std::string options[16];
  int count = 0;
  options[count++] = std::string();
  for (int w : {kUp, kDown, kSideways}) options[count++] = kWords[w][col];
  if (!rangedPromoted) options[count++] = kWords[kStraight][col];
  for (int r : {kRight, kLeft}) {
    options[count++] = kWords[r][col];
    for (int w : {kUp, kDown, kSideways}) options[count++] = std::string(kWords[r][col]) + kWords[w][col];
  }
  for (int i = 0; i < count; ++i)
    if (readsBack(options[i], tail)) return head + options[i] + tail;
  return head + tail;
}

bool RecordIO_KI2::Save(const std::wstring& path, const OV::RecordData& data, uint64_t encoding) {
  option = encoding;
  std::string bytes;
  error = RecordFileError{};
  try {
    if (!SaveToBytes(data, bytes)) return false;
  } catch (...) {
    return false;
  }
  return zzz_::WriteWholeFile(path, bytes, false, error);
}

bool RecordIO_KI2::Load(const std::wstring& path, OV::RecordData& data) {
  std::string bytes;
  error = RecordFileError{};
  if (!zzz_::ReadWholeFile(path, bytes)) {
    error.kind = RecordFileError::kUnreadable;
    return false;
  }
  return LoadFromBytes(bytes, data);
}

namespace {

// Text of the file's encoding (UTF-8 in column 0, else Shift_JIS) from
// UTF-8; false when it cannot be held.
bool Encode(const std::string& utf8, int col, std::string& out) {
  if (col == 0) {
    out = utf8;
    return true;
  }
  return VTR::Core::EncodeText(VTR::Core::TextCode::ShiftJis, VTR::Core::Utf8ToWide(utf8), out);
}

// A header text in the file's encoding. A character Shift_JIS cannot hold
// (an engine's name in UTF-8, say) becomes "?": a name never costs the
// person the record.
std::string EncodeHeader(const std::string& utf8, int col) {
  std::string out;
  if (Encode(utf8, col, out)) return out;
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    n = std::min(n, utf8.size() - i);
    std::string one;
    out += Encode(utf8.substr(i, n), col, one) ? one : std::string("?");
    i += n;
  }
  return out;
}

// Wide text from the file's encoding; empty when it is not valid there.
std::wstring Decode(std::string_view text, int col) {
  if (col == 0) return VTR::Core::Utf8ToWide(text);
  std::wstring wide;
  VTR::Core::DecodeText(VTR::Core::TextCode::ShiftJis, text, wide);
  return wide;
}

// The handicap kind whose layout is p (2..8), 0 for the even layout, -1
// for any other position.
int StartKindOf(const OV::Position& p) {
  for (int kind : {0, 2, 3, 4, 5, 6, 7, 8})
    if (p == OV::Position(kind)) return kind;
  return -1;
}

// Board diagrams, for starts that no 手合割 names.

// The one-character piece names of diagram cells and hands, by piece code
// without its owner.
const char* const kDiagramPieces[16][2] = {
    {"", ""},
    {"\xe6\xad\xa9", "\x95\xe0"},  // 歩
    {"\xe9\xa6\x99", "\x8d\x81"},  // 香
    {"\xe6\xa1\x82", "\x8c\x6a"},  // 桂
    {"\xe9\x8a\x80", "\x8b\xe2"},  // 銀
    {"\xe9\x87\x91", "\x8b\xe0"},  // 金
    {"\xe8\xa7\x92", "\x8a\x70"},  // 角
    {"\xe9\xa3\x9b", "\x94\xf2"},  // 飛
    {"", ""},
    {"\xe3\x81\xa8", "\x82\xc6"},  // と
    {"\xe6\x9d\x8f", "\x88\xc7"},  // 杏
    {"\xe5\x9c\xad", "\x8c\x5c"},  // 圭
    {"\xe5\x85\xa8", "\x91\x53"},  // 全
    {"\xe9\xa6\xac", "\x94\x6e"},  // 馬
    {"\xe9\xbe\x8d", "\x97\xb4"},  // 龍
    {"\xe7\x8e\x89", "\x8b\xca"},  // 玉
};

// The piece code (without owner) whose diagram name is at i, with the
// name's length; 0 when none.
int DiagramPieceAt(std::string_view s, size_t i, int col, size_t& len) {
  for (int code = 1; code < 16; ++code) {
    if (*kDiagramPieces[code][col] && At(s, i, kDiagramPieces[code][col])) {
      len = std::string_view(kDiagramPieces[code][col]).size();
      return code;
    }
  }
  for (const Alias& a : kAliases) {  // 竜 and 王
    if ((a.index == 13 || a.index == 14) && At(s, i, a.text[col])) {
      len = std::string_view(a.text[col]).size();
      return a.index == 13 ? 14 : 15;
    }
  }
  return 0;
}

// A count of pieces as kanji numerals: 二, 十, 十八, 二十.
std::string CountText(int n, int col) {
  std::string out;
  const int tens = n / 10;
  const int units = n % 10;
  if (tens > 1) out += kRankNumerals[tens - 1][col];
  if (tens > 0) out += kWords[kTen][col];
  if (units > 0) out += kRankNumerals[units - 1][col];
  return out;
}

// Reads a count at i (1 when there is none); false for text that is none.
int ReadCount(std::string_view s, size_t& i, int col) {
  auto numeral = [&](int& d) {
    for (int k = 0; k < 9; ++k) {
      if (At(s, i, kRankNumerals[k][col])) {
        i += std::string_view(kRankNumerals[k][col]).size();
        d = k + 1;
        return true;
      }
    }
    return false;
  };
  int first = 0;
  const bool hasFirst = numeral(first);
  if (At(s, i, kWords[kTen][col])) {
    i += std::string_view(kWords[kTen][col]).size();
    int units = 0;
    numeral(units);
    return (hasFirst ? first : 1) * 10 + units;
  }
  return hasFirst ? first : 1;
}

void AppendHand(std::string& out, const OV::Hand& hand, int col) {
  bool any = false;
  for (int kind : {7, 6, 5, 4, 3, 2, 1}) {
    const int n = hand.Count(kind);
    if (n == 0) continue;
    out += kDiagramPieces[kind][col];
    if (n > 1) out += CountText(n, col);
    out += kWords[kWideSpace][col];
    any = true;
  }
  if (!any) out += kWords[kNone][col];
}

void AppendDiagram(std::string& out, const OV::Position& p, int col) {
  const std::string colon = kWords[kColon][col];
  const std::string rule = "+---------------------------+\n";
  out += kWords[kHandSecond][col] + colon;
  AppendHand(out, p.hands[1], col);
  out += "\n ";
  for (int x = 8; x >= 0; --x) out += std::string(" ") + kFileDigits[x][col];
  out += "\n" + rule;
  for (int y = 0; y < 9; ++y) {
    out += "|";
    for (int x = 8; x >= 0; --x) {
      const int code = p.SquareAt(x, y);
      const char* name = kDiagramPieces[code & 15][col];
      if (!OV::IsPiece(code) || !*name) {
        out += std::string(" ") + kWords[kEmptyCell][col];
      } else {
        out += OV::PieceOwner(code) == 1 ? "v" : " ";
        out += name;
      }
    }
    out += std::string("|") + kRankNumerals[y][col] + "\n";
  }
  out += rule;
  out += kWords[kHandFirst][col] + colon;
  AppendHand(out, p.hands[0], col);
  out += "\n";
}

// One diagram row "|v香v桂 ・ ... |一" into rank y; false when malformed.
bool ReadDiagramRow(std::string_view line, int col, OV::Position& p, int y) {
  size_t i = 1;
  for (int x = 8; x >= 0; --x) {
    if (i >= line.size()) return false;
    const char owner = line[i++];
    size_t len = 0;
    if (owner == ' ' && At(line, i, kWords[kEmptyCell][col])) {
      p.SquareAt(x, y) = 0;
      i += std::string_view(kWords[kEmptyCell][col]).size();
      continue;
    }
    const int code = DiagramPieceAt(line, i, col, len);
    if (code == 0 || (owner != ' ' && owner != 'v' && owner != 'V')) return false;
    p.SquareAt(x, y) = static_cast<uint8_t>(owner == ' ' ? code : code + 16);
    i += len;
  }
  return i < line.size() && line[i] == '|';
}

// The pieces of a hand line's value ("飛　角　歩三" or "なし").
bool ReadHandLine(std::string_view value, int col, OV::Hand& hand) {
  hand.Clear();
  size_t i = SkipBlanks(value, 0, col);
  if (At(value, i, kWords[kNone][col]))
    return SkipBlanks(value, i + std::string_view(kWords[kNone][col]).size(), col) == value.size();
  while (i < value.size()) {
    size_t len = 0;
    const int code = DiagramPieceAt(value, i, col, len);
    if (code < 1 || code > 7) return false;
    i += len;
    const int n = ReadCount(value, i, col);
    if (n + hand.Count(code) > (code == 1 ? 18 : 15)) return false;
    hand.Set(code, n + hand.Count(code));
    i = SkipBlanks(value, i, col);
  }
  return true;
}

}  // namespace

bool RecordIO_KI2::SaveToBytes(const OV::RecordData& data, std::string& bytes) {
  const int col = Column(option);
  if (data.IsEmpty()) return false;
  std::string out;
  std::string text;
  const char* colon = kWords[kColon][col];
  out += std::string(kWords[kEvent][col]) + colon + EncodeHeader(header.event, col) + "\n";
  for (int side = 0; side < 2; ++side) {
    text = EncodeHeader(VTR::Core::WideToUtf8(header.names[side]), col);
    out += std::string(kWords[side == 0 ? kFirst : kSecond][col]) + colon + text + "\n";
  }
  // 手合割 names the even start and the handicaps with their usual first
  // player; any other start is written as a board diagram.
  const OV::Position& start = data.PositionAt(0);
  const int kind = StartKindOf(start);
  int firstSide = kind >= 2 ? 1 : 0;
  if (data.MoveCount() > 0)
    firstSide = data.MoveAt(0).move.Side();
  else if (startSide >= 0)
    firstSide = startSide;
  if (kind >= 0 && firstSide == (kind >= 2 ? 1 : 0)) {
    if (kind >= 2) {
      for (const HandicapStart& named : kHandicapStarts)
        if (named.kind == kind)
          out +=
              std::string(kWords[kHandicap][col]) + colon + EncodeHeader(VTR::Core::WideToUtf8(named.name), col) + "\n";
    }
  } else {
    for (int side = 0; side < 2; ++side)
      for (int k = 1; k <= 7; ++k)
        if (start.hands[side].Count(k) > 99) return false;  // no real position holds that many
    AppendDiagram(out, start, col);
    if (firstSide == 1) out += std::string(kWords[kSecondToMove][col]) + "\n";
  }

  Square previous = kNoSquare;
  for (size_t i = 0; i < data.MoveCount(); ++i) {
    const OV::Move& m = data.MoveAt(i).move;
    out += kWords[m.Side() == 0 ? kBlack : kWhite][col];
    out += MoveText(m, data.PositionAt(i), m.Side(), previous);
    out += "\n";
  }
  bytes = std::move(out);
  return true;
}

bool RecordIO_KI2::LoadFromBytes(const std::string& bytes, OV::RecordData& data) {
  error = RecordFileError{};
  if (bytes.empty()) {
    error.kind = RecordFileError::kEmpty;
    return false;
  }
  std::string_view all(bytes);
  int col = 1;
  if (all.size() >= 3 && all.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    all.remove_prefix(3);
    col = 0;
  } else if (LooksLikeUtf8(all)) {
    col = 0;
  }
  option = col == 0 ? 0 : 2;

  OV::RecordData work(OV::Position(0));
  RecordHeader found = header;
  int handicap = -1;         // 0 平手, 2 a handicap, -1 no 手合割 read
  bool needDiagram = false;  // 手合割：その他: the diagram gives the start
  // Something of a record was seen; a text with none is not a record and
  // must not replace the one loaded.
  bool recognised = false;
  int expected = -1;  // side of the next move once the first is known
  Square previous = kNoSquare;
  bool done = false;
  size_t lineNumber = 0;
  // Why the text is refused: before anything of a record was seen it is no
  // record at all, after that a record broken at the line.
  auto fail = [&](RecordFileError::Kind kind) {
    error.kind = recognised || kind != RecordFileError::kDamaged ? kind : RecordFileError::kNotRecord;
    error.line = lineNumber;
    return false;
  };
  // A board diagram: its rows, hands and side to move, set up before the
  // first move.
  OV::Position diagram;
  int diagramRows = 0;
  int diagramTurn = -1;
  bool startFixed = false;
  auto fixStart = [&]() {
    if (startFixed) return true;
    startFixed = true;
    if (diagramRows == 0) return !needDiagram && diagram.hands[0].IsAllEmpty() && diagram.hands[1].IsAllEmpty();
    if (diagramRows != 9 || handicap >= 2) return false;
    diagram.FindKings();
    work.Reset(diagram);
    return true;
  };
  const size_t colonLen = std::string_view(kWords[kColon][col]).size();

  size_t lineStart = 0;
  while (!done && lineStart < all.size()) {
    size_t lineEnd = all.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = all.size();
    std::string_view line = all.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    ++lineNumber;

    size_t i = SkipBlanks(line, 0, col);
    if (i >= line.size() || line[i] == '*' || line[i] == '#') continue;

    if (line[i] == '|') {
      if (startFixed || diagramRows >= 9 || !ReadDiagramRow(line.substr(i), col, diagram, diagramRows))
        return fail(RecordFileError::kDamaged);
      ++diagramRows;
      recognised = true;
      continue;
    }
    {
      const std::string_view rest = TrimBlanks(line.substr(i), col);
      if (rest == kWords[kFirstToMove][col] || rest == kWords[kLowerToMove][col]) diagramTurn = 0;
      if (rest == kWords[kSecondToMove][col] || rest == kWords[kUpperToMove][col]) diagramTurn = 1;
      recognised |= diagramTurn >= 0;
    }

    size_t markLen = 0;
    if (MarkAt(line, i, col, markLen) < 0) {
      if (At(line, i, kWords[kUntil][col])) break;  // the closing line: nothing after it is this game
      // A header line "key：value"; other lines are passed over.
      size_t c = i;
      while (c < line.size() && !At(line, c, kWords[kColon][col])) c += CharLength(line, c, col);
      if (c >= line.size()) continue;
      const std::string_view key = TrimBlanks(line.substr(i, c - i), col);
      const std::string_view value = TrimBlanks(line.substr(c + colonLen), col);
      auto is = [&](int w) { return key == kWords[w][col]; };
      if (is(kVariation)) break;  // branches follow the main line
      if (is(kHandFirst) || is(kHandLower) || is(kHandSecond) || is(kHandUpper)) {
        const int owner = is(kHandFirst) || is(kHandLower) ? 0 : 1;
        recognised = true;
        if (startFixed || !ReadHandLine(value, col, diagram.hands[owner])) return fail(RecordFileError::kDamaged);
        continue;
      }
      recognised |= is(kFirst) || is(kLower) || is(kSecond) || is(kUpper) || is(kEvent) || is(kHandicap);
      if (is(kFirst) || is(kLower)) {
        found.names[0] = Decode(value, col);
      } else if (is(kSecond) || is(kUpper)) {
        found.names[1] = Decode(value, col);
      } else if (is(kEvent)) {
        std::wstring wide;
        if (col == 0)
          found.event = std::string(value);
        else if (VTR::Core::DecodeText(VTR::Core::TextCode::ShiftJis, value, wide))
          found.event = VTR::Core::WideToUtf8(wide);
      } else if (is(kHandicap) && value == kWords[kOtherStart][col]) {
        // Other writers name a start of their own so, before its diagram.
        if (work.MoveCount() > 0 || startFixed || handicap >= 0) return fail(RecordFileError::kDamaged);
        needDiagram = true;
      } else if (is(kHandicap)) {
        // The start cannot change after a move or a diagram.
        if (work.MoveCount() > 0 || startFixed || diagramRows > 0 || needDiagram)
          return fail(RecordFileError::kDamaged);
        const std::wstring name = Decode(value, col);
        const HandicapStart* start = name.empty() ? &kHandicapStarts[0] : FindHandicapStart(name);
        if (!start) {
          error.text = name.empty() ? std::wstring(L"?") : name;
          return fail(RecordFileError::kUnknownStart);
        }
        handicap = start == &kHandicapStarts[0] ? 0 : 2;
        work.Reset(HandicapPosition(*start));
      }
      continue;
    }

    // A line of moves: marks, each followed by one move text, with
    // blanks or nothing between them.
    while (i < line.size()) {
      const size_t moveStart = i;
      const int side = MarkAt(line, i, col, markLen);
      if (side < 0) return fail(RecordFileError::kDamaged);
      i += markLen;
      for (int w : {kResign, kBreak, kRepetition, kImpasse, kMate}) {
        if (At(line, i, kWords[w][col])) done = true;
      }
      if (done) break;
      recognised = true;
      // The move as written, up to the next blank or mark.
      auto illegal = [&]() {
        size_t end = i;
        size_t len = 0;
        while (end < line.size() && !BlankAt(line, end, col) && MarkAt(line, end, col, len) < 0)
          end += CharLength(line, end, col);
        error.moveNumber = work.MoveCount() + 1;
        error.text = Decode(line.substr(moveStart, end - moveStart), col);
        return fail(RecordFileError::kIllegalMove);
      };
      if (expected < 0 && !fixStart()) return fail(RecordFileError::kDamaged);
      if (expected < 0 && diagramTurn >= 0 && side != diagramTurn) return illegal();
      if (expected >= 0 && side != expected) return illegal();
      OV::Move move;
      size_t used = 0;
      if (!ParseMoveText(line.substr(i), work.LastPosition(), side, previous, move, &used)) return illegal();
      if (!work.AddMove(OV::RecordMove(move, 0.0f, 0.0f))) return illegal();
      expected = OV::OtherSide(side);
      i = SkipBlanks(line, i + used, col);
    }
  }

  // A file cut inside a character lost at least its last line.
  if (EndsInsideCharacter(all, col)) return fail(RecordFileError::kDamaged);
  if (!recognised) return fail(RecordFileError::kNotRecord);
  if (!fixStart()) return fail(RecordFileError::kDamaged);
  if (work.MoveCount() > 0)
    startSide = work.MoveAt(0).move.Side();
  else if (diagramTurn >= 0)
    startSide = diagramTurn;
  else if (handicap >= 2)
    startSide = 1;
  else
    startSide = 0;
  header = found;
  data = std::move(work);
  return true;
}

}  // namespace OVV
