#pragma once
// Shared reading and writing of the parameter files: a 16-byte signature
// followed by the record's bytes, little-endian, nothing else.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace OV {

static_assert(std::endian::native == std::endian::little,
              "parameter files hold the records' bytes as they are in memory (little-endian)");

constexpr size_t kParamSignatureSize = 16;

namespace zzz_ {

// Opens the file for reading, checks all 16 signature bytes, then reads at
// most bodySize bytes straight into body. True when at least one body byte
// was read; a missing file, a short or foreign signature gives false and
// leaves body untouched.
bool LoadParamFile(const wchar_t* path, const char* signature, void* body, size_t bodySize);
// The same, with the body's buffer asked of makeBody once the signature has
// matched; it is told whether the file holds the whole body, so a record
// that the file fills whole need not be given defaults first.
bool LoadParamFileInto(const wchar_t* path, const char* signature, size_t bodySize,
                       const std::function<void*(bool whole)>& makeBody);

// Writes the whole record (signature included) to a temporary file beside
// path and renames it over path, so that a reader never sees a shortened
// file and a failed save leaves the old file as it was. True only when
// every byte was written and the rename succeeded.
bool SaveParamFile(const wchar_t* path, const void* record, size_t size);

}  // namespace zzz_
}  // namespace OV
