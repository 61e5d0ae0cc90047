// Shared state of the user32 layer: window records, per-thread queues and
// the registry that finds them. Internal to platform/user/.
#pragma once

#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/user/normal_place.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace pel::zzz_ {

using Clock = std::chrono::steady_clock;

struct Queue;

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<Queue> queue;
  DWORD threadId = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  std::wstring className;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::wstring text;
  bool messageOnly = false;
  HWND parent = nullptr;       // Win32 parent of a child record
  HWND owner = nullptr;        // owner of a top-level window
  std::vector<HWND> children;  // z-order, top first
  std::map<std::wstring, HANDLE> props;
  // Window rectangle: screen coordinates for a top-level window (its client
  // area: the window manager owns the frame), parent client coordinates for
  // a child record.
  RECT rect{};
  // Its normal rectangle (neither maximised nor minimised): the program's
  // own placement, and under X what the server shows once the window has
  // settled (sdl_window.cpp reads it).
  NormalPlace normal;
  bool visible = false;
  // Shown to the program, mapped on screen only once its thread is back in
  // its message loop: what the handler that showed it does next (place,
  // size, maximize) is what the window manager first sees.
  bool mapHeld = false;
  std::uint64_t shownAt = 0;  // the order of the show its map waits for
  // A top-level window the program placed (not at the default place, or
  // moved since): the window manager keeps it there.
  bool placed = false;
  bool enabled = true;
  bool maximized = false;
  bool minimized = false;
  // One update rectangle (the union of invalidations), client coordinates.
  bool dirty = false;
  bool erase = false;
  RECT update{};
  SDL_Window* sdl = nullptr;
  std::uint32_t sdlId = 0;
  unsigned long xid = 0;  // its X window: 0 under other drivers
  bool alive = true;
};

struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;  // guarded by sender->lock
  std::shared_ptr<Queue> sender;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  TIMERPROC proc;
  Clock::time_point due;
};

// A thread's queue. Lock order: the registry lock before a queue lock;
// never the other way round.
struct Queue {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::deque<MSG> input;      // translated SDL input, in arrival order
  bool warpMoveLast = false;  // input's newest is SetCursorPos's move: never merged away
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool dead = false;
  bool sdl = false;  // the thread that owns SDL: waits in SDL, woken by SDL events
  DWORD threadId = 0;
  UINT_PTR nextThreadTimer = 1;
  std::uint64_t seq = 0;  // raised by every change a waiting loop must see
};

constexpr std::size_t kMaxPosted = 100000;  // as Windows' per-queue quota, roughly

struct ClassInfo {
  WNDPROC proc;
  HINSTANCE instance;
  UINT style;
  ATOM atom;
  HBRUSH background;
  HCURSOR cursor;
};

struct Registry {
  std::recursive_mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
  std::unordered_map<std::uint32_t, HWND> bySdlId;
  std::unordered_map<DWORD, std::weak_ptr<Queue>> queues;
  std::map<std::wstring, ClassInfo> classes;
  std::uintptr_t nextWindow = 0x10010;
  ATOM nextAtom = 0xC000;
};

using RegLock = std::lock_guard<std::recursive_mutex>;

Registry& Reg();
std::shared_ptr<Queue> CurrentQueue();
std::shared_ptr<Window> FindWindowRec(HWND hwnd);
// Under the registry lock: the live record or null.
Window* FindLocked(HWND hwnd);
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
MSG MakeMsg(HWND hwnd, UINT message, WPARAM w, LPARAM l);
bool PostTo(const std::shared_ptr<Queue>& q, HWND hwnd, UINT message, WPARAM w, LPARAM l);
// Under q.lock: marks a change and wakes the owner's wait (in SDL too).
void Notify(Queue& q);
bool IsAtom(LPCWSTR name);
void AnswerSent(const std::shared_ptr<SentMessage>& sm, LRESULT result);

// SDL side (sdl_events.cpp). True when SDL video runs on this thread.
bool VideoOnThisThread();
// Turns every pending SDL event into messages; waits at most timeoutMs for
// the first one (0: no wait, -1: no bound).
void PumpSdl(int timeoutMs);
// Whether the video driver can sleep until its next event (X11 can; the
// off-screen driver only polls).
bool SdlWaitsForEvents();
// Wakes the SDL thread's wait from any thread.
void WakeSdl();
void ForgetSdlWindow(Window& w);
// The SDL window of a window's top-level window; null when it has none.
SDL_Window* SdlWindowOf(HWND hwnd);
// Reads what the server shows of a top-level window now when something
// about it was told since it was last read (the video thread only; a no-op
// elsewhere).
void ReadIfTold(HWND hwnd);
// The real window's geometry, visibility and title follow the record.
void SyncSdlGeometry(Window& w);
void SyncSdlTitle(Window& w);
void SyncSdlShow(Window& w, int cmd);
// Maps the calling thread's windows whose map is held (from its message
// loop, before it looks at its queue).
void MapHeldWindows();
// Brings a top-level record's next rectangle within the largest size
// (largest_size.cpp); true when it was beyond. SizeSdlLikeRecord gives the
// SDL window the record's size once more.
bool CapToLargestSize(RECT& next);
void SizeSdlLikeRecord(Window& w);
// Makes the SDL window of a new top-level record (a size of CW_USEDEFAULT
// is chosen from the display); false sets the last error.
bool MakeSdlWindow(Window& w, int x, int y, int width, int height);

// Input (input.cpp).
void NoteInputTaken(const MSG& m);
void ForgetCaptureOf(HWND hwnd);

// Painting (paint.cpp): under q lock via the registry lock; a window of the
// queue whose region asks for WM_PAINT.
HWND FindPaintable(const std::shared_ptr<Queue>& q, HWND filter);
void InvalidateAll(Window& w, bool erase);

// Under the registry lock: the top-level ancestor of a child record.
Window* TopLevelLocked(Window* w);
// The screen position of a window's client origin.
POINT ClientOriginLocked(const Window* w);

}  // namespace pel::zzz_
