#include "shogi/OV_USI_MessageCache.h"

namespace OV {

USI_MessageCache::USI_MessageCache(std::shared_ptr<Mutex> lock)
    : queue_(std::make_shared<std::deque<std::string>>()), lock_(lock ? std::move(lock) : std::make_shared<Mutex>()) {}

void USI_MessageCache::Push(const std::string& line) {
  std::lock_guard<Mutex> guard(*lock_);
  queue_->push_back(line);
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

}  // namespace OV
