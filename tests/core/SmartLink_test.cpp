#include "core/VTR_Core_SmartLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<int>* gDestroyed = nullptr;

struct Node : VTR::Core::IncludeSmartLinkTree<Node> {
  explicit Node(int i) : id(i) {}
  Node(Node&& o) noexcept : IncludeSmartLinkTree(std::move(o)), id(o.id) {}
  ~Node() override {
    if (gDestroyed) gDestroyed->push_back(id);
  }
  int id;
};
using P = std::shared_ptr<Node>;

struct Item : VTR::Core::IncludeSmartLinkList<Item> {
  explicit Item(int i) : id(i) {}
  ~Item() override {
    if (gDestroyed) gDestroyed->push_back(id);
  }
  int id;
};

template <class T = Node>
std::shared_ptr<T> Make(int id) {
  auto p = std::make_shared<T>(id);
  p->SetThis(p);
  return p;
}

// Ids of the sibling list that holds n, from its head.
template <class T>
std::vector<int> Ids(const std::shared_ptr<T>& n) {
  std::vector<int> ids;
  for (auto p = n ? n->GetFirst() : nullptr; p; p = p->GetNext()) ids.push_back(p->id);
  return ids;
}

std::vector<int> ChildIds(const P& n) {
  std::vector<int> ids;
  for (P c = n->GetFirstChild(); c; c = c->GetNext()) ids.push_back(c->id);
  return ids;
}

// Every link of the subtree agrees with its counterpart.
void ExpectConsistent(const P& n) {
  P prev;
  for (P c = n->GetFirstChild(); c; prev = c, c = c->GetNext()) {
    SCOPED_TRACE("child " + std::to_string(c->id) + " of " + std::to_string(n->id));
    EXPECT_EQ(c->GetParent(), n);
    EXPECT_EQ(c->GetPrev(), prev);
    ExpectConsistent(c);
  }
}

// 1..count as one top-level list.
template <class T = Node>
std::vector<std::shared_ptr<T>> MakeList(int count, int first = 1) {
  std::vector<std::shared_ptr<T>> v;
  for (int i = 0; i < count; ++i) {
    v.push_back(Make<T>(first + i));
    if (i) v[i - 1]->InsertAfter(v[i]);
  }
  return v;
}

// root(1) { 2 { 5, 6 { 8 } }, 3, 4 { 7 } }
struct Sample {
  std::vector<P> n = std::vector<P>(9);
  Sample() {
    for (int i = 1; i <= 8; ++i) n[i] = Make(i);
    n[1]->AddChild(n[2]);
    n[1]->AddChild(n[3]);
    n[1]->AddChild(n[4]);
    n[2]->AddChild(n[5]);
    n[2]->AddChild(n[6]);
    n[6]->AddChild(n[8]);
    n[4]->AddChild(n[7]);
  }
};

}  // namespace

TEST(SmartLinkListTest, SingleNode) {
  P a = Make(1);
  EXPECT_EQ(a->GetCount(), 1u);
  EXPECT_EQ(a->GetFirst(), a);
  EXPECT_EQ(a->GetLast(), a);
  EXPECT_EQ(a->GetPrev(), nullptr);
  EXPECT_EQ(a->GetNext(), nullptr);
  EXPECT_FALSE(a->MoveForward());
  EXPECT_FALSE(a->MoveBackward());
  EXPECT_FALSE(a->MoveToFront());
  EXPECT_FALSE(a->MoveToEnd());
  EXPECT_EQ(a->Detach(true), nullptr);
  EXPECT_EQ(a->Detach(false), nullptr);
  EXPECT_EQ(a->InsertBefore(a), nullptr);
  EXPECT_EQ(a->InsertAfter(nullptr), nullptr);
  EXPECT_EQ(a->AddChild(a), nullptr);
  EXPECT_EQ(a->AddChild(nullptr), nullptr);
  EXPECT_EQ(a->GetFirstChild(), nullptr);
  EXPECT_EQ(a.use_count(), 1);
}

TEST(SmartLinkListTest, StepsAlongTheList) {
  auto v = MakeList(3);
  EXPECT_EQ(v[0]->GetNext(0), v[0]->GetNext());
  EXPECT_EQ(v[0]->GetNext(1), v[2]);
  EXPECT_EQ(v[0]->GetNext(2), nullptr);
  EXPECT_EQ(v[2]->GetPrev(0), v[1]);
  EXPECT_EQ(v[2]->GetPrev(1), v[0]);
  EXPECT_EQ(v[2]->GetPrev(5), nullptr);
  EXPECT_EQ(v[1]->GetFirst(), v[0]);
  EXPECT_EQ(v[1]->GetLast(), v[2]);
  EXPECT_EQ(v[1]->GetCount(), 3u);
  EXPECT_EQ(v[0]->Next(), v[1]);
}

TEST(SmartLinkListTest, MovesReorderTheList) {
  struct Case {
    const char* name;
    int node;  // index into 1..4
    bool (Node::*move)();
    bool result;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"forward", 3, &Node::MoveForward, true, {1, 3, 2, 4}},
      {"forward at head", 1, &Node::MoveForward, false, {1, 2, 3, 4}},
      {"to front", 3, &Node::MoveToFront, true, {3, 1, 2, 4}},
      {"to front at head", 1, &Node::MoveToFront, false, {1, 2, 3, 4}},
      {"backward", 2, &Node::MoveBackward, true, {1, 3, 2, 4}},
      {"backward at tail", 4, &Node::MoveBackward, false, {1, 2, 3, 4}},
      {"to end", 1, &Node::MoveToEnd, true, {2, 3, 4, 1}},
      {"to end at tail", 4, &Node::MoveToEnd, false, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = MakeList(4);
    EXPECT_EQ(((*v[c.node - 1]).*c.move)(), c.result);
    EXPECT_EQ(Ids(v[0]), c.order);
    for (auto& n : v) EXPECT_EQ(n->GetCount(), 4u);
  }
}

TEST(SmartLinkListTest, InsertsMoveNodesBetweenLists) {
  auto a = MakeList(3, 1);   // 1 2 3
  auto b = MakeList(3, 11);  // 11 12 13
  EXPECT_EQ(a[1]->InsertBefore(b[1]), b[1]);
  EXPECT_EQ(Ids(a[0]), (std::vector<int>{1, 12, 2, 3}));
  EXPECT_EQ(Ids(b[0]), (std::vector<int>{11, 13}));
  EXPECT_EQ(a[2]->InsertAfter(b[0]), b[0]);  // the head of b leaves; 13 is held by our pointer
  EXPECT_EQ(Ids(a[0]), (std::vector<int>{1, 12, 2, 3, 11}));
  EXPECT_EQ(Ids(b[2]), (std::vector<int>{13}));
  EXPECT_EQ(a[0]->PushBack(b[2]), b[2]);
  P zero = Make(0);
  EXPECT_EQ(a[2]->PushFront(zero), zero);
  EXPECT_EQ(a[0]->GetFirst(), zero);
  EXPECT_EQ(Ids(a[0]), (std::vector<int>{0, 1, 12, 2, 3, 11, 13}));

  // Inserting a node where it already stands changes nothing and still returns it.
  EXPECT_EQ(b[1]->InsertBefore(a[0]), a[0]);
  EXPECT_EQ(a[0]->InsertAfter(b[1]), b[1]);
  EXPECT_EQ(Ids(a[0]), (std::vector<int>{0, 1, 12, 2, 3, 11, 13}));
  EXPECT_EQ(a[0]->GetCount(), 7u);
}

TEST(SmartLinkListTest, InsertBeforeHeadLeavesNewHeadUnowned) {
  auto v = MakeList(2);
  std::weak_ptr<Node> watch;
  {
    P x = Make(9);
    watch = x;
    EXPECT_EQ(v[0]->InsertBefore(x), x);
    EXPECT_EQ(Ids(v[1]), (std::vector<int>{9, 1, 2}));
  }
  // Nothing in the structure owns a head.
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(v[0]->GetPrev(), nullptr);
}

TEST(SmartLinkListTest, DetachClosesTheGap) {
  auto v = MakeList(3);
  EXPECT_EQ(v[1]->Detach(true), v[2]);
  EXPECT_EQ(Ids(v[0]), (std::vector<int>{1, 3}));
  EXPECT_EQ(v[1]->GetPrev(), nullptr);
  EXPECT_EQ(v[1]->GetNext(), nullptr);
  EXPECT_EQ(v[2]->Detach(false), v[0]);

  // Detaching the head hands its successors to the returned pointer only.
  std::vector<int> destroyed;
  gDestroyed = &destroyed;
  {
    auto w = MakeList(3, 20);
    P head = w[0];
    w.clear();
    EXPECT_EQ(head->Detach(false), nullptr);
    EXPECT_EQ(destroyed, (std::vector<int>{21, 22}));
  }
  gDestroyed = nullptr;
}

TEST(SmartLinkListTest, SwapsExchangePlaces) {
  struct Case {
    const char* name;
    int a, b;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"neighbours", 2, 3, {1, 3, 2, 4}},
      {"neighbours reversed", 3, 2, {1, 3, 2, 4}},
      {"ends", 1, 4, {4, 2, 3, 1}},
      {"head and second", 1, 2, {2, 1, 3, 4}},
      {"tail and before", 4, 3, {1, 2, 4, 3}},
      {"itself", 2, 2, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = MakeList(4);
    EXPECT_TRUE(v[c.a - 1]->SwapWith(v[c.b - 1]));
    std::vector<int> forward = Ids(v[2]);
    EXPECT_EQ(forward, c.order);
    std::vector<int> backward;
    for (P p = v[0]->GetLast(); p; p = p->GetPrev()) backward.insert(backward.begin(), p->id);
    EXPECT_EQ(backward, c.order);
  }
  auto v = MakeList(2);
  EXPECT_FALSE(v[0]->SwapWith(nullptr));
}

TEST(SmartLinkListTest, SwapAcrossLists) {
  auto a = MakeList(3, 1);
  auto b = MakeList(3, 11);
  EXPECT_TRUE(a[1]->SwapWith(b[2]));
  EXPECT_EQ(Ids(a[0]), (std::vector<int>{1, 13, 3}));
  EXPECT_EQ(Ids(b[0]), (std::vector<int>{11, 12, 2}));
  // Heads swapped: each outside owner keeps its node, now at the other list's head.
  EXPECT_TRUE(a[0]->SwapWith(b[0]));
  EXPECT_EQ(Ids(a[0]), (std::vector<int>{1, 12, 2}));
  EXPECT_EQ(Ids(b[0]), (std::vector<int>{11, 13, 3}));
}

TEST(SmartLinkListTest, PlainListNodes) {
  auto v = MakeList<Item>(3);
  EXPECT_EQ(v[1]->InsertBefore(v[2]), v[2]);
  EXPECT_EQ(Ids(v[0]), (std::vector<int>{1, 3, 2}));
  EXPECT_TRUE(v[0]->SwapWith(v[1]));
  EXPECT_EQ(Ids(v[0]), (std::vector<int>{2, 3, 1}));
}

TEST(SmartLinkTreeTest, ChildOrderAndFirstChildLink) {
  Sample s;
  auto& n = s.n;
  EXPECT_EQ(ChildIds(n[1]), (std::vector<int>{2, 3, 4}));
  ExpectConsistent(n[1]);

  // Before the first child: x becomes the first child.
  P x = Make(9);
  EXPECT_EQ(n[2]->InsertBefore(x), x);
  EXPECT_EQ(n[1]->GetFirstChild(), x);
  EXPECT_EQ(x->GetParent(), n[1]);
  // Detaching the first child makes its successor the first child.
  EXPECT_EQ(x->Detach(true), n[2]);
  EXPECT_EQ(n[1]->GetFirstChild(), n[2]);
  EXPECT_EQ(x->GetParent(), nullptr);

  // Moving a node from another parent keeps its subtree.
  EXPECT_EQ(n[7]->InsertAfter(n[6]), n[6]);
  EXPECT_EQ(ChildIds(n[2]), (std::vector<int>{5}));
  EXPECT_EQ(ChildIds(n[4]), (std::vector<int>{7, 6}));
  EXPECT_EQ(ChildIds(n[6]), (std::vector<int>{8}));
  EXPECT_TRUE(n[6]->MoveToFront());
  EXPECT_EQ(n[4]->GetFirstChild(), n[6]);
  ExpectConsistent(n[1]);
}

TEST(SmartLinkTreeTest, AddChildAppendsOrMovesToEnd) {
  Sample s;
  auto& n = s.n;
  EXPECT_EQ(n[1]->AddChild(n[4]), n[4]);  // already last: unchanged
  EXPECT_EQ(ChildIds(n[1]), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(n[1]->AddChild(n[2]), n[2]);  // the first child moves to the end
  EXPECT_EQ(ChildIds(n[1]), (std::vector<int>{3, 4, 2}));
  EXPECT_EQ(n[1]->AddChild(n[8]), n[8]);  // from a grandchild's place
  EXPECT_EQ(ChildIds(n[1]), (std::vector<int>{3, 4, 2, 8}));
  EXPECT_EQ(ChildIds(n[6]), (std::vector<int>{}));
  EXPECT_EQ(n[1]->GetChildCount(), 4u);
  ExpectConsistent(n[1]);
}

TEST(SmartLinkTreeTest, SwapExchangesPlacesAndChildren) {
  struct Case {
    const char* name;
    int a, b;
    std::vector<int> rootChildren, children2, children4, children6;
  };
  const Case cases[] = {
      {"first child with later sibling", 2, 4, {4, 3, 2}, {7}, {5, 6}, {8}},
      {"later sibling with first child", 4, 2, {4, 3, 2}, {7}, {5, 6}, {8}},
      {"neighbours", 2, 3, {3, 2, 4}, {}, {7}, {8}},
      {"two non-first children", 3, 4, {2, 4, 3}, {5, 6}, {}, {8}},
      {"across parents", 5, 7, {2, 3, 4}, {7, 6}, {5}, {8}},
      {"node with its nephew", 3, 6, {2, 6, 4}, {5, 3}, {7}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample s;
    auto& n = s.n;
    EXPECT_TRUE(n[c.a]->SwapWith(n[c.b]));
    EXPECT_EQ(ChildIds(n[1]), c.rootChildren);
    EXPECT_EQ(ChildIds(n[2]), c.children2);
    EXPECT_EQ(ChildIds(n[4]), c.children4);
    EXPECT_EQ(ChildIds(n[6]), c.children6);
    ExpectConsistent(n[1]);
  }
  {
    // Two non-first children keep both parents' first-child links.
    Sample s;
    auto& n = s.n;
    P ten = Make(10);
    n[4]->AddChild(ten);
    EXPECT_TRUE(n[6]->SwapWith(ten));
    EXPECT_EQ(n[2]->GetFirstChild(), n[5]);
    EXPECT_EQ(n[4]->GetFirstChild(), n[7]);
    EXPECT_EQ(ChildIds(n[2]), (std::vector<int>{5, 10}));
    EXPECT_EQ(ChildIds(n[4]), (std::vector<int>{7, 6}));
    ExpectConsistent(n[1]);
  }
}

TEST(SmartLinkTreeTest, CountsAndRelations) {
  Sample s;
  auto& n = s.n;
  EXPECT_EQ(n[1]->GetChildCount(), 3u);
  EXPECT_EQ(n[1]->GetChildAndGrandchildCount(), 6u);  // 2 3 4 + 5 6 7, not 8
  P chain = Make(20), c1 = Make(21), c2 = Make(22), c3 = Make(23);
  chain->AddChild(c1);
  c1->AddChild(c2);
  c2->AddChild(c3);
  EXPECT_EQ(chain->GetChildAndGrandchildCount(), 2u);

  EXPECT_TRUE(n[8]->IsDescendantOf(n[1]));
  EXPECT_TRUE(n[8]->IsDescendantOf(n[6]));
  EXPECT_FALSE(n[8]->IsDescendantOf(n[8]));
  EXPECT_FALSE(n[8]->IsDescendantOf(n[4]));
  EXPECT_FALSE(n[8]->IsDescendantOf(nullptr));
  EXPECT_TRUE(n[1]->IsAncestorOf(n[8]));
  EXPECT_FALSE(n[8]->IsAncestorOf(n[1]));
  EXPECT_FALSE(n[1]->IsAncestorOf(n[1]));
  EXPECT_FALSE(n[1]->IsAncestorOf(nullptr));

  // A second top-level node after the root.
  P top2 = Make(30), below2 = Make(31);
  n[1]->InsertAfter(top2);
  top2->AddChild(below2);
  EXPECT_EQ(n[8]->GetRoot(), n[1]);
  EXPECT_EQ(below2->GetRoot(), n[1]);
  EXPECT_TRUE(n[5]->IsInSameTree(n[8]));
  EXPECT_FALSE(n[1]->IsInSameTree(n[1]));    // the head is not below itself
  EXPECT_FALSE(n[5]->IsInSameTree(below2));  // below a later top-level sibling
  EXPECT_FALSE(n[5]->IsInSameTree(chain));
}

TEST(SmartLinkTreeTest, PreOrderWalkCoversEveryNode) {
  Sample s;
  auto& n = s.n;
  P top2 = Make(30), below2 = Make(31);
  n[1]->InsertAfter(top2);
  top2->AddChild(below2);
  std::vector<int> walk;
  for (P p = n[7]->GetRoot(); p; p = p->GetNextInTree()) walk.push_back(p->id);
  EXPECT_EQ(walk, (std::vector<int>{1, 2, 5, 6, 8, 3, 4, 7, 30, 31}));
  EXPECT_EQ(n[8]->GetNextInTree(), n[3]);  // last child of a last child climbs
  EXPECT_EQ(below2->GetNextInTree(), nullptr);
}

TEST(SmartLinkTreeTest, DetachAllChildrenKeepsTheirSubtrees) {
  Sample s;
  auto& n = s.n;
  std::weak_ptr<Node> seven = n[7];
  P root = n[1], keep2 = n[2];
  s.n.clear();  // only the root and our copy of 2 are held outside
  root->DetachAllChildren();
  EXPECT_EQ(root->GetFirstChild(), nullptr);
  EXPECT_EQ(root->GetChildCount(), 0u);
  EXPECT_TRUE(seven.expired());  // 4 and its child were held by nothing else
  EXPECT_EQ(keep2->GetParent(), nullptr);
  EXPECT_EQ(keep2->GetPrev(), nullptr);
  EXPECT_EQ(keep2->GetNext(), nullptr);
  EXPECT_EQ(ChildIds(keep2), (std::vector<int>{5, 6}));
  ExpectConsistent(keep2);
}

TEST(SmartLinkTreeTest, DetachSubtreeTakesEverythingApart) {
  Sample s;
  auto& n = s.n;
  EXPECT_EQ(n[2]->DetachSubtree(true), n[3]);
  EXPECT_EQ(ChildIds(n[1]), (std::vector<int>{3, 4}));
  EXPECT_EQ(n[2]->GetFirstChild(), nullptr);
  EXPECT_EQ(n[6]->GetFirstChild(), nullptr);
  EXPECT_EQ(n[8]->GetParent(), nullptr);
  EXPECT_EQ(n[5]->GetNext(), nullptr);
  ExpectConsistent(n[1]);
}

TEST(SmartLinkTreeTest, UnsharedBuilderLinksChildrenWithoutParent) {
  Node builder(100);
  EXPECT_EQ(builder.GetFirst(), nullptr);
  EXPECT_EQ(builder.GetLast(), nullptr);
  EXPECT_FALSE(builder.IsAncestorOf(Make(1)));
  P a = Make(1), b = Make(2);
  EXPECT_EQ(builder.AddChild(a), a);
  EXPECT_EQ(builder.AddChild(b), b);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(builder.GetChildCount(), 2u);
  EXPECT_EQ(builder.FirstChild(), a);

  // Moving the builder into a shared node takes its children along; their
  // parent links stay as they were.
  P parent = Make(200);
  P moved = std::make_shared<Node>(std::move(builder));
  moved->SetThis(moved);
  parent->AddChild(moved);
  EXPECT_EQ(builder.GetFirstChild(), nullptr);
  EXPECT_EQ(ChildIds(moved), (std::vector<int>{1, 2}));
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(moved->GetParent(), parent);
  EXPECT_EQ(moved->GetPrev(), nullptr);
}

TEST(SmartLinkReleaseTest, OrderIsChildrenBeforeSuccessor) {
  std::vector<int> destroyed;
  gDestroyed = &destroyed;
  {
    Sample s;
    P top2 = Make(30);
    s.n[1]->InsertAfter(top2);
    top2->AddChild(Make(31));
    P root = s.n[1];
    s.n.clear();
    top2.reset();
  }
  gDestroyed = nullptr;
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 5, 6, 8, 3, 4, 7, 30, 31}));
}

TEST(SmartLinkReleaseTest, NodesHeldElsewhereSurviveUnlinkedFromTheDead) {
  std::vector<int> destroyed;
  gDestroyed = &destroyed;
  P survivor;
  P survivingChild;
  {
    auto v = MakeList(4);
    survivor = v[2];
    v[3]->AddChild(Make(40));
    P head = v[0];
    v[0]->AddChild(Make(10));
    survivingChild = v[0]->GetFirstChild();
    survivingChild->InsertAfter(Make(11));
    v.clear();
  }
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
  // The survivor heads what is left of the list.
  EXPECT_EQ(survivor->GetPrev(), nullptr);
  EXPECT_EQ(Ids(survivor), (std::vector<int>{3, 4}));
  EXPECT_EQ(ChildIds(survivor->GetNext()), (std::vector<int>{40}));
  // The surviving child keeps its successor; its parent is gone.
  EXPECT_EQ(survivingChild->GetParent(), nullptr);
  EXPECT_EQ(Ids(survivingChild), (std::vector<int>{10, 11}));
  survivor.reset();
  survivingChild.reset();
  gDestroyed = nullptr;
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 4, 40, 10, 11}));
}

TEST(SmartLinkReleaseTest, LongListsAndDeepTreesReleaseWithoutRecursion) {
  constexpr int kCount = 300000;
  std::weak_ptr<Node> lastOfList, deepest;
  {
    P head = Make(0);
    P tail = head;
    for (int i = 1; i < kCount; ++i) {
      P x = Make(i);
      tail->InsertAfter(x);
      tail = x;
    }
    lastOfList = tail;
    tail.reset();
    P root = Make(0);
    P leaf = root;
    for (int i = 1; i < kCount; ++i) {
      P x = Make(i);
      leaf->AddChild(x);
      leaf = x;
    }
    deepest = leaf;
  }
  EXPECT_TRUE(lastOfList.expired());
  EXPECT_TRUE(deepest.expired());

  auto items = MakeList<Item>(kCount);
  std::weak_ptr<Item> lastItem = items.back();
  std::shared_ptr<Item> first = items.front();
  items.clear();
  first.reset();
  EXPECT_TRUE(lastItem.expired());
}
