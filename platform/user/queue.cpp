// The per-thread queue and loop: posting, sending, getting and dispatching.
#include "platform/testing.h"
#include "platform/user/internal.h"

#include <algorithm>

using namespace pel::zzz_;

namespace {

// Runs each thread's message loop: what is posted or sent to a thread waits in its queue until
// that thread takes it. GetMessageW, PeekMessageW and WaitMessageFor share one step, Look, which
// serves sent messages, pumps SDL if the queue is tied to it, and finds the next message. Look
// hands back q->lock still held, so that Wait can sleep without losing a post. SendMessageW to
// another thread queues a record and blocks until the receiver's ServeSent has answered it.
thread_local int tlsInSend = 0;

// Serves the messages sent to this thread from others; true if any.
bool ServeSent(const std::shared_ptr<Queue>& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> guard(q->lock);
      if (q->sent.empty()) return any;
      // Taken off first and called without q->lock, as the procedure may post, send or run a loop
      // of its own on this queue.
      sm = q->sent.front();
      q->sent.pop_front();
    }
    any = true;
    ++tlsInSend;
    LRESULT result = 0;
    try {
      result = CallProc(sm->hwnd, sm->message, sm->wParam, sm->lParam);
    } catch (...) {
      // The sender is blocked until it is answered, so an exception answers 0 before it goes on
      // up.
      --tlsInSend;
      AnswerSent(sm, 0);
      throw;
    }
    --tlsInSend;
    AnswerSent(sm, result);
  }
}

// A handle of -1 takes only messages without a window, null takes all, and another handle only its
// own. The bounds are inclusive: 0x100 to 0x108 lets 0x102 through, and 0 with 0 means no bounds.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
    if (m.hwnd != nullptr) return false;
  } else if (hwnd != nullptr && m.hwnd != hwnd) {
    return false;
  }
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

enum class Found { None, Message, Quit };

bool TakeFrom(std::deque<MSG>& from, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (MatchesFilter(*it, hwnd, lo, hi)) {
      *out = *it;
      if (remove) from.erase(it);
      return true;
    }
  }
  return false;
}

// Under q->lock: the next message for the filter, in queue order: posted,
// input, WM_PAINT (paint: a window that needs one, found beforehand),
// WM_TIMER, WM_QUIT.
Found TakeNext(Queue& q, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove, HWND paint) {
  if (TakeFrom(q.posted, out, hwnd, lo, hi, remove)) return Found::Message;
  if (TakeFrom(q.input, out, hwnd, lo, hi, remove)) {
    if (remove) NoteInputTaken(*out);
    return Found::Message;
  }
  if (paint != nullptr) {
    MSG m = MakeMsg(paint, WM_PAINT, 0, 0);
    if (MatchesFilter(m, hwnd, lo, hi)) {
      *out = m;  // stays until the window is validated
      return Found::Message;
    }
  }
  const auto now = Clock::now();
  Timer* best = nullptr;
  for (auto& t : q.timers) {
    if (t.due > now) continue;
    if (!MatchesFilter(MakeMsg(t.hwnd, WM_TIMER, 0, 0), hwnd, lo, hi)) continue;
    if (best == nullptr || t.due < best->due) best = &t;
  }
  if (best != nullptr) {
    *out = MakeMsg(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
    // Counted from now, so missed ticks fold into one: with an interval of 100, due at 1000 and
    // taken at 1350, it is next due at 1450.
    if (remove) best->due = now + std::chrono::milliseconds(best->interval);
    return Found::Message;
  }
  // The filter does not hold back the quit; a look without removal leaves the flag set.
  if (q.quit) {
    *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quit = false;
    return Found::Quit;
  }
  return Found::None;
}

// Under q->lock: when the loop must look again at the latest (the next
// timer or the deadline).
Clock::time_point WakeTime(const Queue& q, Clock::time_point deadline) {
  Clock::time_point until = deadline;
  for (const auto& t : q.timers) until = std::min(until, t.due);
  return until;
}

// One look at the queue: serves sent messages and SDL input first.
Found Look(const std::shared_ptr<Queue>& q, MSG* msg, HWND hwnd, UINT lo, UINT hi, bool remove,
           std::unique_lock<std::mutex>& lk) {
  ServeSent(q);
  if (q->sdl) {
    MapHeldWindows();
    PumpSdl(0);
  }
  HWND paint = FindPaintable(q, hwnd);
  lk = std::unique_lock<std::mutex>(q->lock);
  // A send that came in after ServeSent goes before any posted message: the callers see q->sent
  // filled and look again instead of waiting.
  if (!q->sent.empty()) return Found::None;
  return TakeNext(*q, msg, hwnd, lo, hi, remove, paint);
}

// Waits after a look that found nothing, at most until the deadline. The
// SDL thread waits in SDL (posts and sends push a wake event); others on
// the queue's condition.
void Wait(const std::shared_ptr<Queue>& q, std::unique_lock<std::mutex>& lk, Clock::time_point deadline) {
  if (!q->sent.empty()) return;
  const auto now = Clock::now();
  const auto until = WakeTime(*q, deadline);
  if (until <= now) return;
  if (q->sdl && SdlWaitsForEvents()) {
    // lk is held since the look, so a later change of seq means something the look did not see.
    const std::uint64_t seen = q->seq;
    // Released because pumping can end in QueueInput, which takes this lock.
    lk.unlock();
    // -1 waits without bound. Otherwise the cut to whole milliseconds is made up by one: 4.3 ms
    // left gives 5, as 4 would wake before the time has come.
    long long ms = -1;
    if (until != Clock::time_point::max())
      ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
    // PumpSdl takes an int: 3000000000 would turn negative and so mean no bound.
    if (ms > 0x7FFFFFFF) ms = 0x7FFFFFFF;
    {
      std::lock_guard<std::mutex> guard(q->lock);
      if (q->seq != seen || !q->sent.empty()) return;
    }
    PumpSdl(static_cast<int>(ms));
    return;
  }
  const std::uint64_t seen = q->seq;
  auto changed = [&] { return q->seq != seen || !q->sent.empty(); };
  if (q->sdl) {
    // A driver that cannot wait for its events (off-screen) is looked at
    // every few milliseconds; posts and sends still wake the loop at once.
    q->wake.wait_until(lk, std::min(until, now + std::chrono::milliseconds(10)), changed);
    return;
  }
  if (until == Clock::time_point::max())
    q->wake.wait(lk, changed);
  else
    q->wake.wait_until(lk, until, changed);
}

// The live top-level windows of the process in creation order: what a
// broadcast reaches.
std::vector<HWND> TopLevelWindows() {
  std::vector<std::pair<std::uintptr_t, HWND>> found;
  Registry& r = Reg();
  RegLock guard(r.lock);
  for (const auto& [key, w] : r.windows)
    if (w->alive && !w->messageOnly && w->parent == nullptr) found.emplace_back(key, w->hwnd);
  std::sort(found.begin(), found.end());
  std::vector<HWND> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

}  // namespace

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == nullptr) return PostTo(CurrentQueue(), nullptr, msg, wParam, lParam) ? TRUE : FALSE;
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : TopLevelWindows()) PostMessageW(top, msg, wParam, lParam);
    return TRUE;
  }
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
    RegLock guard(r.lock);
    auto it = r.queues.find(threadId);
    // The registry's reference is weak: a thread that has ended, or never used a queue, gives
    // none.
    if (it != r.queues.end()) q = it->second.lock();
  }
  if (!q) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return PostTo(q, nullptr, msg, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // A window destroyed by an earlier receiver is skipped.
    for (HWND top : TopLevelWindows())
      if (IsWindow(top)) SendMessageW(top, msg, wParam, lParam);
    return 0;
  }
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
    // Tested under the lock with which RetireQueue marks the queue dead: the message is either
    // refused here or found there and answered with 0, so the sender is not left waiting.
    if (target->dead) return 0;
    target->sent.push_back(sm);
    Notify(*target);
  }
  for (;;) {
    // Messages sent to this thread meanwhile are served while waiting.
    ServeSent(self);
    std::unique_lock<std::mutex> lk(self->lock);
    if (sm->done) return sm->result;
    // A message that came in after ServeSent is served before sleeping; otherwise two threads
    // sending to each other could block for good.
    if (!self->sent.empty()) continue;
    self->wake.wait(lk);
    if (sm->done) return sm->result;
  }
}

void PostQuitMessage(int exitCode) {
  auto q = CurrentQueue();
  std::lock_guard<std::mutex> guard(q->lock);
  // Only a flag: a second call before it is taken replaces the exit code, and the loop gets
  // WM_QUIT once nothing else matches.
  q->quit = true;
  q->quitCode = exitCode;
  Notify(*q);
}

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
  // Both halves carry the same bits: a posted message asked for with QS_POSTMESSAGE (0x0008) gives
  // 0x00080008.
  return (now << 16) | now;
}

// A depth, not a flag: a served procedure that sends on can serve another message while it waits,
// and is still inside its own send when that one returns.
BOOL InSendMessage() { return tlsInSend > 0 ? TRUE : FALSE; }

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // A third value beside TRUE and FALSE: a loop that tests only for nonzero would go on with an
    // unfilled message.
    return -1;
  }
  if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto q = CurrentQueue();
  for (;;) {
    std::unique_lock<std::mutex> lk;
    switch (Look(q, msg, hwnd, filterMin, filterMax, true, lk)) {
      case Found::Message:
        // A WM_QUIT posted as a message ends the loop as PostQuitMessage does.
        return msg->message == WM_QUIT ? FALSE : TRUE;
      case Found::Quit:
        return FALSE;
      case Found::None:
        break;
    }
    Wait(q, lk, Clock::time_point::max());
  }
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto q = CurrentQueue();
  std::unique_lock<std::mutex> lk;
  // The second look is for a send that cut the first one short; two at most, so that a stream of
  // sends cannot hold the caller.
  for (int tries = 0; tries < 2; ++tries) {
    Found f = Look(q, msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0, lk);
    if (f != Found::None) return TRUE;
    if (q->sent.empty()) break;
    lk.unlock();
  }
  return FALSE;
}

BOOL WaitMessage() {
  pel::WaitMessageFor(0xFFFFFFFFu);
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  if (count != 0) {
    OutputDebugStringA("MsgWaitForMultipleObjects: waiting on objects is not supported\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return WAIT_FAILED;
  }
  return pel::WaitMessageFor(milliseconds) ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  // TakeNext puts the timer's callback in lParam; it is called in place of the window procedure,
  // and needs no window.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

namespace pel {

bool WaitMessageFor(DWORD milliseconds) {
  auto q = CurrentQueue();
  const auto deadline =
      milliseconds == 0xFFFFFFFFu ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    MSG m;
    std::unique_lock<std::mutex> lk;
    // Looks before testing the time, so 0 milliseconds still finds a message that is ready; it
    // stays queued for the caller to get.
    if (Look(q, &m, nullptr, 0, 0, false, lk) != Found::None) return true;
    if (!q->sent.empty()) continue;
    if (Clock::now() >= deadline) return false;
    Wait(q, lk, deadline);
  }
}

}  // namespace pel
