/*
 * Owns the tree, the search threads and the node totals of one AI. SetPosition parks the threads,
 * gives the old tree back to the pool, builds a new root with its scored children and hands all of
 * it to the threads as one context. ThinkControl then releases the hold, reads the answer through
 * CollectCandidates and calls Reset, which empties the pool. Meanwhile the AI's own thread gathers
 * node counts and notifies a listener. Nodes may be freed only after SetHold(true) and WaitIdle,
 * because the threads walk the same tree.
 */
#include "engine/OVE_WeakAI.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/OVE_Params.h"

namespace OVE {

namespace {

constexpr int64_t kCollectNs = 500000000;

// Inverse of NowNs: both count from the steady clock's epoch, so a stored nanosecond value can
// serve directly as a wait bound.
std::chrono::steady_clock::time_point AtNs(int64_t ns) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

// Copied values to sort by. Comparing live scores could change the order in the middle of a sort,
// which std::stable_sort does not allow.
struct Ranked {
  SearchNode* node;
  float score;
  int ply;
};

}  // namespace

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

WeakAI::WeakAI(int gameCount, int threadNum, LogSink log, const std::string& aiName, const std::wstring& folder)
    : param_(), log_(std::move(log)), gameCount_(gameCount) {
  // A set that cannot be read is named in problem_ and the default set (or
  // the built-in values) takes its place: the engine always plays.
  ReadAIParamOrDefault(param_, folder, aiName, problem_);
  // Needs param_ filled first, since the evaluation's name comes from it.
  evaluation_ = ReadEvaluationOrDefault(folder, param_.EvaluationName(), problem_);
  Build(threadNum, &folder, nullptr);
}

WeakAI::WeakAI(int gameCount, const OV::AI_Param& param, std::shared_ptr<const OV::EvaluationParam3> evaluation,
               const std::vector<OV::SearchParamV2>& searches, LogSink log)
    : evaluation_(std::move(evaluation)), param_(param), log_(std::move(log)), gameCount_(gameCount) {
  Build(static_cast<int>(searches.size()), nullptr, &searches);
}

// Uses one source of search sets: the given list, with one thread per entry, or files in the
// folder. The folder must not be null when searches is null.
void WeakAI::Build(int threadNum, const std::wstring* folder, const std::vector<OV::SearchParamV2>* searches) {
  hold.store(true);
  rootPosition_ = EmptyPosition();
  moveCount = static_cast<uint16_t>(gameCount_);
  deadline = NowNs() + kInitialThinkNs;
  simulation_ = std::make_shared<SimulationSet>();
  weights_ = std::make_shared<WeightTable>(150.0f, static_cast<double>(param_.selectWeight));
  const int n = searches ? static_cast<int>(searches->size()) : SearchThreadCount(threadNum, param_.threadCount);
  for (int i = 0; i < n; ++i) {
    if (searches) {
      threads_.push_back(std::make_shared<SearchThread>((*searches)[i]));
    } else {
      OV::SearchParamV2 search;
      ReadSearchParamOrDefault(search, *folder, param_.SearchName(i), problem_);
      threads_.push_back(std::make_shared<SearchThread>(search));
    }
  }
  char line[256];
  std::snprintf(line, sizeof line, "AI Build (game_count:%d, thread_max:%d)\n", gameCount_, n);
  Log(line);
}

WeakAI::~WeakAI() {
  // All threads are asked to stop before any is joined, so they wind down together. The AI's own
  // thread is joined before threads_ is cleared because GatherCounts, which it runs, iterates over
  // that vector.
  for (auto& t : threads_) t->RequestStop();
  RequestStop();
  Join();
  threads_.clear();  // each thread joins in its destructor
  // No thread walks the tree any more: give it back to the pool.
  if (root_) {
    SearchNode* top = root_;
    while (SearchNode* p = top->Parent()) top = p;
    TypePool::Instance().Release(top);
  }
}

void WeakAI::SetHold(bool flag) {
  OVEThreadBase::SetHold(flag);
  for (auto& t : threads_) t->SetHold(flag);
}

void WeakAI::SetCountsListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> g(gatherLock_);
  countsListener_ = std::move(listener);
}

int WeakAI::Run() {
  for (;;) {
    if (IsStopRequested()) return 0;
    if (hold.load()) {
      // Held: sleeps until released or stopped.
      WaitFor([&] { return IsStopRequested() || !hold.load(); });
      continue;
    }
    // Must come before the wait: it moves nextCollect_ into the future. Left at its initial 0, the
    // bound would already have passed and the wait would return at once.
    CollectCounts();
    // Sleeps until the next gathering is due (a hold set meanwhile is seen
    // then: held, the threads count nothing more).
    WaitFor([&] { return IsStopRequested(); }, AtNs(nextCollect_));
  }
}

// The first call only sets the due time: at time T it stores T + 500 ms and returns, and a call at
// or after that time gathers.
void WeakAI::CollectCounts() {
  const int64_t now = NowNs();
  if (nextCollect_ == 0) nextCollect_ = now + kCollectNs;
  if (now < nextCollect_) return;
  nextCollect_ = now + kCollectNs;
  GatherCounts();
  std::function<void()> listener;
  {
    // The listener is copied under the lock and called outside it, so it may itself call
    // GatherCounts or SetCountsListener without deadlocking on this non-recursive mutex.
    std::lock_guard<std::mutex> g(gatherLock_);
    listener = countsListener_;
  }
  if (listener) listener();
}

void WeakAI::GatherCounts() {
  std::lock_guard<std::mutex> g(gatherLock_);
  int64_t sum = 0;
  for (auto& t : threads_) sum += t->TakeNodeCount();
  nodeTotal_.fetch_add(sum);
}

void WeakAI::WaitIdle() {
  // Every request is cleared before the first wait, so the threads finish their passes side by
  // side instead of one after another.
  for (auto& t : threads_) t->runRequest.store(0);
  for (auto& t : threads_) t->WaitNotBusy();
}

// Held threads are skipped, so SetHold(false) has to come first, as in the grid's setPosition
// hook.
void WeakAI::Resume() {
  for (auto& t : threads_)
    if (!t->hold.load() || t->IsStopRequested()) t->RequestRun();
}

void WeakAI::Reset() {
  SetHold(true);
  WaitIdle();
  for (auto& t : threads_) t->ResetNodeCount();
  rootState_ = -1;
  // The threads forget the old tree before the pool frees it: a "go"
  // without a new position then searches nothing instead of freed nodes.
  SearchContext empty;
  empty.evaluation = evaluation_;
  empty.simulation = std::make_shared<SimulationSet>();
  empty.rootPosition = rootPosition_;
  empty.rootPly = moveCount;
  for (auto& t : threads_) t->SetContext(empty);
  simulation_ = empty.simulation;
  TypePool::Instance().Clear();
  // Clear has already freed these nodes. A root_ left set would make the next SetPosition or the
  // destructor release them again.
  root_ = nullptr;
}

void WeakAI::SetPosition(const Position& position, const Move& lastMove, int count) {
  std::lock_guard<std::recursive_timed_mutex> lock(positionLock_);
  SetHold(true);
  WaitIdle();
  rootState_ = -1;
  rootPosition_ = position;
  // Takes the king squares from the board itself: index 40 gives x = 4, y = 4, and c >> 4 picks
  // the side. A side without a king on the board keeps the squares passed in.
  for (int q = 0; q < 81; ++q) {
    const int c = rootPosition_.board[q];
    if (c == kKing || c == kKing + 16) {
      rootPosition_.king[c >> 4][0] = static_cast<uint8_t>(q % 9);
      rootPosition_.king[c >> 4][1] = static_cast<uint8_t>(q / 9);
    }
  }
  lastMove_ = lastMove;
  hasPosition_ = true;
  const int side = sideToMove & 1;
  // State 0 makes ThinkControl::Tick answer a timed "go" at once.
  if (!HasLegalMove(rootPosition_, side)) rootState_ = 0;

  TypePool& pool = TypePool::Instance();
  if (root_) {
    SearchNode* top = root_;
    while (SearchNode* p = top->Parent()) top = p;
    pool.Release(top);
    root_ = nullptr;
  }
  {
    // The threads are idle: what they counted belongs to the old root.
    std::lock_guard<std::mutex> g(gatherLock_);
    // Done under gatherLock_ so that a gathering on the AI's thread cannot add old counts after
    // the total is zeroed.
    for (auto& t : threads_) t->ResetNodeCount();
    nodeTotal_.store(0);
  }
  generation_.fetch_add(1);
  auto set = std::make_shared<SimulationSet>();

  if (evaluation_) {
    const EvalTables tables = Tables();
    uint8_t counts[kAttackMapBytes];
    ComputeAttackMaps(rootPosition_, counts);
    const float v = Evaluate(tables, rootPosition_, side, counts);
    root_ = pool.Allocate();
    // With the pool exhausted root_ stays null, CollectCandidates finds nothing and the answer is
    // "resign".
    if (root_) {
      root_->Init();
      // ExpandRoot derives the side to move by flipping this bit: for side 0 the bit is 1, and 1 ^
      // 1 gives 0 again.
      root_->move = lastMove;
      // The side bit of the node's move names the player who moved.
      root_->move.flags = static_cast<uint8_t>((lastMove.flags & ~1u) | (side ^ 1));
      root_->SetEvaluation(v);
      root_->ply.store(static_cast<int16_t>(count));
      checkNodes_ = 0;
      ExpandRoot(root_, tables, rootPosition_, count + 1);
      for (SearchNode* c = root_->FirstChild(); c; c = c->Next()) {
        set->infos.push_back(NodeSimInfo{c, 0, 1.0});
        set->weights.push_back(weights_->Weight(c->Score()));
      }
    }
  }
  simulation_ = set;
  const SearchContext context{evaluation_, set, root_, rootPosition_, moveCount};
  for (auto& t : threads_) {
    t->runRequest.store(0);
    t->SetContext(context);
  }
}

// Creates a child for each legal move and follows checking moves deeper by recursion. A child's
// score is from its mover's view, so n gets the negated best: children at 0.25 and 0.75 give n
// -0.75. Returns the best child, or null when none was made.
SearchNode* WeakAI::ExpandRoot(SearchNode* n, const EvalTables& tables, const Position& pos, int plyLimit) {
  if (n->FirstChild() || n->Ply() >= plyLimit) return nullptr;
  const int side = (n->move.flags & 1) ^ 1;
  MoveList list;
  GenerateLegalMoves(list, pos, side, true);
  if (list.size() == 0) {
    n->MarkNoLegalMove();
    return nullptr;
  }
  const bool atRoot = n == root_;
  const int rootPly = root_ ? root_->Ply() : 0;
  TypePool& pool = TypePool::Instance();
  SearchNode* best = nullptr;
  for (int i = 0; i < list.size(); ++i) {
    // Root moves are exempt from the budget, which one SetPosition shares among all its check
    // lines, so long checks cannot cost a root move its node.
    if (!atRoot && checkNodes_ >= kCheckNodeBudget) break;
    const Move& m = list[i];
    Position q = pos;
    ApplyMove(q, m);
    uint8_t counts[kAttackMapBytes];
    ComputeAttackMaps(q, counts);
    const float x = Evaluate(tables, q, side, counts);
    SearchNode* c = pool.Allocate();
    if (!c) break;
    if (!atRoot) ++checkNodes_;
    c->Init();
    c->move = m;
    const int to = SquareY(m.to) * 9 + SquareX(m.to);
    c->piece = q.board[to];
    c->attacks[0].store(counts[to]);
    c->attacks[1].store(counts[kSecondAttackOffset + to]);
    c->ply.store(static_cast<int16_t>(n->Ply() + 1));
    c->SetEvaluation(x);
    SearchNode::AttachChild(n, c);
    const int ek = q.king[side ^ 1][0];
    const int ey = q.king[side ^ 1][1];
    // The stored king square counts only if it is on the board and really holds the enemy king.
    // The attack map half of the moving side then tells whether that square is attacked.
    const bool check = OnBoard(ek, ey) && q.At(ek, ey) == kKing + 16 * (side ^ 1) &&
                       counts[side * kSecondAttackOffset + ey * 9 + ek] > 0;
    if (check && c->Ply() - rootPly <= kMaxCheckPlies) {
      // A null result leaves c as it is: with its own evaluation if no reply got a node, or as
      // MarkNoLegalMove left it if there is no legal reply.
      if (SearchNode* g = ExpandRoot(c, tables, q, plyLimit + 1)) c->score.store(-g->Score());
    }
    if (!best || c->Score() > best->Score()) best = c;
  }
  if (best) n->score.store(-best->Score());
  return best;
}

// Fills out with root children, best first, looking at no more than kMaxCandidates of them. The
// count is 0 without a root or children.
void WeakAI::CollectCandidates(CandidateList& out) const {
  out.count = 0;
  if (!root_) return;
  Ranked r[kMaxCandidates];
  int n = 0;
  for (SearchNode* c = root_->FirstChild(); c && n < kMaxCandidates; c = c->Next())
    r[n++] = Ranked{c, c->Score(), c->Ply()};  // one snapshot: the threads go on writing
  if (n == 0) return;
  if (n == 1) {
    out.nodes[0] = r[0].node;
    out.count = 1;
    return;
  }
  std::stable_sort(r, r + n, [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
  // When the top score has a negative ply, only the leading run of plies at or below 0 is kept,
  // ordered by ply downwards: -3 comes before -7. Margin and maximum count do not apply here.
  if (r[0].ply < 0) {
    int k = 0;
    while (k < n && r[k].ply <= 0) ++k;
    std::stable_sort(r, r + k, [](const Ranked& a, const Ranked& b) { return a.ply > b.ply; });
    for (int i = 0; i < k; ++i) out.nodes[i] = r[i].node;
    out.count = k;
    return;
  }
  const float m = std::max(0.0f, param_.selectMargin);
  const int cap = std::max(1, param_.selectMaxCount);
  int count = n;
  // Cuts at the first score that trails the best by the margin or more: with 1.5, 1.25, 1.0 and
  // margin 0.5, two remain. A margin of 0 or less leaves only the best.
  for (int i = 1; i < n; ++i)
    if (r[0].score - r[i].score >= m) {
      count = i;
      break;
    }
  count = std::min(count, cap);
  for (int i = 0; i < count; ++i) out.nodes[i] = r[i].node;
  out.count = count;
}

}  // namespace OVE
