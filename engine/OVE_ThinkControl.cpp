#include "engine/OVE_ThinkControl.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/OVE_NodePool.h"
#include "engine/OV_USI_ClientText.h"

namespace OVE {

namespace {

constexpr int64_t kHalfSecond = 500000000;
constexpr int64_t kSecond = 1000000000;
constexpr int kMaxPvMoves = 128;

std::string MoveText(const Move& m) { return OV::zzz_::MoveToUsiText(m); }

int Centi(float v) { return CentiPawns(v); }

}  // namespace

int CentiPawns(float v) {
  const double c = static_cast<double>(v) * 100.0;
  if (std::isnan(c)) return 0;
  return static_cast<int>(std::clamp(c, -double{INT_MAX}, double{INT_MAX}));
}

int64_t ThinkControl::ThinkMs(const OV::AI_Param& param, int side, int btime, int wtime, int byoyomi) {
  int64_t t = (side & 1) == 0 ? btime : wtime;
  // "go byoyomi N" alone: nothing left on the clock but the byoyomi.
  if (t == -1 && byoyomi >= 0) t = 0;
  if (t == -1) return kDayMs - kMarginMs;
  if (t < 0) t = 0;
  const int64_t b = byoyomi < 0 ? 0 : byoyomi;
  const int64_t bound = t + b - kMarginMs;
  const int64_t limit = param.maxThinkMs;
  return std::min(limit, bound);
}

void ThinkControl::Go(WeakAI& ai, int btime, int wtime, int byoyomi) {
  const int64_t now = NowNs();
  const int64_t ms = ThinkMs(ai.Param(), ai.sideToMove, btime, wtime, byoyomi);
  ai.startTime = now;
  ai.deadline = now + ms * 1000000;
  infinite_ = btime == -1 && wtime == -1 && byoyomi == -1;
  thinking_ = true;
  // The reports follow this search: a schedule left from an earlier one
  // would report at the first tick, before anything was searched, and
  // spread the new nodes over the idle time between the searches.
  nextInfo_ = now + kHalfSecond;
  nextNps_ = now + kSecond;
  lastNpsTime_ = now;
  ai.GatherCounts();
  generation_ = ai.PositionGeneration();
  lastNodes_ = ai.NodeTotal();
  ai.SetHold(false);
  for (auto& t : ai.Threads())
    if (!t->hold.load() || t->IsStopRequested()) t->RequestRun();
}

void ThinkControl::GoPonder(WeakAI& ai) {
  // Pondering thinks until "stop" (or "ponderhit"): never answered alone.
  Go(ai, -1, -1, -1);
}

void ThinkControl::Stop(WeakAI& ai) {
  if (!thinking_) return;
  SendBestMove(ai);
}

void ThinkControl::Tick(WeakAI* ai) {
  if (!ai || !thinking_) return;
  const int64_t now = NowNs();
  const int64_t total = ai->NodeTotal();
  const int64_t limit = ai->Param().maxSimulations;
  const bool nodeLimit = limit >= 0 && static_cast<uint64_t>(total) >= static_cast<uint64_t>(limit);
  if (!infinite_ && (ai->RootState() == 0 || now >= ai->deadline || nodeLimit || SearchSettled(*ai))) {
    SendBestMove(*ai);
    return;
  }
  if (now >= nextInfo_) {
    nextInfo_ = now + kHalfSecond;
    ai->GatherCounts();  // the line reports what has been searched so far
    WeakAI::CandidateList list;
    ai->CollectCandidates(list);
    bool finished = false;
    for (int i = 0; i < list.count; ++i) finished = finished || list.nodes[i]->Ply() < 0;
    if (finished && !infinite_) {
      SendBestMove(*ai);
      return;
    }
    if (list.count > 0) SendInfo(*ai, list.nodes[0]);
  }
  if (now >= nextNps_) {
    nextNps_ = now + kSecond;
    ai->GatherCounts();
    const int64_t nodes = ai->NodeTotal();
    if (ai->PositionGeneration() != generation_) {
      generation_ = ai->PositionGeneration();
      lastNodes_ = 0;
    }
    int64_t delta = nodes - lastNodes_;
    if (delta < 0) delta = nodes;
    const int64_t elapsed = now - lastNpsTime_;
    const int64_t nps = elapsed > 0 ? static_cast<int64_t>(static_cast<double>(delta) * 1e9 / elapsed) : delta;
    Send("info nps " + std::to_string(nps));
    lastNodes_ = nodes;
    lastNpsTime_ = now;
  }
}

bool ThinkControl::SearchSettled(const WeakAI& ai) {
  // The threads idle while the pool is full and nothing frees a node
  // before the answer: the tree, and so the answer, stays as it is.
  if (!TypePool::Instance().IsFull()) return false;
  for (const auto& t : ai.Threads())
    if (t->busy.load() != 0) return false;
  return true;
}

int64_t ThinkControl::NextDue(const WeakAI* ai) const {
  if (!ai || !thinking_) return INT64_MAX;
  int64_t due = std::min(nextInfo_, nextNps_);
  if (!infinite_) due = std::min(due, ai->deadline);
  return due;
}

void ThinkControl::SendInfo(WeakAI& ai, SearchNode* c) {
  if (!c) return;
  const int64_t elapsed = (NowNs() - ai.startTime) / 1000000;
  std::string pv = MoveText(c->move);
  int depth = 1;
  for (SearchNode* n = c; depth < kMaxPvMoves;) {
    SearchNode* pick = n->FirstChild();
    if (!pick) break;
    for (SearchNode* s = pick->Next(); s; s = s->Next())
      if (s->Score() > pick->Score()) pick = s;
    pv += ' ';
    pv += MoveText(pick->move);
    ++depth;
    n = pick;
  }
  const int32_t nodes = static_cast<int32_t>(static_cast<uint32_t>(ai.NodeTotal()));
  Send("info time " + std::to_string(elapsed) + " depth " + std::to_string(depth) + " nodes " + std::to_string(nodes) +
       " score cp " + std::to_string(Centi(c->Score())) + " pv " + pv);
}

void ThinkControl::SendBestMove(WeakAI& ai) {
  thinking_ = false;
  infinite_ = false;
  // The threads leave their passes while the answer is made; the tree is
  // freed only after they have (Reset).
  ai.SetHold(true);
  for (auto& t : ai.Threads()) t->runRequest.store(0);
  ai.GatherCounts();
  if (TypePool::Instance().TakeMemoryShort())
    Send("info string USI_Hash is more than the memory to be had: the search kept " +
         std::to_string(TypePool::Instance().Capacity() >> 20) + " MB of nodes");

  WeakAI::CandidateList cand;
  ai.CollectCandidates(cand);
  MoveList legal;
  GenerateLegalMoves(legal, ai.RootPosition(), ai.sideToMove & 1, false);
  if (cand.count == 0 || legal.size() == 0) {
    Send("bestmove resign");
    ai.Reset();
    return;
  }
  double cum[WeakAI::kMaxCandidates];
  for (int i = 0; i < cand.count; ++i) cum[i] = ai.Weights().Weight(cand.nodes[i]->Score());
  MakeCumulative(cum, cand.count);
  if (!seeded_) {
    std::random_device rd;
    gen_.seed(rd());
    seeded_ = true;
  }
  SearchNode* choice = nullptr;
  for (int k = 0; k < kDraws && !choice; ++k) {
    SearchNode* c = cand.nodes[DrawIndex(cum, cand.count, UniformFrom(gen_))];
    if (legal.Contains(c->move)) choice = c;
  }
  if (!choice) {
    // The legal root child with the greatest score.
    for (SearchNode* c = ai.Root() ? ai.Root()->FirstChild() : nullptr; c; c = c->Next())
      if (legal.Contains(c->move) && (!choice || c->Score() > choice->Score())) choice = c;
  }
  const Move move = choice ? choice->move : legal[0];
  SendInfo(ai, choice);
  std::string line =
      "info string num:" + std::to_string(cand.count) + "range:" + std::to_string(Centi(ai.Param().selectMargin));
  for (int i = 0; i < cand.count; ++i) {
    // Appended piece by piece: GCC 12 warns falsely on "literal" + string.
    line += '/';
    line += MoveText(cand.nodes[i]->move);
    line += '(';
    line += std::to_string(Centi(cand.nodes[i]->Score()));
    line += ')';
  }
  Send(line);
  Send("bestmove " + MoveText(move));
  ai.Reset();
}

}  // namespace OVE
