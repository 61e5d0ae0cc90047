#include "shogi/OV_ParamFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/VTR_Core_FileStream.h"
#include "platform/kernel.h"

namespace OV::zzz_ {

namespace {

constexpr unsigned kReadBinary = VTR::Core::FileStream::kRead | VTR::Core::FileStream::kBinary;  // 17
constexpr int kShareAll = _SH_DENYNO;  // 64: the engine may read while Pelmora writes

}  // namespace

bool LoadParamFile(const wchar_t* path, const char* signature, void* body, size_t bodySize) {
  return LoadParamFileInto(path, signature, bodySize, [body](bool) { return body; });
}

bool LoadParamFileInto(const wchar_t* path, const char* signature, size_t bodySize,
                       const std::function<void*(bool whole)>& makeBody) {
  if (!path) return false;
  try {
    VTR::Core::FileStream file(path, kReadBinary, kShareAll);
    char head[kParamSignatureSize];
    if (file.Read(head, sizeof head) != static_cast<int64_t>(sizeof head) ||
        std::memcmp(head, signature, sizeof head) != 0) {
      file.Close();
      return false;
    }
    void* body = makeBody(file.Size() >= kParamSignatureSize + bodySize);
    const int64_t got = body ? file.Read(body, bodySize) : 0;
    file.Close();
    return got > 0;
  } catch (...) {
    return false;
  }
}

bool SaveParamFile(const wchar_t* path, const void* record, size_t size) {
  return VTR::Core::SaveFileReplacing(path, record, size, true);
}

}  // namespace OV::zzz_
