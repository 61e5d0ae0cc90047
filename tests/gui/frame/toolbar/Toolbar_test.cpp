// The menu bar on an off-screen frame: the whole tree as a person reads it,
// the state a first start shows, the enable table of the replay and game
// entries (also as drawn), the check marks set through the main frame's
// hub, and the help texts broadcast on hover.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VTR_Core_Encoding.h"
#include "guc/VTR_GUC_Ids.h"
#include "gui/dialogs/OVV_TB_ColorSetup.h"
#include "gui/dialogs/OVV_TB_SelectSize.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/frame/OVV_Toolbar.h"
#include "gui/game/OVV_GameManager.h"
#include "tests/gui/frame/toolbar/ToolbarTestSupport.h"

namespace {

using OVV::GameManager;
using OVV::Toolbar;
using VTR::GUC::ActiveMenu;
using VTR::GUC::PointF;

class ToolbarTree : public toolbartest::ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    if (HasFatalFailure()) return;
    bar_ = VTR::Core::Factory<Toolbar>::Create(Layer(1)->GetContentContainer(), PointF(0, 0), PointF(kWidth, 30));
    ASSERT_TRUE(bar_);
    bar_->Layout();
    bar_->SetRect(VTR::GUC::RectF(0, 0, kWidth, 0), 4);
  }
  void TearDown() override {
    if (bar_) bar_->DetachSubtree(false);
    bar_.reset();
    OVV::TB_SelectSize::GetInstance().reset();
    ToolbarTest::TearDown();
  }

  // Replaces the record with n moves of a game between two people and
  // shows position i.
  static void MakeRecord(int n, int i) {
    const auto gm = GameManager::GetInstance();
    gm->SetStartPosition(OV::kStartEven);
    gm->SetGameMode(GameManager::kModeEdit);
    const OV::Move moves[] = {OV::Move::Board(2, 6, 2, 5, 0, false), OV::Move::Board(2, 2, 2, 3, 1, false),
                              OV::Move::Board(6, 6, 6, 5, 0, false)};
    for (int k = 0; k < n; ++k) ASSERT_TRUE(gm->PlayMove(OV::RecordMove(moves[k], 0, 0)));
    gm->SelectRecordIndex(static_cast<std::uint64_t>(i));
    ASSERT_EQ(gm->GetRecord().CurrentIndex(), static_cast<std::uint64_t>(i));
  }

  bool Enabled(UINT id) const {
    const ActiveMenu::Ptr entry = bar_->FindById(static_cast<int>(id));
    return entry && entry->IsEnabled();
  }

  std::shared_ptr<Toolbar> bar_;
};

// The largest channel difference of two RGBA8 pixels.
int Distance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return d;
}

struct TreeRow {
  int depth;
  const char* caption;  // UTF-8
  UINT id;
};

struct Found {
  int depth;
  std::string caption;  // UTF-8
  UINT id;
  ActiveMenu::Ptr entry;
};

// The tree in pre-order.
void Collect(const ActiveMenu::Ptr& menu, int depth, std::vector<Found>& out) {
  for (const ActiveMenu::Ptr& item : menu->GetItems()) {
    const wchar_t* caption = item->GetCaptionRef().Data();
    out.push_back({depth, VTR::Core::WideToUtf8(caption != nullptr ? caption : L""),
                   static_cast<UINT>(std::abs(item->GetMenuId())), item});
    Collect(item, depth + 1, out);
  }
}

TEST_F(ToolbarTree, HoldsTheWholeMenuTreeWithTheIdNamesAsUserIds) {
  using namespace OVV;
  const TreeRow expected[] = {
      {0, "棋譜", MID_MenuFile},
      {1, "保存", MID_SaveRecord},
      {1, "読込", MID_LoadRecord},
      {0, "対局", MID_Battle},
      {1, "通常対局", MID_BattleStart},
      {1, "グリッドモード", MID_GridMode},
      {2, "クライアント", MID_GridClient},
      {2, "サーバー", MID_GridServer},
      {2, "マスター", MID_GridMaster},
      {0, "中断", MID_BattleBreak},
      {0, "|<", MID_CtrlTop},
      {0, "<", MID_CtrlPrev},
      {0, ">", MID_CtrlNext},
      {0, ">|", MID_CtrlEnd},
      {0, "設定", MID_Setup},
      {1, "エンジン登録", MID_Engine},
      {1, "表示", MID_View},
      {2, "盤サイズ", MID_BoardSize},
      {3, "", MID_BoardSize_Form},
      {2, "ウィンドウ", MID_View_Window},
      {3, "履歴", MID_View_Window_Record},
      {3, "評価値", MID_View_Window_Values},
      {3, "コメント", MID_View_Window_Comment},
      {3, "デバッグ", MID_View_Window_Debug},
      {3, "評価設定", MID_View_Window_Evaluate},
      {3, "探索設定", MID_View_Window_Search},
      {3, "強化学習", MID_View_Window_Learning},
      {2, "ウィンドウ配置", MID_Window_Locate},
      {3, "追加", MID_Window_Locate_Add},
      {3, "削除", MID_Window_Locate_Del},
      {3, "_", MID_Window_Locate_________},
      {3, "デフォルト", MID_Window_Locate_Default},
      {2, "表示サポート", MID_ViewSupport},
      {3, "移動先の強調表示", MID_ViewSupport_ShowMoveTarget},
      {3, "効き駒の強調表示", MID_ViewSupport_ShowHit_SelfToEnemy},
      {3, "効きマーク表示", MID_ViewSupport_ShowHit_EnemyToSelf},
      {2, "カラー設定", MID_ColorSetup},
      {3, "", MID_Color_Setup_Form},
      {2, "サブウィンドウ追加", MID_Window_AddSubWindow},
  };
  std::vector<Found> rows;
  Collect(bar_, 0, rows);
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(expected[k].caption);
    EXPECT_EQ(rows[k].depth, expected[k].depth);
    EXPECT_EQ(rows[k].caption, expected[k].caption);
    EXPECT_EQ(rows[k].id, expected[k].id);
    // The separator included: the settings file names every entry.
    EXPECT_EQ(rows[k].entry->GetUserID(), GetMessageIdName(expected[k].id));
    if (expected[k].id == MID_Window_Locate_________) EXPECT_FALSE(rows[k].entry->IsVisible());
  }
  EXPECT_EQ(bar_->GetUserID(), "MID_MenuFrame");
  EXPECT_EQ(bar_->GetMenuId(), -static_cast<int>(MID_MenuFrame));
  EXPECT_EQ(bar_->FindByUserID("MID_SaveRecord"), bar_->FindById(MID_SaveRecord));
  EXPECT_FLOAT_EQ(bar_->GetSize().y, 26.0f);
  EXPECT_FLOAT_EQ(bar_->GetSize().x, static_cast<float>(kWidth));
}

// The toolbar's part of sysdata.dat holds nothing of this run: a second bar
// built while the first lives (every component of it at another address,
// with other toolkit ids) writes the same bytes, and a bar read back from
// that text writes it again unchanged.
TEST_F(ToolbarTree, TheMenuStateTextIsTheSameForEveryBarBuilt) {
  VTR::Core::zzz::Tag first("Holder");
  const auto firstTag = OVV::MainFrame::SaveMenuTag(bar_, first);
  ASSERT_TRUE(firstTag);
  const std::string text = firstTag->ToString();

  auto other = VTR::Core::Factory<Toolbar>::Create(Layer(1)->GetContentContainer(), PointF(0, 0), PointF(kWidth, 30));
  ASSERT_TRUE(other);
  VTR::Core::zzz::Tag second("Holder");
  const auto secondTag = OVV::MainFrame::SaveMenuTag(other, second);
  ASSERT_TRUE(secondTag);
  EXPECT_EQ(secondTag->ToString(), text);

  OVV::MainFrame::LoadMenuTag(*other, firstTag->GetFirstChild());
  VTR::Core::zzz::Tag again("Holder");
  EXPECT_EQ(OVV::MainFrame::SaveMenuTag(other, again)->ToString(), text);
  other->DetachSubtree(false);
}

TEST_F(ToolbarTree, FirstStartStateChecksPinsAndHelpTexts) {
  using namespace OVV;
  std::vector<Found> rows;
  Collect(bar_, 0, rows);
  for (const Found& row : rows) {
    const UINT id = row.id;
    const ActiveMenu::Ptr& entry = row.entry;
    SCOPED_TRACE(GetMessageIdName(id));
    const bool viewWindow = id >= MID_View_Window_Record && id <= MID_View_Window_Learning;
    EXPECT_EQ(entry->IsChecked(), viewWindow || id == MID_Window_Locate_Default);
    const bool form = id == MID_BoardSize_Form || id == MID_Color_Setup_Form;
    EXPECT_EQ(entry->IsPinned() == 1, form);
    const bool support = id >= MID_ViewSupport_ShowMoveTarget && id <= MID_ViewSupport_ShowHit_EnemyToSelf;
    EXPECT_EQ(entry->GetHelpText().Length() > 0, support);
    // Grid mode cannot be opened; the replay and break entries wait for a
    // record and a game (the enable table).
    const bool waits = id == MID_BattleBreak || (id >= MID_CtrlTop && id <= MID_CtrlEnd);
    if (id < MID_GridClient || id > MID_GridMaster) EXPECT_EQ(entry->IsEnabled(), id != MID_GridMode && !waits);
  }
  EXPECT_TRUE(bar_->FindById(MID_ViewSupport_ShowHit_EnemyToSelf)->GetHelpText() ==
              L"駒に利きがある場合、チェックマークを表示します。");
  // The forms sit in their pinned entries' panels.
  ASSERT_TRUE(bar_->GetSizeSelector());
  ASSERT_TRUE(bar_->GetColorSetup());
  EXPECT_EQ(bar_->GetSizeSelector()->GetParent(), bar_->FindById(MID_BoardSize_Form)->GetContent());
  EXPECT_EQ(bar_->GetColorSetup()->GetParent(), bar_->FindById(MID_Color_Setup_Form)->GetContent());
  EXPECT_EQ(OVV::TB_SelectSize::GetInstance(), bar_->GetSizeSelector());
  // The separator leaves a 5-pixel gap between "削除" and "デフォルト".
  const auto del = bar_->FindById(MID_Window_Locate_Del);
  const auto def = bar_->FindById(MID_Window_Locate_Default);
  EXPECT_NEAR(def->GetRect().y - del->GetRect().w, 5.0f, 1.0f);
}

// The six entries of the enable table, in the order navigation (top, prev,
// next, end), new game, break.
struct StateCase {
  const char* name;
  int mode, moves, index;
  bool top, prev, next, end, start, brk;
};

TEST_F(ToolbarTree, EnablesTheReplayAndGameEntriesByModeAndPosition) {
  using namespace OVV;
  const StateCase cases[] = {
      {"empty record, no game", GameManager::kModeNone, 0, 0, false, false, false, false, true, false},
      {"last position, editing", GameManager::kModeEdit, 3, 3, true, true, false, false, true, false},
      {"middle position, no game", GameManager::kModeNone, 3, 1, true, true, true, true, true, false},
      {"first position, game", GameManager::kModeGame, 3, 0, false, false, true, true, false, true},
      {"learning game", GameManager::kModeLearning, 3, 1, false, false, false, false, false, true},
      {"grid server", 5, 3, 3, true, true, false, false, false, true},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRecord(c.moves, c.index);
    GameManager::GetInstance()->SetGameMode(static_cast<std::uint8_t>(c.mode));
    bar_->UpdateMenuState();
    EXPECT_EQ(Enabled(MID_CtrlTop), c.top);
    EXPECT_EQ(Enabled(MID_CtrlPrev), c.prev);
    EXPECT_EQ(Enabled(MID_CtrlNext), c.next);
    EXPECT_EQ(Enabled(MID_CtrlEnd), c.end);
    EXPECT_EQ(Enabled(MID_BattleStart), c.start);
    EXPECT_EQ(Enabled(MID_BattleBreak), c.brk);
  }
}

// What a person sees: a disabled bar entry is drawn in another colour, and
// the hub's menu-state update repaints it as enabled.
TEST_F(ToolbarTree, DrawsTheEnabledStateTheHubSets) {
  using namespace OVV;
  const auto frame = MainFrame::GetInstance();
  frame->toolbar = bar_;
  const auto top = bar_->FindById(MID_CtrlTop);
  const auto setup = bar_->FindById(MID_Setup);
  // A spot of the entry's background clear of its caption.
  auto spot = [](const ActiveMenu::Ptr& e) {
    PointF p[1] = {PointF(e->GetSize().x - 4, e->GetSize().y * 0.5f)};
    VTR::GUC::ConvertPoints(e.get(), nullptr, p, 1);
    return std::pair<int, int>(static_cast<int>(p[0].x), static_cast<int>(p[0].y));
  };
  MakeRecord(0, 0);
  GameManager::GetInstance()->SetGameMode(GameManager::kModeNone);
  frame->HandleGameMessage(Msg_UpdateRecord, 0, 0);
  auto pixels = Paint();
  const auto [tx, ty] = spot(top);
  const auto [sx, sy] = spot(setup);
  const std::uint32_t disabled = At(pixels, tx, ty);
  EXPECT_GT(Distance(disabled, At(pixels, sx, sy)), 20) << "a disabled entry looks like an enabled one";

  MakeRecord(2, 2);
  GameManager::GetInstance()->SetGameMode(GameManager::kModeNone);
  frame->HandleGameMessage(Msg_SelectRecordIdx, 1, 0);
  EXPECT_TRUE(top->IsEnabled());
  pixels = Paint();
  EXPECT_LE(Distance(At(pixels, tx, ty), At(pixels, sx, sy)), 6)
      << "the enabled entry is drawn like the other enabled ones";
  EXPECT_GT(Distance(At(pixels, tx, ty), disabled), 20) << "the entry still looks disabled";
}

TEST_F(ToolbarTree, CheckMarksFollowTheHubsMessagesAndViewSupportCommands) {
  using namespace OVV;
  const auto frame = MainFrame::GetInstance();
  frame->toolbar = bar_;
  const auto debug = bar_->FindById(MID_View_Window_Debug);
  ASSERT_TRUE(debug->IsChecked());
  frame->HandleGameMessage(Msg_CheckMenu, MID_View_Window_Debug, 0);
  EXPECT_FALSE(debug->IsChecked());
  EXPECT_TRUE(bar_->FindById(MID_View_Window_Comment)->IsChecked()) << "only the named entry changes";
  frame->HandleGameMessage(Msg_CheckMenu, MID_View_Window_Debug, 1);
  EXPECT_TRUE(debug->IsChecked());
  // An id without an entry changes nothing.
  frame->HandleGameMessage(Msg_CheckMenu, 12345, 1);

  // Through the window, as the menu sends it: the flag flips and the mark
  // follows it.
  const auto target = bar_->FindById(MID_ViewSupport_ShowMoveTarget);
  const bool before = GameManager::GetInstance()->GetViewSupportFlags().showMoveTarget != 0;
  SendMessageW(Hwnd(), WM_COMMAND, MID_ViewSupport_ShowMoveTarget, 0);
  EXPECT_EQ(GameManager::GetInstance()->GetViewSupportFlags().showMoveTarget != 0, !before);
  EXPECT_EQ(target->IsChecked(), !before);
  SendMessageW(Hwnd(), WM_COMMAND, MID_ViewSupport_ShowMoveTarget, 0);
  EXPECT_EQ(target->IsChecked(), before);
}

// Hovering a view-support entry tells the windows its help text; no other
// entry has one to tell.
TEST_F(ToolbarTree, HoverBroadcastsTheHelpTextOfTheViewSupportEntriesOnly) {
  using namespace OVV;
  static int helpTexts = 0;
  static std::wstring lastHelp;
  static WNDPROC previous = nullptr;
  helpTexts = 0;
  previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Hwnd(), GWLP_WNDPROC));
  SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                      if (m == VTR::GUC::GucMessage::MenuHelpText) {
                        ++helpTexts;
                        lastHelp = reinterpret_cast<const wchar_t*>(l);
                      }
                      return CallWindowProcW(previous, h, m, w, l);
                    }));
  // Open the pages down to the view-support entries, as resting would.
  for (UINT id : {MID_Setup, MID_View, MID_ViewSupport})
    if (const auto page = bar_->FindById(id)->GetPopup()) page->SetVisible(true);
  const auto hit = bar_->FindById(MID_ViewSupport_ShowHit_SelfToEnemy);
  const auto add = bar_->FindById(MID_Window_AddSubWindow);
  ASSERT_TRUE(hit->IsVisible());
  PointF p = Centre(add);
  MouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_EQ(helpTexts, 0);
  p = Centre(hit);
  MouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_EQ(helpTexts, 1);
  EXPECT_EQ(lastHelp, L"マウスを置いた駒に対する効き駒を強調表示します。");
  SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}

// A leaf chosen with the mouse reaches the frame window as its command;
// the locate entries have no action and change nothing.
TEST_F(ToolbarTree, AChosenLeafSendsItsCommandToTheFrame) {
  using namespace OVV;
  for (UINT id : {MID_Setup, MID_View, MID_Window_Locate})
    if (const auto page = bar_->FindById(id)->GetPopup()) page->SetVisible(true);
  const auto def = bar_->FindById(MID_Window_Locate_Default);
  ASSERT_TRUE(def->IsVisible());
  ClickOn(def);
  EXPECT_EQ(commands, std::vector<WPARAM>{MID_Window_Locate_Default});
  EXPECT_TRUE(def->IsChecked());
}

}  // namespace
