// The list box on the test frame: selection by click, Ctrl-click and keys
// with its one notification, scrolling a row into view and by the wheel,
// layout, insertion and removal keeping the selected range valid, copies,
// and the selected row's look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"
#include "tests/guc/OwnerTestFrame.h"

namespace {

using VTR::Core::Factory;
using namespace VTR::GUC;
using Str = VTR::Core::String;

using guctest::Note;

// The list's owner keeps its selection notifications only.
class ListBoxTest : public guctest::OwnerTest<> {
 protected:
  // The base runs first because owner_ is used right after it. With the filter set, notes.size()
  // counts selection notifications and nothing else.
  void SetUp() override {
    OwnerTest::SetUp();
    owner_->only = GucMessage::ListSelectionChanged;
  }
  // A failed ASSERT leaves a test early, possibly with a modifier still down. Both keys are
  // released here, while the frame still exists, so that the next test does not start with Ctrl or
  // Shift held.
  void TearDown() override {
    KeyUp(VK_CONTROL);
    KeyUp(VK_SHIFT);
    OwnerTest::TearDown();
  }

  // Row i carries the text "行 i", which lets a test recognise a row after its index has moved. The
  // rows get their rectangles from the one Layout after the loop, and the clicks and scroll checks
  // depend on those.
  std::shared_ptr<ListBox> MakeList(int rows, const PointF& size = PointF(200, 150)) {
    auto list = Factory<ListBox>::Create(owner_, PointF(10, 10), size);
    for (int i = 0; i < rows; ++i) list->Add(Str((L"行 " + std::to_wstring(i)).c_str()), ListBox::npos, false);
    list->Layout();
    return list;
  }

  // A click at the centre of a component, in frame pixels.
  void Click(const ComponentPtr& c) {
    // The centre is computed in the component's own space and then converted to the frame's, which
    // a null target stands for. The move precedes the press so that the pointer is already over
    // the row when the button goes down.
    PointF p[1] = {c->GetSize() * 0.5f};
    ConvertPoints(c.get(), nullptr, p, 1);
    const int x = static_cast<int>(p[0].x), y = static_cast<int>(p[0].y);
    MouseMove(x, y);
    MouseDown(x, y);
    MouseUp(x, y);
  }

  // Joins the indices of the selected rows without a separator, so "24" means rows 2 and 4. This
  // is unambiguous only for lists of at most ten rows. Each call also checks that a row draws its
  // frame exactly when its entry is selected.
  static std::string Selected(const ListBox& list) {
    std::string out;
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
      const bool flag = list.IsSelectedAt(i);
      // The row's look follows its entry.
      EXPECT_EQ(flag, list.GetItem(i)->IsDrawFrame()) << "row " << i;
      if (flag) out += std::to_string(i);
    }
    return out;
  }
  // Gives the first and last selected index as "2..4", with "-" for npos, so an empty selection
  // reads "-..-".
  static std::string Range(const ListBox& list) {
    auto s = [](std::size_t v) { return v == ListBox::npos ? std::string("-") : std::to_string(v); };
    return s(list.GetFirstSelected()) + ".." + s(list.GetLastSelected());
  }
};

TEST_F(ListBoxTest, ClickSelectsAndNotifiesWhileCtrlAndShiftClicksOnlyChangeTheSelection) {
  auto list = MakeList(5);
  Click(list->GetItem(2));
  // ASSERT rather than EXPECT, because the lines below index notes[0].
  ASSERT_EQ(1u, owner_->notes.size());
  EXPECT_EQ(list.get(), owner_->notes[0].source);
  EXPECT_EQ(2u, owner_->notes[0].wParam);
  EXPECT_EQ(0, owner_->notes[0].lParam);
  EXPECT_EQ("2", Selected(*list));
  EXPECT_EQ(list->GetItem(2), list->GetCurrent());

  // With Ctrl held a click toggles one row and keeps the others: adding row 4 gives 2..4, and
  // taking row 2 out again moves the first selected index up to 4.
  KeyDown(VK_CONTROL);
  Click(list->GetItem(4));
  EXPECT_EQ("24", Selected(*list));
  EXPECT_EQ("2..4", Range(*list));
  Click(list->GetItem(2));
  EXPECT_EQ("4", Selected(*list));
  EXPECT_EQ("4..4", Range(*list));
  KeyUp(VK_CONTROL);
  EXPECT_EQ(1u, owner_->notes.size()) << "toggles tell nobody";

  // Row 1 is not added and row 4 stays selected, so a Shift-click neither extends nor replaces the
  // selection.
  KeyDown(VK_SHIFT);
  Click(list->GetItem(1));
  KeyUp(VK_SHIFT);
  EXPECT_EQ("4", Selected(*list));
  EXPECT_EQ(1u, owner_->notes.size());

  // A plain click on another row leaves only that one.
  Click(list->GetItem(0));
  EXPECT_EQ("0", Selected(*list));
  EXPECT_EQ("0..0", Range(*list));
  EXPECT_EQ(2u, owner_->notes.size());
}

TEST_F(ListBoxTest, SelectByProgramWithCtrlHeldKeepsTheOthers) {
  auto list = MakeList(4);
  EXPECT_TRUE(list->Select(list->GetItem(1)));
  KeyDown(VK_CONTROL);
  EXPECT_TRUE(list->Select(list->GetItem(3)));
  KeyUp(VK_CONTROL);
  EXPECT_EQ("13", Selected(*list));
  // Row 1 is still selected, yet the range is 3..3. After a Select with Ctrl held the range
  // therefore does not span the whole selection, as it does after toggles.
  EXPECT_EQ("3..3", Range(*list)) << "Select names its own entry";
  EXPECT_FALSE(list->Select(nullptr));
  EXPECT_EQ("", Selected(*list)) << "a failed Select without Ctrl still clears";
  // The two successful Select calls each notified, while the failed one sent nothing although it
  // cleared the selection.
  ASSERT_EQ(2u, owner_->notes.size());
  EXPECT_EQ(3u, owner_->notes[1].wParam);
}

TEST_F(ListBoxTest, SelectIndexAndTheArrowKeys) {
  auto list = MakeList(5);
  EXPECT_TRUE(list->SelectIndex(3));
  EXPECT_EQ("3", Selected(*list));
  // The old selection is dropped before the index is found to be out of range, so a false result
  // still leaves the list with nothing selected.
  EXPECT_FALSE(list->SelectIndex(9));
  EXPECT_EQ("", Selected(*list));
  EXPECT_EQ("-..-", Range(*list));

  // The keys act when a row inside has the focus (a click gives it).
  Click(list->GetItem(4));
  ASSERT_EQ(list->GetItem(4), Component::GetFocus());
  KeyDown(VK_DOWN);
  EXPECT_EQ("4", Selected(*list)) << "Down on the last row";
  KeyDown(VK_UP);
  EXPECT_EQ("3", Selected(*list));
  list->SelectIndex(0);
  KeyDown(VK_UP);
  EXPECT_EQ("0", Selected(*list)) << "Up on row 0";
  KeyDown(VK_DOWN);
  EXPECT_EQ("1", Selected(*list));
  // Neither SelectIndex nor the arrow keys notify the owner, in contrast to Select and a plain
  // click.
  EXPECT_EQ(1u, owner_->notes.size()) << "only the click notified";

  // With nothing selected Down does nothing and Up selects nothing.
  list->SelectIndex(ListBox::npos);
  KeyDown(VK_DOWN);
  KeyDown(VK_UP);
  EXPECT_EQ("", Selected(*list));

  // Keys for the list itself (not a row) are not its business.
  Component::SetFocus(list);
  list->SelectIndex(2);
  KeyDown(VK_DOWN);
  EXPECT_EQ("2", Selected(*list));
}

TEST_F(ListBoxTest, SelectIndexScrollsJustEnoughToShowTheRow) {
  // Twelve rows cannot fit into a height of 80, so there is something to scroll. The check on the
  // bar below guards that assumption.
  auto list = MakeList(12, PointF(200, 80));
  auto bar = list->GetVerticalScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  const RectF view = list->GetContentContainer()->GetRect();
  // In a RectF, y is the top and w the bottom. A row's rectangle is given in its owner's space, so
  // the conversion starts from the owner and not from the row. The result is in the list's space,
  // where it can be compared with the view's rectangle.
  auto frameBottom = [&](std::size_t i) {
    const ComponentPtr row = list->GetItem(i);
    PointF p[1] = {PointF(0, row->GetRect().w)};
    ConvertPoints(row->GetRelative(kRelationOwner), list, p, 1);
    return p[0].y;
  };
  auto frameTop = [&](std::size_t i) {
    const ComponentPtr row = list->GetItem(i);
    PointF p[1] = {PointF(0, row->GetRect().y)};
    ConvertPoints(row->GetRelative(kRelationOwner), list, p, 1);
    return p[0].y;
  };
  // Row 7 starts below the view and is brought up only until its bottom meets the view's bottom.
  // Row 6 is then already in sight, so the bar stays put. Row 0 lies above, so it is aligned by
  // its top instead, which takes the bar back to 0.
  list->SelectIndex(7);
  EXPECT_NEAR(view.w, frameBottom(7), 1e-3f) << "the row's bottom at the view's bottom";
  const float value = bar->GetValue();
  EXPECT_GT(value, 0.0f);
  list->SelectIndex(6);
  EXPECT_FLOAT_EQ(value, bar->GetValue()) << "a visible row does not scroll";
  list->SelectIndex(0);
  EXPECT_FLOAT_EQ(0.0f, bar->GetValue());
  EXPECT_NEAR(view.y, frameTop(0), 1e-3f);
}

TEST_F(ListBoxTest, TheWheelScrollsByTheSignedDeltaOverTheRowsOnly) {
  auto list = MakeList(40, PointF(200, 100));
  auto bar = list->GetVerticalScrollBar();
  // Starting well away from 0 leaves room in both directions. A positive delta lowers the value,
  // 300 - 120 = 180, and the negative one brings it back to 300.
  bar->SetValue(300, false);
  // Over whichever row is shown in the middle.
  PointF p[1] = {list->GetSize() * 0.5f};
  ConvertPoints(list.get(), nullptr, p, 1);
  MouseMove(static_cast<int>(p[0].x), static_cast<int>(p[0].y));
  // The wheel acts only over the rows, so the test first makes sure that the pointer really is
  // above something inside the content target.
  ASSERT_TRUE(list->GetContentTarget()->IsAncestorOf(GetHoveredComponent()));
  Wheel(120);
  EXPECT_FLOAT_EQ(180.0f, bar->GetValue());
  Wheel(-120);
  EXPECT_FLOAT_EQ(300.0f, bar->GetValue());
  // Called for the list itself, the wheel is passed on unchanged.
  list->NotifyMouseWheel(list, 0, 120);
  EXPECT_FLOAT_EQ(300.0f, bar->GetValue());
}

TEST_F(ListBoxTest, LayoutStacksRowsOnePixelApartAtLeastTheViewWide) {
  auto list = MakeList(6, PointF(200, 150));
  // The expected width of 196 below rests on this: 200 less a frame of 2 on either side.
  ASSERT_FLOAT_EQ(2.0f, list->GetFrameWidth());
  float expectedTop = 0;
  for (std::size_t i = 0; i < list->GetCount(); ++i) {
    const auto label = std::dynamic_pointer_cast<ListLabel>(list->GetItem(i));
    ASSERT_TRUE(label);
    const RectF r = label->GetRect();
    const auto text = guctest::SharedFont()->Measure(label->GetText().Data());
    EXPECT_FLOAT_EQ(expectedTop, r.y) << i;
    EXPECT_GE(r.Width(), 196.0f) << i;
    EXPECT_FLOAT_EQ(static_cast<float>(text.second) + 5, r.Height()) << "text height + 5, row " << i;
    // The next row starts one pixel below this one's bottom, which is the gap between rows.
    expectedTop = r.w + 1;
  }
  // A row wider than the view widens only itself, by its extent + 2.
  auto wide = list->Add(Str(L"とても長い行の文字はリストの幅を越えてしまうほどに長く続きます"));
  const auto text = guctest::SharedFont()->Measure(wide->GetText().Data());
  // The label's own extent is the text width + 6, and the list adds 2 more, hence 8 in total.
  EXPECT_FLOAT_EQ(static_cast<float>(text.first) + 8, wide->GetRect().Width());
  // The short rows stay at the view's width although a sibling is now wider, and the overflow is
  // handled by the horizontal bar.
  EXPECT_FLOAT_EQ(196.0f, list->GetItem(0)->GetRect().Width());
  EXPECT_TRUE(list->GetHorizontalScrollBar()->IsVisible());
}

TEST_F(ListBoxTest, InsertLinksRowsInEntryOrderAndShiftsTheRange) {
  auto list = MakeList(3);
  list->SelectIndex(1);
  // Inserting ahead of the selected row pushes it from index 1 to 2, and both ends of the range
  // have to move with it.
  auto inserted = list->Add(Str(L"新しい行"), 0);
  EXPECT_EQ(inserted, list->GetItem(0));
  EXPECT_EQ("2", Selected(*list));
  EXPECT_EQ("2..2", Range(*list));
  // The tree order is the entry order.
  std::size_t i = 0;
  for (ComponentPtr c = list->GetContentTarget()->GetFirstChild(); c; c = c->GetNext(), ++i)
    EXPECT_EQ(list->GetItem(i), c) << i;
  // The loop stops at the last sibling, so a count of 4 shows that the target holds no child
  // beyond the entries.
  EXPECT_EQ(4u, i);
  EXPECT_EQ(list->GetContentTarget(), inserted->GetRelative(kRelationOwner));
  // Past the count appends; an empty component and a row already listed
  // add nothing.
  auto last = list->Add(Str(L"末尾"), 17);
  EXPECT_EQ(last, list->GetItem(4));
  EXPECT_FALSE(list->Insert(nullptr));
  list->Insert(last, 0);
  EXPECT_EQ(5u, list->GetCount());
  // The repeated Insert asked for index 0, but the row keeps its old place: it is neither
  // duplicated nor moved.
  EXPECT_EQ(4u, list->IndexOf(last));
  EXPECT_EQ(ListBox::npos, list->IndexOf(owner_));
}

TEST_F(ListBoxTest, RemovalKeepsTheRangeWithinTheEntries) {
  // The range is given in indices after the removal, while rows uses the original numbers. With 1
  // and 3 selected and row 2 removed, the survivors are still called 1 and 3, but row 3 now sits
  // at index 2, so the range is 1..2.
  struct Case {
    const char* name;
    std::vector<std::size_t> selected;
    std::size_t remove;
    const char* rows;
    const char* range;
  };
  // rows: the selected survivors named by their text's number.
  const Case cases[] = {
      {"inside, unselected", {1, 3}, 2, "13", "1..2"}, {"first selected", {0, 2}, 0, "2", "1..1"},
      {"last selected", {1, 4}, 4, "1", "1..1"},       {"the only selected", {4}, 4, "", "-..-"},
      {"after the selection", {0}, 4, "0", "0..0"},    {"out of range", {2}, 9, "2", "2..2"},
  };
  for (const Case& c : cases) {
    auto list = MakeList(5);
    // Toggling builds up a selection of several rows without Ctrl, since it does not clear the
    // others.
    for (std::size_t s : c.selected) list->ToggleIndex(s);
    EXPECT_EQ(c.remove < 5, list->RemoveAt(c.remove)) << c.name;
    std::string rows;
    for (std::size_t i = 0; i < list->GetCount(); ++i) {
      if (!list->IsSelectedAt(i)) continue;
      const auto label = std::dynamic_pointer_cast<ListLabel>(list->GetItem(i));
      // The first two characters, "行" and the space, are skipped to leave the number.
      rows += std::to_string(std::stoi(label->GetText().Str().substr(2)));
    }
    EXPECT_EQ(c.rows, rows) << c.name;
    EXPECT_EQ(c.range, Range(*list)) << c.name;
    EXPECT_EQ(list->GetCount(), list->GetContentTarget()->GetChildCount()) << c.name;
    // Every case creates its list at the same place under the same owner, so the finished one is
    // taken out before the next is made.
    list->DetachSubtree(false);
  }
}

TEST_F(ListBoxTest, RemoveSelectedClearAndSwap) {
  auto list = MakeList(6);
  for (std::size_t s : {0u, 2u, 3u, 5u}) list->ToggleIndex(s);
  EXPECT_EQ("0..5", Range(*list));
  EXPECT_EQ(4u, list->GetSelectedItems().size());
  // The vector starts with a stray element to show that GetSelectedItems replaces the contents. If
  // it appended, filled[1] would be row 0 instead of row 2.
  std::vector<ComponentPtr> filled{owner_};
  EXPECT_EQ(4u, list->GetSelectedItems(filled));
  EXPECT_EQ(list->GetItem(2), filled[1]);
  EXPECT_TRUE(list->RemoveSelected());
  EXPECT_EQ(2u, list->GetCount());
  EXPECT_EQ("-..-", Range(*list));
  EXPECT_FALSE(list->GetCurrent());

  const ComponentPtr a = list->GetItem(0), b = list->GetItem(1);
  // A swap reorders the children of the content target only. From here on the tree order and the
  // entry order differ, so GetItem must not be used to tell which row comes first in the tree.
  EXPECT_TRUE(list->SwapAt(0, b));
  EXPECT_EQ(b, list->GetContentTarget()->GetFirstChild()) << "the tree swaps";
  EXPECT_EQ(a, list->GetItem(0)) << "the entries do not";
  EXPECT_FALSE(list->SwapAt(5, b));
  EXPECT_TRUE(list->SwapItem(a, b));

  const auto bar = list->GetVerticalScrollBar();
  list->Clear();
  EXPECT_EQ(0u, list->GetCount());
  EXPECT_FALSE(list->GetCurrent());
  EXPECT_FALSE(list->GetContentTarget()->GetFirstChild());
  // The local pointer keeps the row alive after Clear, but it is no longer an entry, so Remove
  // refuses it.
  EXPECT_FALSE(list->Remove(a));
  list->Clear();  // nothing on an empty list
  EXPECT_TRUE(bar);
}

TEST_F(ListBoxTest, AToggleWalkKeepsFirstAndLastOnSelectedRows) {
  auto list = MakeList(6);
  for (std::size_t s : {1u, 3u, 4u}) list->ToggleIndex(s);
  EXPECT_EQ("1..4", Range(*list));
  // Dropping an end of the range moves that end to the nearest row still selected: without 1 the
  // first becomes 3, without 4 the last falls back to 3, and without 3 both become npos.
  list->ToggleIndex(1);
  EXPECT_EQ("3..4", Range(*list));
  list->ToggleIndex(4);
  EXPECT_EQ("3..3", Range(*list));
  list->ToggleIndex(3);
  EXPECT_EQ("-..-", Range(*list));
  // Index 6 is one past the last of six rows, and owner_ is no row at all. Both are refused.
  EXPECT_FALSE(list->ToggleIndex(6));
  EXPECT_FALSE(list->ToggleItem(owner_));
}

TEST_F(ListBoxTest, ACloneRebuildsItsEntriesUnselected) {
  auto list = MakeList(4);
  list->ToggleIndex(1);
  list->ToggleIndex(2);
  // The zero offset lays the copy over the original, so the last check on the list also shows that
  // the click went to the copy alone.
  auto copy = std::dynamic_pointer_cast<ListBox>(list->Clone(owner_, PointF(0, 0)));
  ASSERT_TRUE(copy);
  ASSERT_EQ(4u, copy->GetCount());
  for (std::size_t i = 0; i < 4; ++i) {
    const auto row = std::dynamic_pointer_cast<ListLabel>(copy->GetItem(i));
    ASSERT_TRUE(row);
    EXPECT_NE(list->GetItem(i), row);
    EXPECT_TRUE(row->IsDescendantOf(copy));
    EXPECT_TRUE(row->GetText() == std::dynamic_pointer_cast<ListLabel>(list->GetItem(i))->GetText());
  }
  EXPECT_EQ("", Selected(*copy));
  EXPECT_EQ("-..-", Range(*copy));
  EXPECT_EQ("12", Selected(*list));
  // The copy works as a list of its own.
  Click(copy->GetItem(3));
  EXPECT_EQ("3", Selected(*copy));
  EXPECT_EQ("12", Selected(*list));
}

TEST_F(ListBoxTest, ASelectedRowIsDrawnWithItsFrame) {
  auto list = MakeList(3);
  list->SelectIndex(1);
  const auto pixels = Paint();
  auto leftEdge = [&](std::size_t i) {
    const ComponentPtr row = list->GetItem(i);
    PointF p[1] = {PointF(0, row->GetSize().y / 2)};
    ConvertPoints(row.get(), nullptr, p, 1);
    // The sample is taken one pixel in from the row's left edge at half its height, where a frame
    // would be and away from the text.
    return At(pixels, static_cast<int>(p[0].x) + 1, static_cast<int>(p[0].y));
  };
  // All three colour bytes must be below 0x40, so their order does not matter, and the top byte is
  // ignored.
  auto dark = [](std::uint32_t p) {
    return (p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && ((p >> 16) & 0xFF) < 0x40;
  };
  EXPECT_TRUE(dark(leftEdge(1))) << std::hex << leftEdge(1);
  // The unselected neighbours are sampled at the same spot, which shows that the dark pixel comes
  // from the selected row's frame and not from the background.
  EXPECT_FALSE(dark(leftEdge(0))) << std::hex << leftEdge(0);
  EXPECT_FALSE(dark(leftEdge(2))) << std::hex << leftEdge(2);
}

}  // namespace
