// Cloning components and subtrees, and re-linking special children.
#include <gtest/gtest.h>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Label.h"

using namespace VTR::GUC;
using namespace guc_test;

TEST(ComponentClone, CloneMovesByTheOffsetAndSendsOneMove) {
  std::vector<Call> log;
  auto root = MakeRoot();
  auto parent = Make<Probe>(root, PointF(0, 0), PointF(100, 100), &log);
  // A result of 0 ends the climb at the probe that returns it. Parent, source and copy are all
  // expected to write to one log, so a move that climbed on from the copy would add a second entry
  // and break the count of one below.
  parent->result = 0;
  auto source = Make<Probe>(parent, PointF(10, 10), PointF(20, 10), &log);
  source->result = 0;
  source->SetUserID("src");
  source->SetHintText(L"hint");
  // The source gets a set of its own while the parent keeps the default, so comparing the two
  // pointers after the clone shows whether the source's set was carried over.
  source->SetColorBG(std::make_shared<DrawColorSet>(DrawColorSet::MakeRaisedStyle(1.0f)));
  // Drops whatever the setup logged, so the count below covers Clone alone.
  log.clear();
  ComponentPtr copy = source->Clone(parent, PointF(5, 5));
  ASSERT_TRUE(copy);
  EXPECT_NE(dynamic_cast<Probe*>(copy.get()), nullptr);
  // The source spans (10,10)-(30,20). Adding the offset (5,5) to both corners gives
  // (15,15)-(35,25), so the size of 20 by 10 is kept.
  EXPECT_EQ(copy->GetRect(), RectF(15, 15, 35, 25));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].what, "moved");
  EXPECT_EQ(log[0].on, copy.get());
  EXPECT_NE(copy->GetId(), source->GetId());
  EXPECT_EQ(copy->GetUserID(), "src");
  EXPECT_EQ(copy->GetHintText().Str(), L"hint");
  EXPECT_EQ(copy->GetColorBGRef(), parent->GetColorBGRef());  // the class default, not the source's
  EXPECT_EQ(parent->GetFirstChild()->GetLast(), copy);
  EXPECT_EQ(copy->GetRelative(2), parent);
}

TEST(ComponentClone, AnEmptyParentMeansTheSourcesParent) {
  auto root = MakeRoot();
  auto parent = Make<Container>(root, PointF(0, 0), PointF(100, 100));
  auto source = Make<Container>(parent, PointF(1, 1), PointF(2, 2));
  // A sibling behind the source makes the position check meaningful: a copy inserted right after
  // the source would have this one as its next, while a copy appended to the list has none.
  Make<Container>(parent, PointF(1, 1), PointF(2, 2));
  ComponentPtr copy = source->Clone(nullptr, PointF(0, 0));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetParent(), parent);
  EXPECT_EQ(copy->GetNext(), nullptr);
  EXPECT_EQ(copy->GetRect(), source->GetRect());
}

TEST(ComponentClone, AContainerClonesItsChildrenInOrder) {
  auto root = MakeRoot();
  auto box = Make<Container>(root, PointF(10, 10), PointF(100, 100));
  const char* names[] = {"one", "two", "three"};
  for (int i = 0; i < 3; ++i) {
    auto c = Make<Label>(box, PointF(static_cast<float>(i * 10), 5), PointF(8, 8), L"x");
    c->SetUserID(names[i]);
    // A grandchild under each label, with an id such as "one.child", shows that cloning goes
    // deeper than the direct children.
    Make<Container>(c, PointF(1, 1), PointF(1, 1))->SetUserID(std::string(names[i]) + ".child");
  }
  auto other = Make<Container>(root, PointF(0, 0), PointF(1, 1));
  ComponentPtr copy = box->Clone(other, PointF(0, 0));
  ASSERT_TRUE(copy);
  EXPECT_EQ(box->GetChildCount(), 3u);
  ASSERT_EQ(copy->GetChildCount(), 3u);
  int i = 0;
  // The count of three was asserted first, so i stays within names. The stored positions are
  // expected unchanged at x = 0, 10 and 20, because they are relative to the parent.
  for (ComponentPtr c = copy->GetFirstChild(); c; c = c->GetNext(), ++i) {
    EXPECT_EQ(c->GetUserID(), names[i]);
    EXPECT_EQ(c->GetPosition(), PointF(static_cast<float>(i * 10), 5));
    EXPECT_NE(dynamic_cast<Label*>(c.get()), nullptr);
    EXPECT_EQ(c->GetRelative(2), copy);
    ASSERT_EQ(c->GetChildCount(), 1u);
    EXPECT_EQ(c->GetFirstChild()->GetUserID(), std::string(names[i]) + ".child");
  }
  // Copies were found again by user id inside the copy only.
  EXPECT_EQ(Component::FindCopiedChild<Label>(*copy, box->GetFirstChild()), copy->GetFirstChild());
  EXPECT_EQ(Component::FindCopiedChild<Layer>(*copy, box->GetFirstChild()), nullptr);  // wrong type
  EXPECT_EQ(Component::FindCopiedChild<Label>(*copy, nullptr), nullptr);
}

TEST(ComponentClone, LayersReLinkTheirSpecialChildren) {
  auto root = MakeRoot();
  auto master = Make<MasterLayer>(root);
  // Although created on the MasterLayer, this child lands in the content container. That is why
  // the master keeps two direct children and the container ends up with its inner layer plus this
  // one.
  Make<Container>(master, PointF(3, 3), PointF(4, 4))->SetUserID("view");
  ComponentPtr copy = master->Clone(root, PointF(0, 0));
  auto m = std::dynamic_pointer_cast<MasterLayer>(copy);
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->GetContentContainer() && m->GetOverlay());
  EXPECT_NE(m->GetContentContainer(), master->GetContentContainer());
  EXPECT_EQ(m->GetFirstChild(), m->GetContentContainer());
  EXPECT_EQ(m->GetContentContainer()->GetNext(), m->GetOverlay());
  // Two and no more: a clone that kept freshly built special children next to the copied ones
  // would show a higher count here.
  EXPECT_EQ(m->GetChildCount(), 2u);
  // Fresh ids: the copy's special children no longer share the source's.
  EXPECT_NE(m->GetContentContainer()->GetUserID(), master->GetContentContainer()->GetUserID());
  EXPECT_NE(m->GetOverlay()->GetUserID(), master->GetOverlay()->GetUserID());
  EXPECT_TRUE(m->GetContentContainer()->GetInnerLayer());
  EXPECT_TRUE(m->GetContentContainer()->SearchUserID("view"));
  EXPECT_EQ(master->GetContentContainer()->GetChildCount(), 2u);  // inner layer and view
}
