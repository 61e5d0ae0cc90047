// Containers host child windows and turn their notifications into event
// slots; Window adds the non-client slots, the framed-window style switches
// and the process-wide modal window.
//
// Here the window manager owns the frame: the non-client slots (OnNc*) are
// never called from real input, only from messages a program sends itself.
// The control wrappers (text, combo and list boxes, scroll bars, tabs) do not
// exist: WM_COMMAND reaches OnCommand, WM_NOTIFY OnNotify, and WM_H/VSCROLL
// OnScroll with no wrapper.
#pragma once

#include "core/VTR_Core_String.h"
#include "win/VTR_WIN_Base.h"

#include <vector>

namespace VTR::WIN {

class ScrollBar;

// One entry per dropped file, each path whole.
class DropFileControl : public std::vector<Core::String> {
 public:
  virtual ~DropFileControl() = default;
};

struct WindowStyle {
  std::int64_t style = 0;
  std::int64_t exStyle = 0;
  WindowStyle() = default;
  WindowStyle(std::int64_t s) : style(s) {}  // NOLINT: the one-argument form
  WindowStyle(std::int64_t s, std::int64_t ex) : style(s), exStyle(ex) {}
};

class Container : public Component {
 public:
  explicit Container(bool forwardToParent = false);

  virtual std::int64_t OnCommand(std::uint16_t id, std::uint16_t code, HWND control);
  virtual std::int64_t OnScroll(ScrollBar* bar, std::uint16_t code);
  virtual std::int64_t OnDropFiles(DropFileControl& files);
  virtual std::int64_t OnNotify(void* header);
  virtual std::int64_t OnNotifyComponent(Component* component, std::uint32_t value);
  virtual std::int64_t OnNotifyValue(LPARAM value);
  virtual std::int64_t OnMenuSelect(HMENU menu, std::uint16_t item, std::uint16_t flags);
  // The largest right and bottom edge of the child windows (visible ones
  // unless includeHidden), in this window's client coordinates.
  virtual Core::Point2<int> GetChildrenExtent(bool includeHidden) const;
  virtual void FitToChildren(Core::Point2<int> margin, bool includeHidden);

  void SetEnable(bool enable) override;
  void SetState(ComponentState& state) override;
  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  std::uint8_t forwardToParent_;
};

class Window : public Container {
 public:
  explicit Window(bool forwardToParent = false);

  virtual std::int64_t OnClose();
  virtual std::int64_t OnNcMouseDown(int& button);
  virtual std::int64_t OnNcMouseUp(int button);
  virtual std::int64_t OnNcMouseMove();
  virtual std::int64_t OnNcDoubleClick(int button);
  virtual std::int64_t OnNcPaint();
  virtual std::int64_t OnNcActivate(std::uint32_t active);
  virtual void SetThickFrame(bool on);
  virtual void SetSysMenu(bool on);
  virtual void SetMinimizeBox(bool on);
  virtual void SetMaximizeBox(bool on);
  virtual void RemoveCloseMenu(bool revert);
  virtual void SetSmallIcon(HICON icon);
  virtual void SetModal(bool modal);

  std::int64_t OnActivate(std::uint16_t state, std::uint16_t minimized, LPARAM other) override;
  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size) override;
  bool Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size, bool resizeToClient, WindowStyle style);

  // The procedure of the class "VTR_WIN_MdiChild" (no window of this system
  // uses it).
  static LRESULT StaticChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void SwitchStyle(DWORD bit, bool on);
};

}  // namespace VTR::WIN
