#include "engine/OVE_NodePool.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

#include "core/VTR_Core_Exception.h"
#include "platform/kernel.h"

namespace OVE {

namespace {
// Marks a node whose evaluation one thread is computing right now: a NaN
// of its own, told by its bits. Evaluations are stored without NaN
// (Storable), so no finished value can look like it and no waiter
// can wait on a value that will never change.
constexpr uint32_t kPendingBits = 0x7FC0DEADu;
const float kPending = std::bit_cast<float>(kPendingBits);
bool IsPending(float v) { return std::bit_cast<uint32_t>(v) == kPendingBits; }
// Weights summing to infinities of both signs give NaN, which compares with
// nothing: such a position counts as even.
float Storable(float v) { return std::isnan(v) ? 0.0f : v; }
}  // namespace

void SearchNode::Init() {
  move = Move{};
  piece = 0;
  attacks[0].store(0, std::memory_order_relaxed);
  attacks[1].store(0, std::memory_order_relaxed);
  reserved = 0;
  ply.store(0, std::memory_order_relaxed);
  searchers.store(0, std::memory_order_relaxed);
  visits.store(0, std::memory_order_relaxed);
  score.store(kUnevaluated, std::memory_order_relaxed);
  staticEval.store(kUnevaluated, std::memory_order_relaxed);
  bestChild.store(nullptr, std::memory_order_relaxed);
  prevSibling.store(nullptr, std::memory_order_relaxed);
  nextSibling.store(nullptr, std::memory_order_relaxed);
  parent.store(nullptr, std::memory_order_relaxed);
  firstChild.store(nullptr, std::memory_order_relaxed);
}

bool SearchNode::ClaimEvaluation() {
  float expected = kUnevaluated;
  return staticEval.compare_exchange_strong(expected, kPending, std::memory_order_acq_rel);
}

void SearchNode::SetEvaluation(float v) {
  v = Storable(v);
  score.store(v, std::memory_order_relaxed);
  staticEval.store(v, std::memory_order_release);
}

void SearchNode::FinishEvaluation(float v) {
  v = Storable(v);
  score.store(v, std::memory_order_relaxed);
  // Nothing but a mark takes a claimed evaluation away: a descent can reach
  // a leaf while its evaluation is under way and find it has no legal move.
  // The mark is the truer value, and stands.
  float pending = kPending;
  if (!staticEval.compare_exchange_strong(pending, v, std::memory_order_release, std::memory_order_relaxed))
    score.store(kNoLegalMove, std::memory_order_relaxed);
}

void SearchNode::MarkNoLegalMove() {
  score.store(kNoLegalMove, std::memory_order_relaxed);
  staticEval.store(kNoLegalMove, std::memory_order_release);
  // Again: a claim answered between the two stores wrote its score over
  // the first, and its evaluation then lost to ours (or found ours first).
  score.store(kNoLegalMove, std::memory_order_relaxed);
  const int p = ply.load(std::memory_order_relaxed);
  ply.store(static_cast<int16_t>(p < 0 ? p : -p), std::memory_order_relaxed);
}

float SearchNode::WaitEvaluated() const {
  // The owner of the claim is evaluating one position: a short wait.
  for (;;) {
    const float v = staticEval.load(std::memory_order_acquire);
    if (!IsPending(v)) return v;
    std::this_thread::yield();
  }
}

bool SearchNode::IsBeingEvaluated() const { return IsPending(staticEval.load(std::memory_order_relaxed)); }

void SearchNode::AttachChild(SearchNode* p, SearchNode* c) {
  std::lock_guard<std::recursive_mutex> g(TypePool::Instance().Lock());
  if (c == p || p->firstChild.load(std::memory_order_relaxed) == c) return;
  Unlink(c);
  SearchNode* first = p->firstChild.load(std::memory_order_relaxed);
  c->nextSibling.store(first, std::memory_order_relaxed);
  c->parent.store(p, std::memory_order_relaxed);
  if (first) first->prevSibling.store(c, std::memory_order_relaxed);
  p->firstChild.store(c, std::memory_order_release);
}

void SearchNode::Unlink(SearchNode* n) {
  std::lock_guard<std::recursive_mutex> g(TypePool::Instance().Lock());
  SearchNode* prev = n->prevSibling.load(std::memory_order_relaxed);
  SearchNode* next = n->nextSibling.load(std::memory_order_relaxed);
  SearchNode* par = n->parent.load(std::memory_order_relaxed);
  if (prev)
    prev->nextSibling.store(next, std::memory_order_release);
  else if (par && par->firstChild.load(std::memory_order_relaxed) == n)
    par->firstChild.store(next, std::memory_order_release);
  if (next) next->prevSibling.store(prev, std::memory_order_relaxed);
  n->prevSibling.store(nullptr, std::memory_order_relaxed);
  n->nextSibling.store(nullptr, std::memory_order_relaxed);
  n->parent.store(nullptr, std::memory_order_relaxed);
}

void SearchNode::ReleaseChildren(SearchNode* n) {
  TypePool& pool = TypePool::Instance();
  std::lock_guard<std::recursive_mutex> g(pool.Lock());
  SearchNode* c = n->firstChild.load(std::memory_order_relaxed);
  while (c) {
    SearchNode* next = c->nextSibling.load(std::memory_order_relaxed);
    pool.Release(c);
    c = next;
  }
}

int SearchNode::Expand(SearchNode* n, const Position& pos) {
  if (n->FirstChild()) return -1;
  // The moves come from the caller's own copy of the position and the
  // children are built privately, then published with one compare-and-swap:
  // the threads never queue behind each other's work.
  const int side = (n->move.flags & 1) ^ 1;
  MoveList list;
  const int count = GenerateLegalMoves(list, pos, side, true);
  TypePool& pool = TypePool::Instance();
  if (count == 0) {
    // Every thread that gets here marks the node the same way.
    if (n->FirstChild()) return -1;
    n->MarkNoLegalMove();
    return 0;
  }
  SearchNode* made[MoveList::kCapacity];
  if (!pool.AllocateFromThreadBatch(made, count)) return -2;
  // Linked in the order attaching each new child at the front gives.
  const int16_t ply = static_cast<int16_t>(n->ply.load(std::memory_order_relaxed) + 1);
  SearchNode* head = nullptr;
  for (int i = 0; i < count; ++i) {
    SearchNode* c = made[i];  // built as a new node
    const Move& m = list[i];
    c->move = m;
    if (m.IsDrop())
      c->piece = static_cast<uint8_t>(m.DropKind() + 16 * m.Side());
    else
      c->piece = pos.board[SquareY(m.from) * 9 + SquareX(m.from)];
    c->ply.store(ply, std::memory_order_relaxed);
    c->parent.store(n, std::memory_order_relaxed);
    c->nextSibling.store(head, std::memory_order_relaxed);
    if (head) head->prevSibling.store(c, std::memory_order_relaxed);
    head = c;
  }
  SearchNode* none = nullptr;
  if (n->firstChild.compare_exchange_strong(none, head, std::memory_order_release, std::memory_order_relaxed))
    return count;
  // Another thread expanded the node meanwhile: the slots stay unused.
  pool.ReturnToThreadBatch(made, count);
  return -1;
}

TypePool& TypePool::Instance() {
  static TypePool pool;
  return pool;
}

TypePool::TypePool() { VTR::Core::DebugOutput("TypePool constructor.\n"); }

TypePool::~TypePool() { DropChunksPastLocked(0); }

TypePool::Slot* TypePool::SlotOf(SearchNode* node) {
  return reinterpret_cast<Slot*>(reinterpret_cast<char*>(node) - offsetof(Slot, node));
}

TypePool::Slot* TypePool::SlotAtLocked(int64_t index) {
  return chunks_[static_cast<size_t>(index / kChunkSlots)] + index % kChunkSlots;
}

void TypePool::AdviseMappingsLocked() {
  const int64_t whole = WholeChunks();
  for (Mapping& m : mappings_) {
    const int64_t within = std::min(m.chunks, whole - m.firstChunk);
    if (within <= m.advised) continue;
    pel::AdviseLargePages(m.base + m.advised * kChunkBytes, static_cast<SIZE_T>((within - m.advised) * kChunkBytes));
    m.advised = within;
  }
}

void TypePool::DropChunksPastLocked(size_t keep) {
  const int64_t k = static_cast<int64_t>(keep);
  while (!mappings_.empty() && mappings_.back().firstChunk >= k) {
    VirtualFree(mappings_.back().base, 0, MEM_RELEASE);
    mappings_.pop_back();
  }
  if (!mappings_.empty()) {
    // A mapping partly past keep keeps its addresses; what was touched past
    // keep is given back, and large pages there are no longer asked for
    // (keep may have moved below the capacity).
    Mapping& m = mappings_.back();
    const int64_t kept = k - m.firstChunk;
    const int64_t used = std::min(static_cast<int64_t>(chunks_.size()), m.firstChunk + m.chunks);
    if (used > k) VirtualFree(m.base + kept * kChunkBytes, static_cast<SIZE_T>((used - k) * kChunkBytes), MEM_DECOMMIT);
    if (m.advised > kept) {
      pel::AdviseSmallPages(m.base + kept * kChunkBytes, static_cast<SIZE_T>((m.advised - kept) * kChunkBytes));
      m.advised = kept;
    }
  }
  if (chunks_.size() > keep) chunks_.resize(keep);
}

TypePool::Slot* TypePool::NextChunkLocked() {
  const int64_t next = static_cast<int64_t>(chunks_.size());
  if (!mappings_.empty()) {
    const Mapping& m = mappings_.back();
    if (next < m.firstChunk + m.chunks) {
      // Never used, or given back by a Clear: committed (again).
      char* at = m.base + (next - m.firstChunk) * kChunkBytes;
      return static_cast<Slot*>(VirtualAlloc(at, static_cast<SIZE_T>(kChunkBytes), MEM_COMMIT, PAGE_READWRITE));
    }
  }
  // The chunks up to the capacity in one mapping; less when the system
  // refuses that much address space.
  for (int64_t n = std::clamp<int64_t>(WholeChunks() - next, 1, kMaxMappingChunks);; n = (n + 1) / 2) {
    void* base = VirtualAlloc(nullptr, static_cast<SIZE_T>(n * kChunkBytes), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (base) {
      try {
        mappings_.push_back(Mapping{static_cast<char*>(base), next, n, 0});
      } catch (const std::bad_alloc&) {
        VirtualFree(base, 0, MEM_RELEASE);
        return nullptr;
      }
      AdviseMappingsLocked();
      return static_cast<Slot*>(base);
    }
    if (n == 1) return nullptr;
  }
}

bool TypePool::GrowStoreLocked(int64_t slots) {
  // Held back while the store grows, and let go when memory runs out, so
  // that the rest of the engine still has room to answer.
  if (!reserve_) reserve_.reset(new (std::nothrow) char[kReserveBytes]);
  while (static_cast<int64_t>(chunks_.size()) * kChunkSlots < slots) {
    // The free list can then take back every slot without growing, so
    // that freeing never needs memory. It grows by doubling (up to the
    // capacity), so that it is seldom moved.
    const int64_t need = static_cast<int64_t>(chunks_.size() + 1) * kChunkSlots;
    Slot* chunk = NextChunkLocked();
    bool kept = false;
    if (chunk) {
      try {
        if (static_cast<int64_t>(freeList_.capacity()) < need) {
          const int64_t doubled =
              std::min<int64_t>(2 * static_cast<int64_t>(freeList_.capacity()), NodesFor(Capacity()));
          freeList_.reserve(static_cast<size_t>(std::max(need, doubled)));
        }
        chunks_.push_back(chunk);
        kept = true;
      } catch (const std::bad_alloc&) {}
    }
    if (!kept) {
      // USI_Hash asked for more than the machine gives: the pool keeps
      // what it has and counts as full there, and the search answers
      // with the tree it holds.
      const int64_t had = static_cast<int64_t>(chunks_.size()) * kChunkSlots;
      capacity_.store(had * kSlotBytes, std::memory_order_relaxed);
      refused_.store(true, std::memory_order_relaxed);
      memoryShort_.store(true, std::memory_order_relaxed);
      reserve_.reset();
      return false;
    }
  }
  return true;
}

SearchNode* TypePool::TakeSlotLocked() {
  Slot* s;
  int64_t index;
  if (freeList_.empty()) {
    if (!GrowStoreLocked(storeSize_ + 1)) return nullptr;
    index = storeSize_++;
    s = new (SlotAtLocked(index)) Slot{};
  } else {
    index = freeList_.back();
    freeList_.pop_back();
    s = SlotAtLocked(index);
  }
  s->header = (static_cast<uint64_t>(index) << 1) | 1u;
  inUse_.fetch_add(1, std::memory_order_relaxed);
  return &s->node;
}

int64_t TypePool::HandedLocked() const {
  int64_t n = 0;
  for (const ThreadBatch* b : batches_) n += b->handed.load(std::memory_order_relaxed);
  return n;
}

int64_t TypePool::InUse() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return inUse_.load(std::memory_order_relaxed) + HandedLocked();
}

int64_t TypePool::InThreadBatches() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return batched_.load(std::memory_order_relaxed) - HandedLocked();
}

SearchNode* TypePool::Allocate() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (inUse_.load(std::memory_order_relaxed) + batched_.load(std::memory_order_relaxed) + 1 > NodesFor(Capacity())) {
    refused_.store(true, std::memory_order_relaxed);
    return nullptr;
  }
  return TakeSlotLocked();
}

bool TypePool::AllocateMany(SearchNode** out, int n) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (n < 0 ||
      inUse_.load(std::memory_order_relaxed) + batched_.load(std::memory_order_relaxed) + n > NodesFor(Capacity())) {
    refused_.store(true, std::memory_order_relaxed);
    return false;
  }
  const int64_t fromFree = std::min<int64_t>(n, static_cast<int64_t>(freeList_.size()));
  if (!GrowStoreLocked(storeSize_ + (n - fromFree))) return false;
  for (int i = 0; i < n; ++i) out[i] = TakeSlotLocked();
  return true;
}

namespace {
thread_local TypePool::ThreadBatch tBatch;
}  // namespace

TypePool::ThreadBatch::~ThreadBatch() {
  if (pool) pool->GiveBack(*this);
}

void TypePool::FoldLocked(ThreadBatch& b) {
  const int64_t h = b.handed.load(std::memory_order_relaxed);
  if (h == 0) return;
  b.handed.store(0, std::memory_order_relaxed);
  inUse_.fetch_add(h, std::memory_order_relaxed);
  batched_.fetch_sub(h, std::memory_order_relaxed);
}

bool TypePool::Refill(ThreadBatch& b, int need) {
  // Indices and addresses only: no slot memory is touched under the lock.
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!b.listed) {
    batches_.push_back(&b);
    b.listed = true;
  }
  FoldLocked(b);
  const int64_t room =
      NodesFor(Capacity()) - inUse_.load(std::memory_order_relaxed) - batched_.load(std::memory_order_relaxed);
  if (room < need) {
    refused_.store(true, std::memory_order_relaxed);
    return false;
  }
  // Freed slots first: the store grows only when they cannot meet the
  // need. The batch is a stack, so new slots go below the freed ones, and
  // the freed ones keep their order (last freed handed out first).
  // A batch beyond the need is at most a small share of the capacity:
  // slots sitting in the batch of a thread that seldom expands (the one
  // that makes the root) are lost to the search until the next Clear.
  const int64_t spare = std::min<int64_t>(kBatchSlots, NodesFor(Capacity()) / 256);
  const int64_t want = std::min<int64_t>({room, need + spare, ThreadBatch::kCapacity - b.count});
  const int64_t freed = static_cast<int64_t>(freeList_.size());
  const int64_t reuse = std::min(freed, want);
  int64_t grow = reuse >= need ? 0 : want - reuse;
  if (grow > 0 && !GrowStoreLocked(storeSize_ + grow)) {
    // Short of memory: the batch takes what the store holds, if it meets
    // the need.
    grow = std::min<int64_t>(grow, static_cast<int64_t>(chunks_.size()) * kChunkSlots - storeSize_);
    if (reuse + grow < need) return false;
  }
  for (int64_t i = 0; i < grow; ++i, ++b.count) {
    b.index[b.count] = storeSize_++;
    b.slots[b.count] = SlotAtLocked(b.index[b.count]);
  }
  for (int64_t i = freed - reuse; i < freed; ++i, ++b.count) {
    b.index[b.count] = freeList_[static_cast<size_t>(i)];
    b.slots[b.count] = SlotAtLocked(b.index[b.count]);
  }
  freeList_.resize(static_cast<size_t>(freed - reuse));
  batched_.fetch_add(grow + reuse, std::memory_order_relaxed);
  return true;
}

bool TypePool::AllocateFromThreadBatch(SearchNode** out, int n) {
  if (n < 0 || n > MoveList::kCapacity) return false;
  ThreadBatch& b = tBatch;
  const uint64_t epoch = epoch_.load(std::memory_order_acquire);
  if (b.pool != this || b.epoch != epoch) {
    // A batch of a pool that has been cleared since is gone with it (and
    // Clear has forgotten what it handed out).
    b.pool = this;
    b.epoch = epoch;
    b.count = 0;
    b.handed.store(0, std::memory_order_relaxed);
  }
  if (b.count < n && !Refill(b, n - b.count)) return false;
  for (int i = 0; i < n; ++i) {
    --b.count;
    Slot* s = b.slots[b.count];
    s->header = (static_cast<uint64_t>(b.index[b.count]) << 1) | 1u;
    out[i] = new (&s->node) SearchNode();
  }
  // A count of the thread's own: no cache line the threads all write.
  b.handed.store(b.handed.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
  return true;
}

void TypePool::ReturnToThreadBatch(SearchNode** nodes, int n) {
  ThreadBatch& b = tBatch;
  for (int i = n - 1; i >= 0; --i) {
    Slot* s = SlotOf(nodes[i]);
    s->header &= ~uint64_t{1};
    b.index[b.count] = static_cast<int64_t>(s->header >> 1);
    b.slots[b.count++] = s;
  }
  b.handed.store(b.handed.load(std::memory_order_relaxed) - n, std::memory_order_relaxed);
}

int TypePool::AddRoomListener(std::function<void()> listener) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  roomListeners_.emplace_back(++nextListener_, std::move(listener));
  return nextListener_;
}

void TypePool::RemoveRoomListener(int id) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  std::erase_if(roomListeners_, [id](const auto& l) { return l.first == id; });
}

void TypePool::TellRoomLocked(bool wasFull) {
  if (!wasFull || IsFull()) return;
  for (const auto& l : roomListeners_) l.second();
}

void TypePool::GiveBack(ThreadBatch& b) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  const bool wasFull = IsFull();
  if (b.epoch == epoch_.load(std::memory_order_relaxed)) {
    FoldLocked(b);
    for (int i = b.count - 1; i >= 0; --i) freeList_.push_back(b.index[i]);
    batched_.fetch_sub(b.count, std::memory_order_relaxed);
    refused_.store(false, std::memory_order_relaxed);
  }
  if (b.listed) batches_.erase(std::find(batches_.begin(), batches_.end(), &b));
  b.listed = false;
  b.count = 0;
  b.handed.store(0, std::memory_order_relaxed);
  b.pool = nullptr;
  TellRoomLocked(wasFull);
}

void TypePool::Free(SearchNode* node) {
  if (!node) return;
  std::lock_guard<std::recursive_mutex> g(lock_);
  Slot* s = SlotOf(node);
  if (!(s->header & 1u)) return;
  const bool wasFull = IsFull();
  s->header &= ~uint64_t{1};
  freeList_.push_back(static_cast<int64_t>(s->header >> 1));
  inUse_.fetch_sub(1, std::memory_order_relaxed);
  refused_.store(false, std::memory_order_relaxed);
  TellRoomLocked(wasFull);
}

void TypePool::Release(SearchNode* node) {
  if (!node) return;
  std::lock_guard<std::recursive_mutex> g(lock_);
  SearchNode::ReleaseChildren(node);
  SearchNode::Unlink(node);
  Free(node);
}

void TypePool::Clear() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  const bool wasFull = IsFull();
  epoch_.fetch_add(1, std::memory_order_release);
  // The batches of the old store are gone: their owners start afresh.
  for (ThreadBatch* b : batches_) b->listed = false;
  batches_.clear();
  // Whole chunks within the capacity stay; a capacity lowered since, or a
  // last chunk only partly within it, gives memory back.
  DropChunksPastLocked(static_cast<size_t>(WholeChunks()));
  AdviseMappingsLocked();
  reserve_.reset();
  // A new free list: what the old one touched is given back, and room for
  // every slot of the kept chunks is set aside again (none when that fails).
  std::vector<int64_t>().swap(freeList_);
  try {
    freeList_.reserve(chunks_.size() * static_cast<size_t>(kChunkSlots));
  } catch (const std::bad_alloc&) {
    DropChunksPastLocked(0);
  }
  storeSize_ = 0;
  inUse_.store(0, std::memory_order_relaxed);
  batched_.store(0, std::memory_order_relaxed);
  refused_.store(false, std::memory_order_relaxed);
  TellRoomLocked(wasFull);
}

void TypePool::SetCapacity(int64_t bytes) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  const bool wasFull = IsFull();
  capacity_.store(bytes, std::memory_order_relaxed);
  memoryShort_.store(false, std::memory_order_relaxed);
  refused_.store(false, std::memory_order_relaxed);
  TellRoomLocked(wasFull);
}

int64_t TypePool::WarmUp(int64_t bytes, int threads) {
  std::vector<char*> chunks;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    const int64_t want = std::min(std::max<int64_t>(bytes, 0), std::max<int64_t>(Capacity(), 0)) / kChunkBytes;
    if (static_cast<int64_t>(chunks_.size()) < want) GrowStoreLocked(want * kChunkSlots);
    const size_t have = std::min(chunks_.size(), static_cast<size_t>(want));
    try {
      for (size_t i = 0; i < have; ++i) chunks.push_back(reinterpret_cast<char*>(chunks_[i]));
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  // A write fault per page; adding 0 changes no byte, whatever the slots
  // hold (a read would only map the shared zero page).
  std::atomic<size_t> next{0};
  const auto touch = [&] {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < chunks.size();)
      for (int64_t at = 0; at < kChunkBytes; at += 4096)
        std::atomic_ref<char>(chunks[i][at]).fetch_add(0, std::memory_order_relaxed);
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads && static_cast<size_t>(t) < chunks.size(); ++t) {
    try {
      helpers.emplace_back(touch);
    } catch (const std::system_error&) {
      break;  // fewer helpers then
    }
  }
  touch();
  for (std::thread& h : helpers) h.join();
  return static_cast<int64_t>(chunks.size()) * kChunkBytes;
}

int64_t TypePool::StoreSize() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return storeSize_;
}

int64_t TypePool::FreeCount() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return static_cast<int64_t>(freeList_.size());
}

int64_t TypePool::StoreBytes() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return static_cast<int64_t>(chunks_.size()) * kChunkBytes;
}

}  // namespace OVE
