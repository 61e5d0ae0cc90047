/*
 * Both helpers work on plain std::wstring values; the folder of "a\b/c.txt", for example, comes
 * out as "a\b/".
 */
#include "core/VTR_Core_EngineText.h"

namespace VTR::Core {

std::wstring GetFolderOfPath(const std::wstring& path) {
  const size_t at = path.find_last_of(L"\\/");
  if (at == std::wstring::npos) {
    return std::wstring();
  }
  return path.substr(0, at + 1);
}

void AppendWide(std::wstring& s, const wchar_t* text) {
  if (text) {
    s += text;
  }
}

}  // namespace VTR::Core
