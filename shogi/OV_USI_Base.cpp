#include "shogi/OV_USI_Base.h"

#include "core/VTR_Core_Exception.h"
#include "platform/kernel.h"

#include <thread>

namespace OV {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- receiver

USI_Receiver::USI_Receiver(USI_MessageCache queue, HANDLE input)
    : queue_(std::move(queue)), input_(input), stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  Start();
}

USI_Receiver::~USI_Receiver() {
  RequestStop();
  Join();
  if (stopEvent_ != nullptr) CloseHandle(stopEvent_);
}

void USI_Receiver::RequestStop() {
  VTR::Core::ThreadEx::RequestStop();
  if (stopEvent_ != nullptr) SetEvent(stopEvent_);
}

void USI_LineSplitter::ReportOverlong() { VTR::Core::DebugOutput(dropMessage_); }

void USI_LineSplitter::DropOverlong() {
  ReportOverlong();
  discarding_ = true;
}

// Queues every complete line of `pending`; true when "quit" was queued.
bool USI_Receiver::Deliver(std::string& pending) {
  bool quit = false;
  lines_.Split(
      pending,
      [&](const std::string& line) {
        queue_.Push(line);
        quit = line == "quit";
        return !quit;
      },
      [&](const std::string& head) { queue_.Push(kOverlongMark + head); });
  return quit;
}

int USI_Receiver::Run() {
  std::string pending;
  bool ended = input_ == nullptr;
  char buf[4096];
  while (!IsStopRequested()) {
    if (ended) {
      // Nothing more can come: sleep until the stop.
      if (stopEvent_ == nullptr || WaitForSingleObject(stopEvent_, INFINITE) == WAIT_FAILED)
        std::this_thread::sleep_for(10ms);
      continue;
    }
    // Sleeps until input comes, the input ends, or a stop is requested.
    // Without the event (it could not be made) the stop flag is looked at
    // every 10 ms.
    const DWORD w = pel::WaitPipeOrEvent(input_, stopEvent_, stopEvent_ != nullptr ? INFINITE : 10);
    if (w == WAIT_TIMEOUT || w == WAIT_OBJECT_0 + 1) continue;
    DWORD n = 0;
    if (!ReadFile(input_, buf, sizeof buf, &n, nullptr)) {
      if (GetLastError() == ERROR_NO_DATA) continue;
      ended = true;  // end of input: idle until stopped
      inputEnded_.store(true);
      queue_.Wake();  // the owner's wait for a line ends on it
      continue;
    }
    pending.append(buf, n);
    if (Deliver(pending)) return 0;
  }
  return 0;
}

// ------------------------------------------------------------------ sender

USI_Sender::USI_Sender(USI_MessageCache queue, std::shared_ptr<LogFile> log, HANDLE output)
    : queue_(std::move(queue)), log_(std::move(log)), output_(output) {
  Start();
}

USI_Sender::~USI_Sender() {
  RequestStop();
  Join();
}

void USI_Sender::RequestStop() {
  VTR::Core::ThreadEx::RequestStop();
  queue_.Wake();
}

int USI_Sender::Run() {
  while (!IsStopRequested()) {
    // Sleeps until a line is queued (or the stop wakes it).
    if (!queue_.HasMessages()) {
      queue_.WaitUntil(std::chrono::steady_clock::time_point::max());
      continue;
    }
    std::string line;
    writing_.store(true);
    if (queue_.Pop(line)) {
      if (output_ != nullptr) {
        // A failed write (a reader that went away) is ignored.
        line.push_back('\n');
        DWORD written = 0;
        WriteFile(output_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        line.pop_back();
      }
      if (log_) log_->Write("S:" + line + "\n");
    }
    writing_.store(false);
    // The pace: one line per 20 ms at most.
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

bool USI_Sender::WaitDrained(std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (!queue_.HasMessages() && !writing_.load()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(1ms);
  }
}

// -------------------------------------------------------------------- base

USI_Base::USI_Base(std::shared_ptr<LogFile> log, std::shared_ptr<std::recursive_timed_mutex> sendMutex, USI_Io io)
    : receiveQueue_(std::make_shared<std::recursive_timed_mutex>()),
      sendQueue_(std::move(sendMutex)),
      log_(std::move(log)) {
  receiver_ = std::make_shared<USI_Receiver>(receiveQueue_, io.input);
  sender_ = std::make_shared<USI_Sender>(sendQueue_, log_, io.output);
}

USI_Base::~USI_Base() {
  if (receiver_) receiver_->RequestStop();
  if (sender_) sender_->RequestStop();
  sender_.reset();
  receiver_.reset();
  log_.reset();
  // The derived class has stopped its own thread by now; join it in case it
  // never did.
  RequestStop();
  Join();
}

}  // namespace OV
