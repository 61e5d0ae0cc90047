// Waiting on the GUI thread without freezing the window: the caller returns
// only when the wait is over, but meanwhile the thread's sent and posted
// messages, paints and timers are served, as a message box serves them.
// Input is dropped, so the person cannot act on a screen that waits.
#pragma once

#include <chrono>
#include <functional>

namespace OVV {

// Serves messages until done() holds or the bound has passed; returns
// done() as it stands at the end. A WM_QUIT seen meanwhile ends the wait and
// is put back for the outer loop.
bool WaitServingMessages(const std::function<bool()>& done, std::chrono::milliseconds bound);

}  // namespace OVV
