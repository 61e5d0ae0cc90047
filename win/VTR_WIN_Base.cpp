/*
 * Connects Win32 windows to Component objects and routes their messages to virtual handlers. A
 * window is tied to its object by a window property, set during WM_CREATE or straight after
 * creation; StaticWndProc looks the object up, calls WndProc, and falls back to DefWindowProcW
 * when the handler answers 0. While most handlers run, the raw message sits on the object's
 * message stack. Parent walks, parent-relative coordinates and notifications to the parent rely on
 * the stored parentHwnd_, so it has to be kept in step with the real parent. The id pool, the
 * class registration and the modal window are shared by the whole process.
 */
#include "win/VTR_WIN_Base.h"

#include "core/VTR_Core_BitSet.h"
#include "platform/kernel.h"
#include "win/VTR_WIN_Container.h"
#include "win/VTR_WIN_Input.h"
#include "win/VTR_WIN_Utility.h"

#include <mutex>
#include <vector>

namespace VTR::WIN {

namespace {

constexpr wchar_t kPropName[] = L"VTR_WIN_Component";

// Built on first use, so a component with static storage can take an id whatever the
// initialization order. The pool is also complete before that component's constructor ends, and is
// therefore destroyed after it.
Core::BitSet& IdPool() {
  static Core::BitSet pool(0x2FFFF);
  return pool;
}
std::mutex& IdLock() {
  static std::mutex m;
  return m;
}

// Not owned and not locked. ModalHitTest dereferences it, so it must be reset to null before the
// window object it names goes away.
Window* gModal = nullptr;

}  // namespace

BaseComponent::BaseComponent() {
  std::lock_guard<std::mutex> guard(IdLock());
  numericId_ = IdPool().TakeFirstClear();
}

BaseComponent::~BaseComponent() {
  std::lock_guard<std::mutex> guard(IdLock());
  // A component that got no id holds -1 and has nothing to give back.
  if (numericId_ >= 0) IdPool().Set(numericId_, false);
}

// Handlers can be re-entered, for example when SendMessageW is called inside one. A stack keeps
// the outer message intact: the inner one lies on top until its handler returns. The owner is held
// by reference and must still exist when the scope ends.
MsgParamScope::MsgParamScope(BaseComponent& owner, UINT message, WPARAM wParam, LPARAM lParam) : owner_(owner) {
  owner_.GetMessageStack().Push(
      BaseComponent::MSG_PARAM{message, static_cast<std::uint64_t>(wParam), static_cast<std::uint64_t>(lParam)});
}

MsgParamScope::~MsgParamScope() { owner_.GetMessageStack().Pop(); }

Component::Component(bool noCapture)
    : cursor_(LoadCursorW(nullptr, IDC_ARROW)), brush_(GetSysColorBrush(COLOR_BTNFACE)), noCapture_(noCapture ? 1 : 0) {
  static std::mutex lock;
  static bool registered = false;
  std::lock_guard<std::mutex> guard(lock);
  if (!registered) {
    // The class gets neither a background brush nor a cursor: OnEraseBackground fills the window
    // and the WM_MOUSEMOVE case sets the cursor. With no class brush, the default procedure does
    // not paint over that fill when the handler returns 0.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StaticWndProc;
    wc.lpszClassName = L"VTR_WIN_Component";
    RegisterClassExW(&wc);  // the result is not needed: a second registration changes nothing
    InitCommonControls();
    registered = true;
  }
}

Component::~Component() {
  // The derived part is already gone here, so the WM_DESTROY sent by this call runs
  // Component::OnDestroy and not an override. A derived class that needs its own OnDestroy must
  // have Destroy called earlier.
  Destroy();
  if (colorBG_ != static_cast<COLORREF>(-1)) DeleteObject(reinterpret_cast<HGDIOBJ>(brush_));
}

std::int64_t Component::OnMouseDown(int&) { return 0; }
std::int64_t Component::OnMouseUp(int&) { return 0; }
std::int64_t Component::OnMouseMove() { return 0; }
std::int64_t Component::OnMouseWheel(std::uint16_t, std::uint16_t) { return 0; }
std::int64_t Component::OnKeyDown(std::uint32_t) { return 0; }
std::int64_t Component::OnKeyUp(std::uint32_t) { return 0; }
std::int64_t Component::OnChar(std::uint16_t, std::uint32_t) { return 0; }
std::int64_t Component::OnFocus(bool) { return 0; }
std::int64_t Component::OnCreate() { return 0; }
std::int64_t Component::OnSize(int&) { return 0; }
std::int64_t Component::OnSizing(RECT*) { return 0; }
std::int64_t Component::OnMove() { return 0; }
std::int64_t Component::OnMoving(RECT*) { return 0; }
std::int64_t Component::OnDestroy() { return 0; }
std::int64_t Component::OnActivate(std::uint16_t, std::uint16_t, LPARAM) { return 0; }
std::int64_t Component::OnShowWindow(std::uint32_t) { return 0; }
std::int64_t Component::OnTimer(UINT_PTR) { return 0; }
// Returning 0 lets the default procedure validate the window. An override that returns non-zero
// must call BeginPaint and EndPaint itself, or WM_PAINT keeps coming back.
std::int64_t Component::OnPaint() { return 0; }
std::int64_t Component::OnEraseBackground(HDC dc) {
  RECT r{};
  ::GetClientRect(hwnd_, &r);
  FillRect(dc, &r, brush_);
  return 0;
}
std::int64_t Component::OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
std::int64_t Component::OnUserMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

const char* Component::GetClassNameA() const { return "VTR_WIN_Component"; }
const wchar_t* Component::GetClassNameW() const { return L"VTR_WIN_Component"; }
const wchar_t* Component::GetPropNameW() const { return kPropName; }

// Null for a window that has no attached object. The lookup uses the fixed property name, as
// AttachHandle does, so overriding GetPropNameW changes neither.
Component* Component::FromHandle(HWND hwnd) {
  return hwnd != nullptr ? static_cast<Component*>(GetPropW(hwnd, kPropName)) : nullptr;
}

Window* Component::GetModalWindow() { return gModal; }
void Component::SetModalWindow(Window* window) { gModal = window; }

LRESULT Component::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages sent before WM_CREATE find no property yet and get default handling. Here the
  // creation parameter must be a Component pointer; with null, OnCreate does not run and
  // CreateWindow attaches the object afterwards.
  if (message == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* self = cs != nullptr ? static_cast<Component*>(cs->lpCreateParams) : nullptr;
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    std::int64_t r;
    {
      MsgParamScope scope(*self, message, wParam, lParam);
      // Comes before OnCreate so that the handler can already use hwnd_ and be found through
      // FromHandle.
      self->AttachHandle(hwnd);
      r = self->OnCreate();
    }
    return r != 0 ? static_cast<LRESULT>(r) : DefWindowProcW(hwnd, message, wParam, lParam);
  }
  Component* self = FromHandle(hwnd);
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // In state 1 the default procedure is bypassed as well. WM_CREATE is dealt with above and does
  // not depend on the state.
  if (self->GetState() == 1) return 0;
  const std::int64_t r = self->WndProc(message, wParam, lParam);
  return r != 0 ? static_cast<LRESULT>(r) : DefWindowProcW(hwnd, message, wParam, lParam);
}

// While a visible modal window exists, a component outside it answers 1 (HTCLIENT). Its title bar
// and borders then count as client area, so they cannot be used to move, resize or close it. The
// answer 0 leaves the hit test to the default procedure.
std::int64_t Component::ModalHitTest() const {
  Window* modal = gModal;
  if (modal == nullptr || !modal->IsVisible()) return 0;
  const Component* c = this;
  const HWND modalHwnd = modal->GetHwnd();
  // The walk goes up through attached parents and ends at the first window without an object. The
  // limit of 1000 steps keeps a circular parent chain from hanging the thread.
  for (int guard = 0; c != nullptr && guard < 1000; ++guard) {
    if (c->GetHwnd() == modalHwnd) return 0;
    c = FromHandle(c->GetParentHwnd());
  }
  return 1;
}

std::int64_t Component::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto scoped = [&](auto&& call) -> std::int64_t {
    MsgParamScope scope(*this, message, wParam, lParam);
    return call();
  };
  switch (message) {
    // The handler's result only decides whether WM_QUIT is posted; the case itself returns 0, so
    // default processing still follows.
    case WM_DESTROY:
      scoped([&] {
        if (OnDestroy() != 0) PostQuitMessage(0);
        return std::int64_t{0};
      });
      return 0;
    case WM_MOVE:
      return scoped([&] { return OnMove(); });
    case WM_SIZE:
      return scoped([&] {
        // lParam carries the new client size: 0x00C80140 gives width 320 and height 200. The
        // tooltip area is updated before OnSize, and the parent is notified after it, when this
        // component has finished its own layout.
        if (toolTip_) toolTip_->SetToolRect(RECT{0, 0, LOWORD(lParam), HIWORD(lParam)});
        int type = static_cast<int>(wParam);
        const std::int64_t r = OnSize(type);
        if (notifySize_ != 0) SendToParent(kMsgNotifySize, 0, reinterpret_cast<LPARAM>(this));
        return r;
      });
    case WM_ACTIVATE:
      return scoped([&] { return OnActivate(LOWORD(wParam), HIWORD(wParam), lParam); });
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return scoped([&] { return OnFocus(message == WM_SETFOCUS); });
    case WM_PAINT:
      return scoped([&] { return OnPaint(); });
    case WM_ERASEBKGND:
      return scoped([&] { return OnEraseBackground(reinterpret_cast<HDC>(wParam)); });
    case WM_SHOWWINDOW:
      return scoped([&] { return OnShowWindow(static_cast<std::uint32_t>(wParam)); });
    case WM_VKEYTOITEM:
      return scoped([&] { return OnKeyDown(LOWORD(wParam)); });
    case WM_NCHITTEST:
      return ModalHitTest();
    case WM_KEYDOWN:
      return scoped([&] {
        Input::zzz_::RecordKey(wParam, true);
        return OnKeyDown(static_cast<std::uint32_t>(wParam));
      });
    case WM_KEYUP:
      return scoped([&] {
        Input::zzz_::RecordKey(wParam, false);
        return OnKeyUp(static_cast<std::uint32_t>(wParam));
      });
    case WM_CHAR:
      return scoped([&] { return OnChar(LOWORD(wParam), static_cast<std::uint32_t>(lParam)); });
    case WM_TIMER:
      return scoped([&] { return OnTimer(static_cast<UINT_PTR>(wParam)); });
    case WM_MOUSEMOVE:
      return scoped([&]() -> std::int64_t {
        Input::zzz_::RecordMousePos(lParam);
        if (cursor_ != nullptr) ::SetCursor(cursor_);
        // The position and cursor are updated before this test, so a skipped move still counts for
        // them and only OnMouseMove is left out.
        if (Input::zzz_::TakeSkipMove()) return 0;
        return OnMouseMove();
      });
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return scoped([&] {
        int button = message == WM_LBUTTONDOWN ? 0 : message == WM_MBUTTONDOWN ? 1 : 2;
        Input::zzz_::RecordMousePos(lParam);
        Input::zzz_::RecordButtonDown(button);
        // Capture makes the matching button-up arrive here even if the pointer has left the window
        // by then.
        if ((noCapture_ & 1) == 0) SetCapture(hwnd_);
        return OnMouseDown(button);
      });
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      return scoped([&] {
        int button = message == WM_LBUTTONUP ? 0 : message == WM_MBUTTONUP ? 1 : 2;
        // OnMouseUp takes the button by reference and may change it; the copy makes sure the
        // button that was really released is recorded. The recording and the release of the
        // capture both wait until the handler is done.
        const int recorded = button;
        Input::zzz_::RecordMousePos(lParam);
        const std::int64_t r = OnMouseUp(button);
        Input::zzz_::RecordButtonUp(recorded);
        if ((noCapture_ & 1) == 0) ReleaseCapture();
        return r;
      });
    case WM_MOUSEWHEEL:
      // The wheel delta reaches the handler unsigned: a step of -120 arrives as 65416 and has to
      // be cast to a signed 16-bit value.
      return scoped([&] { return OnMouseWheel(LOWORD(wParam), HIWORD(wParam)); });
    case WM_SIZING:
      return scoped([&] { return OnSizing(reinterpret_cast<RECT*>(lParam)); });
    case WM_MOVING:
      return scoped([&] { return OnMoving(reinterpret_cast<RECT*>(lParam)); });
    default:
      // From 0x8000 (WM_APP) up, which includes the library's notifications from 0x8800, messages
      // go to OnUserMessage. The rest, WM_USER codes among them, go to OnMessage. Neither is
      // pushed on the message stack, since both get the raw parameters as arguments.
      if (message >= 0x8000) return OnUserMessage(hwnd_, message, wParam, lParam);
      return OnMessage(hwnd_, message, wParam, lParam);
  }
}

Core::Point2<int> Component::GetPosition() const {
  RECT r{};
  GetWindowRect(&r, true);
  return {r.left, r.top};
}

Core::Point2<int> Component::GetSize() const {
  RECT r{};
  ::GetWindowRect(hwnd_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

BOOL Component::GetWindowRect(RECT* rect, bool toParent) const {
  const BOOL ok = ::GetWindowRect(hwnd_, rect);
  // Windows reports screen coordinates, and the RECT is converted as two points. With the parent's
  // client origin at (100, 50), a child at (130, 90) becomes (30, 40). A window without WS_CHILD
  // keeps screen coordinates, which is also what SetWindowPos expects for it.
  if (ok && toParent && (GetStyle() & WS_CHILD) != 0)
    MapWindowPoints(nullptr, parentHwnd_, reinterpret_cast<POINT*>(rect), 2);
  return ok;
}

Core::Point2<int> Component::GetClientSize() const {
  RECT r{};
  ::GetClientRect(hwnd_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

BOOL Component::GetClientRect(RECT* rect) const { return ::GetClientRect(hwnd_, rect); }
DWORD Component::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)); }
DWORD Component::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)); }
LONG_PTR Component::GetId() const { return GetWindowLongPtrW(hwnd_, GWLP_ID); }
int Component::GetTextW(wchar_t* buffer, int capacity) const { return GetWindowTextW(hwnd_, buffer, capacity); }
int Component::GetTextA(char* buffer, int capacity) const { return GetWindowTextA(hwnd_, buffer, capacity); }

COLORREF Component::GetColorBG() const {
  if (colorBG_ != static_cast<COLORREF>(-1)) return colorBG_;
  // Not BeginPaint: outside WM_PAINT it would validate and lose a repaint.
  HDC dc = ::GetDC(hwnd_);
  const COLORREF c = GetBkColor(dc);
  ReleaseDC(hwnd_, dc);
  return c;
}

HFONT Component::GetFont() const { return reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)); }
bool Component::IsVisible() const { return IsWindowVisible(hwnd_) != FALSE; }
bool Component::IsEnabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

bool Component::IsAncestorOf(const Component* component) const {
  return component != nullptr && component->IsDescendantOf(this);
}

bool Component::IsAncestorOf(HWND hwnd) const {
  // Attached windows are compared through the stored parent chain, others through Win32's IsChild.
  // The two can differ: parentHwnd_ also records the owner given to a popup, which IsChild does
  // not follow.
  if (Component* c = FromHandle(hwnd)) return IsAncestorOf(c);
  return IsChild(hwnd_, hwnd) != FALSE;
}

bool Component::IsDescendantOf(const Component* component) const {
  if (component == nullptr) return false;
  // Starting at the parent means a component is not its own descendant.
  const Component* c = FromHandle(parentHwnd_);
  for (int guard = 0; c != nullptr && guard < 1000; ++guard) {
    if (c->GetHwnd() == component->GetHwnd()) return true;
    c = FromHandle(c->GetParentHwnd());
  }
  return false;
}

bool Component::IsDescendantOf(HWND hwnd) const {
  if (Component* c = FromHandle(hwnd)) return IsDescendantOf(c);
  return IsChild(hwnd, hwnd_) != FALSE;
}

void Component::SetSize(Core::Point2<int> size, bool redraw, bool clientSize) {
  // Adds the thickness of the frame to the wanted client size. With an outer size of 316x239 and a
  // client area of 300x200, a request for 400x300 becomes 416x339.
  if (clientSize) {
    const Core::Point2<int> outer = GetSize(), inner = GetClientSize();
    size.x += outer.x - inner.x;
    size.y += outer.y - inner.y;
  }
  SetWindowPos(hwnd_, nullptr, 0, 0, size.x, size.y, SWP_NOMOVE | SWP_NOZORDER | (redraw ? 0u : SWP_NOREDRAW));
}

void Component::SetPosition(Core::Point2<int> position, bool redraw) {
  SetWindowPos(hwnd_, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | (redraw ? 0u : SWP_NOREDRAW));
}

void Component::SetRect(const RECT& rect, bool clientSize, int mask) {
  RECT r = rect;
  // Sides not selected keep their current edge, read in the same coordinates SetWindowPos uses.
  // With a current rectangle of (10, 10, 110, 60), mask 4 and right = 150, the result is (10, 10,
  // 150, 60), a size of 140x50.
  if ((mask & 15) != 15) {
    RECT cur{};
    GetWindowRect(&cur, true);
    r = cur;
    if ((mask & 1) != 0) r.left = rect.left;
    if ((mask & 2) != 0) r.top = rect.top;
    if ((mask & 4) != 0) r.right = rect.right;
    if ((mask & 8) != 0) r.bottom = rect.bottom;
  }
  SetRect(Core::Point2<int>(r.left, r.top), Core::Point2<int>(r.right - r.left, r.bottom - r.top), clientSize);
}

void Component::SetRect(Core::Point2<int> position, Core::Point2<int> size, bool clientSize) {
  if (clientSize) {
    const Core::Point2<int> outer = GetSize(), inner = GetClientSize();
    size.x += outer.x - inner.x;
    size.y += outer.y - inner.y;
  }
  SetWindowPos(hwnd_, nullptr, position.x, position.y, size.x, size.y, SWP_NOZORDER);
}

// A colorBG_ other than -1 marks brush_ as made by CreateSolidBrush and owned here, so only then
// is it deleted. With -1 the fallback brush is merely borrowed and must stay valid as long as it
// is in use.
void Component::SetColorBG(COLORREF color, HBRUSH fallback) {
  if (colorBG_ != static_cast<COLORREF>(-1)) DeleteObject(reinterpret_cast<HGDIOBJ>(brush_));
  colorBG_ = color;
  brush_ = color == static_cast<COLORREF>(-1) ? fallback : CreateSolidBrush(color);
}

void Component::SetColorBG(COLORREF color, bool redraw) {
  SetColorBG(color, GetSysColorBrush(COLOR_BTNFACE));
  if (redraw) Redraw(true);
}

void Component::SetStyle(DWORD style) { SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style)); }
void Component::SetFont(const DrawFont& font) { SetFontHandle(font.GetHandle()); }
void Component::SetFontHandle(HFONT font) { SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1); }

void Component::SetToolTip(const wchar_t* text) {
  // Drops the old tooltip first; assignment alone would build the new one for the same window
  // while the old one still existed.
  toolTip_.reset();
  toolTip_ = std::make_shared<ToolTip>(static_cast<HINSTANCE>(nullptr), hwnd_, text);
}

void Component::SetEnable(bool enable) { EnableWindow(hwnd_, enable ? TRUE : FALSE); }
void Component::SetTextW(const wchar_t* text) { SetWindowTextW(hwnd_, text); }
void Component::SetTextA(const char* text) { SetWindowTextA(hwnd_, text); }

void Component::SetParent(Component* parent) {
  HWND p = parent != nullptr ? parent->GetHwnd() : nullptr;
  ::SetParent(hwnd_, p);
  // Must follow the real parent, because it is not read back from Windows. With null it stays
  // null, and GetWindowRect then leaves the coordinates relative to the screen.
  parentHwnd_ = p;
}

void Component::SetParent(HWND parent) {
  ::SetParent(hwnd_, parent);
  parentHwnd_ = parent;
}

void Component::Destroy() {
  if (hwnd_ == nullptr) return;
  toolTip_.reset();
  if (owned_ != 0) {
    HWND h = hwnd_;
    // The property and hwnd_ are still set during this call, so WM_DESTROY reaches OnDestroy with
    // a usable handle.
    DestroyWindow(h);
    RemovePropW(h, kPropName);
    // Cleared so that a later Create or Attach attaches its window properly.
    owned_ = 0;
  }
  hwnd_ = nullptr;
}

void Component::RemoveToolTip() {
  if (toolTip_) toolTip_->RemoveTool();
}

void Component::SetVisible(bool visible) {
  if (visible) {
    ShowWindow(hwnd_, SW_SHOW);
    Redraw(true);
  } else {
    ShowWindow(hwnd_, SW_HIDE);
  }
}

void Component::Redraw(bool erase) { InvalidateRect(hwnd_, nullptr, erase ? TRUE : FALSE); }

// Takes ownership: Destroy and the destructor will destroy this window like a created one. The
// window procedure is not replaced, so messages reach the object only if the window's own
// procedure passes them on, as StaticWndProc does.
bool Component::Attach(HWND hwnd) {
  Destroy();
  return AttachHandle(hwnd);
}

bool Component::AttachHandle(HWND hwnd) {
  // During a creation with a Component as parameter this runs twice, first from WM_CREATE and then
  // from CreateWindow; the second call ends here. An object that already owns a window keeps it,
  // whatever handle is passed.
  if (owned_ != 0) return true;
  hwnd_ = hwnd;
  if (hwnd == nullptr || !SetPropW(hwnd, kPropName, this)) return false;
  owned_ = 1;
  return true;
}

bool Component::Create(HWND parent, Core::Point2<int> position, Core::Point2<int> size) {
  if (hwnd_ != nullptr) return true;
  // Passing this as the parameter lets WM_CREATE attach the object, so OnCreate runs before
  // CreateWindowExW returns.
  return CreateWindow(parent, L"", position, size, -1, WS_CHILD | WS_VISIBLE, 0, this);
}

bool Component::CreateWindow(HWND parent, const wchar_t* text, Core::Point2<int> position, Core::Point2<int> size,
                             std::int64_t id, DWORD style, DWORD exStyle, void* param) {
  // Set before the window exists, because messages sent during creation, such as WM_SIZE, may
  // already need the parent.
  parentHwnd_ = parent;
  // For a WS_CHILD window the menu argument is the child id: with id -1 and numericId_ 7 the
  // window gets id 7. Without WS_CHILD, Windows takes the same argument as a menu handle.
  const std::int64_t childId = id < 0 ? numericId_ : id;
  HWND h = CreateWindowExW(exStyle, GetClassNameW(), text, style, position.x, position.y, size.x, size.y, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(childId)), nullptr, param);
  // This is where the object is attached if WM_CREATE did not do it, for instance when an
  // overridden GetClassNameW names a class with another window procedure.
  if (h == nullptr || !AttachHandle(h)) {
    zzz_::OutputLastErrorMessage_(GetLastError());
    return false;
  }
  hwnd_ = h;
  SetFont(*DrawFont::Default());
  return true;
}

LRESULT Component::SendToParent(UINT message, WPARAM wParam, LPARAM lParam) {
  if (Component* p = FromHandle(parentHwnd_)) {
    // Any non-zero state of an attached parent blocks the message, 2 as well as 1. A parent
    // without an object gets it regardless.
    if (p->GetState() != 0) return 0;
  }
  return parentHwnd_ != nullptr ? SendMessageW(parentHwnd_, message, wParam, lParam) : 0;
}

std::shared_ptr<Component> Component::Clone(HWND parent, int dx, int dy) {
  try {
    // The copy is a plain Component even when this object is of a derived class. It takes over
    // text, size, styles and the shifted position, but not colour, tooltip, user id or state.
    auto copy = std::make_shared<Component>(false);
    wchar_t text[1024] = {};
    GetTextW(text, 1024);
    const Core::Point2<int> pos = GetPosition(), size = GetSize();
    if (!copy->CreateWindow(parent != nullptr ? parent : parentHwnd_, text, Core::Point2<int>(pos.x + dx, pos.y + dy),
                            size, -1, GetStyle(), GetExStyle(), copy.get()))
      return nullptr;
    return copy;
  } catch (...) {
    return nullptr;
  }
}

void Component::SetText(const Core::String& text) { SetTextW(text.Data()); }

// Text beyond 1023 characters is cut off, as the buffer also holds the terminator. The zeroed
// buffer gives an empty string if nothing can be read.
void Component::GetText(Core::String& out) const {
  wchar_t buffer[1024] = {};
  GetTextW(buffer, 1024);
  out = Core::String(buffer);
}

}  // namespace VTR::WIN
