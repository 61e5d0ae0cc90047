#include "core/VTR_Core_EngineText.h"

#include <vector>

#include "core/VTR_Core_Exception.h"
#include "platform/crt.h"

namespace VTR::Core {

std::wstring GetFolderOfPath(const std::wstring& path) {
  const size_t at = path.find_last_of(L"\\/");
  if (at == std::wstring::npos) {
    return std::wstring();
  }
  return path.substr(0, at + 1);
}

std::wstring NarrowToWide(const char* text) {
  if (!text || !*text) {
    return std::wstring();
  }
  size_t needed = 0;
  errno_t err = mbstowcs_s(&needed, nullptr, 0, text, _TRUNCATE);
  if (err != 0 || needed == 0) {
    throw VTR_CORE_EXCEPTION_CODE(static_cast<std::uint64_t>(err ? err : EILSEQ), "narrow text cannot be converted\n");
  }
  std::vector<wchar_t> buffer(needed);
  size_t done = 0;
  err = mbstowcs_s(&done, buffer.data(), buffer.size(), text, _TRUNCATE);
  if (err != 0) {
    throw VTR_CORE_EXCEPTION_CODE(static_cast<std::uint64_t>(err), "narrow text cannot be converted\n");
  }
  return std::wstring(buffer.data());
}

void AppendWide(std::wstring& s, const wchar_t* text) {
  if (text) {
    s += text;
  }
}

}  // namespace VTR::Core
