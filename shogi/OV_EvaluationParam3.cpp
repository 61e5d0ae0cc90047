/*
 * Builds the default evaluation weights and moves the record between memory and its file. Create,
 * Clone and LoadNew all allocate through the class's operator new, which asks for large pages.
 * Load reads into an existing record, LoadNew into a fresh one whose weights are still unset; both
 * have CheckBody test every weight.
 */
#include "shogi/OV_EvaluationParam3.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/kernel.h"
#include "shogi/OV_Piece.h"

namespace OV {

EvaluationParam3::EvaluationParam3() {
  std::memcpy(signature, kSignature, sizeof signature);
  // Three pieces of kind 2, for example, weigh 2.65 * 2.6 = 6.89.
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

namespace {

constexpr size_t kBodyBytes = sizeof(EvaluationParam3) - kParamSignatureSize;
// Pins the hand weights and the table back to back behind the signature, so that CheckBody can run
// over the body as a single float array.
static_assert(offsetof(EvaluationParam3, handWeights) == kParamSignatureSize &&
                  offsetof(EvaluationParam3, positionWeights) == kParamSignatureSize + sizeof(float) * 32 &&
                  kBodyBytes % sizeof(float) == 0,
              "the body is nothing but weights");

// Every float after the signature is a weight.
ParamFileFault CheckBody(const void* body) {
  return CheckWeights(static_cast<const float*>(body), kBodyBytes / sizeof(float));
}

}  // namespace

bool EvaluationParam3::Load(const wchar_t* path, ParamFileStatus* status) {
  return zzz_::LoadParamFile(path, kSignature, reinterpret_cast<char*>(this) + kParamSignatureSize, kBodyBytes,
                             CheckBody, status);
}

void* EvaluationParam3::operator new(std::size_t size) {
  constexpr std::size_t kHugePage = 2u << 20;
  // aligned_alloc wants a size that is a multiple of the alignment: 13,437,072 bytes round up to 7
  // pages of 2 MB, 14,680,064 bytes.
  const std::size_t whole = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, whole);
  if (p == nullptr) throw std::bad_alloc();
  // Only advice: without huge pages the record is made as any other.
  pel::AdviseLargePages(p, whole);
  return p;
}

// Must stay std::free, the counterpart of the aligned_alloc in operator new.
void EvaluationParam3::operator delete(void* p) { std::free(p); }

EvaluationParam3::EvaluationParam3(Unfilled) { std::memcpy(signature, kSignature, sizeof signature); }

std::unique_ptr<EvaluationParam3> EvaluationParam3::LoadNew(const wchar_t* path, ParamFileStatus* status) {
  // Plain new, because make_unique cannot reach the private constructor. A failed read drops the
  // record, so its unset weights do not get out.
  std::unique_ptr<EvaluationParam3> record(new EvaluationParam3(Unfilled{}));
  if (!zzz_::ReadParamFile(path, kSignature, reinterpret_cast<char*>(record.get()) + kParamSignatureSize, kBodyBytes,
                           CheckBody, status))
    record.reset();
  return record;
}

bool EvaluationParam3::Save(const wchar_t* path) const { return zzz_::SaveParamFile(path, this, sizeof(*this)); }

}  // namespace OV
