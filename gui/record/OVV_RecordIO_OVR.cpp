#include "gui/record/OVV_RecordIO_OVR.h"

#include <string_view>

#include "core/VTR_Core_Tag.h"

namespace OVV {

namespace {

using VTR::Core::zzz::Tag;

// Cell names by piece code; codes 8, 16 and 24 hold no piece and have none.
const char* const kCellNames[32] = {
    "___", "Fu_", "Ky_", "Ke_", "Gi_", "Ki_", "Ka_", "Hi_", "", "Fu+", "Ky+", "Ke+", "Gi+", "Ka+", "Hi+", "Kg_",
    "",    "fu_", "ky_", "ke_", "gi_", "ki_", "ka_", "hi_", "", "fu+", "ky+", "ke+", "gi+", "ka+", "hi+", "kg_",
};

// Drop names by hand kind 1..7.
const char* const kDropNames[8] = {"", "Fu", "Ky", "Ke", "Gi", "Ki", "Ka", "Hi"};

// How many pieces of each hand kind a game has.
constexpr int kPiecesOfKind[8] = {0, 18, 4, 4, 4, 4, 2, 2};

// Side words of a Holder tag, in Shift_JIS: 先手 and 後手.
const char* const kHolderFirst = "\x90\xe6\x8e\xe8";
const char* const kHolderSecond = "\x8c\xe3\x8e\xe8";

int DropKindOf(std::string_view name) {
  for (int k = 1; k <= 7; ++k)
    if (name == kDropNames[k]) return k;
  return 0;
}

bool ReadCoordinate(const Tag::Ptr& value, int& out) {
  return value && Tag::TextToInt(value->GetName(), out) && out >= 0 && out <= 8;
}

// One "Hand" tag as a move of the side; false when it holds none.
bool ReadHand(const Tag& hand, int side, OV::Move& move) {
  if (!hand.HasChildren()) return false;
  int values[5] = {0, 0, 0, 0, 0};
  int valueCount = 0;
  bool promote = false;
  for (const Tag::Ptr& child : hand.Children()) {
    if (child->HasChildren()) {
      const int kind = DropKindOf(child->GetName());
      int x = 0, y = 0;
      const Tag::Ptr first = child->GetFirstChild();
      if (kind == 0 || !ReadCoordinate(first, x) || !ReadCoordinate(first->GetNext(), y)) return false;
      move.Set(15, 15, x, y, side, 0, kind);
      return true;
    }
    if (valueCount < 4) {
      if (!ReadCoordinate(child, values[valueCount])) return false;
    } else if (valueCount == 4) {
      promote = child->GetName() == "Nari";
    }
    ++valueCount;
  }
  if (valueCount < 4) return false;
  move.Set(values[0], values[1], values[2], values[3], side, promote ? 1 : 0, 0);
  return true;
}

// A Hand tag as one line of its text, for telling the person which move.
std::wstring HandText(const Tag& hand) {
  std::wstring out;
  bool blank = false;
  for (const char c : hand.ToString()) {
    const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (space) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += L' ';
    blank = false;
    // The tag's names are ASCII when written by us; anything else shows as ?.
    out += static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'?';
    if (out.size() >= 60) break;
  }
  return out;
}

void AddHolder(std::string& out, const OV::Position& start) {
  if (start.hands[0].IsAllEmpty() && start.hands[1].IsAllEmpty()) return;
  Tag holder("Holder");
  for (int side = 0; side < 2; ++side) {
    const OV::Hand& hand = start.hands[side];
    if (hand.IsAllEmpty()) continue;
    holder.AddValue(side == 0 ? kHolderFirst : kHolderSecond);
    for (int kind = 1; kind <= 7; ++kind)
      for (int n = hand.Count(kind); n > 0; --n) holder.AddValue(kDropNames[kind]);
  }
  out += holder.ToString();
}

}  // namespace

bool RecordIO_OVR::Load(const std::wstring& path, OV::RecordData& data) {
  std::string text;
  error = RecordFileError{};
  if (!zzz_::ReadWholeFile(path, text)) {
    error.kind = RecordFileError::kUnreadable;
    return false;
  }
  return LoadFromText(text, data);
}

bool RecordIO_OVR::Save(const std::wstring& path, const OV::RecordData& data, uint64_t) {
  error = RecordFileError{};
  if (data.IsEmpty()) return false;
  return zzz_::WriteWholeFile(path, SaveToText(data), true, error);
}

std::string RecordIO_OVR::SaveToText(const OV::RecordData& data) const {
  std::string out;
  if (data.IsEmpty()) return out;
  const OV::Position& start = data.PositionAt(0);
  AddHolder(out, start);

  Tag layout("Layout");
  for (int y = 0; y < 9; ++y) {
    Tag row;
    for (int x = 0; x < 9; ++x) {
      const char* name = kCellNames[start.SquareAt(x, y) & 31];
      row.AddValue(*name ? name : kCellNames[0]);
    }
    layout.AddChild(std::move(row));
  }
  out += layout.ToString();

  // The reader gives the moves to the sides by turns from the first
  // player; a Turn tag says where that is not so (a handicap start).
  int expected = data.MoveCount() == 0 && startSide == 1 ? -1 : 0;
  if (expected < 0) {
    out += Tag("Turn", "Second").ToString();
    expected = 1;
  }
  for (size_t i = 0; i < data.MoveCount(); ++i) {
    const OV::Move& m = data.MoveAt(i).move;
    if (m.Side() != expected) out += Tag("Turn", m.Side() == 0 ? "First" : "Second").ToString();
    expected = OV::OtherSide(m.Side());
    if (m.IsDrop()) {
      const int kind = m.DropKind() <= 7 ? m.DropKind() : 0;
      out += Tag("Hand", Tag(kDropNames[kind], m.ToX(), m.ToY())).ToString();
    } else {
      Tag hand("Hand", m.FromX(), m.FromY(), m.ToX(), m.ToY());
      if (m.IsPromotion()) hand.AddValue("Nari");
      out += hand.ToString();
    }
  }
  return out;
}

bool RecordIO_OVR::LoadFromText(const std::string& text, OV::RecordData& data) {
  error = RecordFileError{};
  if (text.empty()) {
    error.kind = RecordFileError::kEmpty;
    return false;
  }
  // A file without a Layout plays from the even start, never on from the
  // record already loaded.
  OV::Position work;
  OV::RecordData result(OV::Position(0));
  int side = 0;
  int firstSide = -1;  // side of the first move read
  bool sideKnown = false;
  bool anyKnown = false;  // a text without record tags is no record
  // Tags are taken one at a time as the text is read: a long record never
  // stands whole as a tree beside its positions.
  const bool read = Tag::ParseEach(text.data(), text.size(), [&](const Tag::Ptr& tag) {
    const std::string& name = tag->GetName();
    anyKnown |= name == "Layout" || name == "Holder" || name == "Hand" || name == "Turn";
    if (name == "Layout") {
      // Cells the tag leaves out are empty, and the king squares come
      // from this board alone, whatever an earlier Layout held.
      const OV::Hand hands[2] = {work.hands[0], work.hands[1]};
      work = OV::Position();
      work.hands[0] = hands[0];
      work.hands[1] = hands[1];
      int cell = 0;
      for (const Tag::Ptr& value : tag->Children()) {
        if (cell >= OV::kBoardSize) {  // more cells than the board holds
          error.kind = RecordFileError::kDamaged;
          return false;
        }
        int code = 0;
        for (int c = 0; c < 32; ++c) {
          if (*kCellNames[c] && value->GetName() == kCellNames[c]) {
            code = c;
            break;
          }
        }
        work.board[cell++] = static_cast<uint8_t>(code);
      }
      work.FindKings();
      result.Reset(work);
      sideKnown = true;
    } else if (name == "Holder") {
      int target = 0;
      for (const Tag::Ptr& value : tag->Children()) {
        const std::string& word = value->GetName();
        if (word == kHolderFirst) {
          target = 0;
        } else if (word == kHolderSecond) {
          target = 1;
        } else if (const int kind = DropKindOf(word)) {
          // Both hands together hold no more of a kind than the game has.
          if (work.hands[0].Count(kind) + work.hands[1].Count(kind) >= kPiecesOfKind[kind]) {
            error.kind = RecordFileError::kDamaged;
            return false;
          }
          work.hands[target].Add(kind);
        }
      }
    } else if (name == "Hand") {
      OV::Move move;
      // Only a legal move of the side to move reaches the record.
      if (!ReadHand(*tag, side, move) || !result.LastPosition().IsLegalMove(move, side) ||
          !result.AddMove(OV::RecordMove(move, 0.0f, 0.0f))) {
        error.kind = RecordFileError::kIllegalMove;
        error.moveNumber = result.MoveCount() + 1;
        error.text = HandText(*tag);
        return false;
      }
      if (firstSide < 0) firstSide = side;
      side = OV::OtherSide(side);
    } else if (name == "Turn") {
      std::string value;
      if (Tag::GetStringValue(value, *tag)) {
        if (value == "First")
          side = 0;
        else if (value == "Second")
          side = 1;
        sideKnown = true;
      }
    }
    return true;
  });
  if (!read || !anyKnown) {
    if (error.kind == RecordFileError::kNone)
      error.kind = anyKnown ? RecordFileError::kDamaged : RecordFileError::kNotRecord;
    return false;
  }
  startSide = firstSide >= 0 ? firstSide : sideKnown ? side : -1;
  data = std::move(result);
  return true;
}

}  // namespace OVV
