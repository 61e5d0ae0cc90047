// Menus on the test frame: building and lookups, layout tables, the message
// order of hovering and clicking through the window procedure, help texts,
// transient id-0 roots, and the marks drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "GucTestFrame.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Menu.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"

namespace {

using VTR::Core::Factory;
using VTR::GUC::ActiveMenu;
using VTR::GUC::Component;
using VTR::GUC::GucMessage;
using VTR::GUC::PointF;
using VTR::GUC::RectF;
using Str = VTR::Core::String;

// What reached the test frame's window procedure.
struct WindowRecord {
  std::vector<WPARAM> commands;
  int helpTexts = 0;
  // The procedure that was installed before the test's own. RecordingProc forwards to it, and
  // TearDown puts it back.
  WNDPROC previous = nullptr;
};
// A window procedure is a plain function without access to the fixture, so the record is reached
// through this pointer. It is set for the duration of one test.
WindowRecord* g_record = nullptr;

// Notes the two kinds of message under test and then forwards every message, recorded or not, so
// the frame behaves as it would without the recorder.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_record != nullptr) {
    if (msg == WM_COMMAND) g_record->commands.push_back(wParam);
    if (msg == GucMessage::MenuHelpText) ++g_record->helpTexts;
  }
  return CallWindowProcW(g_record->previous, hwnd, msg, wParam, lParam);
}

class MenuTest : public guctest::GucFrameTest {
 protected:
  void SetUp() override {
    // The base comes first because the window whose procedure is replaced must already exist.
    GucFrameTest::SetUp();
    g_record = &record_;
    record_.previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
  }
  void TearDown() override {
    // Some tests build their own bar and some build none, hence the check. The menu is detached
    // and the fixture's pointers are dropped before the base takes the frame down.
    if (bar_) bar_->DetachSubtree(false);
    bar_.reset();
    file_.reset();
    more_.reset();
    edit_.reset();
    // The old procedure returns before g_record is cleared, because RecordingProc reads previous
    // through that pointer.
    SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record_.previous));
    g_record = nullptr;
    GucFrameTest::TearDown();
  }
  // A horizontal bar at the top: "File" (Open 101, Save 102, "_", "More" with
  // Deep 104) and "Edit" (Cut 201).
  void MakeBar() {
    const float h = 24;
    bar_ = Factory<ActiveMenu>::Create(Level0(), RectF(0, 0, 320, h), Str(), 100,
                                       ActiveMenu::StyleBar | ActiveMenu::StyleHorizontal, 0);
    file_ = bar_->AddItem(L"File", 1);
    file_->AddItem(L"Open", 101, Str(L"Opens a record"));
    file_->AddItem(L"Save", 102);
    file_->AddItem(L"_", 0);
    // "More" becomes a submenu simply by receiving an entry of its own. The single Layout on the
    // bar at the end covers the whole tree.
    more_ = file_->AddItem(L"More", 103);
    more_->AddItem(L"Deep", 104);
    edit_ = bar_->AddItem(L"Edit", 2);
    edit_->AddItem(L"Cut", 201);
    bar_->Layout();
  }
  // Centre of an entry in frame coordinates.
  static PointF Centre(const std::shared_ptr<Component>& c) {
    // The conversion goes from the component's own space to the frame's, so the result can be
    // passed straight to the mouse helpers.
    PointF p[1] = {c->GetSize() * 0.5f};
    VTR::GUC::ConvertPoints(c.get(), nullptr, p, 1);
    return p[0];
  }
  // Button 0 is the left one, 1 the middle and 2 the right.
  void Click(const std::shared_ptr<Component>& c, int button = 0) {
    const PointF p = Centre(c);
    MouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
    MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), button);
    MouseUp(static_cast<int>(p.x), static_cast<int>(p.y), button);
  }
  // A click at a point of the component's own space.
  void ClickAt(const std::shared_ptr<Component>& c, float x, float y, int button) {
    PointF p[1] = {PointF(x, y)};
    VTR::GUC::ConvertPoints(c.get(), nullptr, p, 1);
    MouseMove(static_cast<int>(p[0].x), static_cast<int>(p[0].y));
    MouseDown(static_cast<int>(p[0].x), static_cast<int>(p[0].y), button);
    MouseUp(static_cast<int>(p[0].x), static_cast<int>(p[0].y), button);
  }
  void Hover(const std::shared_ptr<Component>& c) {
    const PointF p = Centre(c);
    MouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  WindowRecord record_;
  ActiveMenu::Ptr bar_, file_, more_, edit_;
};

TEST_F(MenuTest, FirstEntryMakesTheIdNegativeAndLookupsStillFindIt) {
  bar_ = Factory<ActiveMenu>::Create(Level0(), RectF(0, 0, 100, 20), Str(L"Top"), 43027, ActiveMenu::StyleVertical, 0);
  EXPECT_EQ(43027, bar_->GetMenuId());
  auto leaf = bar_->AddItem(L"Leaf", 7, "leaf-user", Str(L"help"));
  // The first entry flips the stored id from 43027 to -43027. Code that compares GetMenuId
  // directly has to allow for the sign, while FindById still takes the positive number.
  EXPECT_EQ(-43027, bar_->GetMenuId());
  EXPECT_EQ(bar_, bar_->FindById(43027));
  EXPECT_EQ(leaf, bar_->FindById(7));
  EXPECT_EQ(leaf, bar_->FindByUserID("leaf-user"));
  EXPECT_TRUE(leaf->GetHelpText() == L"help");
  EXPECT_EQ(leaf, bar_->FindByText(Str(L"Leaf")));
  EXPECT_FALSE(bar_->FindByText(Str(L"none")));
  EXPECT_FALSE(bar_->FindById(8));
  EXPECT_EQ(bar_, leaf->GetParentMenu());
  EXPECT_EQ(bar_, leaf->GetRootMenu());
  EXPECT_EQ(leaf, bar_->GetFirstItem());
  bar_->CheckItem(7, true);
  EXPECT_TRUE(leaf->IsChecked());
  bar_->EnableItem(7, false);
  EXPECT_FALSE(leaf->IsEnabled());
  bar_->CheckItem(99, true);  // unknown: nothing
}

TEST_F(MenuTest, VerticalLayoutSeparatorsOverlapAndCommonWidth) {
  bar_ = Factory<ActiveMenu>::Create(Level0(), RectF(10, 10, 110, 30), Str(L"Menu"), 5, ActiveMenu::StyleVertical, 0);
  auto a = bar_->AddItem(L"A", 11);
  auto sep = bar_->AddItem(L"_", 0);
  auto b = bar_->AddItem(L"A much longer caption", 12);
  auto dash = bar_->AddItem(L"-", 13);
  bar_->Layout();
  const float h = bar_->GetItemHeight() + 3;  // an entry's fitted height
  // The first entry starts one pixel above the panel, in keeping with the one-pixel overlap
  // between neighbours.
  EXPECT_EQ(PointF(0, -1), a->GetPosition());
  EXPECT_FALSE(sep->IsVisible());
  const RectF s = sep->GetRect();
  // The separator is not visible but still takes up 5 pixels. With entries of height h, "A" covers
  // -1 to h - 1, the separator h - 1 to h + 4, the next entry starts at h + 3 because it overlaps
  // by one, and "-" at 2h + 2.
  EXPECT_FLOAT_EQ(a->GetRect().w, s.y);
  EXPECT_FLOAT_EQ(5.0f, s.w - s.y);
  EXPECT_FLOAT_EQ(s.w - 1, b->GetPosition().y);
  EXPECT_FLOAT_EQ(b->GetRect().w - 1, dash->GetPosition().y);
  EXPECT_FLOAT_EQ(h, a->GetSize().y);
  const float widest = b->GetExtent(false).x;
  EXPECT_GT(widest, 46.0f);
  // All entries are stretched to the extent of the longest caption. "-" is among them: unlike "_",
  // it is laid out as an ordinary entry.
  for (const auto& e : {a, b, dash}) EXPECT_FLOAT_EQ(widest, e->GetSize().x);
  // The page holds the panel at the frame width.
  auto page = bar_->GetPopup();
  EXPECT_EQ(page, bar_->GetContent()->GetParent());
  EXPECT_EQ(PointF(page->GetFrameWidth(), page->GetFrameWidth()), bar_->GetContent()->GetPosition());
  EXPECT_EQ(PointF(1, 5), sep->GetExtent(false));
}

TEST_F(MenuTest, BarLaysOutInARowAndSubMenusInColumns) {
  MakeBar();
  EXPECT_EQ(PointF(0, 0), file_->GetPosition());
  // In a row the entries touch without the one-pixel overlap used in columns.
  EXPECT_FLOAT_EQ(file_->GetRect().z, edit_->GetPosition().x);
  // The panel of a bar is a child of the bar itself, whereas a vertical menu keeps it on its
  // pop-up page.
  EXPECT_EQ(bar_->GetContent()->GetParent(), std::static_pointer_cast<Component>(bar_));
  EXPECT_EQ(PointF(1, 1), bar_->GetContent()->GetPosition());  // no caption
  EXPECT_FLOAT_EQ(320.0f, bar_->GetSize().x);                  // a bar keeps its size
  EXPECT_EQ(ActiveMenu::StyleVertical, file_->GetStyle());
  EXPECT_EQ(8, file_->GetPlacement());
  EXPECT_EQ(3, more_->GetPlacement());
  EXPECT_EQ(PointF(0, -1), file_->GetFirstItem()->GetPosition());
  EXPECT_FALSE(file_->GetPopup()->IsVisible());
  EXPECT_EQ(edit_, file_->GetNextMenu());
  EXPECT_EQ(file_, edit_->GetPrevMenu());
  EXPECT_EQ(edit_->GetFirstItem(), file_->FindByText(Str(L"Cut")));  // the following siblings too
}

TEST_F(MenuTest, FormDepth) {
  MakeBar();
  // Null counts as depth 0, the same as the root level, so 0 alone does not prove that a form
  // belongs to the menu. A form from another menu gives -1.
  EXPECT_EQ(0, bar_->GetFormDepth(nullptr));
  EXPECT_EQ(0, bar_->GetFormDepth(bar_->GetPopup().get()));
  EXPECT_EQ(1, bar_->GetFormDepth(file_->GetPopup().get()));
  EXPECT_EQ(2, bar_->GetFormDepth(more_->GetPopup().get()));
  auto foreign = Factory<ActiveMenu>::Create(Level0(), RectF(0, 100, 50, 120), Str(L"x"), 9, 1, 0);
  EXPECT_EQ(-1, bar_->GetFormDepth(foreign->GetPopup().get()));
  // TearDown detaches only bar_, so this second menu has to be removed here.
  foreign->DetachSubtree(false);
}

TEST_F(MenuTest, RestOpensMovingOntoThePageKeepsItAndLeavingClosesIt) {
  MakeBar();
  Hover(file_);
  // Opening by hovering takes time, so messages must be pumped before the page can be expected to
  // show. The wait for closing below is longer.
  PumpFor(700);
  auto page = file_->GetPopup();
  ASSERT_TRUE(page->IsVisible());
  EXPECT_EQ(PointF(0, file_->GetSize().y), page->GetPosition());  // below, left edges level
  // The pointer leaves "File" but lands on an entry of its page, and the page must outlast the
  // same wait.
  Hover(file_->FindById(102));
  PumpFor(700);
  EXPECT_TRUE(page->IsVisible());
  MouseMove(300, 200);
  PumpFor(1200);
  EXPECT_FALSE(page->IsVisible());
  // Hovering opens and closes pages but sends no command.
  EXPECT_TRUE(record_.commands.empty());
}

TEST_F(MenuTest, LeafClickClosesEveryPageThenSendsOneCommand) {
  MakeBar();
  Click(file_);  // a left press opens at once
  // ASSERT, because the next click aims at an entry on this page and would mean nothing if the
  // page were hidden.
  ASSERT_TRUE(file_->GetPopup()->IsVisible());
  Click(more_);
  ASSERT_TRUE(more_->GetPopup()->IsVisible());
  auto deep = more_->GetFirstItem();
  Click(deep, 2);  // right and middle clicks send nothing
  Click(deep, 1);
  EXPECT_TRUE(record_.commands.empty());
  EXPECT_TRUE(more_->GetPopup()->IsVisible());
  Click(deep);
  EXPECT_FALSE(more_->GetPopup()->IsVisible());
  EXPECT_FALSE(file_->GetPopup()->IsVisible());
  ASSERT_EQ(1u, record_.commands.size());
  // The command carries the entry's menu id in wParam.
  EXPECT_EQ(104u, record_.commands[0]);
  // An entry with entries sends nothing when clicked.
  Click(file_);
  Click(more_);
  // Both clicks hit entries that have entries of their own, so the count stays at the one command
  // from "Deep".
  EXPECT_EQ(1u, record_.commands.size());
}

TEST_F(MenuTest, RightClickPinsVerticalEntriesButNotBarEntries) {
  MakeBar();
  Click(file_);
  Click(more_, 2);
  EXPECT_EQ(1, more_->IsPinned());
  // Pinning moves the panel from the pop-up page into the entry itself, which is why the entry
  // becomes taller than a single caption line.
  EXPECT_EQ(std::static_pointer_cast<Component>(more_), more_->GetContent()->GetParent());
  EXPECT_GT(more_->GetSize().y, more_->GetItemHeight() + 3);  // expanded in place
  // The root was laid out again: the page around "File"'s entries grew.
  EXPECT_GE(file_->GetPopup()->GetSize().y, more_->GetRect().w);
  ClickAt(more_, 10, 5, 2);  // on the caption, above the entries shown in place
  EXPECT_EQ(0, more_->IsPinned());
  // Unpinning does not close the submenu: its entries go back to the pop-up page, and that page is
  // showing.
  EXPECT_TRUE(more_->GetPopup()->IsVisible());
  Click(edit_, 2);
  // On a bar entry the right button does nothing at all: it neither pins the menu nor opens its
  // page.
  EXPECT_EQ(0, edit_->IsPinned());
  EXPECT_FALSE(edit_->GetPopup()->IsVisible());
}

TEST_F(MenuTest, HelpTextReachesTheOwnWindowOnlyWhenNotEmpty) {
  MakeBar();
  Click(file_);
  Hover(file_->FindById(101));
  EXPECT_EQ(1, record_.helpTexts);
  Hover(file_->FindById(102));
  // "Save" was added without a help text, so hovering it leaves the count at the one message from
  // "Open".
  EXPECT_EQ(1, record_.helpTexts);
}

TEST_F(MenuTest, TransientRootLeavesNothingBehind) {
  auto overlay = Layer(0)->GetOverlay();
  const auto before = overlay->GetChildCount();
  // A weak pointer observes the root without keeping it alive, so it can show when the last owner
  // has let go.
  std::weak_ptr<ActiveMenu> weakRoot;
  {
    auto root = Factory<ActiveMenu>::Create(overlay, RectF(0, 0, 320, 240), Str(), 0, ActiveMenu::StyleVertical, 9);
    root->AddItem(L"Cut", GucMessage::EditCut);
    root->AddItem(L"Copy", GucMessage::EditCopy);
    root->Layout();
    root->GetPopup()->SetPosition({50, 50});
    root->GetPopup()->SetVisible(true);
    weakRoot = root;
  }
  // The local pointer has gone out of scope, yet the root lives on: the tree under the overlay
  // holds it until the menu is finished.
  ASSERT_FALSE(weakRoot.expired());
  // The pointer from lock() is a temporary that ends with this statement. Stored in a variable, it
  // would keep the root alive and the expired() check below would fail.
  Click(weakRoot.lock()->FindById(GucMessage::EditCopy));
  ASSERT_EQ(1u, record_.commands.size());
  EXPECT_EQ(static_cast<WPARAM>(GucMessage::EditCopy), record_.commands[0]);
  EXPECT_TRUE(weakRoot.expired());
  EXPECT_EQ(before, overlay->GetChildCount());

  // A press outside the pop-up: the root hides and leaves with its page.
  {
    auto root = Factory<ActiveMenu>::Create(overlay, RectF(0, 0, 320, 240), Str(), 0, ActiveMenu::StyleVertical, 9);
    root->AddItem(L"Cut", GucMessage::EditCut);
    root->Layout();
    root->GetPopup()->SetPosition({50, 50});
    root->GetPopup()->SetVisible(true);
    weakRoot = root;
  }
  // The page was placed at (50, 50) and holds one short entry, so this point lies well outside it.
  MouseMove(300, 220);
  MouseDown(300, 220);
  MouseUp(300, 220);
  EXPECT_TRUE(weakRoot.expired());
  EXPECT_EQ(before, overlay->GetChildCount());
  // Still only the "Copy" command from the first half: dismissing a menu sends nothing.
  EXPECT_EQ(1u, record_.commands.size());
}

TEST_F(MenuTest, CheckMarkAndArrowsAreDrawn) {
  bar_ = Factory<ActiveMenu>::Create(Level0(), RectF(0, 0, 320, 24), Str(), 100,
                                     ActiveMenu::StyleBar | ActiveMenu::StyleHorizontal, 0);
  auto file = bar_->AddItem(L"File", 1);
  auto checked = file->AddItem(L"Check", 11);
  auto plain = file->AddItem(L"Plain", 12);
  auto sub = file->AddItem(L"Sub", 13);
  sub->AddItem(L"Leaf", 14);
  bar_->CheckItem(11, true);
  bar_->Layout();
  // Make the page visible without hovering (no hot rows).
  file->GetPopup()->SetVisible(true);
  frame_->keepPixels = true;
  const auto px = Paint();
  // Counts the dark pixels in a strip of the component, given in its own coordinates. The default
  // y1 of -1 stands for its full height.
  auto dark = [&](const std::shared_ptr<Component>& c, float x0, float x1, float y0 = 0, float y1 = -1) {
    PointF p[2] = {PointF(x0, y0), PointF(x1, y1 < 0 ? c->GetSize().y : y1)};
    VTR::GUC::ConvertPoints(c.get(), nullptr, p, 2);
    int n = 0;
    for (int y = static_cast<int>(p[0].y); y < static_cast<int>(p[1].y); ++y)
      for (int x = static_cast<int>(p[0].x); x < static_cast<int>(p[1].x); ++x) {
        const std::uint32_t v = At(px, x, y);
        if ((v & 0xFF) < 80 && ((v >> 8) & 0xFF) < 80 && ((v >> 16) & 0xFF) < 80) ++n;
      }
    return n;
  };
  EXPECT_GT(dark(checked, 3, 21), 4);  // the mark left of the caption
  // The same strip of an unchecked entry holds no ink, so what was counted above is the mark and
  // not the start of the caption.
  EXPECT_EQ(0, dark(plain, 3, 21));
  // The arrow (16 x 16 at right - 17, top + 4): its broad side is where
  // the ink starts, the point where it ends. Profiles of dark pixels per
  // column (vertical menus: points right) or per row (horizontal: down).
  auto profile = [&](const std::shared_ptr<Component>& c, bool columns) {
    const float r = c->GetSize().x;
    PointF p[1] = {PointF(r - 17, 4)};
    VTR::GUC::ConvertPoints(c.get(), nullptr, p, 1);
    std::vector<int> counts;
    for (int i = 0; i < 16; ++i) {
      int n = 0;
      for (int j = 0; j < 16; ++j) {
        const int x = static_cast<int>(p[0].x) + (columns ? i : j), y = static_cast<int>(p[0].y) + (columns ? j : i);
        const std::uint32_t v = At(px, x, y);
        if ((v & 0xFF) < 80 && ((v >> 8) & 0xFF) < 80 && ((v >> 16) & 0xFF) < 80) ++n;
      }
      if (n > 0) counts.push_back(n);
    }
    return counts;
  };
  const std::vector<int> right = profile(sub, true);
  // The profile must have some length before front() and back() are read, since both are undefined
  // on an empty vector.
  ASSERT_GE(right.size(), 4u);
  EXPECT_GT(right.front(), right.back() + 3);
  // "File" stands in a horizontal bar, so its arrow points down and is profiled by rows, while
  // "Sub" in a vertical menu is profiled by columns.
  const std::vector<int> down = profile(file, false);
  ASSERT_GE(down.size(), 4u);
  EXPECT_GT(down.front(), down.back() + 3);
}

}  // namespace
