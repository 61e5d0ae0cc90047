/*
 * Fills, names, loads and saves the fixed-size AI parameter record. The struct is its own file
 * image: Save passes all of it, while Load passes only the part behind the signature, with
 * CheckBody to vet it. Names enter through CopyName and leave through ReadName.
 */
#include "shogi/OV_AI_Param.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace OV {

namespace {

bool CopyName(char (&field)[AI_Param::kNameSize], std::string_view name) {
  if (name.size() >= AI_Param::kNameSize) return false;
  // The name must not view this same field, as EvaluationName's result does: the clearing would
  // wipe it before the copy.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), name.size());
  return true;
}

std::string_view ReadName(const char (&field)[AI_Param::kNameSize]) {
  return std::string_view(field, strnlen(field, sizeof field));
}

}  // namespace

AI_Param::AI_Param(float margin, float weight, int maxCount, int maxSims, int thinkMs, std::string_view evaluation,
                   int threads) {
  std::memcpy(signature, kSignature, sizeof signature);
  selectMargin = margin;
  selectWeight = weight;
  selectMaxCount = maxCount;
  maxSimulations = maxSims;
  maxThinkMs = thinkMs;
  // Cleared first because SetEvaluationName leaves the field untouched when it refuses a name; an
  // overlong one then reads back as empty.
  std::memset(evaluationName, 0, sizeof evaluationName);
  std::memset(searchNames, 0, sizeof searchNames);
  SetEvaluationName(evaluation);
  threadCount = threads;
}

bool AI_Param::SetEvaluationName(std::string_view name) { return CopyName(evaluationName, name); }

bool AI_Param::SetSearchName(int thread, std::string_view name) {
  if (thread < 0 || thread >= kMaxThreads) return false;
  return CopyName(searchNames[thread], name);
}

std::string_view AI_Param::EvaluationName() const { return ReadName(evaluationName); }

std::string_view AI_Param::SearchName(int thread) const {
  if (thread < 0 || thread >= kMaxThreads) return {};
  return ReadName(searchNames[thread]);
}

namespace {

// The selection values as a body read from a file holds them.
ParamFileFault CheckBody(const void* body) {
  const char* bytes = static_cast<const char*>(body);
  // Offsets count from the record's start, the body from behind the signature: selectMargin at 16
  // is read from body byte 0, selectWeight at 20 from byte 4.
  for (const size_t at : {offsetof(AI_Param, selectMargin), offsetof(AI_Param, selectWeight)}) {
    float v;
    std::memcpy(&v, bytes + (at - kParamSignatureSize), sizeof v);
    if (!std::isfinite(v)) return ParamFileFault::kNotFinite;
  }
  return ParamFileFault::kNone;
}

}  // namespace

bool AI_Param::Load(const wchar_t* path, ParamFileStatus* status) {
  return zzz_::LoadParamFile(path, kSignature, reinterpret_cast<char*>(this) + kParamSignatureSize,
                             sizeof(*this) - kParamSignatureSize, CheckBody, status);
}

bool AI_Param::Save(const wchar_t* path) const { return zzz_::SaveParamFile(path, this, sizeof(*this)); }

}  // namespace OV
