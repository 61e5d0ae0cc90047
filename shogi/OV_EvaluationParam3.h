#pragma once
// The evaluation weights (.ovep files, 13,437,072 bytes).
//
// The record is 13 MB: make it on the heap (Create), never on a stack.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/VTR_Core_Point.h"
#include "shogi/OV_ParamFile.h"

namespace OV {

struct EvaluationParam3 {
  static constexpr char kSignature[16] = "PEL_EvaParam3.0";

  static constexpr int kHandKinds = 8;                                    // hand kind 0..7 (0 unused)
  static constexpr int kCountClasses = 4;                                 // 1, 2, 3, 4 or more pieces
  static constexpr int kLevels = 4;                                       // attack levels 0..3 (3 or more)
  static constexpr int kCodes = 32;                                       // piece codes 0..31
  static constexpr size_t kRowFloats = kCodes;                            // 128 bytes
  static constexpr size_t kBlockFloats = kLevels * kLevels * kRowFloats;  // 2048 bytes
  static constexpr size_t kPlaneFloats = 81 * kBlockFloats;               // 81 * 2048 bytes
  static constexpr size_t kTableFloats = 81 * kPlaneFloats;               // 3,359,232

  // Base value per hand kind and factor per count class of the defaults.
  static constexpr float kHandBase[kHandKinds] = {0.0f, 1.0f, 2.65f, 2.95f, 4.25f, 5.1f, 6.55f, 7.35f};
  static constexpr float kCountFactor[kCountClasses] = {1.0f, 1.8f, 2.6f, 3.4f};
  // Piece values of the defaults, by piece value index.
  static constexpr float kPieceValue[16] = {0.0f, 1.0f, 2.65f, 2.95f, 6.1f, 4.25f,  5.6f,  5.85f,
                                            5.7f, 5.1f, 6.55f, 7.35f, 9.5f, 10.85f, 30.0f, 0.0f};

  char signature[16];
  // [hand kind][count class]: the weight of holding count class + 1 pieces.
  float handWeights[kHandKinds][kCountClasses];
  // [king square][square][level b][level a][piece code]; squares as y*9 + x.
  float positionWeights[81][81][kLevels][kLevels][kCodes];

  // The default weights.
  EvaluationParam3();

  // Records are made on huge pages where the system gives them: in 4 KB
  // pages each new record is some 3,300 page faults.
  static void* operator new(std::size_t size);
  static void operator delete(void* p);

  static std::unique_ptr<EvaluationParam3> Create() { return std::make_unique<EvaluationParam3>(); }
  std::unique_ptr<EvaluationParam3> Clone() const { return std::make_unique<EvaluationParam3>(*this); }

  // Count class of a count of pieces in hand (-1 for none).
  static int CountClass(int count) { return count <= 0 ? -1 : (count >= 4 ? 3 : count - 1); }

  float* Table() { return &positionWeights[0][0][0][0][0]; }
  const float* Table() const { return &positionWeights[0][0][0][0][0]; }

  // Addresses within the table, for reading and writing weights in place.
  static float* KingPlane(float* table, VTR::Core::Point2<int> king) {
    return table + static_cast<size_t>(king.y * 9 + king.x) * kPlaneFloats;
  }
  static float* SquareBlock(float* plane, VTR::Core::Point2<int> square) {
    return plane + static_cast<size_t>(square.y * 9 + square.x) * kBlockFloats;
  }
  static float* AttackRow(float* block, int a, int b) {
    return block + static_cast<size_t>(b) * kLevels * kRowFloats + static_cast<size_t>(a) * kRowFloats;
  }
  // Codes are 0..31; larger values wrap into the row instead of leaving it.
  static float* PieceSlot(float* row, int code) { return row + (static_cast<unsigned>(code) & 31u); }

  float& Value(int code, int a, int b, VTR::Core::Point2<int> square, VTR::Core::Point2<int> king) {
    return *PieceSlot(AttackRow(SquareBlock(KingPlane(Table(), king), square), a, b), code);
  }
  float Value(int code, int a, int b, VTR::Core::Point2<int> square, VTR::Core::Point2<int> king) const {
    return const_cast<EvaluationParam3*>(this)->Value(code, a, b, square, king);
  }

  // Takes the file only when it is exactly one record whose weights are
  // all finite and within kMaxParamWeight; otherwise false, the record
  // unchanged and status (when given) saying why.
  bool Load(const wchar_t* path, ParamFileStatus* status = nullptr);
  // A new record read from the file, null when Load would refuse it; no
  // defaults are made first, only to be overwritten.
  static std::unique_ptr<EvaluationParam3> LoadNew(const wchar_t* path, ParamFileStatus* status = nullptr);
  bool Save(const wchar_t* path) const;

 private:
  // The signature only; the weights are read over next.
  struct Unfilled {};
  explicit EvaluationParam3(Unfilled);
};

static_assert(sizeof(EvaluationParam3) == 13437072);
static_assert(offsetof(EvaluationParam3, handWeights) == 16);
static_assert(offsetof(EvaluationParam3, positionWeights) == 144);
static_assert(sizeof(EvaluationParam3::positionWeights) == 13436928);

}  // namespace OV
