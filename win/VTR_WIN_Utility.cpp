#include "win/VTR_WIN_Utility.h"

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Mutex.h"
#include "core/VTR_Core_Trace.h"
#include "platform/crt.h"
#include "platform/kernel.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <stdexcept>

namespace VTR::WIN {

namespace {

[[noreturn]] void Fail(const char* message, const char* source, int line) {
  throw Core::Exception<std::exception>(message, source, line);
}

const char* ErrorTextOf(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough memory resources are available to process this command.";
    case ERROR_NOT_SUPPORTED:
      return "The request is not supported.";
    case ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.";
    case ERROR_INVALID_WINDOW_HANDLE:
      return "Invalid window handle.";
    case ERROR_CLASS_DOES_NOT_EXIST:
      return "Class does not exist.";
    case 4319:
      return "The device is not ready for use (no display).";
    default:
      return "Unknown error";
  }
}

}  // namespace

Clipboard::Clipboard() {
  if (!OpenClipboard(nullptr)) Fail("クリップノードのオープンに失敗しました\n", "VTR_WIN_Clipboard", __LINE__);
}

Clipboard::~Clipboard() { CloseClipboard(); }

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
  EmptyClipboard();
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
    std::wmemcpy(lf.lfFaceName, face, n);
  }
  font_ = CreateFontIndirectW(&lf);
  if (font_ == nullptr) Fail("フォント作成失敗\n", "VTR_WIN_Font", __LINE__);
  if (dc_ != nullptr) replaced_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font_));
}

DrawFont::~DrawFont() {
  if (dc_ != nullptr && replaced_ != nullptr) SelectObject(dc_, replaced_);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
}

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
  info_.uFlags = TTF_SUBCLASS;
  info_.hwnd = owner;
  info_.uId = 1;
  ::GetClientRect(owner, &info_.rect);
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

namespace zzz_ {

DWORD OutputLastErrorMessage_(DWORD code) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  DebugTrace("VTR::WIN::zzz_::OutputLastErrorMessage_", "ErrorCode(%d) : %s\n", static_cast<int>(code),
             ErrorTextOf(code));
  return code;
}

}  // namespace zzz_

DWORD OutputLastError() { return zzz_::OutputLastErrorMessage_(GetLastError()); }

void DebugTrace(const char* name, const char* format, ...) {
  // Formatted narrow (the prefix's text arguments are narrow), then written
  // as wide text.
  char buffer[4096];
  int n = std::snprintf(buffer, sizeof buffer, "%s: [P:%d][T:%d][%u][%s]: ", Core::ThreadExecutableName(),
                        static_cast<int>(GetCurrentProcessId()), static_cast<int>(GetCurrentThreadId()),
                        static_cast<unsigned>(timeGetTime()), name != nullptr ? name : "");
  if (n < 0) return;
  if (n < static_cast<int>(sizeof buffer) - 1) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), format, ap);
    va_end(ap);
  }
  OutputDebugStringW(pel::Utf8ToUtf16(buffer).c_str());
}

int GetExecutableName(wchar_t* buffer, int capacity) {
  wchar_t path[512] = {};
  GetModuleFileNameW(nullptr, path, 512);
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p != 0; ++p)
    if (*p == L'/') name = p + 1;
  const int len = static_cast<int>(std::wcslen(name));
  if (buffer != nullptr && capacity > 0) {
    const int n = len < capacity - 1 ? len : capacity - 1;
    std::wmemcpy(buffer, name, static_cast<std::size_t>(n));
    buffer[n] = 0;
  }
  return len;
}

void GetExecutableName(Core::String& out) {
  const int len = GetExecutableName(nullptr, 0);
  std::wstring s(static_cast<std::size_t>(len) + 1, L'\0');
  GetExecutableName(s.data(), len + 1);
  out = Core::String(s.c_str());
}

}  // namespace VTR::WIN
