// Random sequences of list and tree operations checked, after every step,
// against a plain model of containers and positions.
#include "core/VTR_Core_SmartLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Node : VTR::Core::IncludeSmartLinkTree<Node> {
  explicit Node(int i) : id(i) {}
  int id;
};
using P = std::shared_ptr<Node>;

// Each node sits in one container: the child list of a node (key = node id)
// or a top-level list (negative key).
class Model {
 public:
  explicit Model(int n) : where_(n) {
    for (int i = 0; i < n; ++i) NewTop(i);
  }

  bool IsAncestorOrSelf(int a, int n) const {
    for (int k = n; k >= 0; k = where_[k]) {
      if (k == a) return true;
    }
    return false;
  }
  void InsertBefore(int n, int x) { Place(n, x, 0); }
  void InsertAfter(int n, int x) { Place(n, x, 1); }
  void AddChild(int n, int x) {
    if (where_[x] == n && lists_[n].back() == x) return;
    Remove(x);
    lists_[n].push_back(x);
    where_[x] = n;
  }
  void Detach(int x) {
    Remove(x);
    NewTop(x);
  }
  void DetachAllChildren(int n) {
    const std::vector<int> children = lists_[n];
    for (int c : children) Detach(c);
  }
  void DetachSubtree(int n) {
    const std::vector<int> children = lists_[n];
    for (int c : children) DetachSubtree(c);
    Detach(n);
  }
  void Swap(int a, int b) {
    if (a == b) return;
    std::vector<int>& la = lists_[where_[a]];
    std::vector<int>& lb = lists_[where_[b]];
    auto ia = std::find(la.begin(), la.end(), a);
    auto ib = std::find(lb.begin(), lb.end(), b);
    *ia = b;
    *ib = a;
    std::swap(where_[a], where_[b]);
    std::swap(lists_[a], lists_[b]);
    for (int c : lists_[a]) where_[c] = a;
    for (int c : lists_[b]) where_[c] = b;
  }
  // Moves within the node's own list; false when it cannot move.
  bool Move(int x, int kind) {
    std::vector<int>& l = lists_[where_[x]];
    auto it = std::find(l.begin(), l.end(), x);
    const long i = it - l.begin();
    const long last = static_cast<long>(l.size()) - 1;
    switch (kind) {
      case 0:  // forward
        if (i == 0) return false;
        std::swap(l[i], l[i - 1]);
        return true;
      case 1:  // to front
        if (i == 0) return false;
        l.erase(it);
        l.insert(l.begin(), x);
        return true;
      case 2:  // backward
        if (i == last) return false;
        std::swap(l[i], l[i + 1]);
        return true;
      default:  // to end
        if (i == last) return false;
        l.erase(it);
        l.push_back(x);
        return true;
    }
  }

  const std::map<int, std::vector<int>>& Lists() const { return lists_; }

 private:
  void NewTop(int x) {
    const int key = --nextTop_;
    lists_[key] = {x};
    where_[x] = key;
  }
  void Remove(int x) {
    std::vector<int>& l = lists_[where_[x]];
    l.erase(std::find(l.begin(), l.end(), x));
    if (where_[x] < 0 && l.empty()) lists_.erase(where_[x]);
  }
  void Place(int n, int x, int offset) {
    Remove(x);
    const int key = where_[n];
    std::vector<int>& l = lists_[key];
    l.insert(std::find(l.begin(), l.end(), n) + offset, x);
    where_[x] = key;
  }

  std::vector<int> where_;
  std::map<int, std::vector<int>> lists_;
  int nextTop_ = 0;
};

std::string Describe(const std::vector<int>& v) {
  std::string s;
  for (int i : v) s += std::to_string(i) + " ";
  return s;
}

void ExpectMatches(const Model& m, const std::vector<P>& nodes) {
  for (const auto& [key, ids] : m.Lists()) {
    if (key >= 0 && ids.empty()) {
      EXPECT_EQ(nodes[key]->GetFirstChild(), nullptr) << "node " << key;
      continue;
    }
    if (ids.empty()) continue;
    const P parent = key >= 0 ? nodes[key] : nullptr;
    std::vector<int> actual;
    P prev;
    P start = key >= 0 ? parent->GetFirstChild() : nodes[ids[0]]->GetFirst();
    for (P c = start; c && actual.size() <= nodes.size(); prev = c, c = c->GetNext()) {
      actual.push_back(c->id);
      EXPECT_EQ(c->GetParent(), parent) << "node " << c->id;
      EXPECT_EQ(c->GetPrev(), prev) << "node " << c->id;
    }
    EXPECT_EQ(Describe(actual), Describe(ids)) << "container " << key;
  }
}

}  // namespace

TEST(SmartLinkModelTest, RandomOperationsKeepEveryLinkRight) {
  constexpr int kNodes = 16;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<P> nodes;
    for (int i = 0; i < kNodes; ++i) {
      nodes.push_back(std::make_shared<Node>(i));
      nodes.back()->SetThis(nodes.back());
    }
    Model model(kNodes);
    for (int step = 0; step < 400; ++step) {
      const int a = static_cast<int>(rng() % kNodes);
      const int b = static_cast<int>(rng() % kNodes);
      const int op = static_cast<int>(rng() % 10);
      std::string what = std::to_string(op) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
      SCOPED_TRACE("step " + std::to_string(step) + " op " + what);
      switch (op) {
        case 0:
        case 1: {
          // x must not hold n in its subtree.
          const bool ok = !model.IsAncestorOrSelf(b, a);
          if (!ok && a != b) continue;
          P r = op == 0 ? nodes[a]->InsertBefore(nodes[b]) : nodes[a]->InsertAfter(nodes[b]);
          if (a == b) {
            EXPECT_EQ(r, nullptr);
            continue;
          }
          EXPECT_EQ(r, nodes[b]);
          op == 0 ? model.InsertBefore(a, b) : model.InsertAfter(a, b);
          break;
        }
        case 2:
        case 3: {
          if (model.IsAncestorOrSelf(b, a)) {
            if (a == b) {
              EXPECT_EQ(nodes[a]->AddChild(nodes[b]), nullptr);
            }
            continue;
          }
          EXPECT_EQ(nodes[a]->AddChild(nodes[b]), nodes[b]);
          model.AddChild(a, b);
          break;
        }
        case 4:
        case 5: {
          if (a != b && (model.IsAncestorOrSelf(a, b) || model.IsAncestorOrSelf(b, a))) continue;
          EXPECT_TRUE(nodes[a]->SwapWith(nodes[b]));
          model.Swap(a, b);
          break;
        }
        case 6: {
          const bool returnNext = b % 2 == 0;
          nodes[a]->Detach(returnNext);
          model.Detach(a);
          break;
        }
        case 7: {
          const int kind = b % 4;
          bool moved = false;
          switch (kind) {
            case 0:
              moved = nodes[a]->MoveForward();
              break;
            case 1:
              moved = nodes[a]->MoveToFront();
              break;
            case 2:
              moved = nodes[a]->MoveBackward();
              break;
            default:
              moved = nodes[a]->MoveToEnd();
              break;
          }
          EXPECT_EQ(moved, model.Move(a, kind));
          break;
        }
        case 8:
          if (b % 3 == 0) {
            nodes[a]->DetachSubtree(b % 2 == 0);
            model.DetachSubtree(a);
          } else {
            nodes[a]->DetachAllChildren();
            model.DetachAllChildren(a);
          }
          break;
        default: {
          // Walks and counts against the model.
          std::uint64_t count = 0;
          for (const auto& [key, ids] : model.Lists()) {
            if (std::find(ids.begin(), ids.end(), a) != ids.end()) count = ids.size();
          }
          EXPECT_EQ(nodes[a]->GetCount(), count);
          const auto it = model.Lists().find(a);
          const std::uint64_t children = it == model.Lists().end() ? 0 : it->second.size();
          EXPECT_EQ(nodes[a]->GetChildCount(), children);
          EXPECT_EQ(nodes[a]->IsAncestorOf(nodes[b]), a != b && model.IsAncestorOrSelf(a, b));
          break;
        }
      }
      ExpectMatches(model, nodes);
      if (HasFailure()) return;
    }
  }
}
