#include "platform/dialogs.h"

#include "platform/crt.h"
#include "platform/dialogs/zenity.h"
#include "platform/kernel.h"
#include "platform/testing.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex gLock;
pel::MessageBoxResponder gMessageBox;
pel::FileDialogResponder gFileDialog;

void Note(const char* what, LPCWSTR text, const std::string& why) {
  std::string line = std::string("dialog: ") + what + " \"";
  line += pel::Utf16ToUtf8(text != nullptr ? text : L"");
  line += "\" not shown (" + why + "), default answer\n";
  OutputDebugStringA(line.c_str());
}

std::string Utf8(LPCWSTR text) { return pel::Utf16ToUtf8(text != nullptr ? text : L""); }

// "desc\0*.a;*.b\0...\0\0" as zenity's "desc | *.a *.b".
std::vector<std::string> FilterArgs(LPCWSTR filter) {
  std::vector<std::string> args;
  while (filter != nullptr && *filter != 0) {
    std::wstring desc = filter;
    filter += desc.size() + 1;
    if (*filter == 0) break;
    std::wstring pattern = filter;
    filter += pattern.size() + 1;
    for (auto& c : pattern)
      if (c == L';') c = L' ';
    // '|' separates name and patterns for zenity: keep it out of the name.
    for (auto& c : desc)
      if (c == L'|') c = L'/';
    args.push_back("--file-filter=" + pel::Utf16ToUtf8(desc) + " | " + pel::Utf16ToUtf8(pattern));
  }
  return args;
}

struct Button {
  const char* label;
  int id;
};

int ZenityMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  static const Button kOk{"OK", IDOK}, kCancel{"キャンセル", IDCANCEL}, kYes{"はい", IDYES}, kNo{"いいえ", IDNO},
      kAbort{"中止", IDABORT}, kRetry{"再試行", IDRETRY}, kIgnore{"無視", IDIGNORE};
  std::vector<Button> buttons;
  int fallback = IDCANCEL;
  switch (type & 0x0Fu) {
    case MB_OK:
      buttons = {kOk};
      fallback = IDOK;
      break;
    case MB_OKCANCEL:
      buttons = {kOk, kCancel};
      break;
    case MB_ABORTRETRYIGNORE:
      // No cancel here: an unanswered box stops what it asked about, as its
      // first (default) button does.
      buttons = {kAbort, kRetry, kIgnore};
      fallback = IDABORT;
      break;
    case MB_YESNOCANCEL:
      buttons = {kYes, kNo, kCancel};
      break;
    case MB_YESNO:
      buttons = {kYes, kNo};
      break;
    case MB_RETRYCANCEL:
      buttons = {kRetry, kCancel};
      break;
    default:
      OutputDebugStringA("MessageBoxW: unsupported button set\n");
      return 0;
  }
  const UINT icon = type & 0xF0u;
  std::vector<std::string> args{"--question", "--no-markup", "--title=" + Utf8(caption), "--text=" + Utf8(text)};
  if (buttons.size() == 1) {
    args[0] = icon == MB_ICONERROR ? "--error" : icon == MB_ICONWARNING ? "--warning" : "--info";
    args.push_back(std::string("--ok-label=") + buttons[0].label);
  } else {
    // Only the question box takes --switch (the others ignore it and show
    // their own OK): the icon is named instead. One exact label per button;
    // the first is the default (Return).
    const char* iconName = icon == MB_ICONERROR         ? "dialog-error"
                           : icon == MB_ICONWARNING     ? "dialog-warning"
                           : icon == MB_ICONINFORMATION ? "dialog-information"
                                                        : "dialog-question";
    args.push_back(std::string("--icon-name=") + iconName);
    args.push_back("--switch");
    for (const auto& b : buttons) args.push_back(std::string("--extra-button=") + b.label);
  }
  const auto r = pel::zzz_::RunZenity(owner, args);
  if (!r.ran) {
    Note("message box", text, r.failure);
    return fallback;
  }
  if (buttons.size() == 1) return IDOK;
  for (const auto& b : buttons)
    if (r.output == b.label) return b.id;
  return fallback;  // closed without a choice
}

bool ZenityFileDialog(bool save, const OPENFILENAMEW& ofn, std::wstring& path) {
  std::vector<std::string> args{"--file-selection"};
  if (save) {
    args.push_back("--save");
    if ((ofn.Flags & OFN_OVERWRITEPROMPT) != 0) args.push_back("--confirm-overwrite");
  }
  if (ofn.lpstrTitle != nullptr) args.push_back("--title=" + Utf8(ofn.lpstrTitle));
  std::wstring start = ofn.lpstrFile != nullptr ? ofn.lpstrFile : L"";
  if (start.empty() && ofn.lpstrInitialDir != nullptr) start = std::wstring(ofn.lpstrInitialDir) + L"/";
  if (!start.empty()) args.push_back("--filename=" + pel::Utf16ToUtf8(start));
  for (auto& f : FilterArgs(ofn.lpstrFilter)) args.push_back(f);
  const auto r = pel::zzz_::RunZenity(ofn.hwndOwner, args);
  if (!r.ran) {
    Note(save ? "save dialog" : "open dialog", ofn.lpstrTitle, r.failure);
    return false;
  }
  if (r.exitCode != 0 || r.output.empty()) return false;
  path = pel::Utf8ToUtf16(r.output);
  return true;
}

BOOL FileDialog(bool save, LPOPENFILENAMEW ofn) {
  if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return FALSE;
  pel::FileDialogResponder responder;
  {
    std::lock_guard<std::mutex> guard(gLock);
    responder = gFileDialog;
  }
  std::wstring path;
  if (responder ? !responder(save, *ofn, path) : !ZenityFileDialog(save, *ofn, path)) return FALSE;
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
  return ZenityMessageBox(owner, text, caption, type);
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
