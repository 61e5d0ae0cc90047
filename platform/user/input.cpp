// Input state: the keyboard state as messages are taken, character
// translation, capture, focus, the cursor and its position.
#include "platform/user/internal.h"
#include "platform/user/video.h"

#include <SDL.h>

#include <array>
#include <atomic>

using namespace pel::zzz_;

namespace pel::zzz_ {
// Keeps the input state that Win32 calls ask for and passes changes on to SDL. Key state is per
// thread and moves only when NoteInputTaken sees a message, while capture, focus, cursor and
// pointer position are shared by the process under one mutex. That mutex is not recursive, so
// functions change state inside a short block and leave it before sending messages or calling one
// another. Calls that drive SDL's cursor shape, visibility and mouse capture are made only on the
// thread that owns SDL video; elsewhere just the recorded state changes.
void RaiseSdl(HWND hwnd);
}

namespace {

// Keyboard state per thread, as of the last input message taken.
thread_local std::array<BYTE, 256> tlsKeys{};

std::mutex gLock;  // guards the globals below
HWND gCapture = nullptr;
HWND gFocus = nullptr;
HCURSOR gCursor = nullptr;
// Kept apart from gCursor because a null gCursor also describes the start, when SDL's arrow is
// still showing.
bool gNoShape = false;  // SetCursor(nullptr) took the shape away
int gShowCount = 0;     // ShowCursor's display counter: shown while >= 0
POINT gMouse{0, 0};
// While set, moves reported at gEcho are taken as the echo of SetCursorPos.
bool gSwallowEcho = false;
POINT gEcho{0, 0};

void SetKey(WPARAM vk, bool down) {
  // The range check keeps an oversized wParam from writing past the 256 entries.
  if (vk < tlsKeys.size()) tlsKeys[vk] = down ? 0x80 : 0;
}

// The pointer is seen while the display counter is not negative and a shape
// is set; SDL keeps one visibility for the whole process.
void ApplyCursorVisibility() {
  bool visible;
  {
    std::lock_guard<std::mutex> guard(gLock);
    visible = gShowCount >= 0 && !gNoShape;
  }
  // On another thread the new state is only recorded; it shows at the next call made on the owner
  // thread.
  if (pel::video::OnOwnerThread()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

namespace pel::zzz_ {

// Works on the calling thread's table, so GetKeyState matches the messages that thread has taken
// so far, not the keys as they are at this moment.
void NoteInputTaken(const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      SetKey(m.wParam, true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      SetKey(m.wParam, false);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
      // Each mouse message restates all three buttons, so a missed button-up is corrected by the
      // next move.
      SetKey(VK_LBUTTON, (m.wParam & MK_LBUTTON) != 0);
      SetKey(VK_RBUTTON, (m.wParam & MK_RBUTTON) != 0);
      SetKey(VK_MBUTTON, (m.wParam & MK_MBUTTON) != 0);
      break;
    default:
      break;
  }
}

// Off the SDL thread this returns 0, as if no button or modifier were held.
WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (pel::video::OnOwnerThread()) {
    const Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    if ((b & SDL_BUTTON_LMASK) != 0) flags |= MK_LBUTTON;
    if ((b & SDL_BUTTON_MMASK) != 0) flags |= MK_MBUTTON;
    if ((b & SDL_BUTTON_RMASK) != 0) flags |= MK_RBUTTON;
    const SDL_Keymod mod = SDL_GetModState();
    if ((mod & KMOD_SHIFT) != 0) flags |= MK_SHIFT;
    if ((mod & KMOD_CTRL) != 0) flags |= MK_CONTROL;
  }
  return flags;
}

bool SwallowWarpEcho(int x, int y) {
  // X reports a warp as a crossing and a motion, both at the target: every
  // move there is the echo until the pointer is seen elsewhere.
  std::lock_guard<std::mutex> guard(gLock);
  if (!gSwallowEcho) return false;
  // The flag stays set here, since one warp can be reported more than once. After a warp to
  // (200,150) every report there is swallowed; one at (201,150) clears the flag and passes, and a
  // later return to (200,150) passes too.
  if (x == gEcho.x && y == gEcho.y) return true;
  gSwallowEcho = false;
  return false;
}

void NoteMouseScreen(int x, int y) {
  std::lock_guard<std::mutex> guard(gLock);
  gMouse = POINT{x, y};
}

// A loss counts only if that window still holds the focus. If B's gain arrives before A's loss,
// the loss is ignored and B keeps the focus.
void NoteFocus(HWND hwnd, bool gained) {
  std::lock_guard<std::mutex> guard(gLock);
  if (gained)
    gFocus = hwnd;
  else if (gFocus == hwnd)
    gFocus = nullptr;
}

HWND CaptureWindow() {
  std::lock_guard<std::mutex> guard(gLock);
  return gCapture;
}

void ForgetCaptureOf(HWND hwnd) {
  bool release = false;
  {
    std::lock_guard<std::mutex> guard(gLock);
    // Only noted here: ReleaseCapture takes gLock itself and would deadlock if called inside this
    // block.
    release = gCapture == hwnd;
    if (gFocus == hwnd) gFocus = nullptr;
  }
  if (release) ReleaseCapture();
}

}  // namespace pel::zzz_

// 0xFF80 is negative as a SHORT, which is what the "< 0" tests for a held key rely on. The low
// toggle bit is always 0, so Caps Lock state cannot be read from it.
SHORT GetKeyState(int vk) { return vk >= 0 && vk < 256 && tlsKeys[vk] != 0 ? static_cast<SHORT>(0xFF80) : 0; }

SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  // Printable text arrives from SDL text input; only control characters are
  // made here, so no typed character is doubled.
  wchar_t ch = 0;
  switch (msg->wParam) {
    case VK_BACK:
      ch = 8;
      break;
    case VK_TAB:
      ch = 9;
      break;
    case VK_RETURN:
      ch = 13;
      break;
    case VK_ESCAPE:
      ch = 27;
      break;
    default:
      // Ctrl with a letter gives its control character: Ctrl+C is 'C' - 'A' + 1 = 3. Alt must be
      // up, so Ctrl+Alt combinations make none.
      if (msg->wParam >= 'A' && msg->wParam <= 'Z' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)
        ch = static_cast<wchar_t>(msg->wParam - 'A' + 1);
      break;
  }
  if (ch == 0) return FALSE;
  // The mask keeps the repeat count and scan code (bits 0 to 23) and drops the flag bits above
  // them. The character is posted, so it arrives through the queue after this call.
  return PostMessageW(msg->hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg->lParam & 0xFFFFFF);
}

HWND SetCapture(HWND hwnd) {
  // A handle that is not a window leaves the present capture untouched.
  if (!IsWindow(hwnd)) return nullptr;
  HWND old;
  {
    std::lock_guard<std::mutex> guard(gLock);
    old = gCapture;
    gCapture = hwnd;
  }
  // The off-screen driver cannot capture; the layer routes by itself anyway.
  if (pel::video::OnOwnerThread()) SDL_CaptureMouse(SDL_TRUE);
  // Sent after the lock is released, because the old window's handler may call GetCapture or
  // SetCapture. Capturing the same window again sends nothing.
  if (old != nullptr && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard<std::mutex> guard(gLock);
    old = gCapture;
    gCapture = nullptr;
  }
  if (pel::video::OnOwnerThread()) SDL_CaptureMouse(SDL_FALSE);
  // The old window may have been destroyed since it took the capture, hence the IsWindow test.
  if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return CaptureWindow(); }

HWND SetActiveWindow(HWND hwnd) {
  HWND old;
  {
    std::lock_guard<std::mutex> guard(gLock);
    old = gFocus;
  }
  // gFocus is not set here; it follows when NoteFocus is told of the gain. The return value is the
  // holder before the raise.
  if (IsWindow(hwnd)) RaiseSdl(hwnd);
  return old;
}

HWND SetFocus(HWND hwnd) { return SetActiveWindow(hwnd); }

HWND GetActiveWindow() {
  std::lock_guard<std::mutex> guard(gLock);
  return gFocus;
}

HWND GetFocus() { return GetActiveWindow(); }

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  const auto id = reinterpret_cast<std::uintptr_t>(name);
  // A system cursor's name is a small integer in pointer form. A pointer to a real string falls
  // outside the range and is refused.
  if (instance != nullptr || id < 32512 || id > 32650) {
    OutputDebugStringA("LoadCursorW: only system cursors exist here\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // The handle is the id itself, which SetCursor switches on, so there is nothing to free.
  return reinterpret_cast<HCURSOR>(id);
}

HICON LoadIconW(HINSTANCE, LPCWSTR) { return nullptr; }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  {
    std::lock_guard<std::mutex> guard(gLock);
    // The first SetCursor(nullptr) finds gCursor null already, but gNoShape is still false, so the
    // test below lets it through and the pointer is hidden.
    old = gCursor;
    // Before any SetCursor there is SDL's arrow, not "no shape".
    if (old == cursor && gNoShape == (cursor == nullptr)) return old;
    gCursor = cursor;
    gNoShape = cursor == nullptr;
  }
  if (!pel::video::OnOwnerThread()) return old;
  static std::map<std::uintptr_t, SDL_Cursor*> made;  // SDL thread only; kept for the process
  SDL_SystemCursor kind = SDL_SYSTEM_CURSOR_ARROW;
  switch (reinterpret_cast<std::uintptr_t>(cursor)) {
    case 32513:
      kind = SDL_SYSTEM_CURSOR_IBEAM;
      break;
    case 32514:
      kind = SDL_SYSTEM_CURSOR_WAIT;
      break;
    case 32515:
      kind = SDL_SYSTEM_CURSOR_CROSSHAIR;
      break;
    case 32642:
      kind = SDL_SYSTEM_CURSOR_SIZENWSE;
      break;
    case 32643:
      kind = SDL_SYSTEM_CURSOR_SIZENESW;
      break;
    case 32644:
      kind = SDL_SYSTEM_CURSOR_SIZEWE;
      break;
    case 32645:
      kind = SDL_SYSTEM_CURSOR_SIZENS;
      break;
    case 32646:
      kind = SDL_SYSTEM_CURSOR_SIZEALL;
      break;
    case 32648:
      kind = SDL_SYSTEM_CURSOR_NO;
      break;
    case 32649:
      kind = SDL_SYSTEM_CURSOR_HAND;
      break;
    default:
      break;
  }
  if (cursor != nullptr) {
    // Keyed by SDL's shape rather than the Win32 id, so ids that fall back to the arrow share one
    // cursor. A failed creation leaves null and is tried again next time.
    SDL_Cursor*& c = made[static_cast<std::uintptr_t>(kind)];
    if (c == nullptr) c = SDL_CreateSystemCursor(kind);
    if (c != nullptr) SDL_SetCursor(c);
  }
  ApplyCursorVisibility();
  return old;
}

int ShowCursor(BOOL show) {
  int count;
  {
    std::lock_guard<std::mutex> guard(gLock);
    // The calls add up: from 0, two hides give -2, and the pointer returns only after two shows
    // bring the count back to 0.
    count = show ? ++gShowCount : --gShowCount;
  }
  ApplyCursorVisibility();
  return count;
}

BOOL SetCursorPos(int x, int y) {
  // The window under the point gets one WM_MOUSEMOVE there; SDL's own echo
  // of the warp is swallowed.
  HWND target = GetCapture();
  SDL_Window* sdl = nullptr;
  POINT origin{0, 0};
  {
    Registry& r = Reg();
    RegLock guard(r.lock);
    if (target == nullptr) {
      for (const auto& [key, w] : r.windows) {
        if (!w->alive || w->sdl == nullptr || !w->visible) continue;
        // There is no break, so where windows overlap the last match in the registry's order wins.
        // The right and bottom edges are outside.
        if (x >= w->rect.left && x < w->rect.right && y >= w->rect.top && y < w->rect.bottom) target = w->hwnd;
      }
    }
    if (Window* w = FindLocked(target)) {
      // The client origin serves the message below, whereas the warp is measured from the
      // top-level window's rectangle.
      origin = ClientOriginLocked(w);
      if (Window* top = TopLevelLocked(w)) sdl = top->sdl;
    }
    if (sdl != nullptr) {
      Window* top = TopLevelLocked(FindLocked(target));
      // gLock is taken inside the registry lock; taking them in the opposite order elsewhere could
      // deadlock.
      std::lock_guard<std::mutex> guard2(gLock);
      gMouse = POINT{x, y};
      // Set before the warp, so an echo cannot be handled while the flag is still clear.
      gSwallowEcho = true;
      gEcho = POINT{x, y};
      SDL_WarpMouseInWindow(sdl, x - top->rect.left, y - top->rect.top);
    } else {
      std::lock_guard<std::mutex> guard2(gLock);
      gMouse = POINT{x, y};
    }
  }
  if (target != nullptr) {
    auto rec = FindWindowRec(target);
    if (rec && rec->queue) {
      // The SHORT casts keep positions left of or above the client area negative: x 90 with origin
      // 100 gives -10, packed as 0xFFF6.
      MSG m = MakeMsg(target, WM_MOUSEMOVE, MouseKeyFlags(),
                      MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x - origin.x)),
                                 static_cast<WORD>(static_cast<SHORT>(y - origin.y))));
      m.pt = POINT{x, y};
      std::lock_guard<std::mutex> guard(rec->queue->lock);
      rec->queue->input.push_back(m);
      rec->queue->warpMoveLast = true;
      Notify(*rec->queue);
    }
  }
  return TRUE;
}

// Gives the last position noted or set, without asking SDL, so it works on any thread.
BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  std::lock_guard<std::mutex> guard(gLock);
  *point = gMouse;
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }
