// The clipboard: CF_UNICODETEXT (UTF-16 units in wchar_t, the text and its
// NUL) over SDL's UTF-8 clipboard (a store of the
// process's own while SDL video is not running), and the global memory
// blocks that carry clipboard data.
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
  if (format != CF_UNICODETEXT) {
    OutputDebugStringA("SetClipboardData: only CF_UNICODETEXT is supported here\n");
    SetLastError(ERROR_NOT_SUPPORTED);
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
  const auto& bytes = it->second.bytes;
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  text.resize(std::wcslen(text.c_str()));  // up to its NUL
  const std::string utf8 = pel::Utf16ToUtf8(text);
  if (pel::video::OnOwnerThread())
    SDL_SetClipboardText(utf8.c_str());
  else
    gLocalText = utf8;
  FreeHeldLocked();
  gHeld = memory;  // the clipboard owns it now
  return memory;
}

HANDLE GetClipboardData(UINT format) {
  if (format != CF_UNICODETEXT) {
    OutputDebugStringA("GetClipboardData: only CF_UNICODETEXT is supported here\n");
    SetLastError(ERROR_NOT_SUPPORTED);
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
  const std::wstring text = pel::Utf8ToUtf16(utf8);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (mem == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(gLock);
  auto& bytes = Blocks()[reinterpret_cast<std::uintptr_t>(mem)].bytes;
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
  FreeHeldLocked();
  gHeld = mem;
  return mem;
}

namespace pel {

void SetClipboardOpenFailure(bool fail) { gFailOpen.store(fail); }

}  // namespace pel
