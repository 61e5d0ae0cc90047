#include "gui/game/OVV_ModalWait.h"

#include "platform/user.h"

#include <algorithm>

namespace OVV {

namespace {

bool IsInput(UINT msg) {
  return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
}

// How often done() is looked at while no message comes: what it waits for
// (an engine's answer) arrives on another thread without a message.
constexpr DWORD kSliceMs = 5;

}  // namespace

bool WaitServingMessages(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return false;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        return done();
      }
      if (IsInput(m.message)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
      if (done()) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    const DWORD slice = static_cast<DWORD>(std::max<long long>(0, std::min<long long>(left.count(), kSliceMs)));
    MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
  }
}

}  // namespace OVV
