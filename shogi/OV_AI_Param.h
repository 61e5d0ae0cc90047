#pragma once
// How the AI chooses its move and which parameter sets it uses
// (.ovai files, 1128 bytes).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shogi/OV_ParamFile.h"

namespace OV {

struct AI_Param {
  static constexpr char kSignature[16] = "PEL_AI_Param1.0";
  static constexpr int kNameSize = 64;  // each set name, NUL included
  static constexpr int kMaxThreads = 16;

  static constexpr float kDefaultSelectMargin = 1.0f;
  static constexpr float kDefaultSelectWeight = 5.0f;
  static constexpr int kDefaultSelectMaxCount = 5;
  static constexpr int kDefaultMaxSimulations = 100000;
  static constexpr int kDefaultMaxThinkMs = 10000;
  static constexpr const char* kDefaultEvaluationName = "default";
  static constexpr int kDefaultThreadCount = 1;

  char signature[16];
  float selectMargin;                        // 指し手選択得点幅: candidates within this of the best score
  float selectWeight;                        // 指し手選択重み係数: weight coefficient of the random choice
  int32_t selectMaxCount;                    // 指し手選択最大数
  int32_t maxSimulations;                    // 最大シミュレーション数
  int32_t maxThinkMs;                        // 最大思考時間 in milliseconds
  char evaluationName[kNameSize];            // .ovep set name, NUL-terminated, rest zero
  int32_t threadCount;                       // スレッド数, 1 to 16
  char searchNames[kMaxThreads][kNameSize];  // .ovsp set name per thread; empty slots zero

  // Clears every name field before copying the evaluation-set name in.
  AI_Param(float margin = kDefaultSelectMargin, float weight = kDefaultSelectWeight,
           int maxCount = kDefaultSelectMaxCount, int maxSimulations = kDefaultMaxSimulations,
           int thinkMs = kDefaultMaxThinkMs, std::string_view evaluation = kDefaultEvaluationName,
           int threads = kDefaultThreadCount);

  // Copies a name of at most 63 bytes (and its NUL) into the field, the
  // rest zeroed. A longer name is refused (false, field unchanged): a cut
  // name could name another set.
  bool SetEvaluationName(std::string_view name);
  bool SetSearchName(int thread, std::string_view name);

  // The names as stored, never reading past their field even when a
  // file left no NUL in it.
  std::string_view EvaluationName() const;
  std::string_view SearchName(int thread) const;

  // Takes the file only when it is exactly one record with finite
  // selection values; otherwise false, the record unchanged and status
  // (when given) saying why.
  bool Load(const wchar_t* path, ParamFileStatus* status = nullptr);
  bool Save(const wchar_t* path) const;
};

static_assert(sizeof(AI_Param) == 1128);
static_assert(offsetof(AI_Param, selectMargin) == 16);
static_assert(offsetof(AI_Param, selectWeight) == 20);
static_assert(offsetof(AI_Param, selectMaxCount) == 24);
static_assert(offsetof(AI_Param, maxSimulations) == 28);
static_assert(offsetof(AI_Param, maxThinkMs) == 32);
static_assert(offsetof(AI_Param, evaluationName) == 36);
static_assert(offsetof(AI_Param, threadCount) == 100);
static_assert(offsetof(AI_Param, searchNames) == 104);

}  // namespace OV
