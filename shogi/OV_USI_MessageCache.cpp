#include "shogi/OV_USI_MessageCache.h"

namespace OV {

USI_MessageCache::USI_MessageCache(std::shared_ptr<Mutex> lock)
    : queue_(std::make_shared<std::deque<std::string>>()),
      lock_(lock ? std::move(lock) : std::make_shared<Mutex>()),
      signal_(std::make_shared<Signal>()) {}

void USI_MessageCache::Push(const std::string& line) {
  std::lock_guard<Mutex> guard(*lock_);
  queue_->push_back(line);
  signal_->cv.notify_all();
}

bool USI_MessageCache::Pop(std::string& line) {
  std::lock_guard<Mutex> guard(*lock_);
  if (!HasMessages()) return false;
  line = std::move(queue_->front());
  queue_->pop_front();
  return true;
}

bool USI_MessageCache::HasMessages() const {
  std::lock_guard<Mutex> guard(*lock_);
  return !queue_->empty();
}

std::size_t USI_MessageCache::Count() const {
  std::lock_guard<Mutex> guard(*lock_);
  return queue_->size();
}

bool USI_MessageCache::WaitUntil(std::chrono::steady_clock::time_point until) {
  std::unique_lock<Mutex> guard(*lock_);
  const auto ready = [this] { return !queue_->empty() || signal_->woken; };
  bool ok = true;
  if (until == std::chrono::steady_clock::time_point::max())
    signal_->cv.wait(guard, ready);
  else
    ok = signal_->cv.wait_until(guard, until, ready);
  signal_->woken = false;
  return ok;
}

void USI_MessageCache::Wake() {
  std::lock_guard<Mutex> guard(*lock_);
  signal_->woken = true;
  signal_->cv.notify_all();
}

}  // namespace OV
