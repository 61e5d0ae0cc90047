/*
 * Reads fixed-size parameter records from disk, refuses those that do not fit, and puts the reason
 * into words. Both loads run through ReadChecked, which tests signature, length and values in that
 * order and records the first fault in the status. They differ only in where the body lands: a
 * temporary buffer copied over on success, or the caller's memory directly. Saving hands the
 * finished record to the core library's replacing write.
 */
#include "shogi/OV_ParamFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/VTR_Core_FileStream.h"
#include "platform/kernel.h"

namespace OV {

namespace {

constexpr unsigned kReadBinary = VTR::Core::FileStream::kRead | VTR::Core::FileStream::kBinary;  // 17
constexpr int kShareAll = _SH_DENYNO;  // 64: the engine may read while Pelmora writes

}  // namespace

std::string ParamFileProblemText(const ParamFileStatus& status) {
  const std::string sizes = std::to_string(status.size) + " bytes where a set has " + std::to_string(status.expected);
  switch (status.fault) {
    case ParamFileFault::kNone:
      return "read";
    case ParamFileFault::kCannotOpen:
      // The error is 0 for a null path or a caught exception, so no errno text is added then.
      return status.error != 0 ? std::string("cannot be opened (") + std::strerror(status.error) + ")"
                               : std::string("cannot be opened");
    case ParamFileFault::kNotASet:
      return "is not a parameter set of this kind (signature differs)";
    case ParamFileFault::kShort:
      return "is cut short (" + sizes + ")";
    case ParamFileFault::kLong:
      return "is too long (" + sizes + ")";
    case ParamFileFault::kNotFinite:
      return "holds values that are not finite numbers";
    case ParamFileFault::kOutOfRange:
      return "holds weights beyond +-100000";
  }
  return "cannot be read";
}

ParamFileFault CheckWeights(const float* weights, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // NaN compares false with everything and would slip through the range test below, so
    // finiteness is tested first.
    if (!std::isfinite(weights[i])) return ParamFileFault::kNotFinite;
    if (std::fabs(weights[i]) > kMaxParamWeight) return ParamFileFault::kOutOfRange;
  }
  return ParamFileFault::kNone;
}

namespace zzz_ {

namespace {

// The checks of both loads; the bytes go where target says once the file's
// length is right.
template <class Target>
bool ReadChecked(const wchar_t* path, const char* signature, size_t bodySize, ParamBodyCheck check,
                 ParamFileStatus* status, Target target) {
  ParamFileStatus local;
  // Callers may pass no status; the local one then takes the writes. Resetting it clears the
  // result of an earlier load.
  ParamFileStatus& s = status ? *status : local;
  s = ParamFileStatus{};
  s.expected = kParamSignatureSize + bodySize;
  const auto refuse = [&s](ParamFileFault fault) {
    s.fault = fault;
    return false;
  };
  if (!path) return refuse(ParamFileFault::kCannotOpen);
  try {
    VTR::Core::FileStream file;
    errno = 0;
    if (!file.Open(path, kReadBinary, kShareAll)) {
      s.error = errno;
      return refuse(ParamFileFault::kCannotOpen);
    }
    s.size = file.Size();
    char head[kParamSignatureSize] = {};
    const int64_t headRead = file.Read(head, sizeof head);
    const size_t present = headRead > 0 ? static_cast<size_t>(headRead) : 0;
    // Only the bytes present are compared, so an empty file or a matching 10-byte stub counts as
    // short, while a differing one is not a set.
    if (std::memcmp(head, signature, present) != 0) return refuse(ParamFileFault::kNotASet);
    if (present < sizeof head || s.size < s.expected) return refuse(ParamFileFault::kShort);
    if (s.size > s.expected) return refuse(ParamFileFault::kLong);
    // Asked for only now, so a file of the wrong length never causes a buffer to be allocated.
    void* body = target();
    const int64_t got = file.Read(body, bodySize);
    if (got != static_cast<int64_t>(bodySize)) return refuse(ParamFileFault::kShort);
    // The size was taken before reading; one more byte here means that the file has grown since.
    char extra = 0;
    if (file.Read(&extra, 1) > 0) return refuse(ParamFileFault::kLong);
    file.Close();
    if (check) {
      const ParamFileFault fault = check(body);
      if (fault != ParamFileFault::kNone) return refuse(fault);
    }
    return true;
  } catch (...) {
    // Exceptions from the stream, the target's allocation or the check end here as a refusal, with
    // any size already noted kept.
    return refuse(ParamFileFault::kCannotOpen);
  }
}

}  // namespace

bool LoadParamFile(const wchar_t* path, const char* signature, void* body, size_t bodySize, ParamBodyCheck check,
                   ParamFileStatus* status) {
  // Read aside first: a refused file leaves the record as it was.
  std::vector<char> read;
  // The buffer is sized inside the callback, within ReadChecked's try block, so running out of
  // memory is a refusal too.
  if (!ReadChecked(path, signature, bodySize, check, status, [&read, bodySize] {
        read.resize(bodySize);
        return static_cast<void*>(read.data());
      }))
    return false;
  std::memcpy(body, read.data(), bodySize);
  return true;
}

bool ReadParamFile(const wchar_t* path, const char* signature, void* body, size_t bodySize, ParamBodyCheck check,
                   ParamFileStatus* status) {
  return ReadChecked(path, signature, bodySize, check, status, [body] { return body; });
}

bool SaveParamFile(const wchar_t* path, const void* record, size_t size) {
  return VTR::Core::SaveFileReplacing(path, record, size, true);
}

}  // namespace zzz_
}  // namespace OV
