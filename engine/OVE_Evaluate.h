#pragma once
// Static evaluation: one table weight per square (by own king square,
// square, attack classes of both sides and piece) plus hand weights.

#include <cstdint>

#include "engine/OVE_Position.h"

namespace OVE {

// The weight tables as laid out in an evaluation-parameter record: hand
// weights are the 32 floats at record offset 16 ([kind][count class], kind 0
// unused), board weights the floats from offset 144.
struct EvalTables {
  static constexpr int kHandFloats = 32;
  static constexpr int kBoardFloats = 81 * 81 * 4 * 4 * 32;
  static constexpr int kHandOffset = 16;
  static constexpr int kBoardOffset = 144;

  const float* hand = nullptr;
  const float* board = nullptr;

  // The tables inside a record image (its first byte is the signature's).
  static EvalTables FromRecord(const void* record) {
    const auto* bytes = static_cast<const unsigned char*>(record);
    return EvalTables{reinterpret_cast<const float*>(bytes + kHandOffset),
                      reinterpret_cast<const float*>(bytes + kBoardOffset)};
  }

  // Index of W[king][square][opponent class][own class][code].
  static constexpr int BoardIndex(int king, int square, int other, int own, int code) {
    return (((king * 81 + square) * 4 + other) * 4 + own) * 32 + code;
  }
};

// Value of the position for side s (higher is better for s), from its
// attack counts (ComputeAttackMaps).
float Evaluate(const EvalTables& tables, const Position& pos, int s, const uint8_t counts[kAttackMapBytes]);

}  // namespace OVE
