/*
 * Gives each thread a message queue and runs message-only windows and timers on it. CurrentQueue
 * makes the queue on first use, and the registry finds windows, queues and classes for all
 * threads. Posted messages and due timers are picked by TakeNext for GetMessageW or PeekMessageW,
 * and DispatchMessageW passes them to the window procedure. A send from another thread waits in
 * the target's queue until ServeSent runs it there and FinishSent wakes the sender. Window
 * procedures are called with no lock held, so they may call back into these functions.
 */
#include "platform/user.h"

#include "platform/kernel.h"
#include "platform/testing.h"

#include <algorithm>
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

namespace {

using Clock = std::chrono::steady_clock;

struct Queue;

// One window's record, shared by the registry and by calls that have just looked it up. When the
// window goes, alive turns false and queue is reset, so a caller still holding the record can find
// a null queue.
struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<Queue> queue;
  DWORD threadId = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  bool alive = true;
};

// A send between threads, held by both sides until the answer is in. The sender sleeps on its own
// queue's wake, which is why the record carries that queue.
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
  // Moved on only when the WM_TIMER is removed from the queue, so a timer that was merely peeked
  // at stays due.
  Clock::time_point due;
};

// A thread's queue. Lock order: the global table lock before a queue lock;
// never the other way round.
struct Queue {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<MSG> posted;
  // Messages sent from other threads, served ahead of posted ones. Adding one does not raise seq,
  // so waiting loops check this list as well.
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  // Kept as a flag and not as a posted message, so that WM_QUIT comes after the posted messages
  // and due timers the filter lets through.
  bool quit = false;
  int quitCode = 0;
  bool dead = false;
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
};

// Tables shared by all threads, guarded by lock. Queues are held weakly here; the owning thread's
// QueueHolder and the window records are what keep one alive.
struct Registry {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
  std::unordered_map<DWORD, std::weak_ptr<Queue>> queues;
  std::map<std::wstring, ClassInfo> classes;
  // Handles go up by 0x10 (0x10010, 0x10020 and so on) and are not given out again after a window
  // is destroyed, so a stale handle does not reach a newer window.
  std::uintptr_t nextWindow = 0x10010;
  ATOM nextAtom = 0xC000;
};

Registry& Reg() {
  static Registry* r = new Registry;  // outlives every thread's queue
  return *r;
}

// Stores the answer and wakes the sender. Both happen under the sender's queue lock, the one
// SendMessageW holds while it tests done, so the wake-up cannot fall between its test and its
// sleep. Call it with no queue lock held.
void FinishSent(const std::shared_ptr<SentMessage>& sm, LRESULT result) {
  std::lock_guard<std::mutex> guard(sm->sender->lock);
  sm->result = result;
  sm->done = true;
  sm->sender->wake.notify_all();
}

// Ends a thread's queue: its windows go, pending sends are answered with 0.
void RetireQueue(const std::shared_ptr<Queue>& q) {
  Registry& r = Reg();
  // Taken out under the locks but answered after both are released, because FinishSent locks the
  // sender's queue.
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.windows.begin(); it != r.windows.end();) {
      if (it->second->queue == q) {
        it->second->alive = false;
        it->second->queue.reset();
        it = r.windows.erase(it);
      } else {
        ++it;
      }
    }
    auto qi = r.queues.find(q->threadId);
    // The system may reuse a thread id, so the entry is erased only if it still refers to this
    // queue.
    if (qi != r.queues.end() && qi->second.lock() == q) r.queues.erase(qi);
    std::lock_guard<std::mutex> qguard(q->lock);
    // Set under the same lock as the swap below: a send either got in before and is answered with
    // 0, or sees dead and is not added.
    q->dead = true;
    pending.swap(q->sent);
    q->posted.clear();
    q->timers.clear();
  }
  for (auto& sm : pending) FinishSent(sm, 0);
}

// Retires the queue when its thread ends, through the destructor of the thread-local object.
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (queue) RetireQueue(queue);
  }
};

thread_local QueueHolder tlsQueue;
// A depth and not a flag: a procedure that is serving one send may itself call SendMessageW and
// serve further ones while it waits.
thread_local int tlsInSend = 0;

// Makes and registers the calling thread's queue on first use. Until then PostThreadMessageW
// cannot find the thread and fails.
std::shared_ptr<Queue> CurrentQueue() {
  if (!tlsQueue.queue) {
    auto q = std::make_shared<Queue>();
    q->threadId = GetCurrentThreadId();
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    r.queues[q->threadId] = q;
    tlsQueue.queue = q;
  }
  return tlsQueue.queue;
}

// Returns a shared record, or null for an unknown handle. The registry lock is released on return,
// so another thread may retire the window while the caller still holds the record.
std::shared_ptr<Window> FindWindowRec(HWND hwnd) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == r.windows.end() || !it->second->alive) return {};
  return it->second;
}

WNDPROC ProcOf(HWND hwnd) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == r.windows.end() || !it->second->alive) return nullptr;
  return it->second->proc;
}

// Looks the procedure up for each message, so one replaced through SetWindowLongPtrW takes effect
// with the next. The procedure runs after the registry lock is released; a window that is gone
// answers 0.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  WNDPROC proc = ProcOf(hwnd);
  return proc != nullptr ? proc(hwnd, msg, w, l) : 0;
}

// Serves the messages sent to this thread from others; true if any.
bool ServeSent(const std::shared_ptr<Queue>& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> guard(q->lock);
      if (q->sent.empty()) return any;
      // Removed before the call, since the procedure may enter ServeSent again and must not find
      // the same message.
      sm = q->sent.front();
      q->sent.pop_front();
    }
    any = true;
    ++tlsInSend;
    LRESULT result = 0;
    try {
      result = CallProc(sm->hwnd, sm->message, sm->wParam, sm->lParam);
    } catch (...) {
      --tlsInSend;
      FinishSent(sm, 0);
      throw;
    }
    --tlsInSend;
    FinishSent(sm, result);
  }
}

// A null window matches every message, and a window of -1 only messages that have no window. A
// range of 0 to 0 lets all messages through; otherwise both ends are included, so WM_TIMER to
// WM_TIMER takes timers alone.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
    if (m.hwnd != nullptr) return false;
  } else if (hwnd != nullptr && m.hwnd != hwnd) {
    return false;
  }
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = w;
  m.lParam = l;
  m.time = GetTickCount();
  return m;
}

// Quit is kept apart from Message because GetMessageW answers FALSE for it, while PeekMessageW
// counts both as found.
enum class Found { None, Message, Quit };

// Under q->lock: the next message for the filter, in queue order.
Found TakeNext(Queue& q, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (MatchesFilter(*it, hwnd, lo, hi)) {
      *out = *it;
      if (remove) q.posted.erase(it);
      return Found::Message;
    }
  }
  // Timers are looked at only when no posted message matches, so a busy queue holds them back.
  const auto now = Clock::now();
  Timer* best = nullptr;
  for (auto& t : q.timers) {
    if (t.due > now) continue;
    if (!MatchesFilter(MakeMsg(t.hwnd, WM_TIMER, 0, 0), hwnd, lo, hi)) continue;
    // The timer that has been due longest goes first; on a tie, the one earlier in the list.
    if (best == nullptr || t.due < best->due) best = &t;
  }
  if (best != nullptr) {
    *out = MakeMsg(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
    // Counted from now and not from the old due time, so missed ticks merge into one. A 100 ms
    // timer due at 1000 and taken at 1350 is next due at 1450, with one message in place of four.
    if (remove) best->due = now + std::chrono::milliseconds(best->interval);
    return Found::Message;
  }
  // The window and message filters do not apply to WM_QUIT. Removing it clears the flag, so it is
  // delivered once for each PostQuitMessage that set it.
  if (q.quit) {
    *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quit = false;
    return Found::Quit;
  }
  return Found::None;
}

// Under q->lock: waits until the queue changes after the look that saw
// `seen`, or the next timer falls due, at most until the deadline.
void WaitLocked(Queue& q, std::unique_lock<std::mutex>& lk, std::uint64_t seen, Clock::time_point deadline) {
  const auto now = Clock::now();
  Clock::time_point until = deadline;
  // Timers already due are passed over: one that the caller's filter refuses would otherwise end
  // each wait at once and keep the loop spinning.
  for (const auto& t : q.timers)
    if (t.due > now) until = std::min(until, t.due);
  if (until <= now) return;
  // Guards against spurious wake-ups. Posts, timers and quit raise seq; sends do not, so the sent
  // list is tested too.
  auto changed = [&] { return q.seq != seen || !q.sent.empty(); };
  if (until == Clock::time_point::max())
    q.wake.wait(lk, changed);
  else
    q.wake.wait_until(lk, until, changed);
}

// Adds a message to any thread's queue. A retired or full queue refuses it, with the last error
// set for the caller to pass on.
bool PostTo(const std::shared_ptr<Queue>& q, HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  std::lock_guard<std::mutex> guard(q->lock);
  if (q->dead) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (q->posted.size() >= kMaxPosted) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  q->posted.push_back(MakeMsg(hwnd, message, w, l));
  ++q->seq;
  q->wake.notify_all();
  return true;
}

// Win32 allows a class atom in place of a name pointer, and values below 0x10000 are taken as
// atoms. Null falls in that range too, so callers that need a name test for it separately.
bool IsAtom(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

}  // namespace

// Adds a class under its name. The name must be a real string, not an atom, and a name already in
// use is refused with the earlier class left unchanged.
ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || IsAtom(wc->lpszClassName) || wc->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  std::wstring name(wc->lpszClassName);
  if (r.classes.count(name) != 0) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  const ATOM atom = r.nextAtom++;
  r.classes[name] = ClassInfo{wc->lpfnWndProc, wc->hInstance, wc->style, atom};
  return atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Carries over just the fields that RegisterClassExW reads.
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.hInstance = wc->hInstance;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExW(&ex);
}

// Accepts a name or an atom. Windows already made from the class go on working, because each holds
// its own copy of the procedure.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  for (auto it = r.classes.begin(); it != r.classes.end(); ++it) {
    const bool match =
        IsAtom(className) ? it->second.atom == reinterpret_cast<std::uintptr_t>(className) : it->first == className;
    if (match) {
      r.classes.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Refused before anything is created, so there is nothing to undo.
  if (parent != HWND_MESSAGE) {
    OutputDebugStringA("CreateWindowExW: only message-only windows (HWND_MESSAGE) are available\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (className == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto q = CurrentQueue();
  auto w = std::make_shared<Window>();
  HWND hwnd = nullptr;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    const ClassInfo* info = nullptr;
    for (const auto& [name, ci] : r.classes) {
      if (IsAtom(className) ? ci.atom == reinterpret_cast<std::uintptr_t>(className) : name == className) {
        info = &ci;
        break;
      }
    }
    if (info == nullptr) {
      SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
      return nullptr;
    }
    hwnd = reinterpret_cast<HWND>(r.nextWindow);
    r.nextWindow += 0x10;
    w->hwnd = hwnd;
    w->queue = q;
    w->threadId = q->threadId;
    w->proc = info->proc;
    w->instance = instance;
    w->id = reinterpret_cast<LONG_PTR>(menu);
    // Registered before the first message, so the procedure can already use the handle in
    // WM_NCCREATE, for example to store its user data.
    r.windows[reinterpret_cast<std::uintptr_t>(hwnd)] = w;
  }
  // Lives on this stack frame: the procedure may read it during WM_NCCREATE and WM_CREATE but must
  // not keep the pointer.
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
  // The procedure can refuse creation by answering 0 to WM_NCCREATE or -1 to WM_CREATE; after the
  // first refusal WM_CREATE is not sent.
  if (CallProc(hwnd, WM_NCCREATE, 0, lp) == 0 || CallProc(hwnd, WM_CREATE, 0, lp) == -1) {
    // The procedure may have destroyed the window itself, and then there is nothing left to
    // destroy.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  // WM_CREATE may have accepted and still destroyed the window, so the handle is tested again
  // before it is returned.
  if (!IsWindow(hwnd)) return nullptr;
  // Negative sizes, CW_USEDEFAULT among them, are reported as 0.
  CallProc(hwnd, WM_SIZE, 0, MAKELPARAM(width < 0 ? 0 : width, height < 0 ? 0 : height));
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = FindWindowRec(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Both messages go out while the window is still registered, so the procedure can still use the
  // handle and its stored data.
  CallProc(hwnd, WM_DESTROY, 0, 0);
  CallProc(hwnd, WM_NCDESTROY, 0, 0);
  std::shared_ptr<Queue> q;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == r.windows.end()) return TRUE;  // destroyed by its own WM_DESTROY
    it->second->alive = false;
    q = it->second->queue;
    it->second->queue.reset();
    r.windows.erase(it);
  }
  if (q) {
    std::lock_guard<std::mutex> guard(q->lock);
    // What is still waiting for this window is dropped, so the message loop does not meet a handle
    // that no longer exists.
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                    q->posted.end());
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowRec(hwnd) ? TRUE : FALSE; }

// Answers 0 for an unknown window and then leaves processId unwritten.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto w = FindWindowRec(hwnd);
  if (!w) return 0;
  if (processId != nullptr) *processId = GetCurrentProcessId();
  return w->threadId;
}

// Swaps one stored value under the registry lock and returns the old one. An unknown index or a
// null procedure changes nothing.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == r.windows.end() || !it->second->alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Window& w = *it->second;
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_USERDATA:
      old = w.userData;
      w.userData = value;
      break;
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w.proc);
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
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  // The old value may itself be 0, so the last error is cleared to let a caller tell that from a
  // failure.
  SetLastError(0);
  return old;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == r.windows.end() || !it->second->alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const Window& w = *it->second;
  switch (index) {
    case GWLP_USERDATA:
      return w.userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w.proc);
    case GWLP_ID:
      return w.id;
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w.instance);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_NCCREATE:
      // Creation fails on 0, so a procedure that passes WM_NCCREATE on to this one gets its
      // window.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without a window the message goes to the calling thread's own queue.
  if (hwnd == nullptr) return PostTo(CurrentQueue(), nullptr, msg, wParam, lParam) ? TRUE : FALSE;
  auto w = FindWindowRec(hwnd);
  std::shared_ptr<Queue> q = w ? w->queue : nullptr;
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostTo(q, hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Queue> q;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.queues.find(threadId);
    // The lock gives null if the thread's queue has already been freed, which is then reported
    // like an unknown thread.
    if (it != r.queues.end()) q = it->second.lock();
  }
  if (!q) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return PostTo(q, nullptr, msg, wParam, lParam) ? TRUE : FALSE;
}

// Calls the procedure directly for a window of the same thread. For another thread it leaves the
// message in that queue and blocks until it is answered, serving sends to its own thread meanwhile
// so that two threads sending to each other do not deadlock.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = FindWindowRec(hwnd);
  std::shared_ptr<Queue> target = w ? w->queue : nullptr;
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->threadId == GetCurrentThreadId()) return CallProc(hwnd, msg, wParam, lParam);

  auto self = CurrentQueue();
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->message = msg;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->sender = self;
  {
    std::lock_guard<std::mutex> guard(target->lock);
    // A retired queue is no longer served, so a message added now would leave the sender waiting
    // for ever.
    if (target->dead) return 0;
    target->sent.push_back(sm);
    target->wake.notify_all();
  }
  for (;;) {
    // Messages sent to this thread meanwhile are served while waiting.
    ServeSent(self);
    std::unique_lock<std::mutex> lk(self->lock);
    if (sm->done) return sm->result;
    // A send may have come in after ServeSent returned and before the lock was taken; it has to be
    // served before sleeping.
    if (!self->sent.empty()) continue;
    self->wake.wait(lk);
    if (sm->done) return sm->result;
  }
}

void PostQuitMessage(int exitCode) {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> guard(q->lock);
  q->quit = true;
  q->quitCode = exitCode;
  ++q->seq;
  q->wake.notify_all();
}

// Reports what is waiting now, limited to flags, in both halves of the result. With QS_TIMER
// (0x10) asked for and a timer due, the answer is 0x00100010.
DWORD GetQueueStatus(UINT flags) {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> guard(q->lock);
  DWORD now = 0;
  if (!q->posted.empty()) now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!q->sent.empty()) now |= QS_SENDMESSAGE;
  const auto t = Clock::now();
  for (const auto& tm : q->timers)
    if (tm.due <= t) now |= QS_TIMER;
  now &= flags;
  return (now << 16) | now;
}

BOOL InSendMessage() { return tlsInSend > 0 ? TRUE : FALSE; }

// Waits for a message that passes the filter and removes it. WM_QUIT gives FALSE and an error
// gives -1, which a loop testing only for nonzero takes for a message.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto q = CurrentQueue();
  for (;;) {
    ServeSent(q);
    std::unique_lock<std::mutex> lk(q->lock);
    if (!q->sent.empty()) continue;
    switch (TakeNext(*q, msg, hwnd, filterMin, filterMax, true)) {
      case Found::Message:
        return TRUE;
      case Found::Quit:
        return FALSE;
      case Found::None:
        break;
    }
    // The lock has been held since TakeNext looked, so seq stands for exactly the state it saw and
    // a post after that ends the wait.
    WaitLocked(*q, lk, q->seq, Clock::time_point::max());
  }
}

// Looks once and does not wait for a message, though it first runs the procedures of sends that
// are pending. Without PM_REMOVE a due timer or WM_QUIT is found again by the next look.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto q = CurrentQueue();
  ServeSent(q);
  std::lock_guard<std::mutex> guard(q->lock);
  return TakeNext(*q, msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) != Found::None ? TRUE : FALSE;
}

BOOL WaitMessage() {
  pel::WaitMessageFor(0xFFFFFFFFu);
  return TRUE;
}

// Only the wait for messages is available, so count is 0 on success and the result is plain
// WAIT_OBJECT_0. The wake mask is not looked at: a posted message, due timer or quit ends the
// wait.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  if (count != 0) {
    OutputDebugStringA("MsgWaitForMultipleObjects: waiting on objects is not supported\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return WAIT_FAILED;
  }
  return pel::WaitMessageFor(milliseconds) ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  // Has to come before the null window test, because a thread timer has a procedure but no window.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  // Thread messages have no window to go to; a loop that expects them must handle them before
  // dispatching.
  if (msg->hwnd == nullptr) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Only the thread that owns the window may set its timer. The entry goes into that thread's queue,
// and raising seq makes a waiting loop work out its wake-up time again.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  auto q = CurrentQueue();
  if (hwnd != nullptr) {
    auto w = FindWindowRec(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->queue != q) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  std::lock_guard<std::mutex> guard(q->lock);
  const auto due = Clock::now() + std::chrono::milliseconds(elapse);
  if (hwnd == nullptr) {
    // A thread timer keeps its id only when it is a live thread timer.
    bool live = false;
    for (const auto& t : q->timers) live = live || (t.hwnd == nullptr && t.id == id && id != 0);
    if (!live) {
      // Draws ids until one is free among the live thread timers. After 0x7FFF the count goes back
      // to 1, and 0 is left out because it means failure.
      for (;;) {
        id = q->nextThreadTimer++;
        if (q->nextThreadTimer == 0 || q->nextThreadTimer > 0x7FFF) q->nextThreadTimer = 1;
        bool used = false;
        for (const auto& t : q->timers) used = used || (t.hwnd == nullptr && t.id == id);
        if (!used) break;
      }
    }
  }
  for (auto& t : q->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapse;
      t.proc = proc;
      t.due = due;
      ++q->seq;
      q->wake.notify_all();
      return hwnd == nullptr ? id : (id != 0 ? id : 1);
    }
  }
  q->timers.push_back(Timer{hwnd, id, elapse, proc, due});
  ++q->seq;
  q->wake.notify_all();
  // Id 0 is valid for a window timer, but the answer must not be 0, so it becomes 1 while the
  // entry keeps 0.
  return hwnd == nullptr ? id : (id != 0 ? id : 1);
}

// No WM_TIMER has to be cleared from the posted messages, since TakeNext makes it up only when
// asked. Once the entry is erased, the queue makes no more for it.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> q;
  if (hwnd != nullptr) {
    auto w = FindWindowRec(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = w->queue;
    if (!q || q->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  } else {
    q = CurrentQueue();
  }
  std::lock_guard<std::mutex> guard(q->lock);
  for (auto it = q->timers.begin(); it != q->timers.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id) {
      q->timers.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

namespace pel {

// True once a message, due timer or quit is there, which is left in the queue; false at the
// deadline. Sends are served on the way but do not end the wait.
bool WaitMessageFor(DWORD milliseconds) {
  auto q = CurrentQueue();
  const auto deadline =
      milliseconds == 0xFFFFFFFFu ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    ServeSent(q);
    std::unique_lock<std::mutex> lk(q->lock);
    if (!q->sent.empty()) continue;
    MSG m;
    if (TakeNext(*q, &m, nullptr, 0, 0, false) != Found::None) return true;
    // Tested after the look, so a wait of 0 ms still reports a message that is already there.
    if (Clock::now() >= deadline) return false;
    WaitLocked(*q, lk, q->seq, deadline);
  }
}

// Counts the registered windows of all threads, not just the caller's.
std::size_t LiveWindowCount() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.windows.size();
}

}  // namespace pel
