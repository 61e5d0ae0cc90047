// Window classes and windows: creation and destruction, geometry, show
// state, texts and styles, the tree of child records, properties.
#include "platform/crt.h"
#include "platform/user/internal.h"
#include "platform/user/x_drops.h"

#include <algorithm>
#include <cstdio>

using namespace pel::zzz_;

namespace pel::zzz_ {
void EnsureBuiltinClasses();
}

namespace {

// Atoms are compared by number and names exactly, case included. The pointer returned refers to
// the registry's own entry, so use it before the lock is released.
const ClassInfo* FindClassLocked(LPCWSTR className) {
  for (const auto& [name, ci] : Reg().classes) {
    if (IsAtom(className) ? ci.atom == reinterpret_cast<std::uintptr_t>(className) : name == className) return &ci;
  }
  return nullptr;
}

// An atom becomes "#" and its number, so atom 5 and the string "#5" name the same property.
// SetPropW, GetPropW and RemovePropW must all build their keys here to find each other's entries.
std::wstring PropKey(LPCWSTR name) {
  if (IsAtom(name)) return L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name));
  return name;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// The window's own thread only: the calls below send messages to it.
Window* OwnedLocked(HWND hwnd) {
  // Sets the last error for an unknown handle, so that callers only have to return their own
  // failure value.
  Window* w = FindLocked(hwnd);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Negative sizes become 0 because MAKELPARAM keeps just the low 16 bits of each half: -1 would
// reach the window as 65535.
void SendSize(HWND hwnd, WPARAM type, LONG cx, LONG cy) {
  CallProc(hwnd, WM_SIZE, type, MAKELPARAM(std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)));
}

// Moves/sizes the record and tells the window what really changed.
// held: the rectangle is not one to keep as the normal one (under X that
// comes from the server once the window has settled: NormalPlace).
void ApplyRect(HWND hwnd, RECT next, bool redraw, bool fromSdl, bool held = false) {
  WPARAM type = SIZE_RESTORED;
  bool moved = false, sized = false;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  {
    // The record changes under the lock, while the messages go out after it from copied numbers: a
    // handler may call back into these functions or destroy the window.
    RegLock guard(Reg().lock);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) return;
    // An empty or inverted rectangle becomes one pixel wide or high: left 10 and right 10 give
    // right 11.
    if (Width(next) < 1) next.right = next.left + 1;
    if (Height(next) < 1) next.bottom = next.top + 1;
    // A size from SDL beyond the largest one is another client's: the real
    // window goes back to the record's.
    const bool capped = w->sdl != nullptr && CapToLargestSize(next);
    // Compared after the cap, so that a size cut back to the one the record already has sends no
    // WM_SIZE.
    moved = next.left != w->rect.left || next.top != w->rect.top;
    sized = Width(next) != Width(w->rect) || Height(next) != Height(w->rect);
    w->rect = next;
    // A maximized or minimized rectangle is kept out of the normal one, which ShowWindow goes back
    // to on a restore and GetWindowPlacement reports.
    if (!w->maximized && !w->minimized && !held) w->normal.Placed(next, Clock::now());
    if (w->maximized) type = SIZE_MAXIMIZED;
    // Only the program's own changes are pushed to SDL. One that came from SDL is already on the
    // screen, and sending it back would echo it; the capped size below is the exception.
    if (!fromSdl && w->sdl != nullptr && (moved || sized)) SyncSdlGeometry(*w);
    if (fromSdl && capped) SizeSdlLikeRecord(*w);
    if (sized && redraw) InvalidateAll(*w, true);
    x = next.left;
    y = next.top;
    cx = Width(next);
    cy = Height(next);
  }
  if (moved) CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
  if (sized) SendSize(hwnd, type, cx, cy);
}

// Takes out what still waits for a window that is gone: posted messages, input and timers. It
// takes the queue's lock, and DestroyWindow calls it after releasing the registry's, so the two
// are not nested there.
void DropQueued(const std::shared_ptr<Queue>& q, HWND hwnd) {
  std::lock_guard<std::mutex> guard(q->lock);
  auto mine = [&](const MSG& m) { return m.hwnd == hwnd; };
  q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), mine), q->posted.end());
  q->input.erase(std::remove_if(q->input.begin(), q->input.end(), mine), q->input.end());
  q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                  q->timers.end());
}

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // An atom is refused as a class name because the name is copied as a string below. A class
  // without a procedure could not handle even WM_NCCREATE.
  if (wc == nullptr || wc->lpszClassName == nullptr || IsAtom(wc->lpszClassName) || wc->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Registry& r = Reg();
  RegLock guard(r.lock);
  std::wstring name(wc->lpszClassName);
  if (r.classes.count(name) != 0) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // The number is taken only after the checks, so a refused registration uses up no atom.
  const ATOM atom = r.nextAtom++;
  r.classes[name] = ClassInfo{wc->lpfnWndProc, wc->hInstance, wc->style, atom, wc->hbrBackground, wc->hCursor};
  return atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Fields with no counterpart in WNDCLASSW stay zero. The null test above is needed for the
  // copies here; the other checks are left to RegisterClassExW.
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.hInstance = wc->hInstance;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  Registry& r = Reg();
  RegLock guard(r.lock);
  for (auto it = r.classes.begin(); it != r.classes.end(); ++it) {
    const bool match =
        IsAtom(className) ? it->second.atom == reinterpret_cast<std::uintptr_t>(className) : it->first == className;
    if (match) {
      // Erasing makes the iterator invalid, so the loop must end here. Windows of this class keep
      // the procedure they copied when they were created.
      r.classes.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (className == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  EnsureBuiltinClasses();
  // A parent of HWND_MESSAGE wins over WS_CHILD: such a window gets no parent, no owner and no SDL
  // window.
  const bool messageOnly = parent == HWND_MESSAGE;
  const bool child = !messageOnly && (style & WS_CHILD) != 0;
  if (child && !IsWindow(parent)) {
    OutputDebugStringA("CreateWindowExW: a child window needs a live parent\n");
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // For a top-level window the parent argument means the owner. Null is fine, but a handle that
  // names no live window is refused.
  if (!messageOnly && !child && parent != nullptr && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The window belongs to the thread that creates it: its queue and thread id are stored in the
  // record, and DestroyWindow refuses other threads.
  auto q = CurrentQueue();
  auto w = std::make_shared<Window>();
  HWND hwnd = nullptr;
  // With CW_USEDEFAULT a child gets 0 and other windows 1024 by 768; negative sizes become 0. A
  // top-level window is raised to at least 1 by 1 further down.
  const int cx = width == CW_USEDEFAULT ? (child ? 0 : 1024) : std::max(width, 0);
  const int cy = height == CW_USEDEFAULT ? (child ? 0 : 768) : std::max(height, 0);
  {
    Registry& r = Reg();
    RegLock guard(r.lock);
    const ClassInfo* info = FindClassLocked(className);
    if (info == nullptr) {
      SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
      return nullptr;
    }
    w->queue = q;
    w->threadId = q->threadId;
    // The procedure is copied from the class, so a later GWLP_WNDPROC change touches this one
    // window and not its class.
    w->proc = info->proc;
    w->instance = instance;
    w->id = reinterpret_cast<LONG_PTR>(menu);
    // An atom is a number in pointer form and must not be read as a string, so the name stays
    // empty.
    w->className = IsAtom(className) ? L"" : className;
    // Visibility is kept in the visible flag, not in the stored style. It starts out off, and
    // ShowWindow turns it on at the end of creation, after the window has had its creation
    // messages.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->text = windowName != nullptr ? windowName : L"";
    w->messageOnly = messageOnly;
    w->enabled = (style & WS_DISABLED) == 0;
    const int px = x == CW_USEDEFAULT ? 0 : x;
    const int py = y == CW_USEDEFAULT ? 0 : y;
    w->rect = RECT{px, py, px + cx, py + cy};
    if (child) {
      w->parent = parent;
    } else if (!messageOnly) {
      w->owner = parent;
      // The default size is chosen from the display there.
      if (!MakeSdlWindow(*w, x, y, width == CW_USEDEFAULT ? CW_USEDEFAULT : std::max(cx, 1),
                         height == CW_USEDEFAULT ? CW_USEDEFAULT : std::max(cy, 1)))
        return nullptr;
      // MakeSdlWindow is given the record, so the rectangle is checked again here: a width of 0 at
      // x 40 gives 40 to 41, the same minimum as in ApplyRect.
      if (w->rect.right - w->rect.left < 1) w->rect.right = w->rect.left + 1;
      if (w->rect.bottom - w->rect.top < 1) w->rect.bottom = w->rect.top + 1;
    }
    // The first rectangle counts as the normal one, so a window maximized straight away has a
    // place to be restored to.
    w->normal.Placed(w->rect, Clock::now());
    // Handles are numbers from a counter that rises by 0x10 per window, not pointers. A stale
    // handle is therefore looked up and not found, rather than followed.
    hwnd = reinterpret_cast<HWND>(r.nextWindow);
    r.nextWindow += 0x10;
    w->hwnd = hwnd;
    r.windows[reinterpret_cast<std::uintptr_t>(hwnd)] = w;
    if (w->sdl != nullptr) r.bySdlId[w->sdlId] = hwnd;
    if (child) FindLocked(parent)->children.push_back(hwnd);
  }
  // The structure carries the caller's raw arguments, CW_USEDEFAULT included, not the sizes worked
  // out above. It lives on this stack frame, so a handler must copy what it wants to keep.
  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  const LPARAM lp = reinterpret_cast<LPARAM>(&cs);
  // A 0 from WM_NCCREATE or a -1 from WM_CREATE calls the creation off, and after the first
  // refusal WM_CREATE is not sent at all. The handler may have destroyed the window itself, hence
  // the test before DestroyWindow.
  if (CallProc(hwnd, WM_NCCREATE, 0, lp) == 0 || CallProc(hwnd, WM_CREATE, 0, lp) == -1) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  // A handler can also destroy the window and still report success. The same test comes back after
  // later messages, so that the caller never gets a handle that is already dead.
  if (!IsWindow(hwnd)) return nullptr;
  RECT rc{};
  {
    RegLock guard(Reg().lock);
    // Read again because the creation handlers may have moved or sized the window.
    rc = FindLocked(hwnd)->rect;
  }
  // A message-only window is told its size but gets no WM_MOVE and is not shown, even with
  // WS_VISIBLE.
  if (messageOnly) {
    SendSize(hwnd, SIZE_RESTORED, cx, cy);
    return hwnd;
  }
  SendSize(hwnd, SIZE_RESTORED, rc.right - rc.left, rc.bottom - rc.top);
  if (!IsWindow(hwnd)) return nullptr;
  CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));
  if ((style & WS_VISIBLE) != 0 && IsWindow(hwnd)) {
    ShowWindow(hwnd, (style & WS_MAXIMIZE) != 0 ? SW_SHOWMAXIMIZED : SW_SHOW);
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  // This shared pointer keeps the record alive to the end, even if a handler below destroys the
  // same window in a nested call.
  auto w = FindWindowRec(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The flag is cleared directly rather than through ShowWindow, so the window disappears before
  // WM_DESTROY without a WM_SHOWWINDOW.
  if (w->visible && !w->messageOnly) {
    RegLock guard(Reg().lock);
    w->visible = false;
    SyncSdlShow(*w, SW_HIDE);
  }
  CallProc(hwnd, WM_DESTROY, 0, 0);
  // Children and owned windows go after the window's own WM_DESTROY.
  std::vector<HWND> dependants;
  {
    RegLock guard(Reg().lock);
    // A copy is needed: each child takes itself out of this list as it is destroyed. Owned windows
    // are in no list and are found by going through the whole registry.
    dependants = w->children;
    for (const auto& [key, other] : Reg().windows)
      if (other->owner == hwnd && other->alive) dependants.push_back(other->hwnd);
  }
  // Asked again for each one, since destroying an earlier one may have taken this one with it.
  for (HWND d : dependants)
    if (IsWindow(d)) DestroyWindow(d);
  ForgetCaptureOf(hwnd);
  CallProc(hwnd, WM_NCDESTROY, 0, 0);
  std::shared_ptr<Queue> q;
  {
    Registry& r = Reg();
    RegLock guard(r.lock);
    auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == r.windows.end()) return TRUE;  // destroyed by its own WM_DESTROY
    Window& rec = *it->second;
    // Tells code that still holds the record through a shared pointer that the window is gone.
    rec.alive = false;
    rec.props.clear();
    if (Window* p = FindLocked(rec.parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
    }
    ForgetSdlWindow(rec);
    // The queue is moved out of the record so that its entries can be dropped after the registry
    // lock is released.
    q = rec.queue;
    rec.queue.reset();
    r.windows.erase(it);
  }
  if (q) DropQueued(q, hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowRec(hwnd) ? TRUE : FALSE; }

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto w = FindWindowRec(hwnd);
  // For an unknown handle the result is 0 and processId is left as it was. A known one belongs to
  // this process, since the registry holds no others.
  if (!w) return 0;
  if (processId != nullptr) *processId = GetCurrentProcessId();
  return w->threadId;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  RegLock guard(Reg().lock);
  Window* wp = OwnedLocked(hwnd);
  if (wp == nullptr) return 0;
  Window& w = *wp;
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_USERDATA:
      old = w.userData;
      w.userData = value;
      break;
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w.proc);
      // A null procedure is refused before anything is stored, so the window keeps the one it has.
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      w.proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_ID:
      old = w.id;
      w.id = value;
      break;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w.instance);
      w.instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(w.style | (w.visible ? WS_VISIBLE : 0u));
      // WS_VISIBLE is stripped: a style change cannot show or hide the window, only ShowWindow
      // does that.
      w.style = static_cast<DWORD>(value) & ~WS_VISIBLE;
      if (w.sdl != nullptr) SyncSdlShow(w, -1);  // frame switches only
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(w.exStyle);
      w.exStyle = static_cast<DWORD>(value);
      // The exclusive or leaves the bits that differ, so drops are switched only when
      // WS_EX_ACCEPTFILES itself changed.
      if (w.sdl != nullptr && ((w.exStyle ^ old) & WS_EX_ACCEPTFILES) != 0 && VideoOnThisThread())
        pel::video::OfferDrops(w.sdl, (w.exStyle & WS_EX_ACCEPTFILES) != 0);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  // An old value of 0 is a valid result. Clearing the last error lets the caller tell it from a
  // failure, which also returns 0.
  SetLastError(0);
  return old;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  RegLock guard(Reg().lock);
  Window* wp = OwnedLocked(hwnd);
  if (wp == nullptr) return 0;
  const Window& w = *wp;
  switch (index) {
    case GWLP_USERDATA:
      return w.userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w.proc);
    case GWLP_ID:
      return w.id;
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w.instance);
    case GWL_STYLE:
      // The shown, disabled, maximized and minimized states are flags in the record; they are
      // added to the stored style here, when someone asks.
      return static_cast<LONG_PTR>(w.style | (w.visible ? WS_VISIBLE : 0u) | (w.enabled ? 0u : WS_DISABLED) |
                                   (w.maximized ? WS_MAXIMIZE : 0u) | (w.minimized ? WS_MINIMIZE : 0u));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w.exStyle);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // CreateWindowExW takes 0 here as a refusal, so without this case a window that leaves the
    // message to the default could not be created. WM_CREATE can fall through to 0, as only -1
    // refuses there.
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      // Validates, so a window whose handler returns 0 is not painted forever.
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps) != nullptr) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      return HTCLIENT;
    // The text messages go to the plain functions. Those work on the record and send no text
    // message themselves, so this cannot recurse.
    case WM_SETTEXT:
      return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
      return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return GetWindowTextLengthW(hwnd);
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = w->rect;
  // A child's rectangle is relative to its parent's client area. At 10,20 in a parent whose client
  // origin is 100,50 on the screen, its corner is reported as 110,70.
  if ((w->style & WS_CHILD) != 0 && w->parent != nullptr) {
    const POINT o = ClientOriginLocked(FindLocked(w->parent));
    rect->left += o.x;
    rect->right += o.x;
    rect->top += o.y;
    rect->bottom += o.y;
  }
  return TRUE;
}

// The client area is the full size of the window rectangle, moved to 0,0; nothing is taken off for
// a frame.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, Width(w->rect), Height(w->rect)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  const POINT o = ClientOriginLocked(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  const POINT o = ClientOriginLocked(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  RegLock guard(Reg().lock);
  // A null window stands for the screen, with its origin at 0,0. From an origin of 100,50 to one
  // of 30,20 the points move by 70,30.
  POINT a{0, 0}, b{0, 0};
  if (from != nullptr) {
    Window* w = OwnedLocked(from);
    if (w == nullptr) return 0;
    a = ClientOriginLocked(w);
  }
  if (to != nullptr) {
    Window* w = OwnedLocked(to);
    if (w == nullptr) return 0;
    b = ClientOriginLocked(w);
  }
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same origin give an offset of 0, which is also the failure value; a
  // cleared last error marks it as success.
  SetLastError(0);
  // The horizontal offset is in the low word and the vertical one in the high word: 70,30 gives 30
  // * 65536 + 70 = 1966150.
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  RECT next{};
  {
    RegLock guard(Reg().lock);
    Window* w = OwnedLocked(hwnd);
    if (w == nullptr) return FALSE;
    next = w->rect;
    if ((flags & SWP_NOMOVE) == 0) w->placed = true;
  }
  // The move keeps the old size, and the new size is then measured from the new corner, so this
  // order matters. A window at 0,0 of 100 by 80 put at 10,20 with size 50 by 40 becomes
  // 10,20,110,100 and then 10,20,60,60.
  if ((flags & SWP_NOMOVE) == 0) {
    const LONG wd = Width(next), ht = Height(next);
    next = RECT{x, y, x + wd, y + ht};
  }
  if ((flags & SWP_NOSIZE) == 0) {
    next.right = next.left + std::max(cx, 1);
    next.bottom = next.top + std::max(cy, 1);
  }
  ApplyRect(hwnd, next, (flags & SWP_NOREDRAW) == 0, false);
  // Shown only after the geometry is set, so that the window appears in its new place.
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(hwnd, SW_SHOWNA);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(hwnd, SW_HIDE);
  // The handlers run by the calls above may have destroyed the window, which gives FALSE.
  return IsWindow(hwnd);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  ReadIfTold(hwnd);  // a change within the quiet time (a close at once after it)
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr || placement == nullptr) return FALSE;
  placement->flags = 0;
  placement->showCmd = w->maximized ? SW_SHOWMAXIMIZED : w->minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition = w->normal.Normal();
  return TRUE;
}

namespace pel::zzz_ {

// A size change reported by SDL (the user or the window manager).
void SdlResized(HWND hwnd, int x, int y, int cx, int cy, bool moveOnly, bool held) {
  RECT next{};
  {
    RegLock guard(Reg().lock);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) return;
    next = w->rect;
  }
  // A move uses x and y and keeps the size; a size change uses cx and cy and keeps the corner. The
  // other pair of arguments is ignored.
  if (moveOnly) {
    next = RECT{x, y, x + Width(next), y + Height(next)};
  } else {
    next.right = next.left + cx;
    next.bottom = next.top + cy;
  }
  ApplyRect(hwnd, next, true, true, held);
}

void SdlShowState(HWND hwnd, bool maximized, bool minimized) {
  WPARAM type = SIZE_RESTORED;
  LONG cx = 0, cy = 0;
  {
    RegLock guard(Reg().lock);
    Window* w = FindLocked(hwnd);
    // ShowWindow sets these flags itself, so an SDL report that only repeats them ends here and
    // sends no second WM_SIZE.
    if (w == nullptr || (w->maximized == maximized && w->minimized == minimized)) return;
    w->maximized = maximized;
    w->minimized = minimized;
    type = minimized ? SIZE_MINIMIZED : maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    if (!minimized) {
      cx = Width(w->rect);
      cy = Height(w->rect);
    }
  }
  SendSize(hwnd, type, cx, cy);
}

}  // namespace pel::zzz_

BOOL ShowWindow(HWND hwnd, int cmd) {
  bool wasVisible = false, show = false, changedVisible = false;
  int sizeType = -1;
  LONG cx = 0, cy = 0;
  {
    RegLock guard(Reg().lock);
    Window* w = OwnedLocked(hwnd);
    if (w == nullptr) return FALSE;
    wasVisible = w->visible;
    if (w->messageOnly) return wasVisible ? TRUE : FALSE;
    switch (cmd) {
      case SW_HIDE:
        show = false;
        break;
      case SW_SHOWNORMAL:
      case SW_SHOW:
      case SW_SHOWNA:
      case SW_SHOWNOACTIVATE:
      case SW_SHOWDEFAULT:
        show = true;
        // Unlike SW_SHOW, which leaves a maximized window as it is, SW_SHOWNORMAL must bring back
        // the normal size and so goes on as a restore.
        if (cmd == SW_SHOWNORMAL && (w->maximized || w->minimized)) cmd = SW_RESTORE;
        break;
      case SW_SHOWMAXIMIZED:
        show = true;
        if (!w->maximized) {
          w->maximized = true;
          w->minimized = false;
          sizeType = SIZE_MAXIMIZED;
        }
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
        // A minimized window still counts as visible. The maximized flag is not touched here; a
        // restore clears both.
        show = true;
        if (!w->minimized) {
          w->minimized = true;
          sizeType = SIZE_MINIMIZED;
        }
        break;
      case SW_RESTORE:
        show = true;
        break;
      default: {
        char line[96];
        std::snprintf(line, sizeof line, "ShowWindow: unsupported command %d\n", cmd);
        OutputDebugStringA(line);
        SetLastError(ERROR_INVALID_PARAMETER);
        return wasVisible ? TRUE : FALSE;
      }
    }
    if (cmd == SW_RESTORE && (w->maximized || w->minimized)) {
      w->maximized = false;
      w->minimized = false;
      // With a normal rectangle of 100,100,900,700, a window maximized to 1920 by 1080 goes back
      // to that place and is told 800 by 600.
      w->rect = w->normal.Normal();
      sizeType = SIZE_RESTORED;
    }
    changedVisible = show != wasVisible;
    w->visible = show;
    // Comes after the flags and the rectangle are set, because SyncSdlShow works from the record.
    if (w->sdl != nullptr) SyncSdlShow(*w, cmd);
    // A minimized window is told a size of 0 by 0, though its rectangle stays in the record.
    if (sizeType != SIZE_MINIMIZED) {
      cx = Width(w->rect);
      cy = Height(w->rect);
    }
    if (show && (changedVisible || sizeType >= 0)) InvalidateAll(*w, true);
  }
  // Sent without the lock and only on a real change. The handler may destroy the window, so it is
  // looked up again before WM_SIZE.
  if (changedVisible) CallProc(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (sizeType >= 0 && IsWindow(hwnd)) SendSize(hwnd, static_cast<WPARAM>(sizeType), cx, cy);
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  // A child is visible only if all its ancestors are, so one hidden parent gives FALSE. The walk
  // ends with TRUE at the first window that is not a child.
  while (w != nullptr) {
    if (!w->visible) return FALSE;
    if ((w->style & WS_CHILD) == 0 || w->parent == nullptr) return TRUE;
    w = FindLocked(w->parent);
  }
  return FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  return w != nullptr && w->maximized ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  return w != nullptr && w->minimized ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled = false, changed = false;
  {
    RegLock guard(Reg().lock);
    Window* w = OwnedLocked(hwnd);
    if (w == nullptr) return FALSE;
    wasDisabled = !w->enabled;
    // Comparing with FALSE turns any nonzero argument into true, so enabling an enabled window
    // with 2 is no change and sends no WM_ENABLE.
    changed = w->enabled != (enable != FALSE);
    w->enabled = enable != FALSE;
  }
  if (changed) CallProc(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  return w != nullptr && w->enabled ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr) return FALSE;
  w->text = text != nullptr ? text : L"";
  if (w->sdl != nullptr) SyncSdlTitle(*w);
  return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  std::wstring wide;
  // Null text leaves the wide string empty and so clears the title; text that cannot be converted
  // leaves the old title in place.
  if (text != nullptr && !pel::ToWide(pel::CurrentCodePage(), text, wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return SetWindowTextW(hwnd, wide.c_str());
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr || buffer == nullptr || capacity <= 0) return 0;
  // One place is kept for the terminator: with room for 5, "window" is cut to "wind" and 4 is
  // returned. The capacity test above keeps the subtraction from going below zero.
  const std::size_t n = std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(capacity - 1));
  w->text.copy(buffer, n);
  buffer[n] = L'\0';
  return static_cast<int>(n);
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int capacity) {
  std::wstring text;
  {
    RegLock guard(Reg().lock);
    Window* w = OwnedLocked(hwnd);
    if (w == nullptr || buffer == nullptr || capacity <= 0) return 0;
    text = w->text;
  }
  std::string narrow;
  // Text that cannot be converted is returned as an empty string with length 0.
  if (!pel::ToNarrow(pel::CurrentCodePage(), text, narrow)) narrow.clear();
  const std::size_t n = std::min<std::size_t>(narrow.size(), static_cast<std::size_t>(capacity - 1));
  narrow.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND hwnd) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  // The terminator is not counted, so a buffer for the whole text needs one place more.
  return w != nullptr ? static_cast<int>(w->text.size()) : 0;
}

HWND GetParent(HWND hwnd) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr) return nullptr;
  // A child answers with its parent, a popup with its owner, and other windows with null even when
  // they have an owner.
  if ((w->style & WS_CHILD) != 0) return w->parent;
  return (w->style & WS_POPUP) != 0 ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(child);
  if (w == nullptr) return nullptr;
  if (w->sdl != nullptr || w->messageOnly) {
    // A real window cannot become a child record: it keeps its owner.
    OutputDebugStringA("SetParent: only child windows can move to another parent here\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // The new parent is checked before the child is unlinked, so a failure leaves the tree as it
  // was. Afterwards the parent field and the two lists of children must agree, as GetWindow and
  // EnumChildWindows rely on both.
  Window* np = FindLocked(newParent);
  if (np == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old = w->parent;
  if (Window* op = FindLocked(old)) {
    auto& c = op->children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
  }
  w->parent = newParent;
  np->children.push_back(child);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  // The remaining commands ask for siblings, which only a child has, in the order in which they
  // were added to the parent.
  Window* p = FindLocked(w->parent);
  if (p == nullptr || (w->style & WS_CHILD) == 0) return nullptr;
  const auto& c = p->children;
  auto it = std::find(c.begin(), c.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST:
      return c.front();
    case GW_HWNDLAST:
      return c.back();
    case GW_HWNDNEXT:
      return it == c.end() || it + 1 == c.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == c.begin() || it == c.end() ? nullptr : *(it - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

BOOL IsChild(HWND parent, HWND hwnd) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  // Climbs from the window itself, so descendants at any depth count, but a window is not its own
  // child.
  while (w != nullptr && (w->style & WS_CHILD) != 0) {
    if (w->parent == parent) return TRUE;
    w = FindLocked(w->parent);
  }
  return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (proc == nullptr) return FALSE;
  // The handles are collected first and the callback runs without the lock, so it may create, move
  // or destroy windows without upsetting the walk.
  std::vector<HWND> all;
  {
    RegLock guard(Reg().lock);
    std::vector<HWND> stack;
    // Children go on the stack in reverse so that the first one comes off first. With children A
    // and B, and A1 under A, the order is A, A1, B.
    if (Window* w = FindLocked(parent)) stack.assign(w->children.rbegin(), w->children.rend());
    while (!stack.empty()) {
      HWND h = stack.back();
      stack.pop_back();
      all.push_back(h);
      if (Window* c = FindLocked(h)) stack.insert(stack.end(), c->children.rbegin(), c->children.rend());
    }
  }
  for (HWND h : all)
    if (IsWindow(h) && !proc(h, lParam)) break;
  return TRUE;
}

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  RegLock guard(Reg().lock);
  Window* w = OwnedLocked(hwnd);
  if (w == nullptr || name == nullptr) return FALSE;
  // Replaces an earlier value under the same name. Only the handle is stored: DestroyWindow clears
  // the table without releasing what the handles refer to.
  w->props[PropKey(name)] = data;
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  auto it = w->props.find(PropKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return nullptr;
  HANDLE old = it->second;
  w->props.erase(it);
  return old;
}

HMENU GetSystemMenu(HWND, BOOL) {
  OutputDebugStringA("GetSystemMenu: there is no system menu here\n");
  return nullptr;
}

BOOL RemoveMenu(HMENU menu, UINT, UINT) {
  if (menu == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  RECT r;
  // WM_PAINT goes straight to the procedure, past the queue, and only if the window and its
  // ancestors are shown and something needs painting. A live window with nothing to paint still
  // gives TRUE.
  if (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, &r, FALSE)) CallProc(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}
