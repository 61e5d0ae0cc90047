#include "platform/dialogs.h"

#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/testing.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex gLock;
pel::MessageBoxResponder gMessageBox;
pel::FileDialogResponder gFileDialog;

void Note(const char* what, LPCWSTR text) {
  std::string line = std::string("dialog: no responder for ") + what + " \"";
  line += pel::Utf16ToUtf8(text != nullptr ? text : L"");
  line += "\", cancelled\n";
  OutputDebugStringA(line.c_str());
}

BOOL FileDialog(bool save, LPOPENFILENAMEW ofn) {
  if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return FALSE;
  pel::FileDialogResponder responder;
  {
    std::lock_guard<std::mutex> guard(gLock);
    responder = gFileDialog;
  }
  if (!responder) {
    Note(save ? "save dialog" : "open dialog", ofn->lpstrTitle);
    return FALSE;
  }
  std::wstring path;
  if (!responder(save, *ofn, path)) return FALSE;
  // The buffer holds the path and its terminator, or nothing is written.
  if (path.empty() || path.size() + 1 > ofn->nMaxFile) return FALSE;
  path.copy(ofn->lpstrFile, path.size());
  ofn->lpstrFile[path.size()] = L'\0';
  return TRUE;
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  pel::MessageBoxResponder responder;
  {
    std::lock_guard<std::mutex> guard(gLock);
    responder = gMessageBox;
  }
  if (responder) return responder(owner, text != nullptr ? text : L"", caption != nullptr ? caption : L"", type);
  Note("message box", text);
  return (type & 0x0Fu) == MB_OK ? IDOK : IDCANCEL;
}

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return FileDialog(false, ofn); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return FileDialog(true, ofn); }

namespace pel {

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard<std::mutex> guard(gLock);
  std::swap(gMessageBox, responder);
  return responder;
}

FileDialogResponder SetFileDialogResponder(FileDialogResponder responder) {
  std::lock_guard<std::mutex> guard(gLock);
  std::swap(gFileDialog, responder);
  return responder;
}

}  // namespace pel
