/*
 * Turns window messages into calls of overridable slots. Window::WndProc takes the non-client
 * messages and hands the rest to Container::WndProc, which serves drops, menus and control
 * notifications, or passes notifications on to the parent in forwarding mode; what is left goes to
 * Component::WndProc. A non-zero result means the message is handled, while 0 lets the default
 * window procedure run, so the slots defined here return 0. Around this sit operations on the
 * child windows, the frame style switches and the guard of the modal window.
 */
#include "win/VTR_WIN_Container.h"

#include "win/VTR_WIN_Input.h"

#include <algorithm>
#include <mutex>

namespace VTR::WIN {

namespace {

// Mirrors the layout of the platform's MDICREATESTRUCTW, so the order and the types of the fields
// must not change. Only lParam is read, in StaticChildProc.
struct MDICREATESTRUCTW_ {
  LPCWSTR szClass;
  LPCWSTR szTitle;
  HANDLE hOwner;
  int x, y, cx, cy;
  DWORD style;
  LPARAM lParam;
};

// TRUE keeps EnumChildWindows going; FALSE would leave the remaining windows untouched.
BOOL DisableOne(HWND hwnd, LPARAM enable) {
  EnableWindow(hwnd, static_cast<BOOL>(enable));
  return TRUE;
}

// Windows that belong to no Component are passed over. The state arrives as an address, which
// stays valid because the enumeration ends before Container::SetState returns.
BOOL StateOne(HWND hwnd, LPARAM state) {
  if (Component* c = Component::FromHandle(hwnd)) c->SetState(*reinterpret_cast<ComponentState*>(state));
  return TRUE;
}

}  // namespace

Container::Container(bool forwardToParent) : Component(false), forwardToParent_(forwardToParent ? 1 : 0) {}

std::int64_t Container::OnCommand(std::uint16_t, std::uint16_t, HWND) { return 0; }
std::int64_t Container::OnScroll(ScrollBar*, std::uint16_t) { return 0; }
std::int64_t Container::OnDropFiles(DropFileControl&) { return 0; }
std::int64_t Container::OnNotify(void*) { return 0; }
std::int64_t Container::OnNotifyComponent(Component*, std::uint32_t) { return 0; }
std::int64_t Container::OnNotifyValue(LPARAM) { return 0; }
std::int64_t Container::OnMenuSelect(HMENU, std::uint16_t, std::uint16_t) { return 0; }

Core::Point2<int> Container::GetChildrenExtent(bool includeHidden) const {
  Core::Point2<int> extent(0, 0);
  // Only direct children count. The style bit is the child's own, so a child marked visible is
  // measured even while this window is hidden.
  for (HWND c = GetWindow(hwnd_, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!includeHidden && (GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    RECT r{};
    ::GetWindowRect(c, &r);
    // Maps both corners from screen to client coordinates. A child at client (10, 20) of 100 by 50
    // gives right 110 and bottom 70; without children the extent stays (0, 0).
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    extent.x = std::max<int>(extent.x, r.right);
    extent.y = std::max<int>(extent.y, r.bottom);
  }
  return extent;
}

// The margin is added once, at the right and the bottom: extent (110, 70) with margin (8, 8) asks
// for 118 by 78. The extent is in client coordinates.
void Container::FitToChildren(Core::Point2<int> margin, bool includeHidden) {
  const Core::Point2<int> e = GetChildrenExtent(includeHidden);
  SetSize(Core::Point2<int>(e.x + margin.x, e.y + margin.y), true, true);
}

void Container::SetEnable(bool enable) {
  EnumChildWindows(hwnd_, DisableOne, enable ? TRUE : FALSE);
  Component::SetEnable(enable);
}

// EnumChildWindows also visits nested descendants, and a nested Container enumerates its own
// again, so a deep component can get the same state several times. SetState overrides must bear
// repetition.
void Container::SetState(ComponentState& state) {
  EnumChildWindows(hwnd_, StateOne, reinterpret_cast<LPARAM>(&state));
  Component::SetState(state);
}

std::int64_t Container::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (forwardToParent_ != 0) {
    // From 0x8000 up are the application and registered messages. In this mode the slots of
    // Container are not called; a non-zero answer of the parent becomes 1, and 0 leaves the
    // message to default handling.
    if (message == WM_COMMAND || message == WM_NOTIFY || message == WM_HSCROLL || message == WM_VSCROLL ||
        message >= 0x8000)
      return SendToParent(message, wParam, lParam) != 0 ? 1 : 0;
    return Component::WndProc(message, wParam, lParam);
  }
  // In state 2 the control messages (WM_NOTIFY, WM_COMMAND, scrolling) skip their slots and go to
  // Component::WndProc. Drops, menu selection and the two component notifications are still
  // delivered.
  const bool controls = state_ != 2;
  switch (message) {
    case WM_DROPFILES: {
      MsgParamScope scope(*this, message, wParam, lParam);
      auto drop = reinterpret_cast<HDROP>(wParam);
      DropFileControl files;
      // The index 0xFFFFFFFF asks for the number of files instead of a path.
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // Each path whole: its length first (a cut path would name another file).
        const UINT len = DragQueryFileW(drop, i, nullptr, 0);
        // The length leaves out the closing NUL, so a path of 8 characters needs a buffer of 9.
        std::wstring path(len + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), len + 1);
        files.push_back(Core::String(path.c_str()));
      }
      // Frees the drop handle before the slot runs; OnDropFiles works on the copied paths and must
      // not use the handle.
      DragFinish(drop);
      return OnDropFiles(files);
    }
    case kMsgNotifyComponent: {
      MsgParamScope scope(*this, message, wParam, lParam);
      // The sender must put a Component pointer in lParam. A pointer to a derived class with
      // virtual bases has to be converted first, as its address may differ.
      return OnNotifyComponent(reinterpret_cast<Component*>(lParam), static_cast<std::uint32_t>(wParam));
    }
    case kMsgNotifyValue: {
      MsgParamScope scope(*this, message, wParam, lParam);
      return OnNotifyValue(lParam);
    }
    case WM_MENUSELECT: {
      MsgParamScope scope(*this, message, wParam, lParam);
      // When a menu closes, Windows sends a null menu with flags 0xFFFF, so an override must
      // accept both.
      return OnMenuSelect(reinterpret_cast<HMENU>(lParam), LOWORD(wParam), HIWORD(wParam));
    }
    case WM_NOTIFY:
      if (!controls) break;
      {
        MsgParamScope scope(*this, message, wParam, lParam);
        return OnNotify(reinterpret_cast<void*>(lParam));
      }
    case WM_COMMAND:
      if (!controls) break;
      {
        MsgParamScope scope(*this, message, wParam, lParam);
        // The control handle is null when the command comes from a menu or an accelerator.
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (!controls) break;
      {
        MsgParamScope scope(*this, message, wParam, lParam);
        // Both directions share this slot, and its arguments tell neither the direction nor the
        // thumb position held in the high word.
        return OnScroll(nullptr, LOWORD(wParam));
      }
    default:
      break;
  }
  return Component::WndProc(message, wParam, lParam);
}

// Registers the MDI child class once per process, under a lock because windows may be constructed
// on several threads. A failed registration throws the int 0 and leaves the flag false, so the
// next construction tries again.
Window::Window(bool forwardToParent) : Container(forwardToParent) {
  static std::mutex lock;
  static bool registered = false;
  std::lock_guard<std::mutex> guard(lock);
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StaticChildProc;
    wc.lpszClassName = L"VTR_WIN_MdiChild";
    if (RegisterClassExW(&wc) == 0) throw 0;
    registered = true;
  }
}

std::int64_t Window::OnClose() { return 0; }
std::int64_t Window::OnNcMouseDown(int&) { return 0; }
std::int64_t Window::OnNcMouseUp(int) { return 0; }
std::int64_t Window::OnNcMouseMove() { return 0; }
std::int64_t Window::OnNcDoubleClick(int) { return 0; }
std::int64_t Window::OnNcPaint() { return 0; }
std::int64_t Window::OnNcActivate(std::uint32_t) { return 0; }

// Reads the current style first so that the other bits survive the change.
void Window::SwitchStyle(DWORD bit, bool on) {
  const DWORD s = GetStyle();
  SetStyle(on ? (s | bit) : (s & ~bit));
}

void Window::SetThickFrame(bool on) { SwitchStyle(WS_THICKFRAME, on); }
void Window::SetSysMenu(bool on) { SwitchStyle(WS_SYSMENU, on); }
void Window::SetMinimizeBox(bool on) { SwitchStyle(WS_MINIMIZEBOX, on); }
void Window::SetMaximizeBox(bool on) { SwitchStyle(WS_MAXIMIZEBOX, on); }
void Window::RemoveCloseMenu(bool revert) {
  // With revert true, GetSystemMenu restores the default menu and returns null, so nothing is
  // removed and Close is back. With false it returns the window's own copy, which loses SC_CLOSE.
  RemoveMenu(GetSystemMenu(hwnd_, revert ? TRUE : FALSE), SC_CLOSE, MF_BYCOMMAND);
}
void Window::SetSmallIcon(HICON icon) { SendMessageW(hwnd_, WM_SETICON, 0, reinterpret_cast<LPARAM>(icon)); }
void Window::SetModal(bool modal) {
  // Ending modality clears the shared modal window only when it is this one; otherwise the current
  // one is set again, so a window cannot end another's modality.
  SetModalWindow(modal ? this : (GetModalWindow() == this ? nullptr : GetModalWindow()));
}

std::int64_t Window::OnActivate(std::uint16_t state, std::uint16_t, LPARAM) {
  Window* modal = GetModalWindow();
  // Activating another window while a modal one is visible sends capture and activation back to
  // the modal one. Deactivation is left alone, and a hidden modal window does not block the
  // others.
  if (modal != nullptr && state != WA_INACTIVE && modal != this && modal->IsVisible()) {
    SetCapture(modal->GetHwnd());
    SetActiveWindow(modal->GetHwnd());
  }
  return 0;
}

std::int64_t Window::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto nc = [&](auto&& call) -> std::int64_t {
    MsgParamScope scope(*this, message, wParam, lParam);
    return call();
  };
  switch (message) {
    case WM_CLOSE:
      return nc([&] { return OnClose(); });
    case WM_NCPAINT:
      return nc([&] { return OnNcPaint(); });
    case WM_NCACTIVATE:
      return nc([&] { return OnNcActivate(static_cast<std::uint32_t>(wParam)); });
    case WM_NCMOUSEMOVE:
      return nc([&] {
        // The position is recorded before the slot runs, so the slot can read it through Input.
        // Non-client mouse messages carry screen coordinates.
        Input::zzz_::RecordMousePos(lParam);
        return OnNcMouseMove();
      });
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      return nc([&] {
        Input::zzz_::RecordMousePos(lParam);
        // Buttons are numbered as in Input, 0 left and 2 right. The variable is needed because
        // OnNcMouseDown takes a reference. A press here does not enter the click history.
        int button = message == WM_NCLBUTTONDOWN ? 0 : 2;
        return OnNcMouseDown(button);
      });
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
      return nc([&] {
        Input::zzz_::RecordMousePos(lParam);
        return OnNcMouseUp(message == WM_NCLBUTTONUP ? 0 : 2);
      });
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK:
      return nc([&] {
        Input::zzz_::RecordMousePos(lParam);
        return OnNcDoubleClick(message == WM_NCLBUTTONDBLCLK ? 0 : 2);
      });
    default:
      return Container::WndProc(message, wParam, lParam);
  }
}

bool Window::Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size) {
  return Create(parent, position, size, false, WindowStyle(WS_OVERLAPPEDWINDOW, 0));
}

bool Window::Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size, bool resizeToClient,
                    WindowStyle style) {
  if (!CreateWindow(parent, L"", position, size, 0, static_cast<DWORD>(style.style), static_cast<DWORD>(style.exStyle),
                    this))
    return false;
  // Asks for the size again, now as the client area, so that the frame and caption come on top of
  // it.
  if (resizeToClient) SetSize(size, true, true);
  return true;
}

LRESULT Window::StaticChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // For an MDI child the creation parameter is the MDI structure, and the Component pointer lies
    // in its lParam.
    const auto* mdi = cs != nullptr ? static_cast<const MDICREATESTRUCTW_*>(cs->lpCreateParams) : nullptr;
    auto* self = mdi != nullptr ? reinterpret_cast<Component*>(mdi->lParam) : nullptr;
    if (self == nullptr) return DefMDIChildProcW(hwnd, message, wParam, lParam);
    std::int64_t r;
    {
      MsgParamScope scope(*self, message, wParam, lParam);
      // Attached before OnCreate, so the slot can already use the handle and later messages find
      // the object through FromHandle.
      self->AttachHandle(hwnd);
      r = self->OnCreate();
    }
    return r != 0 ? 0 : DefMDIChildProcW(hwnd, message, wParam, lParam);
  }
  Component* self = FromHandle(hwnd);
  // Messages sent before WM_CREATE have no object yet and get the default handling, as do those
  // for a component in state 1.
  if (self == nullptr || self->GetState() == 1) return DefMDIChildProcW(hwnd, message, wParam, lParam);
  return self->WndProc(message, wParam, lParam) != 0 ? 0 : DefMDIChildProcW(hwnd, message, wParam, lParam);
}

}  // namespace VTR::WIN
