#include "shogi/OV_EvaluationParam3.h"

#include <cstring>

#include "shogi/OV_Piece.h"

namespace OV {

EvaluationParam3::EvaluationParam3() {
  std::memcpy(signature, kSignature, sizeof signature);
  for (int k = 0; k < kHandKinds; ++k)
    for (int c = 0; c < kCountClasses; ++c) handWeights[k][c] = kHandBase[k] * kCountFactor[c];

  // Every row holds the same 32 values: + for the first player's pieces,
  // - for everything else (the empty codes thus hold -0.0).
  float row[kCodes];
  for (int p = 0; p < kCodes; ++p) {
    const float v = kPieceValue[PieceValueIndex(p)];
    row[p] = IsFirstPlayerPiece(p) ? v : -v;
  }
  float* t = Table();
  for (size_t i = 0; i < kTableFloats; i += kRowFloats) std::memcpy(t + i, row, sizeof row);
}

EvaluationParam3::EvaluationParam3(Unfilled) { std::memcpy(signature, kSignature, sizeof signature); }

bool EvaluationParam3::Load(const wchar_t* path) {
  return zzz_::LoadParamFile(path, kSignature, reinterpret_cast<char*>(this) + kParamSignatureSize,
                             sizeof(*this) - kParamSignatureSize);
}

std::unique_ptr<EvaluationParam3> EvaluationParam3::LoadNew(const wchar_t* path) {
  std::unique_ptr<EvaluationParam3> record;
  const bool loaded =
      zzz_::LoadParamFileInto(path, kSignature, sizeof(EvaluationParam3) - kParamSignatureSize, [&record](bool whole) {
        record.reset(whole ? new EvaluationParam3(Unfilled{}) : new EvaluationParam3());
        return reinterpret_cast<char*>(record.get()) + kParamSignatureSize;
      });
  if (!loaded) record.reset();
  return record;
}

bool EvaluationParam3::Save(const wchar_t* path) const { return zzz_::SaveParamFile(path, this, sizeof(*this)); }

}  // namespace OV
