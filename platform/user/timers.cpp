// Timers: made up as WM_TIMER by the queue when due, one pending per timer.
#include "platform/user/internal.h"

#include <algorithm>

using namespace pel::zzz_;

// Sets or restarts a timer in the calling thread's queue. Window and id together tell timers
// apart, so setting the same pair again replaces its interval, procedure and due time instead of
// adding a second entry.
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
      for (;;) {
        // Ids run from 1 to 0x7FFF and then start again at 1, so one still held by a live thread
        // timer has to be skipped.
        id = q->nextThreadTimer++;
        if (q->nextThreadTimer == 0 || q->nextThreadTimer > 0x7FFF) q->nextThreadTimer = 1;
        bool used = false;
        for (const auto& t : q->timers) used = used || (t.hwnd == nullptr && t.id == id);
        if (!used) break;
      }
    }
  }
  // A window timer with id 0 is stored under 0 but answered with 1, because a return of 0 means
  // failure. KillTimer must still be given 0.
  const UINT_PTR answer = hwnd == nullptr ? id : (id != 0 ? id : 1);
  for (auto& t : q->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapse;
      t.proc = proc;
      t.due = due;
      Notify(*q);
      return answer;
    }
  }
  q->timers.push_back(Timer{hwnd, id, elapse, proc, due});
  Notify(*q);
  return answer;
}

// Removes the timer with this window and id. A window's timer can be killed only from the thread
// that owns the window; a null window searches the calling thread's own timers.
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
