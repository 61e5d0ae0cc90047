/*
 * Ties Win32 resources to object lifetimes and lists folder trees. The clipboard, font, device
 * context, paint and tooltip classes acquire in the constructor and release in the destructor, so
 * a failed constructor that throws leaves no release to run. Folder listing recurses between
 * ScanGuarded and MakeEntryGuarded, which share one chain of folder identities to stop at loops.
 * COM use is counted across the process under a lock.
 */
#include "win/VTR_WIN_Utility.h"

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Mutex.h"
#include "platform/crt.h"
#include "platform/kernel.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <stdexcept>

namespace VTR::WIN {

namespace {

// The line is a parameter so that the exception carries the caller's __LINE__, not this one.
[[noreturn]] void Fail(const char* message, const char* source, int line) {
  throw Core::Exception<std::exception>(message, source, line);
}

}  // namespace

Clipboard::Clipboard() {
  if (!OpenClipboard(nullptr)) Fail("クリップノードのオープンに失敗しました\n", "VTR_WIN_Clipboard", __LINE__);
}

Clipboard::~Clipboard() { CloseClipboard(); }

// The handle stays the clipboard's property, so it is locked and copied but not freed. The size is
// that of the memory block, which may be larger than the data put in it.
std::size_t Clipboard::GetData(UINT format, std::vector<std::uint8_t>& out) {
  HANDLE mem = GetClipboardData(format);
  if (mem == nullptr) return 0;
  const std::size_t size = GlobalSize(mem);
  if (size == 0) return 0;
  const void* p = GlobalLock(mem);
  if (p == nullptr) return size;
  out.resize(size);
  std::memcpy(out.data(), p, size);
  GlobalUnlock(mem);
  return size;
}

std::size_t Clipboard::SetData(UINT format, const void* bytes, std::size_t count) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count);
  if (mem == nullptr) return 0;
  void* p = GlobalLock(mem);
  if (p == nullptr) {
    GlobalFree(mem);
    return 0;
  }
  if (count != 0) std::memcpy(p, bytes, count);
  GlobalUnlock(mem);
  // The old content is dropped only once the new block is filled, so a failed allocation or lock
  // leaves the clipboard as it was.
  EmptyClipboard();
  // On success the system owns the block and it must not be freed here; only a refused block is
  // still ours.
  if (SetClipboardData(format, mem) == nullptr) {
    GlobalFree(mem);
    return 0;
  }
  return count;
}

DrawFont::DrawFont(HDC dc, int height, const wchar_t* face, bool italic, bool underline, bool strikeOut) : dc_(dc) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strikeOut ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (face != nullptr) {
    // The field holds 31 characters and the terminator: a longer face is cut.
    std::size_t n = std::wcslen(face);
    if (n > LF_FACESIZE - 1) n = LF_FACESIZE - 1;
    // The structure was zeroed, so the character after the copied ones is already the terminator.
    std::wmemcpy(lf.lfFaceName, face, n);
  }
  font_ = CreateFontIndirectW(&lf);
  if (font_ == nullptr) Fail("フォント作成失敗\n", "VTR_WIN_Font", __LINE__);
  if (dc_ != nullptr) replaced_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font_));
}

DrawFont::~DrawFont() {
  // GDI does not delete a font properly while it is selected, so the previous object goes back
  // first. The DC must therefore outlive this object.
  if (dc_ != nullptr && replaced_ != nullptr) SelectObject(dc_, replaced_);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
}

// Reads back the height requested at creation, not a measured one: Default() gives 12.
int DrawFont::GetHeight() const {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(font_), sizeof lf, &lf);
  return lf.lfHeight;
}

std::shared_ptr<DrawFont> DrawFont::Default() {
  static std::shared_ptr<DrawFont> font =
      std::make_shared<DrawFont>(nullptr, 12, L"ＭＳ ゴシック", false, false, false);
  return font;
}

HdcSurface::HdcSurface(HWND hwnd) {
  HDC window = ::GetDC(hwnd);
  dc_ = CreateCompatibleDC(window);
  // The window DC serves only as the model for the memory DC. Releasing it before the check means
  // the throwing path does not leak it.
  ReleaseDC(hwnd, window);
  if (dc_ == nullptr) Fail("デバイスコンテキスト作成失敗\n", "VTR_WIN_GraphicsSurface", __LINE__);
}

HdcSurface::~HdcSurface() { DeleteDC(dc_); }

PaintScope::PaintScope(HWND hwnd) : hwnd_(hwnd) { BeginPaint(hwnd, &paint_); }

PaintScope::~PaintScope() { EndPaint(hwnd_, &paint_); }

ToolTip::ToolTip(HINSTANCE instance, HWND owner, const wchar_t* text) : text_(text != nullptr ? text : L"") {
  hwnd_ = CreateWindowExW(0, L"tooltips_class32", nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, owner, nullptr, instance, nullptr);
  if (hwnd_ == nullptr) Fail("ツールチップ作成に失敗\n", "VTR_WIN_ToolTip", __LINE__);
  info_.cbSize = 72;
  // With this flag the tooltip watches the owner's mouse messages itself, so the owner need not
  // relay them.
  info_.uFlags = TTF_SUBCLASS;
  info_.hwnd = owner;
  // Owner and id together identify the tool in the later delete and rectangle messages, so neither
  // may change.
  info_.uId = 1;
  ::GetClientRect(owner, &info_.rect);
  // Points into text_, which must not be modified while info_ is in use.
  info_.lpszText = text_.data();
  SendMessageW(hwnd_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info_));
}

ToolTip::~ToolTip() {
  SendMessageW(hwnd_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info_));
  DestroyWindow(hwnd_);
}

void ToolTip::RemoveTool() { SendMessageW(hwnd_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info_)); }

void ToolTip::SetToolRect(const RECT& rect) {
  info_.rect = rect;
  SendMessageW(hwnd_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info_));
}

FileInfo::FileInfo(const wchar_t* path, DirectoryInfo* directory) : directory_(directory), path_(path) {}

DirectoryInfo::DirectoryInfo(const wchar_t* path) { Scan(path); }

// Each outside call starts with an empty chain; only the recursive calls pass theirs on.
std::int32_t DirectoryInfo::Scan(const wchar_t* path) {
  std::vector<std::pair<unsigned long long, unsigned long long>> chain;
  return ScanGuarded(path, chain);
}

std::shared_ptr<FileInfo> DirectoryInfo::MakeEntry(const wchar_t* path) {
  std::vector<std::pair<unsigned long long, unsigned long long>> chain;
  return MakeEntryGuarded(path, chain);
}

std::shared_ptr<FileInfo> DirectoryInfo::MakeEntryGuarded(
    const wchar_t* path, std::vector<std::pair<unsigned long long, unsigned long long>>& chain) {
  if (path == nullptr || !PathIsDirectoryW(path)) return std::make_shared<FileInfo>(path != nullptr ? path : L"");
  auto dir = std::make_shared<DirectoryInfo>();
  // A negative result is possible although the path was just tested, as the folder can vanish
  // between the two checks.
  if (dir->ScanGuarded(path, chain) < 0) dir->entries_ = 0;
  return dir;
}

std::int32_t DirectoryInfo::ScanGuarded(const wchar_t* path,
                                        std::vector<std::pair<unsigned long long, unsigned long long>>& chain) {
  if (path == nullptr || !PathIsDirectoryW(path)) return -1;
  std::wstring base = path;
  // Entry paths are made by appending names directly, so "C:/a" must become "C:/a/" to give
  // "C:/a/b".
  if (!base.empty() && base.back() != L'/' && base.back() != L'\\') base += L'/';
  path_ = Core::String(base.c_str());
  // The old listing is cleared before the loop check, so a folder that is not entered ends up with
  // its path and zero entries.
  files_ = directories_ = entries_ = 0;
  first_.reset();
  // A folder already on the path being scanned (a link back into the tree)
  // is listed but not entered again.
  const std::size_t depth = chain.size();
  std::pair<unsigned long long, unsigned long long> id{};
  // If A/B links back to A, the chain holds A's identity when B is scanned, and B returns 0. A
  // folder whose identity cannot be read is scanned without this check.
  if (pel::FileIdentity(base.c_str(), id.first, id.second)) {
    for (const auto& seen : chain)
      if (seen == id) return 0;
    chain.push_back(id);
  }
  // Shrinks the chain on every exit, exceptions included, so it holds only the folders above the
  // current one. Two sibling links to the same folder are thus both listed in full.
  struct Pop {
    std::vector<std::pair<unsigned long long, unsigned long long>>& chain;
    std::size_t size;
    ~Pop() { chain.resize(size); }
  } pop{chain, depth};
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((base + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  // tail is the slot for the next entry, first first_ and then the last entry's next_, so
  // appending needs no special case for an empty list.
  std::shared_ptr<FileInfo>* tail = &first_;
  try {
    do {
      const std::wstring name = data.cFileName;
      // Following these two would lead back into the folder itself and its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring full = base + name;
      std::shared_ptr<FileInfo> entry;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        entry = MakeEntryGuarded(full.c_str(), chain);
        ++directories_;
      } else {
        entry = std::make_shared<FileInfo>(full.c_str(), this);
        ++files_;
      }
      *tail = entry;
      tail = &entry->next_;
      ++entries_;
    } while (FindNextFileW(find, &data));
  } catch (...) {
    FindClose(find);
    return 0;
  }
  FindClose(find);
  return entries_;
}

namespace {
// A function-local static is built on first use, so a ComUser created during static initialisation
// finds a working mutex.
std::mutex& ComLock() {
  static std::mutex m;
  return m;
}
int gComUsers = 0;
}  // namespace

ComUser::ComUser() {
  std::lock_guard<std::mutex> guard(ComLock());
  // The count and the COM call share one lock, so a second user cannot get past its constructor
  // while the first is still initialising.
  if (gComUsers++ == 0) CoInitialize(nullptr);
}

ComUser::~ComUser() {
  std::lock_guard<std::mutex> guard(ComLock());
  if (--gComUsers == 0) CoUninitialize();
}

}  // namespace VTR::WIN
