// The clipboard: one text over SDL's UTF-8 clipboard (a store of the
// process's own while SDL video is not running), read and written as
// CF_UNICODETEXT (UTF-16 units in wchar_t, the text and its NUL) or CF_TEXT
// (CP932 and its NUL), and the global memory blocks that carry clipboard data.
#include "platform/testing.h"
#include "platform/user/internal.h"
#include "platform/user/video.h"
#include "platform/crt.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace {

struct Block {
  std::vector<BYTE> bytes;
  int locks = 0;
};

std::mutex gLock;  // guards everything below
std::map<std::uintptr_t, Block>& Blocks() {
  static auto* b = new std::map<std::uintptr_t, Block>;
  return *b;
}
std::uintptr_t gNextBlock = 0x30000;
bool gOpen = false;
DWORD gOpenThread = 0;
std::string gLocalText;   // the clipboard while SDL video is not running
HGLOBAL gHeld = nullptr;  // what the clipboard owns (set or handed out)
std::atomic<bool> gFailOpen{false};

void FreeHeldLocked() {
  if (gHeld != nullptr) Blocks().erase(reinterpret_cast<std::uintptr_t>(gHeld));
  gHeld = nullptr;
}

bool OpenedByCaller() { return gOpen && gOpenThread == GetCurrentThreadId(); }

void RefuseFormat(const char* call, UINT format) {
  const std::string line =
      std::string(call) + ": clipboard format " + std::to_string(format) + " is not supported (text only)\n";
  OutputDebugStringA(line.c_str());
  SetLastError(ERROR_NOT_SUPPORTED);
}

// The text of a block up to its NUL (or its end), as UTF-8. CF_TEXT is CP932
// whatever code page crt_setlocale selected, as the ANSI code page of a
// Japanese system is; false for bytes CP932 does not define.
bool BlockToUtf8(UINT format, const std::vector<BYTE>& bytes, std::string& utf8) {
  if (format == CF_TEXT) {
    std::string narrow(bytes.begin(), bytes.end());
    narrow.resize(std::strlen(narrow.c_str()));
    std::wstring wide;
    if (!pel::ToWide(pel::CodePage::Cp932, narrow, wide)) return false;
    utf8 = pel::Utf16ToUtf8(wide);
    return true;
  }
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  text.resize(std::wcslen(text.c_str()));
  utf8 = pel::Utf16ToUtf8(text);
  return true;
}

// CP932 with '?' for each character it lacks, as Windows makes CF_TEXT from
// Unicode text.
std::string ToCp932Lossy(const std::wstring& wide) {
  std::string out;
  if (pel::ToNarrow(pel::CodePage::Cp932, wide, out)) return out;
  out.clear();
  for (std::size_t i = 0; i < wide.size();) {
    const bool pair =
        i + 1 < wide.size() && wide[i] >= 0xD800 && wide[i] < 0xDC00 && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000;
    const std::size_t n = pair ? 2 : 1;
    std::string one;
    out += pel::ToNarrow(pel::CodePage::Cp932, std::wstring_view(wide).substr(i, n), one) ? one : "?";
    i += n;
  }
  return out;
}

// A NUL-ended block of the text in that format.
std::vector<BYTE> Utf8ToBlock(UINT format, const std::string& utf8) {
  const std::wstring wide = pel::Utf8ToUtf16(utf8);
  if (format == CF_TEXT) {
    const std::string narrow = ToCp932Lossy(wide);
    std::vector<BYTE> bytes(narrow.begin(), narrow.end());
    bytes.push_back(0);
    return bytes;
  }
  std::vector<BYTE> bytes((wide.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), wide.data(), wide.size() * sizeof(wchar_t));
  return bytes;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  std::lock_guard<std::mutex> guard(gLock);
  const std::uintptr_t id = gNextBlock;
  gNextBlock += 8;
  try {
    Blocks()[id].bytes.assign(bytes, 0);  // always zeroed (GMEM_ZEROINIT or not)
  } catch (...) {
    Blocks().erase(id);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  (void)flags;
  return reinterpret_cast<HGLOBAL>(id);
}

LPVOID GlobalLock(HGLOBAL memory) {
  std::lock_guard<std::mutex> guard(gLock);
  auto it = Blocks().find(reinterpret_cast<std::uintptr_t>(memory));
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++it->second.locks;
  static BYTE empty = 0;
  return it->second.bytes.empty() ? &empty : it->second.bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  std::lock_guard<std::mutex> guard(gLock);
  auto it = Blocks().find(reinterpret_cast<std::uintptr_t>(memory));
  if (it == Blocks().end() || it->second.locks == 0) return FALSE;
  return --it->second.locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  std::lock_guard<std::mutex> guard(gLock);
  auto it = Blocks().find(reinterpret_cast<std::uintptr_t>(memory));
  return it == Blocks().end() ? 0 : it->second.bytes.size();
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  std::lock_guard<std::mutex> guard(gLock);
  return Blocks().erase(reinterpret_cast<std::uintptr_t>(memory)) != 0 ? nullptr : memory;
}

BOOL OpenClipboard(HWND) {
  if (gFailOpen.load()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(gLock);
  if (gOpen && gOpenThread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  gOpen = true;
  gOpenThread = GetCurrentThreadId();
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> guard(gLock);
  if (!OpenedByCaller()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  gOpen = false;
  FreeHeldLocked();
  return TRUE;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::mutex> guard(gLock);
  if (!OpenedByCaller()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  FreeHeldLocked();
  gLocalText.clear();
  if (pel::video::OnOwnerThread()) SDL_SetClipboardText("");
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  if (format != CF_UNICODETEXT && format != CF_TEXT) {
    RefuseFormat("SetClipboardData", format);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(gLock);
  if (!OpenedByCaller()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto it = Blocks().find(reinterpret_cast<std::uintptr_t>(memory));
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::string utf8;
  if (!BlockToUtf8(format, it->second.bytes, utf8)) {
    OutputDebugStringA("SetClipboardData: CF_TEXT data is not CP932 text; the clipboard is unchanged\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pel::video::OnOwnerThread())
    SDL_SetClipboardText(utf8.c_str());
  else
    gLocalText = utf8;
  FreeHeldLocked();
  gHeld = memory;  // the clipboard owns it now
  return memory;
}

HANDLE GetClipboardData(UINT format) {
  if (format != CF_UNICODETEXT && format != CF_TEXT) {
    RefuseFormat("GetClipboardData", format);
    return nullptr;
  }
  std::string utf8;
  {
    std::lock_guard<std::mutex> guard(gLock);
    if (!OpenedByCaller()) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return nullptr;
    }
    utf8 = gLocalText;
  }
  if (pel::video::OnOwnerThread()) {
    if (SDL_HasClipboardText() != SDL_TRUE) return nullptr;
    char* t = SDL_GetClipboardText();
    utf8 = t != nullptr ? t : "";
    SDL_free(t);
  } else if (utf8.empty()) {
    return nullptr;
  }
  const std::vector<BYTE> bytes = Utf8ToBlock(format, utf8);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (mem == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(gLock);
  Blocks()[reinterpret_cast<std::uintptr_t>(mem)].bytes = bytes;
  FreeHeldLocked();
  gHeld = mem;
  return mem;
}

namespace pel {

void SetClipboardOpenFailure(bool fail) { gFailOpen.store(fail); }

}  // namespace pel
