// Win32 windows wrapped in objects: every message that reaches a window is
// turned into a call of one virtual event slot of the object attached to it
// (found through the window property "VTR_WIN_Component"). An event slot
// that returns 0 lets the default window procedure run.
#pragma once

#include "core/VTR_Core_Array.h"
#include "core/VTR_Core_BaseObject.h"
#include "core/VTR_Core_Point.h"
#include "core/VTR_Core_String.h"
#include "core/VTR_Core_Tag.h"
#include "platform/user.h"

#include <cstdint>
#include <memory>

namespace VTR::WIN {

class ToolTip;
class DrawFont;
class Window;

// 0 normal; 1 the object ignores every message; 2 a container ignores
// WM_COMMAND, WM_NOTIFY, WM_HSCROLL and WM_VSCROLL (they reach OnMessage).
using ComponentState = std::uint8_t;

// The library's notification messages.
inline constexpr UINT kMsgNotifyComponent = 0x8800;
inline constexpr UINT kMsgNotifyValue = 0x8801;
inline constexpr UINT kMsgNotifySize = 0x8802;

class BaseComponent : public Core::BaseObject {
 public:
  struct MSG_PARAM {
    std::uint32_t message;
    std::uint64_t wParam;
    std::uint64_t lParam;
  };

  BaseComponent();
  virtual ~BaseComponent();
  BaseComponent(const BaseComponent&) = delete;
  BaseComponent& operator=(const BaseComponent&) = delete;

  // -1 when the process-wide pool of 0x2FFFF ids was exhausted.
  std::int64_t GetNumericId() const { return numericId_; }
  Core::Stack<MSG_PARAM>& GetMessageStack() { return messages_; }
  const Core::Stack<MSG_PARAM>& GetMessageStack() const { return messages_; }

 protected:
  std::int64_t numericId_;
  Core::Stack<MSG_PARAM> messages_;
};

// Pushes a raw message on the object's stack for the scope of its dispatch.
class MsgParamScope {
 public:
  MsgParamScope(BaseComponent& owner, UINT message, WPARAM wParam, LPARAM lParam);
  ~MsgParamScope();
  MsgParamScope(const MsgParamScope&) = delete;
  MsgParamScope& operator=(const MsgParamScope&) = delete;

 private:
  BaseComponent& owner_;
};

class Component : public BaseComponent {
 public:
  explicit Component(bool noCapture = false);
  ~Component() override;

  // Event slots (0: the default procedure runs).
  virtual std::int64_t OnMouseDown(int& button);
  virtual std::int64_t OnMouseUp(int& button);
  virtual std::int64_t OnMouseMove();
  virtual std::int64_t OnMouseWheel(std::uint16_t keys, std::uint16_t delta);
  virtual std::int64_t OnKeyDown(std::uint32_t key);
  virtual std::int64_t OnKeyUp(std::uint32_t key);
  virtual std::int64_t OnChar(std::uint16_t ch, std::uint32_t flags);
  virtual std::int64_t OnFocus(bool gained);
  virtual std::int64_t OnCreate();
  virtual std::int64_t OnSize(int& type);
  virtual std::int64_t OnSizing(RECT* rect);
  virtual std::int64_t OnMove();
  virtual std::int64_t OnMoving(RECT* rect);
  // Non-zero posts WM_QUIT with code 0.
  virtual std::int64_t OnDestroy();
  virtual std::int64_t OnActivate(std::uint16_t state, std::uint16_t minimized, LPARAM other);
  virtual std::int64_t OnShowWindow(std::uint32_t show);
  // The whole timer id: component timer ids need more than 32 bits.
  virtual std::int64_t OnTimer(UINT_PTR id);
  virtual std::int64_t OnPaint();
  virtual std::int64_t OnEraseBackground(HDC dc);
  virtual std::int64_t OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual std::int64_t OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam);

  virtual const char* GetClassNameA() const;
  virtual const wchar_t* GetClassNameW() const;
  virtual const wchar_t* GetPropNameW() const;

  virtual Core::Point2<int> GetPosition() const;
  virtual Core::Point2<int> GetSize() const;
  virtual BOOL GetWindowRect(RECT* rect, bool toParent) const;
  virtual Core::Point2<int> GetClientSize() const;
  virtual BOOL GetClientRect(RECT* rect) const;
  virtual HWND GetHwnd() const { return hwnd_; }
  virtual HWND GetParentHwnd() const { return parentHwnd_; }
  virtual DWORD GetStyle() const;
  virtual DWORD GetExStyle() const;
  virtual LONG_PTR GetId() const;
  virtual ComponentState GetState() const { return state_; }
  virtual int GetTextW(wchar_t* buffer, int capacity) const;
  virtual int GetTextA(char* buffer, int capacity) const;
  // The own colour, else the window DC's background (read without
  // BeginPaint, so a pending repaint is kept).
  virtual COLORREF GetColorBG() const;
  // Null for every window of this system (the default procedure ignores
  // WM_SETFONT for custom classes).
  virtual HFONT GetFont() const;
  virtual Core::String& GetUserId() { return userId_; }
  virtual bool IsVisible() const;
  virtual bool IsEnabled() const;
  virtual bool IsAncestorOf(const Component* component) const;
  virtual bool IsAncestorOf(HWND hwnd) const;
  virtual bool IsDescendantOf(const Component* component) const;
  virtual bool IsDescendantOf(HWND hwnd) const;

  virtual void SetSize(Core::Point2<int> size, bool redraw, bool clientSize);
  virtual void SetPosition(Core::Point2<int> position, bool redraw);
  // mask: 1 left, 2 top, 4 right, 8 bottom (15 the whole rectangle).
  virtual void SetRect(const RECT& rect, bool clientSize, int mask);
  virtual void SetRect(Core::Point2<int> position, Core::Point2<int> size, bool clientSize);
  virtual void SetCursor(HCURSOR cursor) { cursor_ = cursor; }
  virtual void SetColorBG(COLORREF color, HBRUSH fallback);
  virtual void SetStyle(DWORD style);
  virtual void SetFont(const DrawFont& font);
  virtual void SetFontHandle(HFONT font);
  virtual void SetToolTip(const wchar_t* text);
  virtual void SetEnable(bool enable);
  virtual void SetTextW(const wchar_t* text);
  virtual void SetTextA(const char* text);
  virtual void SetNotifySize(bool notify) { notifySize_ = notify ? 1 : 0; }
  virtual void SetParent(Component* parent);
  virtual void SetParent(HWND parent);
  virtual void SetState(ComponentState& state) { state_ = state; }
  virtual void SetUserId(const Core::String& id) { userId_ = id; }
  // Destroys an owned window; the object can then attach or create another.
  virtual void Destroy();
  virtual void RemoveToolTip();
  virtual void SetVisible(bool visible);
  virtual void Redraw(bool erase);
  virtual bool Attach(HWND hwnd);
  virtual bool Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size);
  virtual std::shared_ptr<Component> Clone(HWND parent, int dx, int dy);
  virtual void SaveSettings(Core::zzz::Tag& parent, std::int64_t mask);
  virtual void LoadSettings(const Core::zzz::Tag& parent, std::int64_t mask);
  virtual void OnLoadSetting(const Core::zzz::Tag& child);

  // The form the application calls: fallback brush COLOR_BTNFACE, then a
  // redraw when asked.
  void SetColorBG(COLORREF color, bool redraw);
  void SetText(const Core::String& text);
  void GetText(Core::String& out) const;
  LRESULT SendToParent(UINT message, WPARAM wParam, LPARAM lParam);
  bool AttachHandle(HWND hwnd);
  HBRUSH GetBrush() const { return brush_; }
  bool IsOwned() const { return owned_ != 0; }

  // The window procedure of the class "VTR_WIN_Component".
  static LRESULT StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The object attached to a window, or null.
  static Component* FromHandle(HWND hwnd);
  // The process-wide modal window (Window::SetModal).
  static Window* GetModalWindow();
  static void SetModalWindow(Window* window);

 protected:
  // Makes the window with the class of GetClassNameW; id < 0 uses the
  // numeric id. On failure the last error goes to the debug output.
  bool CreateWindow(HWND parent, const wchar_t* text, Core::Point2<int> position, Core::Point2<int> size,
                    std::int64_t id, DWORD style, DWORD exStyle, void* param);
  std::int64_t ModalHitTest() const;

  HCURSOR cursor_;
  HBRUSH brush_;
  COLORREF colorBG_ = static_cast<COLORREF>(-1);
  std::uint8_t owned_ = 0;
  ComponentState state_ = 0;
  std::uint8_t noCapture_ = 0;
  std::uint8_t notifySize_ = 0;
  HWND hwnd_ = nullptr;
  HWND parentHwnd_ = nullptr;
  std::shared_ptr<ToolTip> toolTip_;
  Core::String userId_;
};

}  // namespace VTR::WIN
