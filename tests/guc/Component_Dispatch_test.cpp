// How events climb by their results, the enabled check, handlers that
// detach their own component, broadcasts, the own reactions and the focus.
#include <gtest/gtest.h>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_EditBase.h"
#include "guc/VTR_GUC_State.h"

using namespace VTR::GUC;
using namespace guc_test;

namespace {

// Three probes: A under B (tree parent), owned by C unless the case says B.
struct Chain {
  std::vector<Call> log;
  std::shared_ptr<Layer> root = MakeRoot();
  std::shared_ptr<Probe> c = Make<Probe>(root, PointF(0, 0), PointF(100, 100), &log);
  std::shared_ptr<Probe> b = Make<Probe>(c, PointF(0, 0), PointF(50, 50), &log);
  std::shared_ptr<Probe> a = Make<Probe>(b, PointF(5, 5), PointF(10, 10), &log);
  std::string Trace() const { return guc_test::Trace(log, {a.get(), b.get(), c.get()}); }
};

}  // namespace

TEST(ComponentDispatch, ResultsClimbAsTabled) {
  struct Case {
    EventResult a;
    bool ownerIsParent;
    const char* trace;
  };
  const Case cases[] = {
      {0, false, "up:A<A"},
      {1, false, "up:A<A up:B<A up:C<A"},         // parent only (B passes on to C)
      {2, false, "up:A<A up:C<A"},                // owner only
      {3, false, "up:A<A up:C<A up:B<A up:C<A"},  // owner's chain first, then the parent's
      {3, true, "up:A<A up:B<A up:C<A"},          // owner = parent: once
      {2, true, "up:A<A up:B<A up:C<A"},
  };
  for (const Case& k : cases) {
    Chain t;
    if (!k.ownerIsParent) t.a->Attach(t.c, 2);
    t.a->result = k.a;
    t.b->result = 2;  // B climbs to C, its owner
    t.c->result = 0;
    int button = 0;
    EXPECT_TRUE(t.a->NotifyMouseUp(t.a, 1, 2, button));
    EXPECT_EQ(t.Trace(), k.trace) << k.a << " " << k.ownerIsParent;
  }
}

TEST(ComponentDispatch, SourceAndCoordinatesStayThoseOfTheFirstRecipient) {
  Chain t;
  t.c->result = 0;
  EXPECT_TRUE(t.a->NotifyMouseMove(t.a, 3, 4));
  ASSERT_EQ(t.log.size(), 3u);
  for (const Call& c : t.log) {
    EXPECT_EQ(c.source, t.a.get());
    EXPECT_EQ(c.x, 3);
    EXPECT_EQ(c.y, 4);
  }
}

TEST(ComponentDispatch, ADisabledRecipientSwallowsCheckedEventsOnly) {
  Chain t;
  t.b->SetEnable(false);
  t.a->SetEnable(true);  // B's SetEnable disabled A too; enable A alone again
  t.c->result = 0;
  int button = 0;
  EXPECT_TRUE(t.a->NotifyMouseDown(t.a, 0, 0, button));
  EXPECT_EQ(t.Trace(), "down:A<A");  // stopped at B: C never sees it
  t.log.clear();
  EXPECT_TRUE(t.a->NotifyResize(t.a));
  EXPECT_EQ(t.Trace(), "resize:A<A resize:B<A resize:C<A");
  t.log.clear();
  t.a->SetEnable(false);
  EXPECT_TRUE(t.a->NotifyKeyDown(t.a, 65));
  EXPECT_EQ(t.Trace(), "");
  EXPECT_TRUE(t.a->NotifyMove(t.a));
  EXPECT_EQ(t.Trace(), "moved:A<A moved:B<A moved:C<A");
}

namespace {
// Detaches itself (dropping the only owner) inside its own handler.
class SelfDetaching : public Probe {
 public:
  using Probe::Probe;
  EventResult OnMouseDown(const ComponentPtr& s, float x, float y, int& b) override {
    Detach(true);
    Probe::OnMouseDown(s, x, y, b);
    return 3;
  }
};
}  // namespace

TEST(ComponentDispatch, AHandlerThatDetachesItsComponentIsSafe) {
  std::vector<Call> log;
  auto root = MakeRoot();
  auto owner = Make<Probe>(root, PointF(0, 0), PointF(50, 50), &log);
  owner->result = 0;
  std::weak_ptr<SelfDetaching> weak;
  {
    auto menu = Make<SelfDetaching>(owner, PointF(0, 0), PointF(5, 5), &log);
    weak = menu;
    ComponentPtr source = menu;
    menu.reset();
    int button = 0;
    source->NotifyMouseDown(source, 1, 1, button);
    EXPECT_EQ(owner->GetChildCount(), 0u);
  }
  // The dispatcher held it while its handler ran and while it read the
  // owner for the climb; the owner still hears the press.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(Trace(log, {weak.lock().get(), owner.get()}).substr(0, 4), "down");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].on, owner.get());
}

TEST(ComponentDispatch, BroadcastClimbsOwnersUntilConsumed) {
  Chain t;
  t.a->Attach(t.c, 2);
  t.b->result = 2;
  t.c->result = 0;
  // Owner C consumes at once; parent B passes to its owner C.
  EXPECT_EQ(t.a->BroadcastMessage(t.a, 36866, 0, 0, 3), 2);
  EXPECT_EQ(t.Trace(), "message:C<A message:B<A message:C<A");
  t.log.clear();
  EXPECT_EQ(t.a->BroadcastMessage(t.a, 36866, 0, 0, 0), 0);
  EXPECT_EQ(t.Trace(), "");
  // Unconsumed to the top: ends at the (absent) frame window quietly.
  t.c->result = 2;
  EXPECT_EQ(t.a->BroadcastMessage(t.a, 36866, 0, 0, 2), 1);
  EXPECT_EQ(t.Trace(), "message:C<A");
  // NotifyMessage climbs by the event rules and reports true.
  t.log.clear();
  EXPECT_TRUE(t.a->NotifyMessage(t.a, 36870, 1, 0));
  EXPECT_EQ(t.Trace(), "message:A<A message:C<A");
}

TEST(ComponentDispatch, PressRaisesFocusesRedrawsAndClimbs) {
  std::vector<Call> log;
  auto root = MakeRoot();
  auto owner = Make<Probe>(root, PointF(0, 0), PointF(50, 50), &log);
  owner->result = 0;
  auto a = Make<Probe>(owner, PointF(0, 0), PointF(5, 5), &log);
  auto b = Make<Probe>(owner, PointF(0, 0), PointF(5, 5), &log);
  a->ClearDirty();
  int button = 0;
  a->NotifyMouseDown(a, 1, 1, button);
  EXPECT_EQ(b->GetNext(), a);
  EXPECT_EQ(Component::GetFocus(), a);
  EXPECT_TRUE(a->IsDirty());
  EXPECT_EQ(Trace(log, {a.get(), owner.get()}), "down:A<A down:B<A");
  // The owner's own reaction does not run for its child's event.
  EXPECT_EQ(Component::GetFocus(), a);
  Component::SetFocus(nullptr);
}

TEST(ComponentDispatch, HidingTheFocusedComponentDropsTheFocus) {
  std::vector<Call> log;
  auto root = MakeRoot();
  auto box = Make<Probe>(root, PointF(0, 0), PointF(50, 50), &log);
  auto inner = Make<Probe>(box, PointF(0, 0), PointF(5, 5), &log);
  auto other = Make<Probe>(root, PointF(0, 0), PointF(5, 5), &log);
  Component::SetFocus(inner);
  other->SetVisible(false);
  EXPECT_EQ(Component::GetFocus(), inner);
  log.clear();
  box->SetVisible(false);  // the whole subtree hears it, each as its own source
  EXPECT_EQ(Component::GetFocus(), nullptr);
  EXPECT_EQ(Trace(log, {box.get(), inner.get(), root.get()}), "hidden:A<A hidden:B<B hidden:A<B");
}

namespace {
class Editable : public Container, public EditBase {
 public:
  Editable(const ComponentPtr& parent) : Container(parent, PointF(0, 0), PointF(10, 10)) {}
  void Copy() override { log += "copy "; }
  void Paste() override { log += "paste "; }
  void DeleteSelection() override { log += "delete "; }
  std::string log;
};
}  // namespace

TEST(ComponentDispatch, FocusRedrawsEditControlsAndCutIsCopyThenDelete) {
  auto root = MakeRoot();
  auto edit = Make<Editable>(root);
  auto plain = Make<Container>(root, PointF(0, 0), PointF(10, 10));
  edit->ClearDirty();
  Component::SetFocus(edit);
  EXPECT_TRUE(edit->IsDirty());
  edit->ClearDirty();
  Component::SetFocus(plain);
  EXPECT_TRUE(edit->IsDirty());  // losing the focus redraws it too
  EXPECT_EQ(Component::GetFocus(), plain);
  edit->Cut();
  EXPECT_EQ(edit->log, "copy delete ");
  Component::SetFocus(nullptr);
  EXPECT_EQ(GetFocusedComponent(), nullptr);
}
