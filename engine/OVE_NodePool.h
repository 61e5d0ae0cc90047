#pragma once
// The search tree: one node per move, linked by parent, first-child and
// sibling pointers, all taken from one process-wide pool whose byte capacity
// is the USI_Hash option.
//
// Links change only under the pool lock, but for one step: a search thread
// publishes the child list it built privately through a childless node's
// first-child pointer with one compare-and-swap (the locked changes are
// made while no search thread runs). Value fields (score, ply, static
// evaluation, attack counts, best child, visits) are written by any search
// thread without the lock, so each is a relaxed atomic, as is the count of
// threads searching below a node.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/OVE_Position.h"

namespace OVE {

class SearchNode {
 public:
  static constexpr float kUnevaluated = -150.0f;
  static constexpr float kNoLegalMove = 145.0f;
  static constexpr float kWidest = 150.0f;

  Move move{};
  uint8_t piece = 0;
  std::atomic<uint8_t> attacks[2]{};
  uint8_t reserved = 0;
  std::atomic<int16_t> ply{0};
  // Threads inside the full-width negamax of this node right now (in the
  // slot's padding): a thread that finds a sibling taken searches another
  // first, so that the threads spread over the tree.
  std::atomic<uint16_t> searchers{0};
  std::atomic<int32_t> visits{0};
  std::atomic<float> score{kUnevaluated};
  std::atomic<float> staticEval{kUnevaluated};
  std::atomic<SearchNode*> bestChild{nullptr};
  std::atomic<SearchNode*> prevSibling{nullptr};
  std::atomic<SearchNode*> nextSibling{nullptr};
  std::atomic<SearchNode*> parent{nullptr};
  std::atomic<SearchNode*> firstChild{nullptr};

  // Back to the state of a new node.
  void Init();

  float Score() const { return score.load(std::memory_order_relaxed); }
  int Ply() const { return ply.load(std::memory_order_relaxed); }
  float StaticEval() const { return staticEval.load(std::memory_order_acquire); }
  SearchNode* FirstChild() const { return firstChild.load(std::memory_order_acquire); }
  SearchNode* Next() const { return nextSibling.load(std::memory_order_acquire); }
  SearchNode* Parent() const { return parent.load(std::memory_order_acquire); }
  bool IsUnevaluated() const { return StaticEval() == kUnevaluated; }

  // Claims the evaluation of this node: true for the one caller that
  // turned "not evaluated" into "being evaluated"; it must then call
  // FinishEvaluation. Others wait in WaitEvaluated for the finished value.
  bool ClaimEvaluation();
  // The claim's answer: the node's score and static evaluation, unless the
  // node was marked meanwhile as a position without a legal move.
  void FinishEvaluation(float v);
  // The node's score and static evaluation, on a node nobody claimed.
  void SetEvaluation(float v);
  // The position has no legal move: its score and evaluation are
  // kNoLegalMove and its ply is negative (the line ends there).
  void MarkNoLegalMove();
  float WaitEvaluated() const;
  // True while a claim on the evaluation has not been answered.
  bool IsBeingEvaluated() const;

  // Tree links, under the pool lock.
  static void AttachChild(SearchNode* parent, SearchNode* child);
  static void Unlink(SearchNode* node);
  static void ReleaseChildren(SearchNode* node);

  // -1 already has children; 0 no legal move (the node is marked); -2 the
  // pool cannot hold the children; else the number of children made.
  static int Expand(SearchNode* node, const Position& pos);
};

// Stores v unless the field holds it already. Nodes near the root are read
// by every thread, and a store of the same value would still take their
// cache line away from all of them.
template <class T>
void StoreIfChanged(std::atomic<T>& field, T v) {
  if (field.load(std::memory_order_relaxed) != v) field.store(v, std::memory_order_relaxed);
}

static_assert(sizeof(SearchNode) == 64, "a pool slot is the 8-byte header plus a 64-byte node");

class TypePool {
 public:
  static constexpr int64_t kSlotBytes = 72;

  // The process-wide pool.
  static TypePool& Instance();

  TypePool();
  ~TypePool();
  TypePool(const TypePool&) = delete;
  TypePool& operator=(const TypePool&) = delete;

  // A node whose contents the caller initialises; nullptr when one more
  // slot would take the pool past its capacity.
  SearchNode* Allocate();
  // Like Allocate, but only when n slots fit; all or none.
  bool AllocateMany(SearchNode** out, int n);
  // Like AllocateMany, from a batch of slots the calling thread keeps, so
  // that the search threads take the lock once per batch rather than per
  // expansion; the nodes come built as new nodes. Slots in a batch count
  // against the capacity but not as in use; they go back to the free list
  // when the thread ends, and are gone with every Clear.
  bool AllocateFromThreadBatch(SearchNode** out, int n);
  // Gives slots taken from the calling thread's batch back to it unused.
  void ReturnToThreadBatch(SearchNode** nodes, int n);
  void Free(SearchNode* node);
  // The node, its whole subtree, and its link into its parent.
  void Release(SearchNode* node);
  // Every slot freed; every node handed out before is invalid. The store's
  // memory within the capacity is kept for the next search (already
  // resident, it is not faulted in again); what lies past it is given back.
  void Clear();

  // A new capacity in bytes (USI_Hash); it forgets an earlier shortage.
  void SetCapacity(int64_t bytes);
  // Makes the store's memory resident now, up to bytes and the capacity in
  // whole chunks, with up to threads threads, so that a search does not
  // stop to fault fresh pages in (the system zeroes each one, and faults of
  // several threads slow each other down). Only while no thread searches.
  // The bytes made resident.
  int64_t WarmUp(int64_t bytes, int threads);
  // True once after the store could not grow for want of memory and the
  // capacity was lowered to what it holds.
  bool TakeMemoryShort() { return memoryShort_.exchange(false, std::memory_order_relaxed); }
  int64_t Capacity() const { return capacity_.load(std::memory_order_relaxed); }
  // Slots handed out and not freed. The threads count what they take from
  // their batches on their own; this adds their counts up, under the lock.
  int64_t InUse() const;
  // Number of slots the store holds (in use, on the free list or in a
  // thread's batch).
  int64_t StoreSize() const;
  int64_t FreeCount() const;
  int64_t InThreadBatches() const;
  // Bytes of memory the store has from the system (resident once touched).
  int64_t StoreBytes() const;

  // Slots a capacity allows: every slot in use counts 72 bytes.
  static int64_t NodesFor(int64_t bytes) { return bytes < 0 ? 0 : bytes / kSlotBytes; }
  // True when not one more node fits, or when the last request for nodes
  // was refused and none has been given back since (a search pass could
  // not expand, and another would fail the same way). Read by every search
  // thread between passes, so without the lock: slots a thread has taken
  // from its batch count here once it next refills (by then a request
  // that does not fit has been refused).
  bool IsFull() const {
    return inUse_.load(std::memory_order_relaxed) >= NodesFor(Capacity()) || refused_.load(std::memory_order_relaxed);
  }

  std::recursive_mutex& Lock() { return lock_; }

  // Called, under the pool lock, each time the pool stops being full (slots
  // freed, a Clear, a larger capacity), so that threads that idle on a
  // full pool sleep until then. The listener must not wait for the pool.
  int AddRoomListener(std::function<void()> listener);
  void RemoveRoomListener(int id);

  // Slots a thread takes into its batch at a time beyond its need (fewer
  // under a small capacity): few enough refills that the threads seldom
  // meet at the lock.
  static constexpr int kBatchSlots = 8192;
  // The store grows by chunks of one large page of slots.
  static constexpr int64_t kChunkBytes = int64_t{2} << 20;
  static constexpr int64_t kChunkSlots = kChunkBytes / kSlotBytes;

  struct Slot {
    uint64_t header;  // bit 0 in use, bits 1-63 the slot's index
    SearchNode node;
  };
  static_assert(sizeof(Slot) == 72);

  // A thread's batch of reserved slots, with their indices. Their memory
  // is first written when a slot is handed out, by the thread that uses it.
  struct ThreadBatch {
    static constexpr int kCapacity = 16384;
    TypePool* pool = nullptr;
    uint64_t epoch = 0;
    int count = 0;
    bool listed = false;  // in the pool's list of batches (under its lock)
    // Slots handed out of this batch (less those returned) that the pool
    // has not yet moved to its in-use count; written by the owner alone.
    std::atomic<int64_t> handed{0};
    Slot* slots[kCapacity];
    int64_t index[kCapacity];
    ~ThreadBatch();
  };

 private:
  // The store's chunks lie in few large mappings: the first growth maps the
  // chunks up to the capacity at once (addresses only: a page becomes
  // resident when first touched), so that growing during a search makes no
  // system call. Such a call waits for the page faults of the other threads
  // to finish, and would hold the pool lock meanwhile. Large pages are asked
  // for over the chunks that lie wholly within the capacity, so that
  // touching them never makes more resident than the capacity allows.
  struct Mapping {
    char* base;
    int64_t firstChunk;  // the store's chunks [firstChunk, firstChunk + chunks) lie in it
    int64_t chunks;
    int64_t advised;  // its first chunks over which large pages were asked for
  };
  // Address space taken at a time.
  static constexpr int64_t kMaxMappingChunks = 2048;

  static Slot* SlotOf(SearchNode* node);
  // The slot with that index, in a chunk the store holds (raw memory: a
  // slot is built when it is handed out, for a batch outside the lock, so
  // that first touches of new pages never hold it).
  Slot* SlotAtLocked(int64_t index);
  // Makes chunks until the store can hold slots slots; false, with the
  // capacity lowered to what it holds, when memory runs out.
  bool GrowStoreLocked(int64_t slots);
  // The memory of the store's next chunk, from the last mapping or a new
  // one; null when the system has none.
  Slot* NextChunkLocked();
  // Chunks whose every byte lies within the capacity.
  int64_t WholeChunks() const { return std::max<int64_t>(Capacity(), 0) / kChunkBytes; }
  // Asks for large pages over the chunks of the mappings that lie wholly
  // within the capacity and have not been asked for yet.
  void AdviseMappingsLocked();
  // Keeps the first keep chunks; the memory of the others goes back.
  void DropChunksPastLocked(size_t keep);
  SearchNode* TakeSlotLocked();
  bool Refill(ThreadBatch& batch, int need);
  // Moves what the batch has handed out to the in-use count.
  void FoldLocked(ThreadBatch& batch);
  int64_t HandedLocked() const;
  void GiveBack(ThreadBatch& batch);
  void TellRoomLocked(bool wasFull);

  mutable std::recursive_mutex lock_;
  std::vector<Mapping> mappings_;
  std::vector<Slot*> chunks_;  // each chunk's first slot, in the order of the slots' indices
  int64_t storeSize_ = 0;
  std::vector<int64_t> freeList_;
  std::vector<ThreadBatch*> batches_;
  std::vector<std::pair<int, std::function<void()>>> roomListeners_;
  int nextListener_ = 0;
  // Written under the lock; read without it.
  std::atomic<int64_t> inUse_{0};
  std::atomic<int64_t> batched_{0};
  std::atomic<int64_t> capacity_{INT64_MAX};
  std::atomic<bool> refused_{false};
  std::atomic<bool> memoryShort_{false};
  // Read at every expansion by every search thread and written only by
  // Clear: on a cache line of its own, away from the counters.
  alignas(64) std::atomic<uint64_t> epoch_{1};  // raised by Clear: older batches are gone
  static constexpr size_t kReserveBytes = size_t{4} << 20;
  std::unique_ptr<char[]> reserve_;
};

// The children of one expansion come from the thread's batch, and in a
// store that is not reusing freed slots they lie in consecutive slots in
// list order. A scan of a child list asks for the slots from ahead to
// ahead + count - 1 after the node, so that it does not wait for each
// sibling's cache line in turn. A hint only: a prefetch never faults.
inline void PrefetchSiblingSlots(const SearchNode* node, int ahead, int count) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(node);
  for (int k = ahead; k < ahead + count; ++k)
    __builtin_prefetch(reinterpret_cast<const void*>(at + static_cast<uintptr_t>(k * TypePool::kSlotBytes)));
}

}  // namespace OVE
