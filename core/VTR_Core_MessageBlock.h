// Shared byte blocks and the queue of message blocks used by the socket
// caches.
#pragma once

#include "core/VTR_Core_Mutex.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace VTR::Core {

// An empty pointer counts as a block of size 0.
using ByteBlock = std::shared_ptr<std::vector<unsigned char>>;

// n > 0: a new block of n zero bytes; 0: an empty pointer.
ByteBlock MakeBlock(std::size_t n);
// An empty source empties the target's vector (when there is one); else the
// target becomes a new block holding a copy of the source.
void CopyBlock(const ByteBlock& source, ByteBlock& target);
std::size_t BlockSize(const ByteBlock& block);

// A double-ended queue of blocks. An empty block at the back is a free slot
// that the next non-empty push fills. With a lock given at construction each
// operation takes it; without one the caller must hold its own lock.
class MessageBlockQueue {
 public:
  explicit MessageBlockQueue(MutexBase* lock = nullptr) : lock_(lock) {}

  // copy: the bytes are copied; else the block itself is queued. A null
  // block adds an empty slot unless the back already is one. Returns the
  // number of blocks afterwards.
  std::size_t Push(const ByteBlock& block, bool copy);
  // The front block, removed; an empty pointer when the queue is empty.
  void Pop(ByteBlock& out);
  // Appends the front block's bytes to out and empties that block (it stays
  // queued). False when the queue is empty.
  bool MoveFrontInto(std::vector<unsigned char>& out);

  // Removes the back block (a message dropped while it arrived).
  void PopBack();

  std::size_t Size() const;
  bool Empty() const;
  ByteBlock Front() const;
  ByteBlock Back() const;
  void Clear();

 private:
  MutexBase* lock_;
  std::deque<ByteBlock> blocks_;
};

}  // namespace VTR::Core
