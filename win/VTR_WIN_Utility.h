// Small services over the user layer: scoped clipboard access, GDI font and
// memory-DC holders, a paint scope, a tooltip bound to a window, the last
// error and trace lines, the executable's file name. Constructors that need
// a system object throw the core exception with a Japanese message.
#pragma once

#include "core/VTR_Core_BaseObject.h"
#include "core/VTR_Core_String.h"
#include "platform/user.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VTR::WIN {

class Clipboard : public Core::BaseObject {
 public:
  Clipboard();  // throws "クリップノードのオープンに失敗しました\n"
  ~Clipboard();
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // The byte count in that format (0 when none); the bytes go to out.
  std::size_t GetData(UINT format, std::vector<std::uint8_t>& out);
  // Replaces the clipboard's content; the count, or 0 on failure.
  std::size_t SetData(UINT format, const void* bytes, std::size_t count);
};

class DrawFont : public Core::BaseObject {
 public:
  // The face is cut at 31 characters. Throws "フォント作成失敗\n".
  DrawFont(HDC dc, int height, const wchar_t* face, bool italic, bool underline, bool strikeOut);
  virtual ~DrawFont();
  DrawFont(const DrawFont&) = delete;
  DrawFont& operator=(const DrawFont&) = delete;

  HFONT GetHandle() const { return font_; }
  int GetHeight() const;
  // The process-wide default font: no DC, height 12, "ＭＳ ゴシック".
  static std::shared_ptr<DrawFont> Default();

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ replaced_ = nullptr;
};

class HdcSurface : public Core::BaseObject {
 public:
  explicit HdcSurface(HWND hwnd);  // throws "デバイスコンテキスト作成失敗\n"
  ~HdcSurface();
  HdcSurface(const HdcSurface&) = delete;
  HdcSurface& operator=(const HdcSurface&) = delete;
  HDC GetDC() const { return dc_; }

 private:
  HDC dc_;
};

// BeginPaint/EndPaint for the scope; for use inside WM_PAINT only.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC GetDC() const { return paint_.hdc; }

 private:
  HWND hwnd_;
  PAINTSTRUCT paint_{};
};

class ToolTip : public Core::BaseObject {
 public:
  ToolTip(HINSTANCE instance, HWND owner, const wchar_t* text);  // throws "ツールチップ作成に失敗\n"
  ~ToolTip();
  ToolTip(const ToolTip&) = delete;
  ToolTip& operator=(const ToolTip&) = delete;

  void RemoveTool();
  void SetToolRect(const RECT& rect);
  HWND GetHwnd() const { return hwnd_; }
  const TOOLINFOW& GetToolInfo() const { return info_; }

 private:
  HWND hwnd_;
  std::wstring text_;
  TOOLINFOW info_{};
};

namespace zzz_ {
// One prefixed debug line "ErrorCode(%d) : %s" with the code's text; returns the code.
DWORD OutputLastErrorMessage_(DWORD code);
}  // namespace zzz_

DWORD OutputLastError();
// "<exe>: [P:<pid>][T:<tid>][<ms>][<name>]: " then the format's own text.
void DebugTrace(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The executable's file name (after the last '/'); its length in characters.
int GetExecutableName(wchar_t* buffer, int capacity);
void GetExecutableName(Core::String& out);

}  // namespace VTR::WIN
