// Small services over the user layer: scoped clipboard access, GDI font and
// memory-DC holders, a paint scope, a tooltip bound to a window, the last
// error and trace lines, the executable's file name. Constructors that need
// a system object throw the core exception with a Japanese message. The
// error and trace lines are in VTR_WIN_Debug.h.
#pragma once

#include "core/VTR_Core_BaseObject.h"
#include "core/VTR_Core_String.h"
#include "platform/user.h"
#include "win/Net/VTR_WIN_Debug.h"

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

// One entry of a directory listing: a file (IsFile) or, as DirectoryInfo, a
// folder with its own entries. Entries of a folder form a sibling list.
class DirectoryInfo;
class FileInfo : public Core::BaseObject {
 public:
  FileInfo() = default;
  explicit FileInfo(const wchar_t* path, DirectoryInfo* directory = nullptr);
  virtual bool IsFile() const { return true; }
  virtual bool IsDirectory() const { return false; }
  virtual ~FileInfo() = default;

  DirectoryInfo* GetDirectory() const { return directory_; }
  const std::shared_ptr<FileInfo>& GetNext() const { return next_; }
  const Core::String& GetPath() const { return path_; }

 protected:
  friend class DirectoryInfo;
  DirectoryInfo* directory_ = nullptr;
  std::shared_ptr<FileInfo> next_;
  Core::String path_;
};

// A folder's path always ends with a separator: the '\\' it was given with,
// else '/'; either separator may be used inside it. Entries come in name
// order (see platform/kernel/find.h). A folder reached again through links
// while its own scan is under way is listed with no entries, so a loop ends.
class DirectoryInfo : public FileInfo {
 public:
  DirectoryInfo() = default;
  // Scans the path when it is a folder.
  explicit DirectoryInfo(const wchar_t* path);
  bool IsFile() const override { return false; }
  bool IsDirectory() const override { return true; }

  // -1 (nothing changed) when the path is no folder; else the entry count.
  std::int32_t Scan(const wchar_t* path);
  // A scanned DirectoryInfo for a folder, else a FileInfo with the path.
  static std::shared_ptr<FileInfo> MakeEntry(const wchar_t* path);

  const std::shared_ptr<FileInfo>& GetFirst() const { return first_; }
  std::int32_t GetFileCount() const { return files_; }
  std::int32_t GetDirectoryCount() const { return directories_; }
  std::int32_t GetEntryCount() const { return entries_; }

 private:
  std::int32_t ScanGuarded(const wchar_t* path, std::vector<std::pair<unsigned long long, unsigned long long>>& chain);
  static std::shared_ptr<FileInfo> MakeEntryGuarded(
      const wchar_t* path, std::vector<std::pair<unsigned long long, unsigned long long>>& chain);

  std::shared_ptr<FileInfo> first_;
  std::int32_t files_ = 0;
  std::int32_t directories_ = 0;
  std::int32_t entries_ = 0;
};

// Process-wide COM initialisation for the object's lifetime: the first one
// calls CoInitialize, the last one CoUninitialize.
class ComUser {
 public:
  ComUser();
  ~ComUser();
  ComUser(const ComUser&) = delete;
  ComUser& operator=(const ComUser&) = delete;
};

}  // namespace VTR::WIN
