// Intrusive sibling lists and trees of shared nodes. Each node owns its
// successor and (tree) its first child, and points weakly to its
// predecessor, its parent and itself. Nothing is stored besides these links:
// no tail, no count. No operation throws or locks; a missing node is an
// empty pointer or false.
//
// Preconditions of the inserts, pushes, moves, swaps and GetRoot: the node
// is held by a std::shared_ptr and its self link is set. A node must never
// become its own ancestor.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/VTR_Core_SelfPointer.h"

namespace VTR::Core {

template <class T>
class IncludeSmartLinkTree;

template <class T>
class IncludeSmartLinkList : public IncludeSmartLink<T> {
 public:
  using Ptr = std::shared_ptr<T>;

  IncludeSmartLinkList() noexcept = default;
  // A copy starts unlinked; assignment leaves the target's links alone.
  IncludeSmartLinkList(const IncludeSmartLinkList&) noexcept : IncludeSmartLink<T>() {}
  IncludeSmartLinkList& operator=(const IncludeSmartLinkList&) noexcept { return *this; }

  // The node n+1 places before this one; empty when the list begins earlier.
  virtual Ptr GetPrev(std::uint64_t n) const {
    Ptr p = GetPrev();
    while (p && n > 0) {
      p = p->GetPrev();
      --n;
    }
    return p;
  }
  virtual Ptr GetPrev() const { return prev_.lock(); }
  virtual Ptr GetFirst() const {
    Ptr n = LinkSelf();
    if (!n) return n;
    while (Ptr p = L(n).prev_.lock()) n = std::move(p);
    return n;
  }
  // The node n+1 places after this one; empty when the list ends earlier.
  virtual Ptr GetNext(std::uint64_t n) const {
    Ptr p = GetNext();
    while (p && n > 0) {
      p = p->GetNext();
      --n;
    }
    return p;
  }
  virtual Ptr GetNext() const { return next_; }
  virtual Ptr GetLast() const {
    Ptr n = LinkSelf();
    if (!n) return n;
    while (L(n).next_) n = L(n).next_;
    return n;
  }

  // Moves x to just before this node; x, or empty for an empty x or this node.
  virtual Ptr InsertBefore(const Ptr& arg) {
    const Ptr x = arg;  // the argument may alias a link changed below
    Ptr self = LinkSelf();
    if (!x || LinkIsThis(x) || !self) return nullptr;
    const Ptr keep[2] = {L(x).prev_.lock(), L(x).next_};
    x->Detach(true);
    L(x).prev_ = prev_;
    L(x).next_ = self;
    if (Ptr p = prev_.lock()) L(p).next_ = x;
    prev_ = x;
    return x;
  }
  virtual Ptr PushFront(const Ptr& x) {
    Ptr first = GetFirst();
    return first ? first->InsertBefore(x) : nullptr;
  }
  // Moves x to just after this node; x, or empty for an empty x or this node.
  virtual Ptr InsertAfter(const Ptr& arg) {
    const Ptr x = arg;  // the argument may alias a link changed below
    Ptr self = LinkSelf();
    if (!x || LinkIsThis(x) || !self) return nullptr;
    const Ptr keep[2] = {L(x).prev_.lock(), L(x).next_};
    x->Detach(true);
    L(x).prev_ = self;
    L(x).next_ = next_;
    if (next_) L(next_).prev_ = x;
    next_ = x;
    return x;
  }
  virtual Ptr PushBack(const Ptr& x) {
    Ptr last = GetLast();
    return last ? last->InsertAfter(x) : nullptr;
  }

  virtual bool MoveForward() {
    Ptr p = GetPrev();
    return p && InsertAfter(p) != nullptr;
  }
  virtual bool MoveToFront() {
    Ptr self = LinkSelf();
    Ptr first = GetFirst();
    if (!self || first == self) return false;
    return first->InsertBefore(self) != nullptr;
  }
  virtual bool MoveBackward() {
    Ptr n = GetNext();
    return n && InsertBefore(n) != nullptr;
  }
  virtual bool MoveToEnd() {
    Ptr self = LinkSelf();
    Ptr last = GetLast();
    if (!self || last == self) return false;
    return last->InsertAfter(self) != nullptr;
  }

  // Unlinks this node and closes the gap; returns the former successor
  // (returnNext) or predecessor.
  virtual Ptr Detach(bool returnNext) {
    Ptr keep = LinkSelf();
    return LinkDetach(returnNext);
  }

  // Exchanges the places of this node and x (also across lists); outside
  // owners keep holding the same nodes.
  virtual bool SwapWith(const Ptr& arg) {
    if (!arg) return false;
    const Ptr x = arg, keep = LinkSelf();
    LinkSwap(x);
    return true;
  }

  // Nodes in this node's sibling list, itself included.
  virtual std::uint64_t GetCount() const {
    std::uint64_t c = 1;
    for (Ptr p = prev_.lock(); p; p = L(p).prev_.lock()) ++c;
    for (const IncludeSmartLinkList* n = this; n->next_; n = &L(n->next_)) ++c;
    return c;
  }

  // Releases the successor chain in a loop, so a long list cannot exhaust
  // the stack. Order as if nested: a node's children go before its successor.
  virtual ~IncludeSmartLinkList() {
    Ptr next = LinkTakeForLinkRelease();
    LinkRelease(nullptr, std::move(next));
  }

  // Walking children of a tag: the successor without a virtual call.
  Ptr Next() const noexcept { return next_; }

 private:
  friend class IncludeSmartLinkTree<T>;

  Ptr LinkSelf() const noexcept { return this->template GetThis<T>(); }
  bool LinkIsThis(const Ptr& x) const noexcept { return static_cast<const IncludeSmartLinkList*>(x.get()) == this; }
  static IncludeSmartLinkList& L(const Ptr& p) noexcept { return *p; }

  Ptr LinkDetach(bool returnNext) noexcept {
    Ptr p = prev_.lock();
    Ptr s = next_;
    if (p) L(p).next_ = s;
    if (s) L(s).prev_ = p;
    prev_.reset();
    next_.reset();
    return returnNext ? s : p;
  }

  void LinkSwap(const Ptr& b) noexcept {
    IncludeSmartLinkList& a = *this;
    IncludeSmartLinkList& bl = L(b);
    const Ptr pa = a.prev_.lock(), na = a.next_;
    const Ptr pb = bl.prev_.lock(), nb = bl.next_;
    if (pa && pb) {
      std::swap(L(pa).next_, L(pb).next_);
    } else if (pa) {
      L(pa).next_ = b;
    } else if (pb) {
      L(pb).next_ = a.LinkSelf();
    }
    if (na && nb) {
      std::swap(L(na).prev_, L(nb).prev_);
    } else if (na) {
      L(na).prev_ = b;
    } else if (nb) {
      L(nb).prev_ = a.LinkSelf();
    }
    std::swap(a.prev_, bl.prev_);
    std::swap(a.next_, bl.next_);
  }

  // Destruction: unlink from the neighbours (the predecessor no longer owns
  // this node, so its link is empty or expired) and hand back the successor.
  Ptr LinkTakeForLinkRelease() noexcept {
    Ptr p = prev_.lock();
    Ptr s = std::move(next_);
    if (p) L(p).next_ = s;
    if (s) L(s).prev_ = p;
    prev_.reset();
    return s;
  }

  // Drops the links a dying node owned. Nested releases of the same node
  // type on this thread are queued to the outermost one, which drops them
  // one at a time; the child goes before the successor.
  static void LinkRelease(Ptr child, Ptr next) noexcept {
    if (!child && !next) return;
    std::vector<Ptr>*& pending = LinkPending();
    if (pending) {
      LinkQueue(*pending, std::move(next));
      LinkQueue(*pending, std::move(child));
      return;
    }
    std::vector<Ptr> work;
    pending = &work;
    LinkQueue(work, std::move(next));
    LinkQueue(work, std::move(child));
    while (!work.empty()) {
      Ptr p = std::move(work.back());
      work.pop_back();
      p.reset();
    }
    pending = nullptr;
  }

  static std::vector<Ptr>*& LinkPending() noexcept {
    static thread_local std::vector<Ptr>* pending = nullptr;
    return pending;
  }
  static void LinkQueue(std::vector<Ptr>& work, Ptr p) noexcept {
    if (!p) return;
    try {
      work.push_back(std::move(p));
    } catch (const std::bad_alloc&) {
      p.reset();  // out of memory: release it right here instead
    }
  }

  std::weak_ptr<T> prev_;
  Ptr next_;
};

template <class T>
class IncludeSmartLinkTree : public IncludeSmartLinkList<T> {
  using List = IncludeSmartLinkList<T>;

 public:
  using Ptr = std::shared_ptr<T>;

  IncludeSmartLinkTree() noexcept = default;
  IncludeSmartLinkTree(const IncludeSmartLinkTree&) noexcept : List() {}
  // Takes the source's parent and children (their parent links are left as
  // they were); self and sibling links start empty.
  IncludeSmartLinkTree(IncludeSmartLinkTree&& o) noexcept
      : List(), parent_(std::move(o.parent_)), child_(std::move(o.child_)) {}
  IncludeSmartLinkTree& operator=(const IncludeSmartLinkTree&) noexcept { return *this; }

  Ptr InsertBefore(const Ptr& arg) override {
    const Ptr x = arg;  // the argument may alias a link changed below
    Ptr self = this->LinkSelf();
    if (!x || this->LinkIsThis(x) || !self) return nullptr;
    const Ptr keep[3] = {L(x).prev_.lock(), L(x).next_, T_(x).parent_.lock()};
    x->Detach(true);
    L(x).prev_ = this->prev_;
    L(x).next_ = self;
    T_(x).parent_ = parent_;
    if (Ptr p = this->prev_.lock()) {
      L(p).next_ = x;
    } else if (Ptr parent = parent_.lock()) {
      T_(parent).child_ = x;
    }
    this->prev_ = x;
    return x;
  }
  Ptr InsertAfter(const Ptr& arg) override {
    const Ptr x = arg;  // the argument may alias a link changed below
    Ptr self = this->LinkSelf();
    if (!x || this->LinkIsThis(x) || !self) return nullptr;
    const Ptr keep[3] = {L(x).prev_.lock(), L(x).next_, T_(x).parent_.lock()};
    x->Detach(true);
    L(x).prev_ = self;
    L(x).next_ = this->next_;
    T_(x).parent_ = parent_;
    if (this->next_) L(this->next_).prev_ = x;
    this->next_ = x;
    return x;
  }
  // A first child's place at its parent passes to its successor; the node
  // keeps its own children.
  Ptr Detach(bool returnNext) override {
    Ptr keep = this->LinkSelf();
    if (Ptr parent = parent_.lock()) {
      IncludeSmartLinkTree& pt = T_(parent);
      if (pt.child_ && this->LinkIsThis(pt.child_)) pt.child_ = this->next_;
    }
    parent_.reset();
    return this->LinkDetach(returnNext);
  }
  // The two nodes exchange places; children stay with the places.
  bool SwapWith(const Ptr& arg) override {
    if (!arg) return false;
    const Ptr x = arg;
    Ptr a = this->LinkSelf();
    IncludeSmartLinkTree& at = *this;
    IncludeSmartLinkTree& bt = T_(x);
    const Ptr parentA = at.parent_.lock(), childA = at.child_;
    const Ptr parentB = bt.parent_.lock(), childB = bt.child_;
    const bool aFirst = parentA && !at.prev_.lock();
    const bool bFirst = parentB && !bt.prev_.lock();
    if (aFirst && bFirst) {
      std::swap(T_(parentA).child_, T_(parentB).child_);
    } else if (aFirst) {
      T_(parentA).child_ = x;
    } else if (bFirst) {
      T_(parentB).child_ = a;
    }
    for (Ptr c = childA; c; c = L(c).next_) T_(c).parent_ = x;
    for (Ptr c = childB; c; c = L(c).next_) T_(c).parent_ = a;
    std::swap(at.parent_, bt.parent_);
    std::swap(at.child_, bt.child_);
    this->LinkSwap(x);
    return true;
  }

  virtual Ptr GetParent() const { return parent_.lock(); }
  // The head of the top-level list that holds this node's topmost ancestor.
  virtual Ptr GetRoot() const {
    Ptr n = this->LinkSelf();
    if (!n) return n;
    while (Ptr p = T_(n).parent_.lock()) n = std::move(p);
    return n->GetFirst();
  }
  virtual Ptr GetFirstChild() const { return child_; }
  // Depth-first pre-order over the whole tree, top-level siblings included.
  virtual Ptr GetNextInTree() const {
    if (child_) return child_;
    if (this->next_) return this->next_;
    for (Ptr q = parent_.lock(); q; q = T_(q).parent_.lock()) {
      if (L(q).next_) return L(q).next_;
    }
    return nullptr;
  }
  // Appends x as the last child; a child already here moves to the end.
  virtual Ptr AddChild(const Ptr& arg) {
    const Ptr x = arg;  // the argument may alias a link changed below
    if (!x || this->LinkIsThis(x)) return nullptr;
    if (child_) {
      Ptr first = child_;
      first->PushBack(x);
    } else {
      const Ptr keep[3] = {L(x).prev_.lock(), L(x).next_, T_(x).parent_.lock()};
      x->Detach(true);
      child_ = x;
    }
    T_(x).parent_ = this->LinkSelf();
    return x;
  }
  // Detaches every child, last first; each keeps its own subtree.
  virtual void DetachAllChildren() {
    if (!child_) return;
    Ptr c = child_->GetLast();
    while (c) c = c->Detach(false);
  }
  // Takes the subtree apart depth first and from the back, then detaches
  // this node; returns what Detach returns.
  virtual Ptr DetachSubtree(bool returnNext) {
    Ptr keep = this->LinkSelf();
    if (child_) {
      Ptr c = child_->GetLast();
      while (c) c = c->DetachSubtree(false);
    }
    return Detach(returnNext);
  }
  virtual std::uint64_t GetChildCount() const {
    std::uint64_t c = 0;
    for (const List* n = child_.get(); n; n = n->next_.get()) ++c;
    return c;
  }
  // Children plus grandchildren; deeper levels are not counted.
  virtual std::uint64_t GetChildAndGrandchildCount() const {
    std::uint64_t c = 0;
    for (Ptr n = child_; n; n = L(n).next_) c += 1 + n->GetChildCount();
    return c;
  }
  // x is met walking up from this node's parent; a node is not its own
  // descendant.
  virtual bool IsDescendantOf(const Ptr& x) const {
    if (!x) return false;
    for (Ptr p = parent_.lock(); p; p = T_(p).parent_.lock()) {
      if (p == x) return true;
    }
    return false;
  }
  virtual bool IsAncestorOf(const Ptr& x) const {
    if (!x) return false;
    Ptr self = this->LinkSelf();
    return self && x->IsDescendantOf(self);
  }
  // x lies strictly below the head of this node's top-level list.
  virtual bool IsInSameTree(const Ptr& x) const {
    Ptr root = GetRoot();
    return root && root->IsAncestorOf(x);
  }

  // The subtree goes before the successor, released in a loop (see the
  // list destructor).
  ~IncludeSmartLinkTree() override {
    Ptr child = std::move(child_);
    parent_.reset();
    Ptr next = this->LinkTakeForLinkRelease();
    List::LinkRelease(std::move(child), std::move(next));
  }

  // Walking children of a tag: the first child without a virtual call.
  Ptr FirstChild() const noexcept { return child_; }

 private:
  static List& L(const Ptr& p) noexcept { return *p; }
  static IncludeSmartLinkTree& T_(const Ptr& p) noexcept { return *p; }

  std::weak_ptr<T> parent_;
  Ptr child_;
};

}  // namespace VTR::Core
