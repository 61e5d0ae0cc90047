#include "shogi/OV_SearchParamV2.h"

#include <cstring>

namespace OV {

SearchParamV2::SearchParamV2(int mode, float weight, float priority, int initial, int quiescence, int research) {
  std::memcpy(signature, kSignature, sizeof signature);
  searchMode = mode;
  reserved0 = 0;
  weightCoefficient = static_cast<double>(weight);
  priorityCorrection = static_cast<double>(priority);
  initialDepth = initial;
  quiescenceDepth = quiescence;
  researchDepth = research;
  reserved1 = 0;
}

bool SearchParamV2::Load(const wchar_t* path) {
  return zzz_::LoadParamFile(path, kSignature, reinterpret_cast<char*>(this) + kParamSignatureSize,
                             sizeof(*this) - kParamSignatureSize);
}

bool SearchParamV2::Save(const wchar_t* path) const { return zzz_::SaveParamFile(path, this, sizeof(*this)); }

}  // namespace OV
