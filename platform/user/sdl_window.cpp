// The SDL side of real windows: one SDL window per top-level window, kept in
// step with the record, and SDL events turned into messages.
#include "platform/user/internal.h"
#include "platform/user/video.h"
#include "platform/user/x_drops.h"
#include "platform/user/x_window.h"
#include "platform/user/x_window_loss.h"
#include "platform/crt.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace pel::zzz_;

namespace pel::zzz_ {
void SdlResized(HWND hwnd, int x, int y, int cx, int cy, bool moveOnly, bool held);
void SdlShowState(HWND hwnd, bool maximized, bool minimized);
HDROP MakeDrop(std::vector<std::wstring> paths);
WPARAM MouseKeyFlags();
bool SwallowWarpEcho(int screenX, int screenY);
void NoteMouseScreen(int screenX, int screenY);
void NoteFocus(HWND hwnd, bool gained);
HWND CaptureWindow();
}  // namespace pel::zzz_

namespace {

std::atomic<std::uint32_t> gWakeEvent{0};
std::atomic<bool> gMapsHeld{false};                // a window's map may be held
std::map<HWND, std::vector<std::wstring>> gDrops;  // SDL thread only

WORD VirtualKey(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<WORD>('A' + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return static_cast<WORD>('1' + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return static_cast<WORD>(VK_F1 + (s - SDL_SCANCODE_F1));
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
    return static_cast<WORD>(VK_NUMPAD0 + 1 + (s - SDL_SCANCODE_KP_1));
  switch (s) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_KP_0:
      return VK_NUMPAD0;
    case SDL_SCANCODE_BACKSPACE:
      return VK_BACK;
    case SDL_SCANCODE_TAB:
      return VK_TAB;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return VK_MENU;
    case SDL_SCANCODE_PAUSE:
      return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK:
      return VK_CAPITAL;
    case SDL_SCANCODE_ESCAPE:
      return VK_ESCAPE;
    case SDL_SCANCODE_SPACE:
      return VK_SPACE;
    case SDL_SCANCODE_PAGEUP:
      return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN:
      return VK_NEXT;
    case SDL_SCANCODE_END:
      return VK_END;
    case SDL_SCANCODE_HOME:
      return VK_HOME;
    case SDL_SCANCODE_LEFT:
      return VK_LEFT;
    case SDL_SCANCODE_UP:
      return VK_UP;
    case SDL_SCANCODE_RIGHT:
      return VK_RIGHT;
    case SDL_SCANCODE_DOWN:
      return VK_DOWN;
    case SDL_SCANCODE_INSERT:
      return VK_INSERT;
    case SDL_SCANCODE_DELETE:
      return VK_DELETE;
    case SDL_SCANCODE_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS:
      return VK_ADD;
    case SDL_SCANCODE_KP_MINUS:
      return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD:
      return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE:
      return VK_DIVIDE;
    case SDL_SCANCODE_SEMICOLON:
      return VK_OEM_1;
    case SDL_SCANCODE_EQUALS:
      return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA:
      return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS:
      return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD:
      return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
      return VK_OEM_2;
    case SDL_SCANCODE_GRAVE:
      return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET:
      return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH:
      return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET:
      return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE:
      return VK_OEM_7;
    default:
      return 0;
  }
}

// The record of an SDL window id, when its window takes input.
HWND WindowOfSdl(std::uint32_t id, bool forInput) {
  Registry& r = Reg();
  RegLock guard(r.lock);
  auto it = r.bySdlId.find(id);
  if (it == r.bySdlId.end()) return nullptr;
  Window* w = FindLocked(it->second);
  if (w == nullptr) return nullptr;
  if (forInput && !w->enabled) return nullptr;  // a disabled window's input is dropped
  return w->hwnd;
}

DWORD MessageTime(std::uint32_t sdlTicks) {
  const std::uint32_t now = SDL_GetTicks();
  return GetTickCount() - (now >= sdlTicks ? now - sdlTicks : 0);
}

void QueueInput(HWND hwnd, UINT message, WPARAM w, LPARAM l, std::uint32_t ticks, POINT screen) {
  auto rec = FindWindowRec(hwnd);
  if (!rec || !rec->queue) return;
  MSG m = MakeMsg(hwnd, message, w, l);
  m.time = MessageTime(ticks);
  m.pt = screen;
  Queue& q = *rec->queue;
  std::lock_guard<std::mutex> guard(q.lock);
  // Consecutive moves with nothing between them become the latest one; the
  // move of a warp stays, as the input state counts on it.
  if (message == WM_MOUSEMOVE && !q.input.empty() && q.input.back().message == WM_MOUSEMOVE &&
      q.input.back().hwnd == hwnd && !q.warpMoveLast) {
    q.input.back() = m;
  } else {
    q.input.push_back(m);
  }
  q.warpMoveLast = false;
  Notify(q);
}

// A mouse event at a point of an SDL window: the target (the capture
// window, else the top-level window itself) and its client point.
bool MouseTarget(std::uint32_t sdlId, int x, int y, HWND& target, POINT& client, POINT& screen) {
  Registry& r = Reg();
  RegLock guard(r.lock);
  Window* src = nullptr;
  if (sdlId != 0) {
    auto it = r.bySdlId.find(sdlId);
    if (it != r.bySdlId.end()) src = FindLocked(it->second);
  }
  if (src == nullptr) return false;
  screen = POINT{src->rect.left + x, src->rect.top + y};
  NoteMouseScreen(screen.x, screen.y);
  Window* t = src;
  if (HWND cap = CaptureWindow()) {
    if (Window* c = FindLocked(cap)) t = c;
  }
  if (!t->enabled) return false;
  const POINT o = ClientOriginLocked(t);
  target = t->hwnd;
  client = POINT{screen.x - o.x, screen.y - o.y};
  return true;
}

LPARAM PackPoint(POINT p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
  HWND hwnd = WindowOfSdl(e.windowID, false);
  if (hwnd == nullptr) return;  // already destroyed
  // Under X the normal rectangle comes from the server once the window has
  // settled (ReadSettled): SDL merges these and tells them out of order.
  const auto fromX = [&] {
    RegLock guard(Reg().lock);
    const Window* w = FindLocked(hwnd);
    return w != nullptr && w->xid != 0;
  };
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      SdlResized(hwnd, 0, 0, e.data1, e.data2, false, fromX());
      break;
    case SDL_WINDOWEVENT_MOVED:
      SdlResized(hwnd, e.data1, e.data2, 0, 0, true, fromX());
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      SdlShowState(hwnd, true, false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      SdlShowState(hwnd, false, true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      SdlShowState(hwnd, false, false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      NoteFocus(hwnd, true);
      CallProc(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
      if (IsWindow(hwnd)) CallProc(hwnd, WM_SETFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      NoteFocus(hwnd, false);
      CallProc(hwnd, WM_KILLFOCUS, 0, 0);
      if (IsWindow(hwnd)) CallProc(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // A window disabled by its modal dialog takes no close, as on
      // Windows: the dialog is still to be answered.
      if (WindowOfSdl(e.windowID, true) == nullptr) {
        pel::video::BringForwardDialogs(SDL_GetWindowFromID(e.windowID));
        break;
      }
      CallProc(hwnd, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

// The editing and cursor keys by what the key means in the layout (its
// keycode), as Windows names them; everything else by position.
WORD EditingKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_DELETE:
      return VK_DELETE;
    default:
      return 0;
  }
}

void HandleKey(const SDL_KeyboardEvent& e) {
  HWND hwnd = WindowOfSdl(e.windowID, true);
  if (hwnd == nullptr) return;
  WORD vk = EditingKey(e.keysym.sym);
  if (vk == 0) vk = VirtualKey(e.keysym.scancode);
  if (vk == 0) return;
  const bool down = e.type == SDL_KEYDOWN;
  const bool sys = vk == VK_MENU || vk == VK_F10 || (e.keysym.mod & KMOD_ALT) != 0;
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM l = 1 | (static_cast<LPARAM>(e.keysym.scancode & 0xFF) << 16);
  if ((e.keysym.mod & KMOD_ALT) != 0) l |= 1L << 29;
  if (!down || e.repeat != 0) l |= 1L << 30;
  if (!down) l |= 1L << 31;
  POINT pt{};
  GetCursorPos(&pt);
  QueueInput(hwnd, message, vk, l, e.timestamp, pt);
}

void HandleText(const SDL_TextInputEvent& e) {
  HWND hwnd = WindowOfSdl(e.windowID, true);
  if (hwnd == nullptr) return;
  POINT pt{};
  GetCursorPos(&pt);
  for (wchar_t unit : pel::Utf8ToUtf16(e.text))
    QueueInput(hwnd, WM_CHAR, static_cast<WPARAM>(unit & 0xFFFF), 1, e.timestamp, pt);
}

// A notice of one of our windows' place: read it once it has settled.
void HandleWmNotice(const SDL_SysWMEvent& e) {
  PlaceTold place;
  const unsigned long xid = pel::video::WindowNoticed(e.msg, place);
  if (xid == 0) return;
  const auto now = Clock::now();
  RegLock guard(Reg().lock);
  for (auto& [key, w] : Reg().windows)
    if (w->xid == xid) w->normal.Told(place, now);
}

// Reads what the server shows of the window and takes it as settled: its
// normal rectangle, its place for the record (a move by the window manager
// alone is told by a made-up notice, which SDL never sees), and whether it
// is maximized, as the window manager's _NET_WM_STATE says. SDL tells a
// restore at every map, also of a window shown again maximized after a
// minimize (the state told before the map, as fluxbox and openbox do), and
// then misses the restore that follows. Goes to the debug output as
// "Settled: x,y,w,h held n" (the rule's table's steps), with " put off" when
// the window manager still owes a notice. False when it could not be read.
bool ReadSettled(HWND hwnd, SDL_Window* sdl) {
  ServerFacts facts;
  if (!pel::video::ReadServerFacts(sdl, facts)) return false;
  const RECT& c = facts.client;
  const bool maximized = facts.held == kWmBothAxes;
  bool taken = false, moved = false, restate = false;
  {
    RegLock guard(Reg().lock);
    Window* w = FindLocked(hwnd);
    if (w == nullptr || w->sdl != sdl) return false;
    taken = w->normal.Read(facts, Clock::now());
    moved = taken && (w->rect.left != c.left || w->rect.top != c.top);
    restate = taken && !facts.hidden && !w->minimized && w->maximized != maximized;
  }
  char line[96];
  std::snprintf(line, sizeof line, "Settled: %d,%d,%d,%d held %d%s\n", c.left, c.top, c.right - c.left,
                c.bottom - c.top, facts.held, taken ? "" : " put off");
  OutputDebugStringA(line);
  if (moved) SdlResized(hwnd, c.left, c.top, 0, 0, true, true);
  if (restate && pel::video::WindowManagerKeepsState(sdl)) SdlShowState(hwnd, maximized, false);
  return true;
}

// Reads each window that has been quiet since something about it was told.
// Outside the registry lock: a reading waits for the server.
void ReadSettledWindows() {
  const auto now = Clock::now();
  std::vector<std::pair<HWND, SDL_Window*>> due;
  {
    RegLock guard(Reg().lock);
    for (auto& [key, w] : Reg().windows)
      if (w->xid != 0 && w->sdl != nullptr && w->normal.ReadDue() <= now) due.emplace_back(w->hwnd, w->sdl);
  }
  for (const auto& [hwnd, sdl] : due) {
    if (ReadSettled(hwnd, sdl)) continue;
    RegLock guard(Reg().lock);
    if (Window* w = FindLocked(hwnd); w != nullptr && w->sdl == sdl) w->normal.Unreadable();
  }
}

// How long the SDL thread may wait for events before a window is due to be
// read (at most timeoutMs; -1: no bound).
int UntilNextReading(int timeoutMs) {
  auto due = Clock::time_point::max();
  {
    RegLock guard(Reg().lock);
    for (auto& [key, w] : Reg().windows)
      if (w->xid != 0 && w->sdl != nullptr) due = std::min(due, w->normal.ReadDue());
  }
  if (due == Clock::time_point::max()) return timeoutMs;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  const int ms = static_cast<int>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
  return timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_SYSWMEVENT:
      HandleWmNotice(e.syswm);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(e.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(e.text);
      break;
    case SDL_MOUSEMOTION: {
      HWND target;
      POINT client, screen;
      std::uint32_t id = e.motion.windowID;
      int x = e.motion.x, y = e.motion.y;
      if (id == 0) {
        // The off-screen driver reports a warp without a window: it is the
        // echo of SetCursorPos, already delivered.
        break;
      }
      if (!MouseTarget(id, x, y, target, client, screen)) break;
      if (SwallowWarpEcho(screen.x, screen.y)) break;
      QueueInput(target, WM_MOUSEMOVE, MouseKeyFlags(), PackPoint(client), e.motion.timestamp, screen);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND target;
      POINT client, screen;
      if (!MouseTarget(e.button.windowID, e.button.x, e.button.y, target, client, screen)) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      UINT message = 0;
      WPARAM flags = MouseKeyFlags();
      switch (e.button.button) {
        case SDL_BUTTON_LEFT:
          message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          flags = down ? (flags | MK_LBUTTON) : (flags & ~static_cast<WPARAM>(MK_LBUTTON));
          break;
        case SDL_BUTTON_MIDDLE:
          message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
          flags = down ? (flags | MK_MBUTTON) : (flags & ~static_cast<WPARAM>(MK_MBUTTON));
          break;
        case SDL_BUTTON_RIGHT:
          message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
          flags = down ? (flags | MK_RBUTTON) : (flags & ~static_cast<WPARAM>(MK_RBUTTON));
          break;
        default:
          break;
      }
      if (message != 0) QueueInput(target, message, flags, PackPoint(client), e.button.timestamp, screen);
      break;
    }
    case SDL_MOUSEWHEEL: {
      HWND target;
      POINT client, screen;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      if (!MouseTarget(e.wheel.windowID, mx, my, target, client, screen)) break;
      int notches = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) break;
      const WPARAM w =
          MAKEWPARAM(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(static_cast<SHORT>(notches * WHEEL_DELTA)));
      QueueInput(target, WM_MOUSEWHEEL, w, PackPoint(screen), e.wheel.timestamp, screen);
      break;
    }
    case SDL_DROPFILE: {
      HWND hwnd = WindowOfSdl(e.drop.windowID, true);
      if (hwnd != nullptr && e.drop.file != nullptr) gDrops[hwnd].push_back(pel::Utf8ToUtf16(e.drop.file));
      SDL_free(e.drop.file);
      break;
    }
    case SDL_DROPCOMPLETE: {
      HWND hwnd = WindowOfSdl(e.drop.windowID, true);
      auto it = gDrops.find(hwnd);
      if (it == gDrops.end()) break;
      std::vector<std::wstring> paths = std::move(it->second);
      gDrops.erase(it);
      if ((GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) == 0) break;
      PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(std::move(paths))), 0);
      break;
    }
    default:
      break;
  }
}

Uint32 WindowFlags(DWORD style) {
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if ((style & WS_THICKFRAME) != 0) flags |= SDL_WINDOW_RESIZABLE;
  if ((style & (WS_CAPTION | WS_THICKFRAME)) == 0) flags |= SDL_WINDOW_BORDERLESS;
  return flags;
}

}  // namespace

namespace pel::zzz_ {

bool VideoOnThisThread() { return pel::video::OnOwnerThread(); }

bool SdlWaitsForEvents() {
  static const bool waits = [] {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
  }();
  return waits;
}

void WakeSdl() {
  const std::uint32_t type = gWakeEvent.load();
  if (type == 0) return;
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

void PumpSdl(int timeoutMs) {
  if (!VideoOnThisThread()) return;
  SDL_Event e;
  if (timeoutMs != 0) timeoutMs = UntilNextReading(timeoutMs);
  if (timeoutMs != 0) {
    if (SDL_WaitEventTimeout(&e, timeoutMs < 0 ? 0x7FFFFFFF : timeoutMs) == 1) HandleEvent(e);
  }
  while (SDL_PollEvent(&e) == 1) HandleEvent(e);
  // Once the queue is drained: what settled is read now.
  ReadSettledWindows();
}

bool MakeSdlWindow(Window& w, int x, int y, int width, int height) {
  if (!pel::video::Acquire("CreateWindowExW")) return false;
  if (gWakeEvent.load() == 0) {
    const Uint32 type = SDL_RegisterEvents(1);
    if (type != static_cast<Uint32>(-1)) gWakeEvent.store(type);
  }
  // The monitor the window is placed on (the one its corner is on when no
  // size is asked for), else the primary.
  const bool sized = width != CW_USEDEFAULT && height != CW_USEDEFAULT;
  const RECT wanted = x == CW_USEDEFAULT || y == CW_USEDEFAULT ? RECT{}
                      : sized ? RECT{x, y, x + std::max(width, 1), y + std::max(height, 1)}
                              : RECT{x, y, x + 1, y + 1};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  const bool known = GetMonitorInfoW(MonitorFromRect(&wanted, MONITOR_DEFAULTTOPRIMARY), &monitor) != FALSE;
  const int usableWidth = monitor.rcWork.right - monitor.rcWork.left;
  const int usableHeight = monitor.rcWork.bottom - monitor.rcWork.top;
  // CW_USEDEFAULT: three quarters of the monitor's usable area (1024 x 768
  // when the monitor does not say), so that a first start looks the same
  // on every screen of one size.
  if (width == CW_USEDEFAULT) width = known ? usableWidth * 3 / 4 : 1024;
  if (height == CW_USEDEFAULT) height = known ? usableHeight * 3 / 4 : 768;
  if (known) {
    width = std::min(width, usableWidth);
    height = std::min(height, usableHeight);
  }
  const int px = x == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : x;
  const int py = y == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : y;
  const std::string title = pel::Utf16ToUtf8(w.text);
  SDL_Window* win = SDL_CreateWindow(title.c_str(), px, py, width, height, WindowFlags(w.style));
  if (win == nullptr) {
    const std::string line = std::string("CreateWindowExW: window creation failed: ") + SDL_GetError() + "\n";
    OutputDebugStringA(line.c_str());
    std::fputs(line.c_str(), stderr);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  w.sdl = win;
  w.sdlId = SDL_GetWindowID(win);
  w.xid = pel::video::XWindowOf(win);
  pel::video::WatchForLoss(win);
  pel::video::HideMadeUpConfigures(win);
  pel::video::DropSdlWakeups(win);
  // SDL offers drops on every window; only one that takes files does here.
  pel::video::OfferDrops(win, (w.exStyle & WS_EX_ACCEPTFILES) != 0);
  // Its place is its client area's, before the window manager first sees it.
  w.placed = x != CW_USEDEFAULT && y != CW_USEDEFAULT;
  pel::video::KeepClientPlace(win, w.placed);
  // An owned window stays above its owner: on X11 this is WM_TRANSIENT_FOR.
  // Drivers without it (offscreen) refuse, which changes nothing here.
  if (w.owner != nullptr) {
    if (Window* owner = FindLocked(w.owner); owner != nullptr && owner->sdl != nullptr)
      SDL_SetWindowModalFor(win, owner->sdl);
  }
  int rx = 0, ry = 0, rw = width, rh = height;
  SDL_GetWindowPosition(win, &rx, &ry);
  SDL_GetWindowSize(win, &rw, &rh);
  w.rect = RECT{rx, ry, rx + rw, ry + rh};
  if (w.queue) {
    std::lock_guard<std::mutex> guard(w.queue->lock);
    w.queue->sdl = true;
  }
  return true;
}

void ForgetSdlWindow(Window& w) {
  if (w.sdl == nullptr) return;
  Reg().bySdlId.erase(w.sdlId);
  gDrops.erase(w.hwnd);
  if (VideoOnThisThread()) {
    pel::video::StopWatchingForLoss(w.sdl);
    pel::video::ForgetDrops(w.sdl);
    pel::video::SurfaceGoing(w.sdl);
    SDL_DestroyWindow(w.sdl);
  }
  w.sdl = nullptr;
  w.sdlId = 0;
}

void ReadIfTold(HWND hwnd) {
  if (!VideoOnThisThread()) return;
  SDL_Window* sdl = nullptr;
  {
    RegLock guard(Reg().lock);
    const Window* w = FindLocked(hwnd);
    if (w == nullptr || w->xid == 0 || w->sdl == nullptr || w->normal.ReadDue() == Clock::time_point::max()) return;
    sdl = w->sdl;
  }
  // The notices SDL has queued behind the event being handled are told
  // first: the reading is held against the last of them.
  SDL_PumpEvents();
  SDL_Event queued;
  while (SDL_PeepEvents(&queued, 1, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT) == 1) HandleWmNotice(queued.syswm);
  // Told of again while read: the window manager is still at it; a few
  // more tries, each a fresh reading.
  for (int tries = 0; tries < 3; ++tries)
    if (ReadSettled(hwnd, sdl)) return;
}

void SyncSdlGeometry(Window& w) {
  if (w.sdl == nullptr || w.minimized) return;
  if (!pel::video::MoveClientTo(w.sdl, w.rect.left, w.rect.top)) SDL_SetWindowPosition(w.sdl, w.rect.left, w.rect.top);
  SDL_SetWindowSize(w.sdl, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
  pel::video::KeepClientPlace(w.sdl, w.placed);  // SDL rewrites the hints for a window of fixed size
}

void SyncSdlTitle(Window& w) {
  if (w.sdl != nullptr) SDL_SetWindowTitle(w.sdl, pel::Utf16ToUtf8(w.text).c_str());
}

void SyncSdlShow(Window& w, int cmd) {
  if (w.sdl == nullptr) return;
  SDL_SetWindowResizable(w.sdl, (w.style & WS_THICKFRAME) != 0 ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowBordered(w.sdl, (w.style & (WS_CAPTION | WS_THICKFRAME)) != 0 ? SDL_TRUE : SDL_FALSE);
  pel::video::KeepClientPlace(w.sdl, w.placed);  // as SDL may have rewritten the hints
  if (cmd < 0) return;
  if (!w.visible) {
    w.mapHeld = false;
    SDL_HideWindow(w.sdl);
    return;
  }
  // Before a map the maximized state is a hint the window manager maps the
  // window with (_NET_WM_STATE), around its normal place.
  if (cmd == SW_SHOWMAXIMIZED) SDL_MaximizeWindow(w.sdl);
  if (cmd == SW_RESTORE) {
    SDL_RestoreWindow(w.sdl);
    SyncSdlGeometry(w);
  }
  if (w.mapHeld || (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_SHOWN) == 0) {
    static std::uint64_t shows = 0;  // under the registry lock
    if (!w.mapHeld) w.shownAt = ++shows;
    w.mapHeld = true;
    gMapsHeld.store(true);
    return;
  }
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) SDL_MinimizeWindow(w.sdl);
}

void MapHeldWindows() {
  if (!gMapsHeld.exchange(false)) return;
  struct Held {
    SDL_Window* sdl;
    bool placed, minimized;
  };
  std::vector<Held> held;
  {
    RegLock guard(Reg().lock);
    const DWORD self = GetCurrentThreadId();
    std::vector<Window*> waiting;
    for (auto& [key, w] : Reg().windows)
      if (w->mapHeld && w->threadId == self && w->sdl != nullptr) waiting.push_back(w.get());
    // In the order they were shown, each owner before the windows it owns:
    // a window manager stacks a new window above those it has, and one
    // mapped before its owner would go below it.
    std::sort(waiting.begin(), waiting.end(), [](const Window* a, const Window* b) { return a->shownAt < b->shownAt; });
    const auto map = [&](Window* w, const auto& self) -> void {
      if (!w->mapHeld) return;
      w->mapHeld = false;
      if (Window* owner = FindLocked(w->owner); owner != nullptr && owner->threadId == w->threadId) self(owner, self);
      held.push_back(Held{w->sdl, w->placed, w->minimized});
    };
    for (Window* w : waiting) map(w, map);
  }
  // Outside the lock: SDL waits for the map, which a window manager decides
  // on. Only this thread destroys these windows.
  for (const Held& h : held) {
    pel::video::KeepClientPlace(h.sdl, h.placed);
    SDL_ShowWindow(h.sdl);
    if (h.minimized) SDL_MinimizeWindow(h.sdl);
  }
}

void RaiseSdl(HWND hwnd) {
  RegLock guard(Reg().lock);
  Window* w = TopLevelLocked(FindLocked(hwnd));
  if (w != nullptr && w->sdl != nullptr && VideoOnThisThread()) SDL_RaiseWindow(w->sdl);
}

SDL_Window* SdlWindowOf(HWND hwnd) {
  RegLock guard(Reg().lock);
  Window* w = TopLevelLocked(FindLocked(hwnd));
  return w != nullptr ? w->sdl : nullptr;
}

}  // namespace pel::zzz_

BOOL pel::GetFrameExtents(HWND hwnd, RECT* extents) {
  if (extents == nullptr || !VideoOnThisThread()) return FALSE;
  SDL_Window* sdl = nullptr;
  bool framed = false, shown = false;
  {
    RegLock guard(Reg().lock);
    Window* w = TopLevelLocked(FindLocked(hwnd));
    if (w == nullptr || w->sdl == nullptr) return FALSE;
    sdl = w->sdl;
    framed = (w->style & (WS_CAPTION | WS_THICKFRAME)) != 0;
    shown = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
  }
  if (!framed) {
    *extents = RECT{};
    return TRUE;
  }
  if (shown) return pel::video::FrameExtentsOf(sdl, *extents) ? TRUE : FALSE;
  bool managed = false;
  if (pel::video::FrameExtentsBeforeMapping(sdl, *extents, managed)) return TRUE;
  // A window manager that tells the frame only once it frames the window
  // (fluxbox): a window shown to the program goes on screen now, where it
  // is, and is asked then; the caller moves it where its frame fits.
  bool placed = false;
  {
    RegLock guard(Reg().lock);
    Window* w = TopLevelLocked(FindLocked(hwnd));
    if (!managed || w == nullptr || w->sdl != sdl || !w->mapHeld || w->minimized) return FALSE;
    w->mapHeld = false;
    placed = w->placed;
  }
  pel::video::KeepClientPlace(sdl, placed);
  SDL_ShowWindow(sdl);
  return pel::video::FrameExtentsSoon(sdl, *extents) ? TRUE : FALSE;
}

unsigned long pel::video::XWindowOf(HWND hwnd) { return XWindowOf(SdlWindowOf(hwnd)); }

bool pel::video::TieHelperWindows(HWND owner, int pid) {
  return OnOwnerThread() && TieHelperWindows(SdlWindowOf(owner), pid);
}
