#pragma once
// How one search thread searches (.ovsp files, 56 bytes).

#include <cstddef>
#include <cstdint>

#include "shogi/OV_ParamFile.h"

namespace OV {

struct SearchParamV2 {
  static constexpr char kSignature[16] = "PEL_SchParam2.0";

  static constexpr int kDefaultMode = 0;
  static constexpr float kDefaultWeightCoefficient = 2.0f;
  static constexpr float kDefaultPriorityCorrection = 0.75f;
  static constexpr int kDefaultInitialDepth = 3;
  static constexpr int kDefaultQuiescenceDepth = 5;
  static constexpr int kDefaultResearchDepth = 1;

  char signature[16];
  int32_t searchMode;  // 0 full-width search (全幅探索); any other value simulation (シミュレーション)
  int32_t reserved0;   // alignment gap, never read
  double weightCoefficient;   // 重み係数: weight multiplier per 1.0 of evaluation difference
  double priorityCorrection;  // 優先度補正: 0.1 .. 1.0, 1.0 switches it off
  int32_t initialDepth;       // 初期探索深度
  int32_t quiescenceDepth;    // 静止探索最大深度, 0 switches it off
  int32_t researchDepth;      // 再探索加算深度
  int32_t reserved1;          // alignment gap, never read

  // The floats are widened, so the defaults hold exactly 2.0 and 0.75.
  SearchParamV2(int mode = kDefaultMode, float weight = kDefaultWeightCoefficient,
                float priority = kDefaultPriorityCorrection, int initial = kDefaultInitialDepth,
                int quiescence = kDefaultQuiescenceDepth, int research = kDefaultResearchDepth);

  bool IsSimulation() const { return searchMode != 0; }

  // Takes the file only when it is exactly one record with finite
  // coefficients; otherwise false, the record unchanged and status (when
  // given) saying why.
  bool Load(const wchar_t* path, ParamFileStatus* status = nullptr);
  bool Save(const wchar_t* path) const;
};

static_assert(sizeof(SearchParamV2) == 56);
static_assert(offsetof(SearchParamV2, searchMode) == 16);
static_assert(offsetof(SearchParamV2, weightCoefficient) == 24);
static_assert(offsetof(SearchParamV2, priorityCorrection) == 32);
static_assert(offsetof(SearchParamV2, initialDepth) == 40);
static_assert(offsetof(SearchParamV2, quiescenceDepth) == 44);
static_assert(offsetof(SearchParamV2, researchDepth) == 48);
static_assert(offsetof(SearchParamV2, reserved1) == 52);

}  // namespace OV
