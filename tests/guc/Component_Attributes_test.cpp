// Saving attributes to Tags and reading them back, including damaged values.
#include <gtest/gtest.h>

#include <cmath>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_ColorSet.h"

using namespace VTR::GUC;
using namespace guc_test;
using VTR::Core::zzz::Tag;

namespace {

// Lists the names of the direct children in sibling order, so a comparison checks both which keys
// were written and their sequence.
std::vector<std::string> Keys(const Tag& tag) {
  std::vector<std::string> keys;
  for (Tag::Ptr c = tag.GetFirstChild(); c; c = c->GetNext()) keys.push_back(c->GetName());
  return keys;
}

// Keeps the tags handed to LoadCustomTag.
class Custom : public Probe {
 public:
  using Probe::Probe;
  void LoadCustomTag(const Tag& child) override { custom.push_back(child.GetName()); }
  std::vector<std::string> custom;
};

// Compares every channel of every corner in all rows, allowing 1e-6 for the rounding that the text
// form brings.
bool Near(const DrawColorSet& a, const DrawColorSet& b) {
  for (int r = 0; r < DrawColorSet::kRows; ++r)
    for (int corner = 0; corner < 4; ++corner)
      for (int ch = 0; ch < 4; ++ch)
        if (std::fabs(a[r][corner][ch] - b[r][corner][ch]) > 1e-6f) return false;
  return true;
}

// Moves the children of the single parsed tag under a fresh Component tag, so the outer name in a
// test's text does not matter. If nothing was parsed, at(0) throws, because the EXPECT above it
// does not stop the function.
Tag Parsed(const std::string& text) {
  std::vector<Tag::Ptr> tags = Tag::Parse(text);
  EXPECT_EQ(tags.size(), 1u) << text;
  Tag t("Component");
  for (Tag::Ptr c = tags.at(0)->GetFirstChild(); c;) {
    // The next sibling is fetched before AddChild, since c then belongs to t and its sibling link
    // can no longer be relied on to walk the old list.
    Tag::Ptr next = c->GetNext();
    t.AddChild(c);
    c = next;
  }
  return t;
}

}  // namespace

TEST(ComponentAttributes, SaveWritesTheSelectedKeysInTheirOrder) {
  auto root = MakeRoot();
  auto c = Make<Probe>(root, PointF(1, 2), PointF(3, 4), nullptr);
  Tag some("Component");
  // The mask picks the attributes: 0x2 is Rect and 0x8 is IsVisible. The keys come out in the
  // saving order.
  c->SaveToTag(some, 0x2 | 0x8);
  EXPECT_EQ(Keys(some), (std::vector<std::string>{"Rect", "IsVisible"}));
  Tag all("Component");
  c->SaveToTag(all, 0xFFFFFFFF);
  EXPECT_EQ(Keys(all), (std::vector<std::string>{"UserID", "Rect", "FrameWidth", "IsVisible", "IsEnable", "ColorBG",
                                                 "ColorText", "ColorFrame"}));
  Tag none("Component");
  // Bit 0x20 alone writes no key for a Probe.
  c->SaveToTag(none, 0x20);
  EXPECT_TRUE(Keys(none).empty());
}

TEST(ComponentAttributes, EveryAttributeRoundTripsThroughText) {
  auto root = MakeRoot();
  auto a = Make<Probe>(root, PointF(1.5f, 2), PointF(30, 40), nullptr);
  a->SetUserID("my window");
  a->SetFrameWidth(3.25f);
  a->SetEnable(false);
  a->SetVisible(false);
  auto bg = std::make_shared<DrawColorSet>(DrawColorSet::MakeRaisedStyle(1.0f));
  auto text = std::make_shared<DrawColorSet>(DrawColorSet::MakeTextStyle(1.0f));
  auto frame = std::make_shared<DrawColorSet>(DrawColorSet::MakeFrameStyle(1.0f));
  a->SetColorBG(bg);
  a->SetColorText(text);
  a->SetColorFrame(frame);
  Tag saved("Component");
  a->SaveToTag(saved, 0xFFFFFFFF);

  // The target starts with another position and size, and with the flags at their defaults, so the
  // values checked below have to come from the tag.
  auto b = Make<Probe>(root, PointF(0, 0), PointF(1, 1), nullptr);
  // Sets of its own, so that loading does not touch the shared defaults.
  b->SetColorBG(std::make_shared<DrawColorSet>());
  b->SetColorText(std::make_shared<DrawColorSet>());
  b->SetColorFrame(std::make_shared<DrawColorSet>());
  b->LoadFromTag(Parsed(saved.ToString()), 0xFFFFFFFF);
  EXPECT_EQ(b->GetUserID(), "my window");
  // Rect holds edges, not a size: x 1.5 + 30 = 31.5 and y 2 + 40 = 42.
  EXPECT_EQ(b->GetRect(), RectF(1.5f, 2, 31.5f, 42));
  EXPECT_EQ(b->GetFrameWidth(), 3.25f);
  EXPECT_FALSE(b->IsVisible());
  EXPECT_FALSE(b->IsEnabled());
  // Values are written with six decimals.
  EXPECT_TRUE(Near(*b->GetColorBGRef(), *bg));
  EXPECT_TRUE(Near(*b->GetColorTextRef(), *text));
  EXPECT_TRUE(Near(*b->GetColorFrameRef(), *frame));
}

TEST(ComponentAttributes, LoadingRules) {
  std::vector<Call> log;
  auto root = MakeRoot();
  auto c = Make<Custom>(root, PointF(0, 0), PointF(5, 5), &log);
  c->result = 0;

  // Rect: the own OnResize once, no OnMove.
  c->LoadFromTag(Parsed("C{ Rect{ 10, 20, 110, 70 } }"), 0x2);
  EXPECT_EQ(c->GetRect(), RectF(10, 20, 110, 70));
  // The size follows from the loaded edges: 110 - 10 = 100 and 70 - 20 = 50.
  EXPECT_EQ(c->GetSize(), PointF(100, 50));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].what, "resize");

  // Only the exact "true" counts.
  c->LoadFromTag(Parsed("C{ IsVisible{ TRUE } }"), 0x8);
  // Any other spelling is read as false and does not leave the flag as it was, so TRUE hides the
  // component.
  EXPECT_FALSE(c->IsVisible());
  c->LoadFromTag(Parsed("C{ IsVisible{ true } IsEnable{ false } }"), 0xFF);
  EXPECT_TRUE(c->IsVisible());
  EXPECT_FALSE(c->IsEnabled());

  // A known key whose bit is clear, and an unknown key, go to LoadCustomTag.
  c->LoadFromTag(Parsed("C{ UserID{ \"x y\" } DisposeForm{ 1 } }"), 0x2);
  // UserID needs bit 0x1, which the mask 0x2 lacks, so it lands here beside the unknown key, in
  // the order of the tags.
  EXPECT_EQ(c->custom, (std::vector<std::string>{"UserID", "DisposeForm"}));
  c->LoadFromTag(Parsed("C{ UserID{ \"x y\" } }"), 0x1);
  EXPECT_EQ(c->GetUserID(), "x y");
}

TEST(ComponentAttributes, DamagedNumbersLeaveTheirFieldsAndDoNotThrow) {
  struct Case {
    const char* text;
    RectF rect;
    float frameWidth;
  };
  // Each number is judged alone, against a starting rect of (1, 1, 6, 9). In the nan, inf, 4, -inf
  // case only the third is usable, giving (1, 1, 4, 9). Text after a leading number is ignored, so
  // 2x reads as 2, while 1e99 does not fit a float and leaves its field at 1.
  const Case cases[] = {
      {"C{ Rect{ abc, 1, 2, 3 } }", RectF(1, 1, 2, 3), 2},   {"C{ Rect{ nan, inf, 4, -inf } }", RectF(1, 1, 4, 9), 2},
      {"C{ Rect{ 7, 8 } }", RectF(7, 8, 6, 9), 2},  // fewer values: only those given
      {"C{ Rect{ 1e99, 2x, 3, 4 } }", RectF(1, 2, 3, 4), 2}, {"C{ FrameWidth{ wide } }", RectF(1, 1, 6, 9), 2},
      {"C{ FrameWidth{ nan } }", RectF(1, 1, 6, 9), 2},      {"C{ FrameWidth{ 2.5px } }", RectF(1, 1, 6, 9), 2.5f},
  };
  for (const Case& k : cases) {
    // A new tree for every case, so that fields left alone show the starting values and not those
    // of the case before.
    auto root = MakeRoot();
    auto c = Make<Probe>(root, PointF(1, 1), PointF(5, 8), nullptr);  // frame width 2
    EXPECT_NO_THROW(c->LoadFromTag(Parsed(k.text), 0xFF)) << k.text;
    EXPECT_EQ(c->GetRect(), k.rect) << k.text;
    EXPECT_EQ(c->GetFrameWidth(), k.frameWidth) << k.text;
  }
}

TEST(ComponentAttributes, ColoursLoadIntoTheSetObjectInPlace) {
  auto root = MakeRoot();
  auto a = Make<Probe>(root, PointF(0, 0), PointF(5, 5), nullptr);
  auto b = Make<Probe>(root, PointF(0, 0), PointF(5, 5), nullptr);
  // A copy by value, taken before any load, because the shared object itself is changed further
  // down and must be restored from this.
  const DrawColorSet before = *a->GetColorBGRef();
  // Both components must start on the same set object; the rest of the test depends on that
  // sharing.
  ASSERT_EQ(a->GetColorBGRef(), b->GetColorBGRef());

  Tag red("C");
  Tag set = DrawColorSet::ToTag(DrawColorSet::FromColor(VTR::DX::ColorType(1.0f, 0.0f, 0.0f, 1.0f)));
  // ToTag names its tag DrawColorSet, but loading finds the background by the key ColorBG.
  set.SetName("ColorBG");
  red.AddChild(std::move(set));
  // A component with its own set changes alone.
  auto own = std::make_shared<DrawColorSet>(before);
  b->SetColorBG(own);
  b->LoadFromTag(red, 0x40);
  // Read through own and not through the component, which shows that the load wrote into the given
  // object instead of replacing it.
  EXPECT_EQ((*own)[0].x.x, 1.0f);
  EXPECT_TRUE(*a->GetColorBGRef() == before);
  // The shared class default changes for every component that uses it.
  auto c = Make<Probe>(root, PointF(0, 0), PointF(5, 5), nullptr);
  a->LoadFromTag(red, 0x40);
  // c itself was never loaded; it turns red only through the shared set. This stays an EXPECT
  // because an ASSERT would return on failure and skip the restoring below.
  EXPECT_EQ((*c->GetColorBGRef())[3].x.x, 1.0f);
  *a->GetColorBGRef() = before;  // the default is process-wide: put it back
}
