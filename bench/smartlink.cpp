// Building and releasing intrusive lists and trees (the shape of a parsed
// settings file: many short child lists) and the factory's overhead over a
// plain shared construction.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_SmartLink.h"

namespace {

struct Node : VTR::Core::IncludeSmartLinkTree<Node> {
  explicit Node(int v) : value(v) {}
  int value;
};
using P = std::shared_ptr<Node>;

P Make(int v) {
  P p = std::allocate_shared<Node>(VTR::Core::zzz_::alloc_ex<Node, VTR::Core::Factory<Node>>(), v);
  p->SetThis(p);
  return p;
}

void BM_ListBuildAndRelease(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    P head = Make(0);
    P tail = head;
    for (int i = 1; i < n; ++i) {
      P x = Make(i);
      tail->InsertAfter(x);
      tail = std::move(x);
    }
    tail.reset();
    head.reset();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListBuildAndRelease)->Arg(1000)->Arg(100000);

// Groups of eight values under each of n/9 group tags.
void BM_TagShapedTree(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    P root = Make(0);
    for (int g = 0; g < n / 9; ++g) {
      P group = Make(g);
      root->AddChild(group);
      for (int v = 0; v < 8; ++v) group->AddChild(Make(v));
    }
    std::int64_t sum = 0;
    for (P p = root; p; p = p->GetNextInTree()) sum += p->value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TagShapedTree)->Arg(9000);

struct Plain {
  int v = 0;
};

void BM_FactoryCreate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(VTR::Core::Factory<Plain>::Create());
}
BENCHMARK(BM_FactoryCreate);

void BM_SharedConstruction(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::allocate_shared<Plain>(VTR::Core::zzz_::alloc_ex<Plain, VTR::Core::Factory<Plain>>()));
  }
}
BENCHMARK(BM_SharedConstruction);

}  // namespace
