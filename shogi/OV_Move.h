#pragma once
// The three-byte move, the record entry and the move list.

#include <cstdint>
#include <utility>
#include <vector>

namespace OV {

// byte 0: source x (bits 0-3), source y (bits 4-7); (15, 15) for a drop
// byte 1: destination x / y
// byte 2: bit 0 side, bit 1 promotion, bit 2 zero, bits 3-7 drop kind
struct Move {
  uint8_t bytes[3] = {0, 0, 1};

  void Set(int sx, int sy, int dx, int dy, int side, int promote, int dropKind) {
    bytes[0] = static_cast<uint8_t>((sx & 0x0F) | ((sy & 0x0F) << 4));
    bytes[1] = static_cast<uint8_t>((dx & 0x0F) | ((dy & 0x0F) << 4));
    bytes[2] = static_cast<uint8_t>((side == 1 ? 1 : 0) | ((promote & 1) << 1) | ((dropKind & 0x1F) << 3));
  }
  // Source (0, 0), destination (0, 0), side bit 1, no promotion, no drop.
  void Clear() {
    bytes[0] = 0;
    bytes[1] = 0;
    bytes[2] = 1;
  }

  static Move Board(int sx, int sy, int dx, int dy, int side, bool promote) {
    Move m;
    m.Set(sx, sy, dx, dy, side, promote ? 1 : 0, 0);
    return m;
  }
  static Move Drop(int kind, int dx, int dy, int side) {
    Move m;
    m.Set(15, 15, dx, dy, side, 0, kind);
    return m;
  }

  int FromX() const { return bytes[0] & 0x0F; }
  int FromY() const { return bytes[0] >> 4; }
  int ToX() const { return bytes[1] & 0x0F; }
  int ToY() const { return bytes[1] >> 4; }
  int Side() const { return bytes[2] & 1; }
  bool IsPromotion() const { return (bytes[2] & 2) != 0; }
  int DropKind() const { return bytes[2] >> 3; }
  bool IsDrop() const { return bytes[2] >= 8; }

  bool operator==(const Move&) const = default;
};
static_assert(sizeof(Move) == 3);

// One entry of a game record: the move and its evaluation in pawns from
// the first and from the second player's point of view.
struct RecordMove {
  Move move;
  float eval[2] = {0.0f, 0.0f};

  RecordMove() { move.Clear(); }
  RecordMove(const Move& m, float first, float second) : move(m), eval{first, second} {}
  // Any pair-like value with two float members (first/second or x/y).
  template <class Pair>
  requires requires(const Pair& p) {
    p.first;
    p.second;
  }
  RecordMove(const Move& m, const Pair& p) : move(m), eval{static_cast<float>(p.first), static_cast<float>(p.second)} {}
  template <class Pair>
  requires requires(const Pair& p) {
    p.x;
    p.y;
  }
  RecordMove(const Move& m, const Pair& p) : move(m), eval{static_cast<float>(p.x), static_cast<float>(p.y)} {}
  bool operator==(const RecordMove&) const = default;
};

// An ordered list of moves. Holds the moves of any real position without
// touching the heap (the most legal moves a shogi position has is 593);
// grows onto the heap beyond that.
class MoveList {
 public:
  static constexpr int kInline = 600;

  MoveList() = default;

  int Count() const { return size_; }
  int size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  void Clear() {
    size_ = 0;
    if (!spill_.empty()) spill_.clear();
  }
  void Add(const Move& m) {
    if (size_ < kInline && spill_.empty()) {
      inline_.m[size_++] = m;
      return;
    }
    AddSlow(m);
  }

  const Move& operator[](int i) const { return spill_.empty() ? inline_.m[i] : spill_[i]; }
  Move& operator[](int i) { return spill_.empty() ? inline_.m[i] : spill_[i]; }

  const Move* begin() const { return spill_.empty() ? inline_.m : spill_.data(); }
  const Move* end() const { return begin() + size_; }

  bool Contains(const Move& m) const {
    for (const Move& x : *this)
      if (x == m) return true;
    return false;
  }

 private:
  void AddSlow(const Move& m) {
    if (spill_.empty()) spill_.assign(inline_.m, inline_.m + size_);
    spill_.push_back(m);
    ++size_;
  }

  // Left uninitialised: a list is made per search node.
  union Storage {
    Storage() {}
    Move m[kInline];
  };
  int size_ = 0;
  Storage inline_;
  std::vector<Move> spill_;
};

}  // namespace OV
