#include "core/VTR_Core_Factory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/VTR_Core_Mutex.h"
#include "core/VTR_Core_SmartLink.h"

using VTR::Core::Factory;
using VTR::Core::GetFactoryCreateCount;
using VTR::Core::zzz_::alloc_ex;

namespace {

// A small component in the toolkit's manner: made through the factory, it
// makes its own first owning pointer, links itself under its parent and
// leaves the parent's child list as the only owner.
struct Widget : VTR::Core::IncludeSmartLinkTree<Widget>, VTR::UseFactorySelfPointer, VTR::UseFactoryCallCreate {
  struct RootTag {};
  // The parentless root, made by shared construction.
  explicit Widget(RootTag) : name("root") {}

  Widget(const std::shared_ptr<Widget>& parent, std::string n) : name(std::move(n)) {
    CheckCount();
    Attach(parent);
  }
  Widget(const Widget& o) : IncludeSmartLinkTree(o), UseFactoryCallCreate(o), name(o.name + " copy") {
    CheckCount();
    Attach(o.GetParent());
  }
  VTR_DECLARE_GET_SELF(Widget)

  bool OnCreate() override {
    countInOnCreate = GetFactoryCreateCount();
    ++onCreateCalls;
    return true;
  }

  std::string name;
  int countInConstructor = 0;
  int countInOnCreate = 0;
  int onCreateCalls = 0;

 private:
  void CheckCount() {
    if (GetFactoryCreateCount() == 0) throw std::logic_error("made outside the factory");
    countInConstructor = GetFactoryCreateCount();
  }
  void Attach(const std::shared_ptr<Widget>& parent) {
    std::shared_ptr<Widget> self(this);
    SetThis(self);
    parent->AddChild(self);
  }
};
using WidgetPtr = std::shared_ptr<Widget>;

WidgetPtr MakeRoot() {
  auto root = std::allocate_shared<Widget>(alloc_ex<Widget, Factory<Widget>>(), Widget::RootTag{});
  root->SetThis(root);
  return root;
}

// A form that builds three children in its constructor and one more in its
// OnCreate.
struct Form : Widget {
  Form(const WidgetPtr& parent, std::string n) : Widget(parent, std::move(n)) {
    for (int i = 0; i < 3; ++i) {
      WidgetPtr child = Factory<Widget>::Create(GetSelf(), "part" + std::to_string(i));
      innerCounts.push_back(child->countInConstructor);
      countsAfterInner.push_back(GetFactoryCreateCount());
    }
  }
  VTR_DECLARE_GET_SELF(Form)
  bool OnCreate() override {
    Widget::OnCreate();
    WidgetPtr extra = Factory<Widget>::Create(GetSelf(), "extra");
    innerCounts.push_back(extra->countInConstructor);
    return true;
  }
  std::vector<int> innerCounts;
  std::vector<int> countsAfterInner;
};

enum class FussMode { kRefuse, kThrowInConstructor, kThrowInOnCreate };

// Throws before anything is linked, as a component's own checks do.
struct ConstructionCheck {
  explicit ConstructionCheck(FussMode m) {
    if (m == FussMode::kThrowInConstructor) throw std::runtime_error("constructor");
  }
};

// Refuses in OnCreate or throws from one of its steps, as asked.
struct Fussy : ConstructionCheck, Widget {
  using Mode = FussMode;
  static constexpr Mode kRefuse = Mode::kRefuse;
  static constexpr Mode kThrowInConstructor = Mode::kThrowInConstructor;
  static constexpr Mode kThrowInOnCreate = Mode::kThrowInOnCreate;
  Fussy(const WidgetPtr& parent, Mode m) : ConstructionCheck(m), Widget(parent, "fussy"), mode(m) {}
  VTR_DECLARE_GET_SELF(Fussy)
  bool OnCreate() override {
    if (mode == kThrowInOnCreate) throw std::runtime_error("hook");
    return mode != kRefuse;
  }
  Mode mode;
};

// A plain class: no self link, no hook.
struct Plain {
  static inline int alive = 0;
  Plain(int& counter, std::unique_ptr<int> payload, int extra = 7) : value(*payload + extra) {
    ++counter;  // the lvalue arrives as a reference
    ++alive;
  }
  Plain(const Plain& o) : value(o.value) { ++alive; }
  ~Plain() { --alive; }
  int value;
};

// Allocation of the object itself fails.
struct NoMemory {
  static void* operator new(std::size_t) { throw std::bad_alloc(); }
  static void operator delete(void* p) { ::operator delete(p); }
};

}  // namespace

TEST(FactoryTest, ComponentIsOwnedByItsParent) {
  WidgetPtr root = MakeRoot();
  ASSERT_EQ(GetFactoryCreateCount(), 0);
  std::weak_ptr<Widget> watch;
  {
    WidgetPtr w = Factory<Widget>::Create(root, "button");
    ASSERT_NE(w, nullptr);
    watch = w;
    EXPECT_EQ(GetFactoryCreateCount(), 0);
    EXPECT_EQ(w->countInConstructor, 1);
    EXPECT_EQ(w->countInOnCreate, 1);
    EXPECT_EQ(w->onCreateCalls, 1);
    EXPECT_EQ(root->GetFirstChild(), w);
    EXPECT_EQ(w->GetSelf(), w);   // one control block for all owners
    EXPECT_EQ(w.use_count(), 2);  // the child link and w
  }
  EXPECT_FALSE(watch.expired());  // the parent still owns it
  root->DetachAllChildren();
  EXPECT_TRUE(watch.expired());
}

TEST(FactoryTest, NestedCreationsRaiseTheCount) {
  WidgetPtr root = MakeRoot();
  std::shared_ptr<Form> form = Factory<Form>::Create(root, "form");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->countInConstructor, 1);
  EXPECT_EQ(form->innerCounts, (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(form->countsAfterInner, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(form->countInOnCreate, 1);
  EXPECT_EQ(form->GetChildCount(), 4u);
  EXPECT_EQ(form->GetFirstChild()->name, "part0");
  EXPECT_EQ(form->GetLast(), form);
  EXPECT_EQ(GetFactoryCreateCount(), 0);
}

TEST(FactoryTest, DirectConstructionOutsideTheFactoryThrows) {
  WidgetPtr root = MakeRoot();
  EXPECT_THROW(Widget(root, "stray"), std::logic_error);
  EXPECT_EQ(root->GetChildCount(), 0u);
}

TEST(FactoryTest, CountRestoredOnRefusalAndThrow) {
  struct Case {
    const char* name;
    Fussy::Mode mode;
    bool throws;
    std::uint64_t childrenLeft;  // a refused component stays with its parent
  };
  const Case cases[] = {
      {"refused by the hook", Fussy::kRefuse, false, 1},
      {"constructor throws", Fussy::kThrowInConstructor, true, 0},
      {"hook throws", Fussy::kThrowInOnCreate, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetPtr root = MakeRoot();
    const int before = GetFactoryCreateCount();
    std::shared_ptr<Fussy> result;
    if (c.throws) {
      EXPECT_THROW(result = Factory<Fussy>::Create(root, c.mode), std::runtime_error);
    } else {
      result = Factory<Fussy>::Create(root, c.mode);
    }
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(GetFactoryCreateCount(), before);
    EXPECT_EQ(root->GetChildCount(), c.childrenLeft);
  }
  // Nested inside another creation the count goes back to the outer value.
  {
    VTR::Core::zzz_::CreateCountScope outer;
    EXPECT_THROW(Factory<NoMemory>::Create(), std::bad_alloc);
    EXPECT_EQ(GetFactoryCreateCount(), 1);
  }
  EXPECT_EQ(GetFactoryCreateCount(), 0);
}

TEST(FactoryTest, CopyGoesUnderTheSourcesParent) {
  WidgetPtr root = MakeRoot();
  WidgetPtr group = Factory<Widget>::Create(root, "group");
  WidgetPtr label = Factory<Widget>::Create(group, "label");
  WidgetPtr copy = Factory<Widget>::CreateCopy(*label);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "label copy");
  EXPECT_EQ(copy->GetParent(), group);
  EXPECT_EQ(copy->countInConstructor, 1);
  EXPECT_EQ(copy->onCreateCalls, 1);
  EXPECT_EQ(label->name, "label");
  EXPECT_EQ(label->GetNext(), copy);
  EXPECT_EQ(group->GetChildCount(), 2u);
  EXPECT_EQ(GetFactoryCreateCount(), 0);
}

TEST(FactoryTest, PlainClassIsWrappedAndOwnedByTheResult) {
  int counter = 0;
  {
    std::shared_ptr<Plain> p = Factory<Plain>::Create(counter, std::make_unique<int>(5));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(p->value, 12);  // the default for the left-out parameter
    EXPECT_EQ(p.use_count(), 1);
    EXPECT_TRUE(Factory<Plain>::CallCreate(p));
    std::shared_ptr<Plain> q = Factory<Plain>::CreateCopy(*p);
    EXPECT_EQ(q->value, 12);
    EXPECT_EQ(Plain::alive, 2);
    q.reset();
    EXPECT_EQ(Plain::alive, 1);
  }
  EXPECT_EQ(Plain::alive, 0);
}

namespace {
// A marked class whose constructor never sets its link.
struct Unlinked : VTR::Core::IncludeSmartLink<Unlinked>, VTR::UseFactorySelfPointer {
  VTR_DECLARE_GET_SELF(Unlinked)
  static inline std::unique_ptr<Unlinked> keeper;
  Unlinked() { keeper.reset(this); }  // owned elsewhere
};
}  // namespace

TEST(FactoryTest, MissingSelfLinkIsARefusal) {
  EXPECT_EQ(Factory<Unlinked>::Create(), nullptr);
  EXPECT_EQ(GetFactoryCreateCount(), 0);
  EXPECT_NE(Unlinked::keeper, nullptr);
  Unlinked::keeper.reset();
}

TEST(FactoryTest, SharedConstructionBypassesCountAndHook) {
  WidgetPtr root = MakeRoot();
  EXPECT_EQ(root->countInConstructor, 0);
  EXPECT_EQ(root->onCreateCalls, 0);
  EXPECT_EQ(GetFactoryCreateCount(), 0);

  int counter = 0;
  auto plain = std::allocate_shared<Plain>(alloc_ex<Plain, Factory<Plain>>(), counter, std::make_unique<int>(1), 1);
  EXPECT_EQ(plain->value, 2);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(GetFactoryCreateCount(), 0);
}

TEST(AllocExTest, ElementStorage) {
  alloc_ex<std::uint64_t, Factory<std::uint64_t>> a;
  std::uint64_t* p = a.allocate(1000);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 1000; ++i) p[i] = i;
  EXPECT_EQ(p[999], 999u);
  a.deallocate(p, 1000);

  // A count whose byte size does not fit is refused, not wrapped around.
  EXPECT_THROW(a.allocate(a.max_size() + 1), std::bad_alloc);
  EXPECT_THROW(a.allocate(std::size_t(-1)), std::bad_alloc);

  // Containers can use it directly.
  std::vector<std::string, alloc_ex<std::string, Factory<std::string>>> v;
  for (int i = 0; i < 100; ++i) v.push_back(std::to_string(i));
  EXPECT_EQ(v[42], "42");
}

TEST(AllocExTest, AllocationNeverTakesTheGuard) {
  VTR::Core::ThreadMutex<std::mutex>* guard = VTR::Core::zzz_::GetAllocMutex();
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(guard, VTR::Core::zzz_::GetAllocMutex());
  // With the guard held elsewhere, allocation from another thread still
  // goes through.
  guard->Lock(-1);
  auto done = std::async(std::launch::async, [] {
    alloc_ex<int, Factory<int>> a;
    int* p = a.allocate(16);
    a.deallocate(p, 16);
    auto shared = std::allocate_shared<int>(a, 5);
    return *shared;
  });
  const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  guard->Unlock();
  EXPECT_TRUE(finished);
  EXPECT_EQ(done.get(), 5);
  // And it is left free.
  EXPECT_TRUE(guard->TryLock());
  guard->Unlock();
}
