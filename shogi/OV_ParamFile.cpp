#include "shogi/OV_ParamFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/VTR_Core_FileStream.h"
#include "platform/kernel.h"

namespace OV::zzz_ {

namespace {

constexpr unsigned kReadBinary = VTR::Core::FileStream::kRead | VTR::Core::FileStream::kBinary;  // 17
constexpr unsigned kWriteBinaryCreatingFolders =
    VTR::Core::FileStream::kWrite | VTR::Core::FileStream::kBinary | VTR::Core::FileStream::kCreateFolders;  // 274
constexpr int kShareAll = _SH_DENYNO;  // 64: the engine may read while Pelmora writes

// A file stream that can push its buffered bytes to the file and say
// whether that worked, so that a full disk is not taken for success.
class WritingStream : public VTR::Core::FileStream {
 public:
  using FileStream::FileStream;
  bool Flush() const { return File() != nullptr && std::fflush(File()) == 0; }
};

}  // namespace

bool LoadParamFile(const wchar_t* path, const char* signature, void* body, size_t bodySize) {
  if (!path) return false;
  try {
    VTR::Core::FileStream file(path, kReadBinary, kShareAll);
    char head[kParamSignatureSize];
    if (file.Read(head, sizeof head) != static_cast<int64_t>(sizeof head) ||
        std::memcmp(head, signature, sizeof head) != 0) {
      file.Close();
      return false;
    }
    const int64_t got = file.Read(body, bodySize);
    file.Close();
    return got > 0;
  } catch (...) {
    return false;
  }
}

bool SaveParamFile(const wchar_t* path, const void* record, size_t size) {
  if (!path || !*path) return false;
  const std::wstring target(path);
  const std::wstring temp = target + L".tmp";
  bool ok = false;
  try {
    WritingStream file(temp.c_str(), kWriteBinaryCreatingFolders, kShareAll);
    ok = file.Write(record, size) == static_cast<int64_t>(size) && file.Flush();
    file.Close();
  } catch (...) {
    return false;  // nothing was created
  }
  if (!ok || !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    _wremove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace OV::zzz_
