/*
 * Passes text lines from the threads that push them to a reader that pops them, under one
 * recursive mutex that the caller may supply. Push counts each line's cost and, past the bound,
 * folds old lines into notices; Pop words a notice only when it is taken. WaitUntil sleeps on a
 * signal that Push and Wake raise.
 */
#include "shogi/OV_USI_MessageCache.h"

namespace OV {

USI_MessageCache::USI_MessageCache(std::shared_ptr<Mutex> lock, std::size_t bound)
    : queue_(std::make_shared<Queue>()),
      lock_(lock ? std::move(lock) : std::make_shared<Mutex>()),
      signal_(std::make_shared<Signal>()) {
  queue_->bound = bound;
}

std::string USI_MessageCache::DroppedNotice(std::size_t lines, const std::string& prefix) {
  return prefix + "(" + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
         " dropped: the reader fell behind)\n";
}

void USI_MessageCache::SetNoticePrefix(const std::string& prefix) {
  std::lock_guard<Mutex> guard(*lock_);
  queue_->noticePrefix = prefix;
}

std::size_t USI_MessageCache::CostOf(const Entry& entry) { return entry.text.size() + kLineOverhead; }

void USI_MessageCache::Push(const std::string& line, Keep keep) {
  std::lock_guard<Mutex> guard(*lock_);
  queue_->entries.push_back(Entry{line, keep});
  queue_->bytes += CostOf(queue_->entries.back());
  if (queue_->bytes > queue_->bound) FoldWhileOver();
  signal_->cv.notify_all();
}

// With two 100-byte IfRoom lines in front, the first becomes a notice and frees 100 bytes (164
// down to 64); the second is added to that notice and frees all 164. When only Always lines are
// left, the queue stays over its bound.
void USI_MessageCache::FoldWhileOver() {
  auto& entries = queue_->entries;
  std::size_t i = queue_->foldFrom;
  while (queue_->bytes > queue_->bound) {
    while (i < entries.size() && entries[i].keep != Keep::IfRoom) ++i;
    if (i == entries.size()) break;
    queue_->bytes -= CostOf(entries[i]);
    const std::size_t size = entries[i].text.size();
    // Folding goes oldest first, so a run's notice is right before it.
    if (i > 0 && entries[i - 1].dropped > 0) {
      ++entries[i - 1].dropped;
      entries[i - 1].droppedBytes += size;
      // i stays put, as the erase moves the next entry to this index.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      entries[i] = Entry{std::string(), Keep::Always, 1, size};
      queue_->bytes += CostOf(entries[i]);
      ++i;
    }
  }
  queue_->foldFrom = i;
}

bool USI_MessageCache::Pop(std::string& line, std::size_t* foldedBytes) {
  std::lock_guard<Mutex> guard(*lock_);
  if (!HasMessages()) return false;
  Entry& front = queue_->entries.front();
  // Must come before the text is moved out below, since the cost is read from its size.
  queue_->bytes -= CostOf(front);
  if (foldedBytes != nullptr) *foldedBytes = front.droppedBytes;
  line = front.dropped > 0 ? DroppedNotice(front.dropped, queue_->noticePrefix) : std::move(front.text);
  queue_->entries.pop_front();
  // Every index drops by one, so foldFrom follows to keep naming the same entry.
  if (queue_->foldFrom > 0) --queue_->foldFrom;
  return true;
}

bool USI_MessageCache::HasMessages() const {
  std::lock_guard<Mutex> guard(*lock_);
  return !queue_->entries.empty();
}

std::size_t USI_MessageCache::Count() const {
  std::lock_guard<Mutex> guard(*lock_);
  return queue_->entries.size();
}

std::size_t USI_MessageCache::Bytes() const {
  std::lock_guard<Mutex> guard(*lock_);
  return queue_->bytes;
}

bool USI_MessageCache::WaitUntil(std::chrono::steady_clock::time_point until) {
  // The wait releases one level of the recursive mutex, so a caller must not hold it already, or
  // other threads could not push.
  std::unique_lock<Mutex> guard(*lock_);
  const auto ready = [this] { return !queue_->entries.empty() || signal_->woken; };
  bool ok = true;
  if (until == std::chrono::steady_clock::time_point::max())
    signal_->cv.wait(guard, ready);
  else
    ok = signal_->cv.wait_until(guard, until, ready);
  // Cleared whatever ended the wait, so a Wake that coincides with a line is used up too.
  signal_->woken = false;
  return ok;
}

void USI_MessageCache::Wake() {
  std::lock_guard<Mutex> guard(*lock_);
  signal_->woken = true;
  signal_->cv.notify_all();
}

}  // namespace OV
