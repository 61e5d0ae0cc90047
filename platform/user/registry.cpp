// The registry of windows and queues, shared by every file of the layer.
#include "platform/testing.h"
#include "platform/user/internal.h"

namespace pel::zzz_ {

// Keeps the process-wide table of windows and queues, and makes, fills and ends each thread's
// queue. A thread gets its queue at its first CurrentQueue and owns it, while the registry refers
// to it only weakly; the thread's end runs RetireQueue. Functions with Locked in their name need
// the registry lock held by the caller, and a Window pointer they give holds only that long.
// RetireQueue takes the registry lock before the queue's, an order to keep wherever both are held.
Registry& Reg() {
  static Registry* r = new Registry;  // outlives every thread's queue
  return *r;
}

namespace {

void FinishSent(const std::shared_ptr<SentMessage>& sm, LRESULT result) {
  std::lock_guard<std::mutex> guard(sm->sender->lock);
  sm->result = result;
  sm->done = true;
  sm->sender->wake.notify_all();
}

// Ends a thread's queue: its windows go, pending sends are answered with 0.
void RetireQueue(const std::shared_ptr<Queue>& q) {
  Registry& r = Reg();
  // Answered after both locks are dropped, since FinishSent takes the sender's queue lock.
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    RegLock guard(r.lock);
    for (auto it = r.windows.begin(); it != r.windows.end();) {
      if (it->second->queue == q) {
        // Tells those who still hold the record from FindWindowRec.
        it->second->alive = false;
        it->second->queue.reset();
        ForgetSdlWindow(*it->second);
        it = r.windows.erase(it);
      } else {
        ++it;
      }
    }
    auto qi = r.queues.find(q->threadId);
    // An entry under this id for another queue stays.
    if (qi != r.queues.end() && qi->second.lock() == q) r.queues.erase(qi);
    std::lock_guard<std::mutex> qguard(q->lock);
    q->dead = true;
    pending.swap(q->sent);
    q->posted.clear();
    q->input.clear();
    q->timers.clear();
  }
  for (auto& sm : pending) FinishSent(sm, 0);
}

struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (queue) RetireQueue(queue);
  }
};

thread_local QueueHolder tlsQueue;

}  // namespace

void AnswerSent(const std::shared_ptr<SentMessage>& sm, LRESULT result) { FinishSent(sm, result); }

std::shared_ptr<Queue> CurrentQueue() {
  if (!tlsQueue.queue) {
    auto q = std::make_shared<Queue>();
    q->threadId = GetCurrentThreadId();
    Registry& r = Reg();
    RegLock guard(r.lock);
    r.queues[q->threadId] = q;
    tlsQueue.queue = q;
  }
  return tlsQueue.queue;
}

Window* FindLocked(HWND hwnd) {
  Registry& r = Reg();
  auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == r.windows.end() || !it->second->alive) return nullptr;
  return it->second.get();
}

std::shared_ptr<Window> FindWindowRec(HWND hwnd) {
  Registry& r = Reg();
  RegLock guard(r.lock);
  auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == r.windows.end() || !it->second->alive) return {};
  return it->second;
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // Copied out so that the procedure runs without this lock; a window already gone gives 0.
  WNDPROC proc = nullptr;
  {
    RegLock guard(Reg().lock);
    if (Window* win = FindLocked(hwnd)) proc = win->proc;
  }
  return proc != nullptr ? proc(hwnd, msg, w, l) : 0;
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

// The caller holds q.lock. Wait compares seq to learn what came after its look. The SDL thread may
// sleep in SDL, where the condition does not reach it, so another thread also pushes an event.
void Notify(Queue& q) {
  ++q.seq;
  q.wake.notify_all();
  if (q.sdl && q.threadId != GetCurrentThreadId()) WakeSdl();
}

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
  Notify(*q);
  return true;
}

// A small integer in place of a name, such as 0xC001; null counts too.
bool IsAtom(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

Window* TopLevelLocked(Window* w) {
  while (w != nullptr && (w->style & WS_CHILD) != 0 && w->parent != nullptr) {
    Window* p = FindLocked(w->parent);
    if (p == nullptr) break;
    w = p;
  }
  return w;
}

// Adds up the offsets while the window is a child: one at 10,20 in a top-level window at 100,50
// gives 110,70.
POINT ClientOriginLocked(const Window* w) {
  POINT p{0, 0};
  while (w != nullptr) {
    p.x += w->rect.left;
    p.y += w->rect.top;
    if ((w->style & WS_CHILD) == 0 || w->parent == nullptr) break;
    w = FindLocked(w->parent);
  }
  return p;
}

}  // namespace pel::zzz_

namespace pel {

std::size_t LiveWindowCount() {
  zzz_::Registry& r = zzz_::Reg();
  zzz_::RegLock guard(r.lock);
  return r.windows.size();
}

}  // namespace pel
