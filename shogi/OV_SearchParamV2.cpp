/*
 * Builds, checks and stores the search settings as one fixed record whose memory layout is also
 * its file layout. Save hands over the whole object, signature included, while Load passes the
 * expected signature separately and offers only the bytes behind it as the target.
 */
#include "shogi/OV_SearchParamV2.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace OV {

SearchParamV2::SearchParamV2(int mode, float weight, float priority, int initial, int quiescence, int research) {
  std::memcpy(signature, kSignature, sizeof signature);
  searchMode = mode;
  // The gaps are part of what Save writes, so they get a defined value.
  reserved0 = 0;
  weightCoefficient = static_cast<double>(weight);
  priorityCorrection = static_cast<double>(priority);
  initialDepth = initial;
  quiescenceDepth = quiescence;
  researchDepth = research;
  reserved1 = 0;
}

namespace {

// The coefficients as a body read from a file holds them.
ParamFileFault CheckBody(const void* body) {
  const char* bytes = static_cast<const char*>(body);
  for (const size_t at : {offsetof(SearchParamV2, weightCoefficient), offsetof(SearchParamV2, priorityCorrection)}) {
    double v;
    // The body starts after the 16-byte signature, so offsets 24 and 32 become 8 and 16. Copying
    // avoids relying on the buffer's alignment.
    std::memcpy(&v, bytes + (at - kParamSignatureSize), sizeof v);
    if (!std::isfinite(v)) return ParamFileFault::kNotFinite;
  }
  return ParamFileFault::kNone;
}

}  // namespace

bool SearchParamV2::Load(const wchar_t* path, ParamFileStatus* status) {
  return zzz_::LoadParamFile(path, kSignature, reinterpret_cast<char*>(this) + kParamSignatureSize,
                             sizeof(*this) - kParamSignatureSize, CheckBody, status);
}

bool SearchParamV2::Save(const wchar_t* path) const { return zzz_::SaveParamFile(path, this, sizeof(*this)); }

}  // namespace OV
