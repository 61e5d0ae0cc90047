#include "core/VTR_Core_Thread.h"

#include <chrono>

namespace VTR::Core {

ThreadEx::~ThreadEx() { ThreadEx::Join(); }

bool ThreadEx::Start() {
  if (thread_.joinable()) return false;
  // A restart must wait for the new run's handshake, not the old one.
  startAcknowledged_.exchange(false);
  try {
    thread_ = std::thread(&ThreadEx::Procedure, this);
  } catch (...) {
    return false;
  }
  while (!running_.load()) std::this_thread::yield();
  startAcknowledged_.exchange(true);
  return true;
}

void ThreadEx::Procedure(ThreadEx* self) {
  self->running_.exchange(true);
  self->Run();
  // Start must see running before it can end.
  while (!self->startAcknowledged_.load()) std::this_thread::yield();
  self->running_.exchange(false);
}

void ThreadEx::Join() {
  if (thread_.joinable()) thread_.join();
}

bool ThreadEx::IsStopRequested() const { return stopRequested_.load(); }

void ThreadEx::RequestStop() { stopRequested_.exchange(true); }

std::string ThreadEx::GetName() const { return std::string(); }

int ThreadEx::Run() {
  std::this_thread::sleep_for(std::chrono::microseconds(1));
  return 0;
}

}  // namespace VTR::Core
