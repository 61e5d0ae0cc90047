/*
 * Fills one OPENFILENAMEW for both the open and the save dialog and returns the dialog's own
 * result.
 */
#include "win/VTR_WIN_FileDialog.h"

#include "platform/dialogs.h"
#include "platform/user.h"

#include <cstdint>

namespace VTR::WIN {

namespace {

int Run(bool save, HWND owner, wchar_t* path, std::size_t capacity, const wchar_t* filter) {
  // A missing buffer gives 0, the same answer as a cancelled dialog.
  if (path == nullptr || capacity == 0) return 0;
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = owner != nullptr ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)) : nullptr;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 0;
  // The buffer is input too: its text is the first file name shown, so the caller must set it, at
  // least to an empty text.
  ofn.lpstrFile = path;
  // Counted in characters, not bytes, and capped because the field has 32 bits.
  ofn.nMaxFile = capacity > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(capacity);
  // A save must be able to name a new file.
  ofn.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  ofn.lpstrDefExt = L"*";
  return save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
}

}  // namespace

int OpenFileDialog(HWND owner, wchar_t* path, std::size_t capacity, const wchar_t* filter) {
  return Run(false, owner, path, capacity, filter);
}

int SaveFileDialog(HWND owner, wchar_t* path, std::size_t capacity, const wchar_t* filter) {
  return Run(true, owner, path, capacity, filter);
}

}  // namespace VTR::WIN
