#pragma once
// Shared reading and writing of the parameter files: a 16-byte signature
// followed by the record's bytes, little-endian, nothing else.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace OV {

static_assert(std::endian::native == std::endian::little,
              "parameter files hold the records' bytes as they are in memory (little-endian)");

constexpr size_t kParamSignatureSize = 16;

// The largest weight magnitude a file may hold. A position sums at most 81
// board and 14 hand weights, in centipawns an int: 95 x 1e5 x 100 stays far
// below INT_MAX, while the defaults reach 30 and learning is held to this
// bound too.
constexpr float kMaxParamWeight = 1.0e5f;

// Why a parameter file was refused.
enum class ParamFileFault {
  kNone,
  kCannotOpen,  // missing or not readable; error holds errno
  kNotASet,     // the signature is not the record's
  kShort,       // fewer bytes than the record
  kLong,        // more bytes than the record
  kNotFinite,   // a weight or coefficient is NaN or infinite
  kOutOfRange,  // a weight beyond kMaxParamWeight
};

struct ParamFileStatus {
  ParamFileFault fault = ParamFileFault::kNone;
  int error = 0;               // errno when the file could not be opened
  std::uint64_t size = 0;      // the file's length in bytes, when opened
  std::uint64_t expected = 0;  // the record's length in bytes
};

// The reason in words, for a log line or an "info string" (ASCII).
std::string ParamFileProblemText(const ParamFileStatus& status);

// The weights of a table are finite and within kMaxParamWeight; the fault
// otherwise.
ParamFileFault CheckWeights(const float* weights, size_t count);

namespace zzz_ {

// Checks a body read whole; kNone when its values may be used.
using ParamBodyCheck = ParamFileFault (*)(const void* body);

// Opens the file for reading and takes it only when it is exactly the
// record: all 16 signature bytes, then bodySize bytes and nothing more,
// and check (when given) accepting the values. Only then is body
// overwritten; on any refusal body is untouched and status (when given)
// says why.
bool LoadParamFile(const wchar_t* path, const char* signature, void* body, size_t bodySize, ParamBodyCheck check,
                   ParamFileStatus* status);
// As LoadParamFile, but read straight into body, which a refusal leaves
// holding whatever was read: for a new record that is then dropped, so
// that the file's bytes are not copied twice.
bool ReadParamFile(const wchar_t* path, const char* signature, void* body, size_t bodySize, ParamBodyCheck check,
                   ParamFileStatus* status);

// Writes the whole record (signature included) to a temporary file beside
// path and renames it over path, so that a reader never sees a shortened
// file and a failed save leaves the old file as it was. True only when
// every byte was written and the rename succeeded.
bool SaveParamFile(const wchar_t* path, const void* record, size_t size);

}  // namespace zzz_
}  // namespace OV
