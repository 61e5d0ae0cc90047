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

// The titles Windows gives the file dialogs when the program names none.
const wchar_t* FileDialogTitle(bool save, const OPENFILENAMEW& ofn) {
  if (ofn.lpstrTitle != nullptr) return ofn.lpstrTitle;
  return save ? L"名前を付けて保存" : L"開く";
}

struct FilterPair {
  std::wstring description;
  std::wstring patterns;  // "*.a;*.b"
};

// "desc\0*.a;*.b\0...\0\0" as its pairs.
std::vector<FilterPair> FilterPairs(LPCWSTR filter) {
  std::vector<FilterPair> pairs;
  while (filter != nullptr && *filter != 0) {
    FilterPair pair;
    pair.description = filter;
    filter += pair.description.size() + 1;
    if (*filter == 0) break;
    pair.patterns = filter;
    filter += pair.patterns.size() + 1;
    pairs.push_back(pair);
  }
  return pairs;
}

// The filter the dialog opens on, 1-based as nFilterIndex counts: index 0
// (or one past the list) means the first; 0 when there is no filter.
DWORD OpeningFilter(const OPENFILENAMEW& ofn, std::size_t count) {
  if (count == 0) return 0;
  return ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= count ? ofn.nFilterIndex : 1;
}

// Windows matches filter patterns without regard to case and GTK's do not:
// each letter becomes a class of both cases ("*.ki2" finds game.KI2).
std::wstring CaseBlindPattern(const std::wstring& pattern) {
  std::wstring out;
  for (wchar_t c : pattern) {
    const bool lower = c >= L'a' && c <= L'z', upper = c >= L'A' && c <= L'Z';
    if (!lower && !upper) {
      out += c;
      continue;
    }
    const wchar_t other = static_cast<wchar_t>(lower ? c - L'a' + L'A' : c - L'A' + L'a');
    out += std::wstring{L'[', c, other, L']'};
  }
  return out;
}

// The pairs as zenity's "desc | *.a *.b", the one the dialog opens on
// first (GTK starts on the first filter it is given).
std::vector<std::string> FilterArgs(const std::vector<FilterPair>& pairs, DWORD opening) {
  std::vector<std::string> args;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    std::wstring desc = pairs[i].description;
    std::wstring patterns = CaseBlindPattern(pairs[i].patterns);
    for (auto& c : patterns)
      if (c == L';') c = L' ';
    // '|' separates name and patterns for zenity: keep it out of the name.
    for (auto& c : desc)
      if (c == L'|') c = L'/';
    std::string arg = "--file-filter=" + pel::Utf16ToUtf8(desc) + " | " + pel::Utf16ToUtf8(patterns);
    if (i + 1 == opening)
      args.insert(args.begin(), arg);
    else
      args.push_back(arg);
  }
  return args;
}

// The extension of "*.ext", or empty for a pattern that names none
// ("*.*", "*", "data*").
std::wstring PatternExtension(const std::wstring& pattern) {
  if (pattern.size() < 3 || pattern.compare(0, 2, L"*.") != 0) return std::wstring();
  const std::wstring ext = pattern.substr(2);
  return ext.find_first_of(L"*?") == std::wstring::npos ? ext : std::wstring();
}

// The save dialog of Windows completes a name typed without an extension
// when the caller gave lpstrDefExt: with the extension of the chosen
// filter's first pattern, or else with lpstrDefExt itself. True when path
// was completed.
bool CompleteExtension(const OPENFILENAMEW& shown, const std::vector<FilterPair>& pairs, std::wstring& path) {
  if (shown.lpstrDefExt == nullptr) return false;
  const std::size_t slash = path.find_last_of(L"/\\");
  const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  if (nameStart == path.size() || path.find(L'.', nameStart) != std::wstring::npos) return false;
  std::wstring ext;
  if (shown.nFilterIndex >= 1 && shown.nFilterIndex <= pairs.size()) {
    const std::wstring& patterns = pairs[shown.nFilterIndex - 1].patterns;
    ext = PatternExtension(patterns.substr(0, patterns.find(L';')));
  }
  if (ext.empty()) ext = PatternExtension(std::wstring(L"*.") + shown.lpstrDefExt);
  if (ext.empty()) return false;
  path += L'.' + ext;
  return true;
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

// zenity does not say which filter the person ended on: the one the dialog
// opened on (ofn.nFilterIndex) is what it reports.
bool ZenityFileDialog(bool save, const OPENFILENAMEW& ofn, std::wstring& path) {
  std::vector<std::string> args{"--file-selection"};
  if (save) {
    args.push_back("--save");
    if ((ofn.Flags & OFN_OVERWRITEPROMPT) != 0) args.push_back("--confirm-overwrite");
  }
  args.push_back("--title=" + Utf8(FileDialogTitle(save, ofn)));
  std::wstring start = ofn.lpstrFile != nullptr ? ofn.lpstrFile : L"";
  if (start.empty() && ofn.lpstrInitialDir != nullptr) start = std::wstring(ofn.lpstrInitialDir) + L"/";
  if (!start.empty()) args.push_back("--filename=" + pel::Utf16ToUtf8(start));
  for (auto& f : FilterArgs(FilterPairs(ofn.lpstrFilter), ofn.nFilterIndex)) args.push_back(f);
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
  const std::vector<FilterPair> pairs = FilterPairs(ofn->lpstrFilter);
  OPENFILENAMEW shown = *ofn;
  shown.nFilterIndex = OpeningFilter(*ofn, pairs.size());
  std::wstring proposal = ofn->lpstrFile, path;
  for (;;) {
    shown.lpstrFile = proposal.data();
    if (responder ? !responder(save, shown, path) : !ZenityFileDialog(save, shown, path)) return FALSE;
    if (path.empty()) return FALSE;
    if (!save || !CompleteExtension(shown, pairs, path)) break;
    // The dialog asked about the name as typed, not about the completed one.
    if ((ofn->Flags & OFN_OVERWRITEPROMPT) == 0 || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    const std::wstring question = path.substr(path.find_last_of(L'/') + 1) + L" は既に存在します。\n上書きしますか？";
    if (MessageBoxW(ofn->hwndOwner, question.c_str(), FileDialogTitle(save, *ofn), MB_YESNO | MB_ICONWARNING) == IDYES)
      break;
    // No: back to the dialog with that name, as on Windows.
    proposal = path;
  }
  // The buffer holds the path and its terminator, or nothing is written.
  if (path.size() + 1 > ofn->nMaxFile) return FALSE;
  path.copy(ofn->lpstrFile, path.size());
  ofn->lpstrFile[path.size()] = L'\0';
  ofn->nFilterIndex = shown.nFilterIndex;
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
