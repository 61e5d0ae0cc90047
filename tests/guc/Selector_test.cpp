// The drop-down selector on the test frame: items and choice, the list's
// size, opening by click and by hover, where the list opens, choosing with
// the mouse, what climbs to the owner, and the lit row.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_Selector.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"
#include "tests/guc/OwnerTestFrame.h"

namespace {

using VTR::Core::Factory;
using namespace VTR::GUC;
using Str = VTR::Core::String;

using guctest::Note;

// The selector's owner: the wheel is consumed there too.
class FormOwner : public guctest::NoteOwner {
 public:
  using NoteOwner::NoteOwner;
  // Records the delta and consumes the event, so a test can tell that the wheel came this far and
  // with what amount.
  EventResult OnMouseWheel(const ComponentPtr&, int, int delta) override {
    wheels.push_back(delta);
    return kEventConsumed;
  }
  std::vector<int> wheels;
};

class SelectorTest : public guctest::OwnerTest<FormOwner> {
 protected:
  // Builds a selector under the owner with the texts "item 0", "item 1" and so on, so a text names
  // its own index. Adding the first item leaves index 0 chosen.
  std::shared_ptr<ActiveSelector> Make(int items, const PointF& position = PointF(40, 100), float width = 120) {
    auto s = Factory<ActiveSelector>::Create(owner_, position, width);
    for (int i = 0; i < items; ++i) s->AddItem(Str((L"item " + std::to_wstring(i)).c_str()));
    return s;
  }

  // ConvertPoints works in place on an array, and a null target stands for the frame, whose pixels
  // the mouse helpers expect.
  PointF ToFrame(const ComponentPtr& c, const PointF& p) {
    PointF q[1] = {p};
    ConvertPoints(c.get(), nullptr, q, 1);
    return q[0];
  }
  void MoveTo(const PointF& p) { MouseMove(static_cast<int>(p.x), static_cast<int>(p.y)); }
  // The pointer is moved before the press so that hovering is up to date when the button goes
  // down. Button 0 is the left one and 2 the right one.
  void ClickAt(const PointF& p, int button = 0) {
    MoveTo(p);
    MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), button);
    MouseUp(static_cast<int>(p.x), static_cast<int>(p.y), button);
  }
  void OpenByClick(const std::shared_ptr<ActiveSelector>& s) { ClickAt(ToFrame(s, s->GetSize() * 0.5f)); }
  // The centre of a visible row of the open list, in frame pixels.
  PointF RowCentre(const std::shared_ptr<ActiveSelectorList>& list, int visibleRow) {
    // Rows are 20 high and start below the frame and padding, so 10 more reaches the middle. The
    // row counts from the top of the visible part: in a list scrolled by 5, visible row 3 is item
    // 8.
    const float y = list->GetFrameWidth() + GetPadding() + 20.0f * static_cast<float>(visibleRow) + 10;
    return ToFrame(list, PointF(40, y));
  }
  // Pumps until the condition holds; false after five seconds.
  template <class F>
  bool PumpUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      // The condition is tested before the deadline, so one that already holds succeeds without
      // pumping at all. The steady clock keeps the limit right even if the system time is changed.
      if (std::chrono::steady_clock::now() > end) return false;
      PumpFor(20);
    }
    return true;
  }
};

TEST_F(SelectorTest, ItemsAndChoice) {
  auto s = Make(0);
  // An empty selector starts at index 0, not -1, so the index alone does not prove that there is
  // an item; the text lookup has to cope with that.
  EXPECT_EQ(0, s->GetSelected());
  EXPECT_TRUE(s->SelectedText() == L"") << "no items: no text";
  s->AddItem(Str(L"one"));
  EXPECT_EQ(0, s->GetSelected());
  s->AddItem(Str(L"two"));
  s->AddItem(Str(L"three"));
  EXPECT_EQ(3, s->Count());
  EXPECT_TRUE(s->ItemText(1) == L"two");
  EXPECT_TRUE(s->ItemText(3) == L"");
  EXPECT_TRUE(s->ItemText(-1) == L"");

  // Too high an index is held at the last item, so 5 of three items gives 2. Only -1 means no
  // choice, as the next two calls show.
  s->SetSelected(5);
  EXPECT_EQ(2, s->GetSelected());
  s->SetSelected(-7);
  EXPECT_EQ(2, s->GetSelected()) << "any other negative index takes the last";
  s->SetSelected(-1);
  EXPECT_EQ(-1, s->GetSelected());
  EXPECT_TRUE(s->SelectedText() == L"");

  s->SetSelected(1);
  EXPECT_FALSE(s->SelectText(Str(L"tw*"))) << "exact text only";
  EXPECT_FALSE(s->SelectText(Str(L"four")));
  // A failed search leaves the earlier choice standing.
  EXPECT_EQ(1, s->GetSelected());
  EXPECT_TRUE(s->SelectText(Str(L"three")));
  EXPECT_EQ(2, s->GetSelected());

  s->RemoveAt(2);
  EXPECT_EQ(-1, s->GetSelected()) << "the chosen item went";
  // Indexes outside the list are ignored, so the count stays at two.
  s->RemoveAt(7);
  s->RemoveAt(-1);
  EXPECT_EQ(2, s->Count());

  s->Clear();
  EXPECT_EQ(0, s->Count());
  EXPECT_EQ(-1, s->GetSelected());
  s->AddItem(Str(L"again"));
  EXPECT_EQ(0, s->GetSelected()) << "the first item after Clear is chosen";
}

TEST_F(SelectorTest, TheListsSize) {
  struct Case {
    int items;
    bool bar;
    float height;
  };
  // Up to 20 rows the height is 20 per item plus 8, so 1 gives 28 and 20 gives 408. From 21 items
  // on a scroll bar appears, the height stays at 412 and the width grows by the bar's 18.
  for (const Case& c : {Case{1, false, 28}, Case{20, false, 408}, Case{21, true, 412}, Case{60, true, 412}}) {
    auto s = Make(c.items);
    const auto list = s->GetList();
    EXPECT_EQ(c.bar, static_cast<bool>(list->GetScrollBar())) << c.items;
    EXPECT_FLOAT_EQ(c.height, list->GetSize().y) << c.items;
    EXPECT_FLOAT_EQ(120.0f + (c.bar ? 18.0f : 0.0f), list->GetSize().x) << "at least the selector wide, " << c.items;
    if (c.bar) {
      const auto bar = list->GetScrollBar();
      EXPECT_FLOAT_EQ(static_cast<float>(c.items), bar->GetMax());
      // The bar counts in items: with a page of 20 its highest value is the item count less 20,
      // which puts the last item on the last visible row.
      EXPECT_FLOAT_EQ(20.0f, bar->GetPage());
      EXPECT_FLOAT_EQ(list->GetSize().x - 18, bar->GetRect().x) << "the bar keeps to the right";
    }
    // The selector is removed before the next case, so that selectors do not pile up under the
    // owner.
    s->DetachSubtree(false);
  }
  // A narrow selector: 80 at least; a long text: its width + 21.
  auto narrow = Factory<ActiveSelector>::Create(owner_, PointF(0, 0), 40.0f);
  narrow->AddItem(Str(L"a"));
  EXPECT_FLOAT_EQ(80.0f, narrow->GetList()->GetSize().x);
  const Str longText(L"とても長い項目の文字列がここにあります");
  narrow->AddItem(longText);
  // The expected width is measured with the shared test font instead of being written down, since
  // it depends on the font's glyphs.
  const float w = static_cast<float>(guctest::SharedFont()->MeasureLine(longText.Data(), 0, nullptr).first);
  EXPECT_FLOAT_EQ(w + 21, narrow->GetList()->GetSize().x);
}

// The list's rect is relative to the selector, so a top of -(20 * k + 4) lays row k exactly over
// it. At y 70 both cases fit the window: choice 3 opens at 70 - 64 = 6, and choice 0 ends at 66 +
// 168 = 234, so no pushing back disturbs the numbers.
TEST_F(SelectorTest, AClickOpensTheListOverTheSelectorWithTheChoiceLevelWithIt) {
  for (int k : {0, 3}) {
    auto s = Make(8, PointF(40, 70), 100);
    s->SetSelected(k);
    const auto list = s->GetList();
    OpenByClick(s);
    ASSERT_TRUE(list->IsVisible()) << k;
    EXPECT_FLOAT_EQ(-(20.0f * k + 4), list->GetRect().y) << k;
    EXPECT_FLOAT_EQ(-1.0f, list->GetRect().x);
    EXPECT_FLOAT_EQ(100.0f, list->GetSize().x) << "the computed width";
    EXPECT_EQ(list, Component::GetFocus());
    EXPECT_EQ(list, ActiveManageComponent::GetCurrentForm());
    // A right click closes the list without changing the choice.
    ClickAt(RowCentre(list, k), 2);
    EXPECT_FALSE(list->IsVisible());
    s->DetachSubtree(false);
  }
}

TEST_F(SelectorTest, TheListIsPushedBackIntoTheClientArea) {
  // Near the top: row 6 over the selector would start above the window.
  auto top = Make(10, PointF(40, 30));
  top->SetSelected(6);
  OpenByClick(top);
  EXPECT_FLOAT_EQ(0.0f, top->GetList()->GetFrameRect().y);
  ClickAt(RowCentre(top->GetList(), 0), 2);
  // Near the bottom: ten rows below a selector at 200 do not fit.
  auto bottom = Make(10, PointF(40, 200));
  OpenByClick(bottom);
  EXPECT_FLOAT_EQ(240.0f, bottom->GetList()->GetFrameRect().w);
  ClickAt(RowCentre(bottom->GetList(), 0), 2);
  // Without a choice the list opens as for the first item.
  auto none = Make(4, PointF(40, 100));
  none->SetSelected(-1);
  OpenByClick(none);
  EXPECT_FLOAT_EQ(-4.0f, none->GetList()->GetRect().y);
}

// The message carries the chosen index in wParam and the selector, not the list, as its source. It
// reports a click on a row rather than a change, so choosing row 2 twice gives two messages.
TEST_F(SelectorTest, ALeftClickOnARowChoosesItAndTellsTheOwner) {
  auto s = Make(5);
  const auto list = s->GetList();
  OpenByClick(s);
  ClickAt(RowCentre(list, 2));
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(2, s->GetSelected());
  ASSERT_EQ(1, owner_->Count(GucMessage::SelectorChanged));
  for (const Note& n : owner_->notes) {
    if (n.id != GucMessage::SelectorChanged) continue;
    EXPECT_EQ(s.get(), n.source);
    EXPECT_EQ(2u, n.wParam);
  }
  EXPECT_FALSE(ActiveManageComponent::GetCurrentForm()) << "the closed list is no open page";

  // The row already chosen still notifies.
  OpenByClick(s);
  ClickAt(RowCentre(list, 2));
  EXPECT_EQ(2, owner_->Count(GucMessage::SelectorChanged));

  // A right click closes without a choice.
  OpenByClick(s);
  ClickAt(RowCentre(list, 4), 2);
  EXPECT_FALSE(list->IsVisible());
  EXPECT_EQ(2, s->GetSelected());
  EXPECT_EQ(2, owner_->Count(GucMessage::SelectorChanged));
}

// Thirty items give the list a scroll bar, so the wheel would have something to move. The bar must
// still keep its value, and the owner must get the delta once and unaltered.
TEST_F(SelectorTest, KeysDoNothingAndTheWheelPassesToTheOwner) {
  auto s = Make(30);
  const auto list = s->GetList();
  OpenByClick(s);
  ASSERT_EQ(list, Component::GetFocus());
  const float value = list->GetScrollBar()->GetValue();
  KeyDown(VK_DOWN);
  KeyDown(VK_RETURN);
  EXPECT_TRUE(list->IsVisible());
  EXPECT_EQ(0, s->GetSelected());
  MoveTo(RowCentre(list, 1));
  Wheel(-120);
  EXPECT_FLOAT_EQ(value, list->GetScrollBar()->GetValue());
  ASSERT_EQ(1u, owner_->wheels.size());
  EXPECT_EQ(-120, owner_->wheels[0]);
}

// The messages pass from the bar through the list and the selector to the owner with the bar still
// as source, so an owner has to check the source before taking them for its own control's. The
// list need not be open for this.
TEST_F(SelectorTest, TheScrollBarsMessagesClimbToTheSelectorsOwner) {
  auto s = Make(30);
  const auto bar = s->GetList()->GetScrollBar();
  owner_->notes.clear();
  bar->SetValue(3, true);
  std::vector<std::uint32_t> ids;
  for (const Note& n : owner_->notes) {
    EXPECT_EQ(bar.get(), n.source) << "passed on unchanged";
    ids.push_back(n.id);
  }
  EXPECT_EQ(
      (std::vector<std::uint32_t>{GucMessage::ValueChanging, GucMessage::ValueChanged, GucMessage::ValueCommitted}),
      ids);
}

TEST_F(SelectorTest, TheHoveredRowOfAScrolledListStaysOnTheItems) {
  auto s = Make(25, PointF(40, 10));
  const auto list = s->GetList();
  OpenByClick(s);
  // With 25 items and a page of 20 the request for 100 stops at 5, so the visible rows are items 5
  // to 24.
  list->GetScrollBar()->SetValue(100, true);
  ASSERT_FLOAT_EQ(5.0f, list->GetScrollBar()->GetValue());
  // The list's last pixel row lies below the twentieth row.
  const PointF bottom = ToFrame(list, PointF(40, list->GetSize().y - 1));
  // The last pixel is at y 411, and (411 - 4) / 20 gives visible row 20, which with the scroll of
  // 5 would be item 25. The items end at 24, so the hovered index has to be held there, and a
  // click must choose the same item.
  MoveTo(bottom);
  EXPECT_EQ(24, list->GetHovered());
  MoveTo(RowCentre(list, 3));
  EXPECT_EQ(8, list->GetHovered());
  ClickAt(bottom);
  EXPECT_EQ(24, s->GetSelected());
}

// Opening by hover gives the list the selector's own width of 60, in place of the computed one
// with its minimum of 80. Both the opening and the later closing take time, so the test pumps
// until they happen.
TEST_F(SelectorTest, RestingOnTheSelectorOpensTheListAsWideAsTheSelector) {
  auto s = Make(3, PointF(40, 100), 60);
  const auto list = s->GetList();
  ASSERT_FLOAT_EQ(80.0f, list->GetSize().x);
  MoveTo(ToFrame(s, PointF(30, 10)));
  ASSERT_TRUE(PumpUntil([&] { return list->IsVisible(); })) << "no opening on hover";
  EXPECT_FLOAT_EQ(60.0f, list->GetSize().x);
  // Away from both, the list closes itself after its five ticks.
  MoveTo(PointF(300, 20));
  EXPECT_TRUE(PumpUntil([&] { return !list->IsVisible(); })) << "the list stayed open";
}

// The items and the choice live in the list, so without it the selector answers 0 for both index
// and count, even though 2 was chosen before. Adding, clearing and opening must then simply do
// nothing.
TEST_F(SelectorTest, WithoutItsListTheSelectorAnswersEmpty) {
  auto s = Make(3);
  s->SetSelected(2);
  s->GetList()->DetachSubtree(false);
  ASSERT_FALSE(s->GetList());
  EXPECT_EQ(0, s->GetSelected());
  EXPECT_EQ(0, s->Count());
  EXPECT_FALSE(s->SelectText(Str(L"item 0")));
  EXPECT_TRUE(s->SelectedText() == L"");
  s->AddItem(Str(L"x"));
  s->Clear();
  OpenByClick(s);  // nothing to open, nothing breaks
  Paint();
}

TEST_F(SelectorTest, ACopyHasAListOfItsOwn) {
  auto s = Make(4);
  s->SetSelected(3);
  auto copy = std::dynamic_pointer_cast<ActiveSelector>(s->Clone(owner_, PointF(0, 30)));
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->GetList());
  EXPECT_NE(s->GetList(), copy->GetList());
  EXPECT_EQ(4, copy->Count());
  EXPECT_EQ(3, copy->GetSelected());
  // Changing the copy's choice shows that the two lists share no state.
  copy->SetSelected(0);
  EXPECT_EQ(3, s->GetSelected());
}

TEST_F(SelectorTest, TheHoveredRowIsLitAndTheChoiceMarked) {
  auto s = Make(5, PointF(40, 60));
  s->SetSelected(1);
  const auto list = s->GetList();
  OpenByClick(s);
  MoveTo(RowCentre(list, 3));
  ASSERT_EQ(3, list->GetHovered());
  const auto pixels = Paint();
  // Reads a pixel on a row's middle line; the 4 is the list's frame and padding together.
  auto at = [&](int row, float x) {
    const PointF p = ToFrame(list, PointF(x, 4 + 20.0f * row + 10));
    return At(pixels, static_cast<int>(p.x), static_cast<int>(p.y));
  };
  // Sampled near the right edge, away from the short item texts that start on the left.
  const float right = list->GetSize().x - 6;
  // The Active row of the raised style is tinted pink: more red than blue.
  const std::uint32_t lit = at(3, right), plain = at(4, right);
  // The low byte is red and the third byte blue; the margin of 8 keeps a nearly grey pixel from
  // passing as pink.
  EXPECT_GT((lit & 0xFF), ((lit >> 16) & 0xFF) + 8) << std::hex << lit;
  EXPECT_NE(lit, plain);
  // The mark (a black arrow) sits left of the chosen row's text, inside
  // the list's frame (x 1-2).
  auto darkest = [&](int row) {
    int best = 255;
    for (int x = 3; x < 15; ++x) best = std::min(best, static_cast<int>(at(row, static_cast<float>(x)) & 0xFF));
    return best;
  };
  // Row 1 is chosen and row 2 is not, and the pointer rests on row 3, so the mark is the
  // difference looked for between these two.
  EXPECT_LT(darkest(1), 100);
  EXPECT_GT(darkest(2), 150);
}

// A captioned selector that can lose its selector, for the empty answers.
class BareCaptionSelector : public CaptionSelector {
 public:
  using CaptionSelector::CaptionSelector;
  // Gives the tests a way to clear the inner selector while the captioned control itself stays
  // alive.
  void DropSelector() { SetItem(nullptr); }
};

// Goes through one captioned selector from layout to copying, so later steps build on earlier
// ones: the items and the widened size are still in force when the list is opened near the end.
TEST_F(SelectorTest, CaptionSelectorPlacesItsSelectorAndForwards) {
  auto beside =
      Factory<CaptionSelector>::Create(owner_, PointF(10, 10), Str(L"手番"), 80.0f, 100.0f, Str(L"先手か後手か"));
  ASSERT_TRUE(beside);
  const auto selector = beside->GetSelector();
  ASSERT_TRUE(selector);
  EXPECT_EQ(4, beside->GetClassLevel());
  EXPECT_FLOAT_EQ(0.0f, beside->GetCaption()->GetPosition().x);
  EXPECT_FLOAT_EQ(80.0f, selector->GetPosition().x);
  EXPECT_FLOAT_EQ(0.0f, selector->GetPosition().y);
  EXPECT_FLOAT_EQ(100.0f, selector->GetSize().x);
  // The caption's 80 and the selector's 100 add up to 180.
  EXPECT_FLOAT_EQ(180.0f, beside->GetSize().x) << "fitted to its children";
  EXPECT_TRUE(beside->GetCaption()->GetHintText() == L"先手か後手か");

  // A negative caption width: the selector below the caption.
  auto below = Factory<CaptionSelector>::Create(owner_, PointF(10, 60), Str(L"エンジン"), -1.0f, 120.0f);
  const RectF caption = below->GetCaption()->GetRect();
  EXPECT_FLOAT_EQ(0.0f, below->GetSelector()->GetPosition().x);
  // The selector starts 2 below the caption's bottom edge.
  EXPECT_FLOAT_EQ(caption.w + 2, below->GetSelector()->GetPosition().y);

  // Widening takes the selector's right edge along.
  beside->SetSize(PointF(250, beside->GetSize().y));
  EXPECT_FLOAT_EQ(250.0f, selector->GetRect().z);
  EXPECT_FLOAT_EQ(80.0f, selector->GetRect().x);

  beside->AddItem(Str(L"先手"));
  beside->AddItem(Str(L"後手"));
  EXPECT_EQ(2, beside->Count());
  EXPECT_TRUE(beside->SelectText(Str(L"後手")));
  EXPECT_EQ(1, beside->GetSelected());
  EXPECT_TRUE(beside->SelectedText() == L"後手");
  EXPECT_TRUE(beside->ItemText(0) == L"先手");
  beside->SetSelected(0);
  EXPECT_EQ(0, selector->GetSelected());
  beside->RemoveAt(1);
  EXPECT_EQ(1, beside->Count());
  beside->Clear();
  EXPECT_EQ(0, selector->Count());

  // A choice reaches the form with the selector as source, below the
  // captioned control the form knows.
  beside->AddItem(Str(L"先手"));
  beside->AddItem(Str(L"後手"));
  OpenByClick(selector);
  ClickAt(RowCentre(selector->GetList(), 1));
  // The count of one also shows that the SelectText and SetSelected calls above sent nothing: this
  // message comes from a click in the list, not from a choice made in code.
  ASSERT_EQ(1, owner_->Count(GucMessage::SelectorChanged));
  for (const Note& n : owner_->notes)
    if (n.id == GucMessage::SelectorChanged) EXPECT_EQ(selector.get(), n.source);
  EXPECT_TRUE(selector->IsDescendantOf(beside));

  // A copy gets its own selector, re-linked.
  auto copy = std::dynamic_pointer_cast<CaptionSelector>(beside->Clone(owner_, PointF(0, 100)));
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->GetSelector());
  EXPECT_NE(selector, copy->GetSelector());
  // The copy must refer to the selector inside itself, or its calls would change the original's
  // items.
  EXPECT_TRUE(copy->GetSelector()->IsDescendantOf(copy));
  EXPECT_NE(selector->GetUserID(), copy->GetSelector()->GetUserID());
  EXPECT_EQ(2, copy->Count());
}

// Without its selector the captioned control answers -1 for the choice, whereas a selector that
// has lost its list answers 0.
TEST_F(SelectorTest, CaptionSelectorWithoutASelectorAnswersEmpty) {
  auto c = Factory<BareCaptionSelector>::Create(owner_, PointF(10, 10), Str(L"x"), 40.0f, 80.0f);
  c->AddItem(Str(L"a"));
  c->DropSelector();
  EXPECT_EQ(-1, c->GetSelected());
  EXPECT_EQ(0, c->Count());
  EXPECT_FALSE(c->SelectText(Str(L"a")));
  EXPECT_TRUE(c->SelectedText() == L"");
  EXPECT_TRUE(c->ItemText(0) == L"");
  // The remaining calls have nothing to forward to and must return quietly, the resize included,
  // which would otherwise stretch the selector.
  c->AddItem(Str(L"b"));
  c->RemoveAt(0);
  c->SetSelected(0);
  c->Clear();
  c->SetSize(PointF(200, 20));
}

}  // namespace
