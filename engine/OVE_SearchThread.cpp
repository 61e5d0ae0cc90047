#include "engine/OVE_SearchThread.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/VTR_Core_Exception.h"
#include "engine/OVE_Params.h"

namespace OVE {

namespace {

bool Higher(float a, float b) { return a > b; }

// How far ahead of a child list scan its siblings are asked for.
constexpr int kSiblingsAhead = 8;

}  // namespace

SearchThread::SearchThread(const std::wstring& folder, std::string_view name)
    : params_(std::make_shared<OV::SearchParamV2>()) {
  loaded_ = ReadSearchParam(*params_, folder, name);
  Init();
}

SearchThread::SearchThread(const OV::SearchParamV2& params) : params_(std::make_shared<OV::SearchParamV2>(params)) {
  loaded_ = true;
  Init();
}

void SearchThread::Init() {
  context_.rootPosition = EmptyPosition();
  SetStartPosition(context_.rootPosition);
  depths_ = BoundDepths(*params_);
  weights_ = std::make_shared<WeightTable>(150.0f, params_->weightCoefficient);
  // A thread idling on a full pool sleeps until the pool has room again.
  roomListener_ = TypePool::Instance().AddRoomListener([this] { Wake(); });
  Start();
}

SearchThread::~SearchThread() {
  TypePool::Instance().RemoveRoomListener(roomListener_);
  RequestStop();
  Join();
}

void SearchThread::SetHold(bool flag) { OVEThreadBase::SetHold(flag); }

void SearchThread::SetContext(const SearchContext& context) {
  context_ = context;
  depthLimit_ = depths_.initial + context.rootPly;
  tables_ = context.evaluation ? EvalTables::FromRecord(context.evaluation.get()) : EvalTables{};
}

void SearchThread::ResetNodeCount() { nodeCounter_.store(0); }

int64_t SearchThread::NodeCount() const { return nodeCounter_.load(std::memory_order_relaxed); }

int64_t SearchThread::TakeNodeCount() { return nodeCounter_.exchange(0); }

int SearchThread::Run() {
  if (!loaded_) return 0;
  TypePool& pool = TypePool::Instance();
  const auto canRun = [&] { return runRequest.load() != 0 && !hold.load() && !pool.IsFull(); };
  while (!IsStopRequested()) {
    if (!canRun()) {
      // Sleeps until a run is requested, the hold is released, the pool has
      // room again or a stop is requested (each wakes it).
      WaitFor([&] { return IsStopRequested() || canRun(); });
      continue;
    }
    busy.store(1);
    // Re-checked after busy is raised: a waiter that cleared the run
    // request and then saw busy clear can free the tree safely.
    if (runRequest.load() != 0 && !hold.load() && !IsStopRequested()) {
      if (params_->searchMode == 0)
        FullPass();
      else
        Simulate();
    }
    LeavePass();
  }
  return 0;
}

int SearchThread::Simulate() {
  SimulationSet* set = context_.simulation.get();
  if (!set || !context_.root || !tables_.board) return 0;
  if (!seeded_) {
    std::random_device rd;
    gen_.seed(rd());
    seeded_ = true;
  }
  const double decay = params_->priorityCorrection;
  int m;
  {
    std::lock_guard<std::mutex> g(set->lock);
    m = static_cast<int>(std::min<size_t>(set->weights.size(), kMaxRootMoves));
    std::copy(set->weights.begin(), set->weights.begin() + m, draw_);
    // Another thread's simulation under way weighs as if it were done (a
    // thread alone never sees one, and draws from the weights as they are).
    for (int k = 0; k < m; ++k)
      for (int32_t run = set->infos[k].running; run > 0; --run) draw_[k] *= decay;
  }
  if (m == 0) return 0;
  MakeCumulative(draw_, m);
  const int i = DrawIndex(draw_, m, UniformFrom(gen_));
  SearchNode* c;
  {
    std::lock_guard<std::mutex> g(set->lock);
    c = set->infos[i].node;
    set->infos[i].running += 1;
  }
  Position q = context_.rootPosition;
  ApplyMove(q, c->move);
  const int r = Descend(c, q, static_cast<int>(context_.rootPly + 1));
  const double w = r < 0 ? 0.0 : weights_->Weight(c->Score());
  std::lock_guard<std::mutex> g(set->lock);
  NodeSimInfo& info = set->infos[i];
  info.running -= 1;
  if (r < 0) return -1;
  info.count += 1;
  info.weight *= decay;
  set->weights[i] = info.weight * w;
  return r;
}

int SearchThread::Descend(SearchNode* n, const Position& pos, int ply) {
  // Each descent grows the line it follows by a level: a long search would
  // otherwise deepen one line without end.
  if (ply - context_.rootPly >= kMaxTreePlies - kExtensionPlies) return 0;
  SearchNode* first = n->FirstChild();
  if (!first) return Negamax(n, pos, ply, ply, ply + kExtensionPlies, SearchNode::kWidest, -1);
  // The scan reads every child: its misses, level after level, were most
  // of a descent's time.
  PrefetchSiblingSlots(first, 1, kSiblingsAhead);
  SearchNode* b = first;
  float bs = b->Score();
  for (SearchNode* c = first->Next(); c; c = c->Next()) {
    PrefetchSiblingSlots(c, kSiblingsAhead, 1);
    const float s = c->Score();
    if (s > bs && c->Ply() >= 0) {
      b = c;
      bs = s;
    }
  }
  Position q = pos;
  ApplyMove(q, b->move);
  const int r = Descend(b, q, ply + 1);
  if (r == -1) return -1;
  b->visits.fetch_add(1, std::memory_order_relaxed);
  if (b->Score() > n->Score()) {
    SearchNode* m = first;
    float ms = m->Score();
    for (SearchNode* c = first->Next(); c; c = c->Next()) {
      const float s = c->Score();
      if (s > ms) {
        m = c;
        ms = s;
      }
    }
    StoreIfChanged(n->score, -ms);
    StoreIfChanged(n->bestChild, m);
  }
  return r;
}

int SearchThread::Negamax(SearchNode* n, const Position& pos, int ply, int limit0, int limit1, float alpha,
                          int filter) {
  if (ShouldAbandon()) return -1;
  const int e = SearchNode::Expand(n, pos);
  if (e == 0) {
    // Finding that a position has no legal move values it as an evaluation
    // does, at every visit: it counts as a node. A search whose first find
    // is a mate has visited the mated position, and says so.
    nodeCounter_.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }
  if (e == -2)  // the pool is full: the thread idles until it is cleared
    return -1;
  NegamaxFrame f{n, pos, ply, limit0, limit1, alpha, filter, n->FirstChild(), -SearchNode::kNoLegalMove};
  // A child that another thread is evaluating, or searching below, waits
  // until the siblings after it are done: the threads spread over the tree
  // instead of waiting for each other or walking one behind the other. A
  // thread alone never finds such a child, and searches in list order.
  SearchNode* later[kMaxDeferred];
  int deferred = 0;
  int r = 0;
  for (SearchNode* c = n->FirstChild(); c && r == 0; c = c->Next()) {
    if (deferred < kMaxDeferred &&
        (c->IsBeingEvaluated() || (ply < limit0 && c->searchers.load(std::memory_order_relaxed) != 0))) {
      later[deferred++] = c;
      continue;
    }
    r = SearchChild(f, c);
  }
  for (int i = 0; i < deferred && r == 0; ++i) r = SearchChild(f, later[i]);
  if (r < 0) return r;
  StoreIfChanged(n->score, -f.best->Score());
  StoreIfChanged(n->ply, static_cast<int16_t>(f.best->Ply()));
  StoreIfChanged(n->bestChild, f.best);
  return 1;
}

int SearchThread::SearchChild(NegamaxFrame& f, SearchNode* c) {
  SearchNode* n = f.node;
  Position q = f.pos;
  ApplyMove(q, c->move);
  if (c->IsUnevaluated() && c->ClaimEvaluation()) {
    uint8_t counts[kAttackMapBytes];
    ComputeAttackMaps(q, counts);
    float v = Evaluate(tables_, q, c->move.Side(), counts);
    const float ns = n->WaitEvaluated();
    if (ns != SearchNode::kUnevaluated) v = (v - ns) * 0.5f;
    const int to = SquareY(c->move.to) * 9 + SquareX(c->move.to);
    c->attacks[0].store(counts[to], std::memory_order_relaxed);
    c->attacks[1].store(counts[kSecondAttackOffset + to], std::memory_order_relaxed);
    c->FinishEvaluation(v);
    nodeCounter_.fetch_add(1, std::memory_order_relaxed);
  } else {
    c->WaitEvaluated();
  }
  if (f.ply < f.limit0) {
    c->searchers.fetch_add(1, std::memory_order_relaxed);
    const int r = Negamax(c, q, f.ply + 1, f.limit0, f.limit1, -f.bestScore, -1);
    c->searchers.fetch_sub(1, std::memory_order_relaxed);
    if (r < 0) return r;
  } else if (f.ply < f.limit1) {
    const int opp = c->move.Side() ^ 1;
    if (c->attacks[opp].load(std::memory_order_relaxed) != 0 && (f.filter < 0 || c->move.to == f.filter)) {
      if (Negamax(c, q, f.ply + 1, f.limit0, f.limit1, -f.bestScore, c->move.to) < 0 && ShouldAbandon()) return -1;
    }
  }
  const float s = c->Score();
  if (s > f.bestScore) {
    f.best = c;
    f.bestScore = s;
  }
  return s > f.alpha ? 1 : 0;  // 1: cut-off
}

int SearchThread::FullPass() {
  SearchNode* root = context_.root;
  if (!root || !tables_.board) return 0;
  int count = 0;
  for (SearchNode* c = root->FirstChild(); c && count < kMaxRootMoves; c = c->Next())
    order_[count++] = Entry{c, c->Score()};
  std::stable_sort(order_, order_ + count, [](const Entry& a, const Entry& b) { return Higher(a.score, b.score); });
  std::copy(order_, order_ + count, best_);
  float bound = SearchNode::kWidest;
  const int d = static_cast<int>(depthLimit_);
  const int limit1 = d + depths_.quiescence;
  const int ply = static_cast<int>(context_.rootPly + 2);
  for (int j = 1; j <= count; ++j) {
    SearchNode* c = order_[j - 1].node;
    Position q = context_.rootPosition;
    ApplyMove(q, c->move);
    if (Negamax(c, q, ply, d, limit1, bound, -1) < 0) return -1;
    if (c->Score() > best_[0].node->Score()) best_[0].node = c;
    if (j >= 3) {
      for (int k = 0; k < j; ++k) best_[k].score = best_[k].node->Score();
      std::partial_sort(best_, best_ + 3, best_ + j,
                        [](const Entry& a, const Entry& b) { return Higher(a.score, b.score); });
      bound = -best_[2].score;
    }
  }
  VTR::Core::DebugPrintF("search complete : depth(%d)\n", d + 1);
  // Deeper than the bound a pass would never end anyway.
  depthLimit_ = std::min<int64_t>(depthLimit_ + depths_.step, context_.rootPly + kMaxSearchDepth);
  return 0;
}

}  // namespace OVE
