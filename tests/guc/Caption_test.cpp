// Captioned controls in the test frame: the three arrangements read from the
// control's position, widening (only the right-hand child grows), the
// number box's value messages relayed with the CaptionNumBox as source and
// its address in lParam, SetCaption, the framed message, the text box's
// forwarding and the copy's re-linking.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Ids.h"
#include "tests/guc/GucTestFrame.h"

namespace {

using VTR::Core::Factory;
using namespace VTR::GUC;

// An owner that notes every message as it arrives (source, id, the new
// value from wParam while it is valid, and lParam as it came).
class RelayLog : public Container {
 public:
  using Container::Container;
  struct Entry {
    const Component* source;
    std::uint32_t id;
    double value;
    LPARAM lParam;
  };
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override {
    const auto* v = reinterpret_cast<const double*>(wParam);
    entries.push_back({source.get(), message, v ? *v : -1.0, lParam});
    return kEventConsumed;
  }
  std::vector<Entry> entries;
};

void ExpectRect(const ComponentPtr& c, float x, float y, float w, float h, const std::string& what) {
  ASSERT_TRUE(c) << what;
  const RectF r = c->GetRect();
  EXPECT_FLOAT_EQ(r.x, x) << what;
  EXPECT_FLOAT_EQ(r.y, y) << what;
  EXPECT_FLOAT_EQ(r.Width(), w) << what;
  EXPECT_FLOAT_EQ(r.Height(), h) << what;
}

class CaptionTest : public guctest::GucFrameTest {
 protected:
  std::shared_ptr<CaptionNumBox> MakeNumBox(float captionWidth, float boxWidth, const ComponentPtr& parent = {}) {
    return Factory<CaptionNumBox>::Create(parent ? parent : Level0(), PointF(10, 10), L"値", captionWidth, boxWidth,
                                          0.0, 100.0, 5.0, 2);
  }
};

TEST_F(CaptionTest, ArrangementFollowsTheControlPosition) {
  struct Case {
    float captionWidth, boxWidth;
    const char* what;
  };
  for (const Case& c : {Case{80, 60, "caption column"}, Case{-1, 60, "below"}, Case{80, -60, "caption right"}}) {
    const auto item = MakeNumBox(c.captionWidth, c.boxWidth);
    const auto caption = item->GetCaption();
    const auto box = item->GetNumBox();
    ASSERT_TRUE(caption && box) << c.what;
    EXPECT_EQ(item->GetClassLevel(), ClassLevel4) << c.what;
    const PointF cs = caption->GetSize();
    if (c.boxWidth < 0) {
      ExpectRect(box, 0, 0, 60, 20, c.what);
      ExpectRect(caption, 60, 0, cs.x, cs.y, c.what);
    } else if (c.captionWidth < 0) {
      ExpectRect(caption, 0, 0, cs.x, cs.y, c.what);
      ExpectRect(box, 0, cs.y + 2, 60, 20, c.what);
    } else {
      ExpectRect(caption, 0, 0, cs.x, cs.y, c.what);
      ExpectRect(box, 80, 0, 60, 20, c.what);
    }
    // The item measures its children's bounding box, with no margin.
    const RectF b = box->GetRect(), k = caption->GetRect();
    EXPECT_FLOAT_EQ(item->GetSize().x, std::max(b.z, k.z)) << c.what;
    EXPECT_FLOAT_EQ(item->GetSize().y, std::max(b.w, k.w)) << c.what;
    EXPECT_FALSE(item->IsDrawBackground() || item->IsDrawFrame() || item->IsDrawContent()) << c.what;
    // The box got mode, range and value without a message.
    EXPECT_EQ(box->GetMode(), 2) << c.what;
    EXPECT_DOUBLE_EQ(box->GetMax(), 100.0) << c.what;
    EXPECT_DOUBLE_EQ(item->GetValue(), 5.0) << c.what;
  }
}

TEST_F(CaptionTest, WideningMovesOnlyTheRightHandChild) {
  for (float boxWidth : {60.0f, -60.0f}) {
    const auto item = MakeNumBox(80, boxWidth);
    const RectF caption = item->GetCaption()->GetRect();
    const RectF box = item->GetNumBox()->GetRect();
    item->SetSize(PointF(item->GetSize().x + 50, -1));
    const float w = item->GetSize().x;
    if (boxWidth > 0) {
      ExpectRect(item->GetCaption(), caption.x, caption.y, caption.Width(), caption.Height(), "caption stays");
      ExpectRect(item->GetNumBox(), box.x, box.y, w - box.x, box.Height(), "box grows");
    } else {
      ExpectRect(item->GetNumBox(), box.x, box.y, box.Width(), box.Height(), "box stays");
      ExpectRect(item->GetCaption(), caption.x, caption.y, w - caption.x, caption.Height(), "caption grows");
    }
  }
}

TEST_F(CaptionTest, ValueMessagesReachTheOwnerFromTheCaptionedBox) {
  const auto owner = Factory<RelayLog>::Create(Level0(), PointF(0, 0), PointF(320, 240));
  const auto item = MakeNumBox(40, 60, owner);
  const auto box = item->GetNumBox();

  // Typed: the focused box re-reads its text.
  box->SetSelection(0, -1);
  Component::SetFocus(box);
  Char(L'7');
  ASSERT_FALSE(owner->entries.empty());
  for (const auto& e : owner->entries) {
    EXPECT_EQ(e.source, item.get());
    EXPECT_EQ(e.lParam, reinterpret_cast<LPARAM>(item.get()));
  }
  EXPECT_EQ(owner->entries.back().id, GucMessage::ValueCommitted);
  EXPECT_DOUBLE_EQ(owner->entries.back().value, 7.0);

  // Set by program with notify: the three messages, all relayed.
  owner->entries.clear();
  item->SetValue(42, true);
  ASSERT_EQ(owner->entries.size(), 3u);
  EXPECT_EQ(owner->entries[0].id, GucMessage::ValueChanging);
  EXPECT_EQ(owner->entries[1].id, GucMessage::ValueChanged);
  EXPECT_DOUBLE_EQ(owner->entries[1].value, 42.0);
  for (const auto& e : owner->entries) EXPECT_EQ(e.source, item.get());

  // Without notify nothing arrives; the range clamps through the box.
  owner->entries.clear();
  item->SetValue(12, false);
  item->SetMax(10);
  EXPECT_TRUE(owner->entries.empty());
  EXPECT_DOUBLE_EQ(item->GetValue(), 10.0);
  item->SetMin(11);
  EXPECT_DOUBLE_EQ(item->GetValue(), 11.0);
}

TEST_F(CaptionTest, SetCaptionRefitsOnlyTheCaption) {
  const auto item = MakeNumBox(80, 60);
  const PointF before = item->GetSize();
  const PointF captionBefore = item->GetCaption()->GetSize();
  item->SetCaption(L"ずっと長い見出しの文字列");
  EXPECT_GT(item->GetCaption()->GetSize().x, captionBefore.x);
  EXPECT_EQ(item->GetCaption()->GetText().View(), std::wstring_view(L"ずっと長い見出しの文字列"));
  EXPECT_FLOAT_EQ(item->GetSize().x, before.x);
  EXPECT_FLOAT_EQ(item->GetSize().y, before.y);
}

TEST_F(CaptionTest, MessageIsFramedAndFitsItsTextAtWidthZero) {
  const auto fitted = Factory<CaptionMessage>::Create(Level0(), PointF(0, 0), L"状態", L"対局中", 50.0f, 0.0f);
  const auto message = fitted->GetMessage();
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->IsDrawFrame());
  EXPECT_FLOAT_EQ(message->GetFrameWidth(), 1.0f);
  const PointF extent = message->GetExtent(false);
  EXPECT_FLOAT_EQ(message->GetSize().x, extent.x + 2);
  EXPECT_FLOAT_EQ(message->GetSize().y, extent.y + 2);
  EXPECT_FLOAT_EQ(message->GetPosition().x, 50.0f);
  EXPECT_EQ(fitted->GetClassLevel(), ClassLevel4);

  const auto fixed = Factory<CaptionMessage>::Create(Level0(), PointF(0, 40), L"状態", L"対局中", 50.0f, 120.0f);
  ExpectRect(fixed->GetMessage(), 50, 0, 120, 21, "given width");
  // Widening moves the message's right edge.
  fixed->SetSize(PointF(250, -1));
  EXPECT_FLOAT_EQ(fixed->GetMessage()->GetRect().z, 250.0f);
}

TEST_F(CaptionTest, TextBoxForwardsAndItsMessagesClimbAsTheBox) {
  const auto owner = Factory<RelayLog>::Create(Level0(), PointF(0, 0), PointF(320, 240));
  const auto item = Factory<CaptionTextBox>::Create(owner, PointF(0, 0), L"名前", L"abc", -1.0f, 100.0f);
  const auto box = item->GetTextBox();
  ASSERT_TRUE(box);
  // A negative caption width puts the box below the caption.
  ExpectRect(box, 0, item->GetCaption()->GetRect().w + 2, 100, 20, "box below");
  EXPECT_EQ(item->GetText().View(), std::wstring_view(L"abc"));
  item->SetText(L"定跡");
  EXPECT_EQ(item->GetTextRef().View(), std::wstring_view(L"定跡"));
  EXPECT_EQ(&item->GetTextRef(), &box->GetTextRef());

  box->BroadcastMessage(box, GucMessage::ValueChanged, 0, 0, kRelationOwner);
  ASSERT_EQ(owner->entries.size(), 1u);
  EXPECT_EQ(owner->entries[0].source, box.get());
}

TEST_F(CaptionTest, CloneRelinksCaptionAndItemWithFreshUserIds) {
  const auto source = MakeNumBox(80, 60);
  const auto copy = std::dynamic_pointer_cast<CaptionNumBox>(source->Clone(nullptr, PointF(0, 30)));
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->GetCaption() && copy->GetNumBox());
  EXPECT_NE(copy->GetCaption(), source->GetCaption());
  EXPECT_NE(copy->GetNumBox(), source->GetNumBox());
  EXPECT_EQ(copy->GetCaption()->GetParent(), copy);
  EXPECT_EQ(copy->GetNumBox()->GetParent(), copy);
  EXPECT_NE(copy->GetCaption()->GetUserID(), source->GetCaption()->GetUserID());
  EXPECT_NE(copy->GetNumBox()->GetUserID(), source->GetNumBox()->GetUserID());
  // The arrangement is kept, not read again from the copied positions.
  EXPECT_FLOAT_EQ(copy->GetNumBox()->GetPosition().x, 80.0f);
  EXPECT_DOUBLE_EQ(copy->GetValue(), 5.0);

  // The text box form: CloneItem finds the copied box; empty for nothing.
  const auto text = Factory<CaptionTextBox>::Create(Level0(), PointF(0, 0), L"名前", L"abc", 40.0f, 100.0f);
  const auto textCopy = std::dynamic_pointer_cast<CaptionTextBox>(text->Clone(nullptr, PointF(0, 0)));
  ASSERT_TRUE(textCopy && textCopy->GetTextBox());
  EXPECT_EQ(textCopy->GetText().View(), std::wstring_view(L"abc"));
  EXPECT_NE(textCopy->GetTextBox(), text->GetTextBox());
  EXPECT_EQ(textCopy->CloneItem(nullptr), nullptr);
  EXPECT_EQ(textCopy->CloneItem(textCopy->GetCaption()), nullptr);  // not a text box
}

}  // namespace
