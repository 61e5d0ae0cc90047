// Geometry setters with the events they send, hit testing, relations,
// raising, visibility and the layer skeleton.
#include <gtest/gtest.h>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_State.h"

using namespace VTR::GUC;
using namespace guc_test;

TEST(ComponentGeometry, SettersChangeTheRectAndSendTheirEvents) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*act)(Probe&);
    bool result;
    RectF rect;
    const char* events;
  };
  // Each case starts from a fresh probe at (10,10)-(30,30). The mask picks which edges SetRect
  // takes over: 4 takes the right edge (30 becomes 50), 1 the left and 15 all four. Moving the
  // left edge alone from 10 to 5 also widens the probe from 20 to 25, so that case sends both
  // events. In the second size case both sides differ by 0.005, which is under the threshold and
  // changes nothing.
  const Case cases[] = {
      {"size keeps a negative width", [](Probe& p) { p.SetSize(PointF(-1, 30)); }, true, RectF(10, 10, 30, 40),
       "resize"},
      {"size below 0.01", [](Probe& p) { p.SetSize(PointF(20.005f, 19.995f)); }, false, RectF(10, 10, 30, 30), ""},
      {"rect mask 4", [](Probe& p) { p.SetRect(RectF(0, 0, 50, 0), 4); }, true, RectF(10, 10, 50, 30), "resize"},
      {"rect mask 1", [](Probe& p) { p.SetRect(RectF(5, 0, 0, 0), 1); }, true, RectF(5, 10, 30, 30), "moved resize"},
      {"rect mask 15 same size", [](Probe& p) { p.SetRect(RectF(0, 0, 20, 20), 15); }, true, RectF(0, 0, 20, 20),
       "moved"},
      {"move by nothing", [](Probe& p) { p.MoveBy(PointF(0, 0)); }, false, RectF(10, 10, 30, 30), ""},
      {"move by", [](Probe& p) { p.MoveBy(PointF(1, -2)); }, true, RectF(11, 8, 31, 28), "moved"},
      {"same position", [](Probe& p) { p.SetPosition(PointF(10, 10)); }, false, RectF(10, 10, 30, 30), ""},
      {"position", [](Probe& p) { p.SetPosition(PointF(0, 5)); }, true, RectF(0, 5, 20, 25), "moved"},
  };
  for (const Case& c : cases) {
    std::vector<Call> log;
    auto root = MakeRoot();
    auto p = Make<Probe>(root, PointF(10, 10), PointF(20, 20), &log);
    p->result = 0;
    c.act(*p);
    std::string events;
    // Joins the names with single spaces in the order they arrived, so "moved resize" also fixes
    // that the move is sent first.
    for (const Call& e : log) events += (events.empty() ? "" : " ") + e.what;
    EXPECT_EQ(p->GetRect(), c.rect) << c.name;
    EXPECT_EQ(events, c.events) << c.name;
  }
  // The results themselves.
  auto root = MakeRoot();
  auto p = Make<Probe>(root, PointF(10, 10), PointF(20, 20), nullptr);
  EXPECT_FALSE(p->SetSize(PointF(20.005f, 20.005f)));
  // The width differs by 0.02, which is above the 0.01 threshold, so one changed side is enough to
  // count as a resize.
  EXPECT_TRUE(p->SetSize(PointF(20.02f, 20)));
  EXPECT_FALSE(p->MoveBy(PointF(0, 0)));
  EXPECT_FALSE(p->SetRect(p->GetRect(), 15));
}

TEST(ComponentGeometry, ConvertPointsFollowsTheOwnerChain) {
  auto root = MakeRoot();
  auto a = Make<Container>(root, PointF(10, 20), PointF(100, 100));
  auto b = Make<Container>(a, PointF(5, 5), PointF(10, 10));
  PointF p[2] = {PointF(0, 0), PointF(1, 2)};
  // A null target stands for the top of the owner chain. The origin of b lies at (10+5, 20+5) =
  // (15,25), so (1,2) becomes (16,27); the call with null as the source undoes this.
  ConvertPoints(b, nullptr, p, 2);
  EXPECT_EQ(p[0], PointF(15, 25));
  EXPECT_EQ(p[1], PointF(16, 27));
  ConvertPoints(nullptr, b, p, 2);
  EXPECT_EQ(p[0], PointF(0, 0));
  // Converts one point, which the previous call left at (0,0). Seen from b, which sits at (5,5)
  // inside a, the origin of a is (-5,-5).
  ConvertPoints(a, b, p, 1);
  EXPECT_EQ(p[0], PointF(-5, -5));
}

TEST(ComponentGeometry, HitTesting) {
  auto root = MakeRoot();
  auto master = Make<MasterLayer>(root);
  auto a = Make<Container>(master, PointF(10, 10), PointF(20, 20));  // (10,10)-(30,30)
  auto inner = Make<Container>(a, PointF(15, 15), PointF(20, 20));   // sticks out to (45,45)
  auto hidden = Make<Container>(master, PointF(100, 100), PointF(10, 10));
  Make<Container>(hidden, PointF(0, 0), PointF(5, 5));
  hidden->SetVisible(false);

  struct Case {
    float x, y;
    Component* hit;
    PointF local;
  };
  // Right and bottom edges count as inside: x = 30 still hits a, x = 31 does not. Inner starts at
  // (10+15, 10+15) = (25,25), so a hit at (30,30) is (5,5) in its own coordinates.
  const Case cases[] = {
      {10, 10, a.get(), PointF(0, 0)},        // top-left corner
      {30, 30, inner.get(), PointF(5, 5)},    // a's bottom-right edge, but inner lies on top
      {30, 12, a.get(), PointF(20, 2)},       // right edge
      {12, 30, a.get(), PointF(2, 20)},       // bottom edge
      {40, 40, inner.get(), PointF(15, 15)},  // outside a: a is not contained
      {31, 12, nullptr, PointF()},            // just outside
      {102, 102, nullptr, PointF()},          // a hidden subtree
      {0.5f, 0.5f, nullptr, PointF()},        // only layers here
  };
  for (const Case& c : cases) {
    // FindChildAt takes the point by reference and turns it into the hit component's local
    // coordinates, so it works on copies and the table keeps the original point.
    float x = c.x, y = c.y;
    ComponentPtr hit = root->FindChildAt(x, y);
    EXPECT_EQ(hit.get(), c.hit) << c.x << "," << c.y;
    if (c.hit) {
      EXPECT_EQ(PointF(x, y), c.local) << c.x << "," << c.y;
    }
  }
  // Once a is contained, its children can be hit only within its own rect. The point (40,40) lies
  // in inner but outside a and now finds nothing, while (28,28) lies in both and still reaches
  // inner.
  a->SetContained(true);
  float x = 40, y = 40;
  EXPECT_EQ(root->FindChildAt(x, y), nullptr);
  // Both coordinates are set anew because the call above was free to change them.
  x = 28, y = 28;
  EXPECT_EQ(root->FindChildAt(x, y), inner);
  // Layers never hit themselves.
  float lx = 0, ly = 0;
  EXPECT_FALSE(master->IsPointInside(lx, ly));
}

TEST(ComponentGeometry, RelationsUnderAMasterLayer) {
  auto root = MakeRoot();
  auto master = Make<MasterLayer>(root);
  auto main = master->GetContentContainer();
  auto overlay = master->GetOverlay();
  ASSERT_TRUE(main && overlay);
  EXPECT_EQ(master->GetFirstChild(), main);
  EXPECT_EQ(main->GetNext(), overlay);
  EXPECT_EQ(master->GetChildCount(), 2u);
  EXPECT_EQ(overlay->GetRelative(2), master);
  EXPECT_TRUE(main->IsHitTransparent() && overlay->IsHitTransparent());
  EXPECT_FALSE(root->IsHitTransparent());

  // Created on the MasterLayer, the child gets two different relations: the content container
  // becomes its tree parent (1) and the MasterLayer its owner (2).
  auto c = Make<Container>(master, PointF(0, 0), PointF(5, 5));
  EXPECT_EQ(c->GetRelative(1), main);
  EXPECT_EQ(c->GetRelative(2), master);
  // The value 3 asks for both relations at once, which has no single answer, so GetRelative
  // returns null. CollectRelatives accepts the same value and returns both.
  EXPECT_EQ(c->GetRelative(3), nullptr);
  EXPECT_EQ(c->GetMasterLayer(), master);
  EXPECT_EQ(root->GetMasterLayer(), nullptr);
  std::vector<ComponentPtr> rel;
  EXPECT_EQ(c->CollectRelatives(3, rel), 2);
  EXPECT_EQ(rel[0], master);  // the owner first
  EXPECT_EQ(rel[1], main);
  // Mode 1 climbs by tree parents, from c through main and master to the root. Mode 2 climbs by
  // owners, from c straight to master, so main is not found that way. The component itself counts
  // as a match.
  EXPECT_TRUE(c->IsSelfOrAncestor(root, 1));
  EXPECT_TRUE(c->IsSelfOrAncestor(c, 2));
  EXPECT_FALSE(c->IsSelfOrAncestor(main, 2));

  // The MasterLayer's size is its main area's; its own rect stays.
  EXPECT_TRUE(master->SetSize(PointF(320, 240)));
  EXPECT_EQ(master->GetSize(), PointF(320, 240));
  EXPECT_EQ(main->GetSize(), PointF(320, 240));
  // GetSize and GetRect disagree here by design of the layer: the size is answered by the content
  // container, while the rect is still the initial 1 by 1. Code that needs the visible size must
  // not derive it from the rect.
  EXPECT_EQ(master->GetRect(), RectF(0, 0, 1, 1));
}

TEST(ComponentGeometry, RaisingStopsBelowALaterLayerSibling) {
  auto root = MakeRoot();
  auto master = Make<MasterLayer>(root);
  auto main = master->GetContentContainer();
  auto a = Make<Container>(master, PointF(0, 0), PointF(5, 5));
  auto b = Make<Container>(master, PointF(0, 0), PointF(5, 5));
  auto layer = Make<Layer>(main);
  auto c = Make<Container>(master, PointF(0, 0), PointF(5, 5));
  // main: inner, a, b, layer, c
  a->BringToFront(false);
  // The order changes from inner, a, b, layer, c to inner, b, a, layer, c. The raised component
  // passes b but stops in front of the layer.
  EXPECT_EQ(layer->GetPrev(), a);
  EXPECT_EQ(b->GetNext(), a);
  // The main area stays below the overlay, the layers stay put.
  EXPECT_EQ(main->GetNext(), master->GetOverlay());
  // No layer follows c, so nothing holds it back and it stays at the end of the list.
  c->BringToFront(false);
  EXPECT_EQ(c->GetNext(), nullptr);
  layer->BringToFront(false);
  EXPECT_EQ(layer->GetNext(), c);

  // SetVisible raises and redraws even when hiding.
  b->BringToFront(false);
  // Raising b put it above a again, so the next call has something to reorder. The dirty flags are
  // cleared so that only the SetVisible call can set them for the checks below.
  a->ClearDirty();
  main->ClearDirty();
  a->SetVisible(false);
  EXPECT_EQ(layer->GetPrev(), a);
  EXPECT_TRUE(a->IsDirty());
  EXPECT_TRUE(main->IsDirty());
}

TEST(ComponentGeometry, RedrawMarksTheChainUpToTheRoot) {
  auto root = MakeRoot();
  auto a = Make<Container>(root, PointF(0, 0), PointF(5, 5));
  auto b = Make<Container>(a, PointF(0, 0), PointF(5, 5));
  auto other = Make<Container>(root, PointF(0, 0), PointF(5, 5));
  // New components start dirty, so all flags must be cleared first or the checks would pass
  // without any redraw.
  for (const ComponentPtr& c : std::vector<ComponentPtr>{root, a, b, other}) c->ClearDirty();
  b->Redraw();
  EXPECT_TRUE(b->IsDirty() && a->IsDirty() && root->IsDirty());
  // A sibling is not on the path from b to the root and stays clean.
  EXPECT_FALSE(other->IsDirty());
  other->RedrawAll();
  EXPECT_TRUE(other->IsDirty());
}

TEST(ComponentGeometry, ContainerExtentAndEnable) {
  auto root = MakeRoot();
  auto box = Make<Container>(root, PointF(0, 0), PointF(5, 5));
  auto child = Make<Container>(box, PointF(10, 20), PointF(30, 5));
  child->SetVisible(false);
  EXPECT_EQ(box->GetExtent(false), PointF(0, 0));
  // Passing true includes hidden children: (10+30, 20+5) = (40,25). With false the hidden child is
  // skipped and nothing is left to measure.
  EXPECT_EQ(box->GetExtent(true), PointF(40, 25));
  box->SetDrawFrame(true);
  // With the frame switched on, the frame width of 2 is added even though no visible child
  // contributes.
  EXPECT_EQ(box->GetExtent(false), PointF(2, 2));
  child->SetVisible(true);
  auto layer = Make<Layer>(box);
  Make<Container>(layer, PointF(50, 1), PointF(10, 10));
  // The layer's child reaches (60,11) and the other child (40,25). The larger value per axis is
  // (60,25), and the frame width of 2 makes it (62,27).
  EXPECT_EQ(box->GetExtent(false), PointF(62, 27));  // the layer counts with its own extent
  auto excluded = Make<Container>(box, PointF(500, 500), PointF(1, 1));
  excluded->SetExcludeFromExtent(true);
  EXPECT_TRUE(box->FitToContent(PointF(1, 1), false));
  // The excluded child at (500,500) has no effect: the extent is still (62,27), and the margin of
  // (1,1) is added on top.
  EXPECT_EQ(box->GetSize(), PointF(63, 28));

  auto grandchild = Make<Container>(child, PointF(0, 0), PointF(1, 1));
  // Disabled on its own before the box is. Enabling the box afterwards turns it on as well, so
  // SetEnable overwrites the state of the whole subtree and does not restore earlier settings.
  grandchild->SetEnable(false);
  box->SetEnable(false);
  EXPECT_FALSE(child->IsEnabled() || grandchild->IsEnabled() || layer->IsEnabled());
  box->SetEnable(true);
  EXPECT_TRUE(child->IsEnabled() && grandchild->IsEnabled() && layer->IsEnabled());
}

TEST(ComponentGeometry, SearchUserIdStaysInTheSubtree) {
  auto root = MakeRoot();
  auto a = Make<Container>(root, PointF(0, 0), PointF(5, 5));
  auto a1 = Make<Container>(a, PointF(0, 0), PointF(5, 5));
  auto a2 = Make<Container>(a1, PointF(0, 0), PointF(5, 5));
  auto b = Make<Container>(root, PointF(0, 0), PointF(5, 5));
  a2->SetUserID("x");
  b->SetUserID("y");
  EXPECT_EQ(a->SearchUserID("x"), a2);
  // The id exists in the tree, but on a sibling of a, so a search that starts at a must not find
  // it.
  EXPECT_EQ(a->SearchUserID("y"), nullptr);
  EXPECT_EQ(root->SearchUserID("y"), b);
  EXPECT_EQ(a->FindByUserID(a2), a2);
  EXPECT_EQ(a->FindByUserID(nullptr), nullptr);
  // Now a and its grandchild a2 share the id "x", which makes the search order visible.
  a->SetUserID("x");
  EXPECT_EQ(a->SearchUserID("x"), a);  // this component first
}
