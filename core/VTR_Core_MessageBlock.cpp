/*
 * Queues shared byte blocks between a side that pushes at the back and a side that takes from the
 * front, each call under the optional lock. A drained block stays queued as an empty one, and if
 * it is also the back, the next non-empty push fills it instead of adding another. Blocks handed
 * out by pointer stay shared, and the lock does not cover later access to their bytes.
 */
#include "core/VTR_Core_MessageBlock.h"

namespace VTR::Core {

ByteBlock MakeBlock(std::size_t n) {
  if (n == 0) return nullptr;
  return std::make_shared<std::vector<unsigned char>>(n, 0);
}

void CopyBlock(const ByteBlock& source, ByteBlock& target) {
  if (BlockSize(source) == 0) {
    if (target) target->clear();
    return;
  }
  // A new block, so other holders of the old target keep their bytes; the clear above is seen by
  // all of them.
  target = std::make_shared<std::vector<unsigned char>>(*source);
}

std::size_t BlockSize(const ByteBlock& block) { return block ? block->size() : 0; }

std::size_t MessageBlockQueue::Push(const ByteBlock& block, bool copy) {
  MutexLock guard(lock_);
  const bool backFree = !blocks_.empty() && BlockSize(blocks_.back()) == 0;
  if (!block) {
    if (!backFree) blocks_.push_back(std::make_shared<std::vector<unsigned char>>());
    return blocks_.size();
  }
  // Unlike a null block, an empty one is appended even behind a free slot.
  if (block->empty()) {
    blocks_.push_back(copy ? std::make_shared<std::vector<unsigned char>>() : block);
    return blocks_.size();
  }
  if (backFree) {
    if (copy) {
      if (!blocks_.back()) blocks_.back() = std::make_shared<std::vector<unsigned char>>();
      blocks_.back()->assign(block->begin(), block->end());
    } else {
      blocks_.back() = block;
    }
    return blocks_.size();
  }
  blocks_.push_back(copy ? std::make_shared<std::vector<unsigned char>>(*block) : block);
  return blocks_.size();
}

void MessageBlockQueue::Pop(ByteBlock& out) {
  MutexLock guard(lock_);
  if (blocks_.empty()) {
    out.reset();
    return;
  }
  out = std::move(blocks_.front());
  blocks_.pop_front();
}

bool MessageBlockQueue::MoveFrontInto(std::vector<unsigned char>& out) {
  MutexLock guard(lock_);
  if (blocks_.empty()) return false;
  ByteBlock& f = blocks_.front();
  if (f) {
    out.insert(out.end(), f->begin(), f->end());
    // Empties the vector itself, so other holders of this block see it empty too.
    f->clear();
  }
  return true;
}

void MessageBlockQueue::PopBack() {
  MutexLock guard(lock_);
  if (!blocks_.empty()) blocks_.pop_back();
}

std::size_t MessageBlockQueue::Size() const {
  MutexLock guard(lock_);
  return blocks_.size();
}
bool MessageBlockQueue::Empty() const {
  MutexLock guard(lock_);
  return blocks_.empty();
}
ByteBlock MessageBlockQueue::Front() const {
  MutexLock guard(lock_);
  return blocks_.empty() ? nullptr : blocks_.front();
}
ByteBlock MessageBlockQueue::Back() const {
  MutexLock guard(lock_);
  return blocks_.empty() ? nullptr : blocks_.back();
}
void MessageBlockQueue::Clear() {
  MutexLock guard(lock_);
  blocks_.clear();
}

}  // namespace VTR::Core
