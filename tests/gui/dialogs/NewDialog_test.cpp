// The new-game dialog: its texts and layout, what OK sends and writes for
// each choice of players, the clock items, the option rows of each side, the
// names on OK and CANCEL, and an engine that cannot be loaded.
#include "gui/dialogs/OVV_NewDialog.h"

#include <cmath>
#include <cstdlib>

#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Selector.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_EngineProcessUSI.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/crt.h"
#include "tests/gui/dialogs/DialogTestFrame.h"

namespace {

using dialogtest::DialogTest;
using OVV::GameManager;
using OVV::NewDialog;
using VTR::GUC::PointF;

class NewDialogTest : public DialogTest {
 protected:
  std::shared_ptr<NewDialog> Make() { return VTR::Core::Factory<NewDialog>::Create(Layer(1)); }
  static std::shared_ptr<OVV::NewDialog_TurnParam> Side(const std::shared_ptr<NewDialog>& d, int side) {
    return d->GetBody()->GetSideForm(side);
  }
  // Registers the engine at path; false when it did not answer.
  static bool Register(const std::string& path) { return GameManager::GetInstance()->RegisterEngine(path) != nullptr; }
  static std::string Text(const VTR::Core::String& s) { return s.Data() ? pel::Utf16ToUtf8(s.Data()) : ""; }

  // The dialog with the engine of 30 options chosen for the second player:
  // too tall for the frame, so its rows scroll.
  std::shared_ptr<NewDialog> MakeWithManyOptions() {
    setenv("FAKE_USI_MODE", "manyoptions", 1);
    const bool registered = Register(LinkEngine("Many"));
    unsetenv("FAKE_USI_MODE");
    if (!registered) return nullptr;
    const auto dialog = Make();
    const auto& selector = Side(dialog, 1)->GetPlayerSelector()->GetSelector();
    selector->OnMessage(selector, VTR::GUC::GucMessage::SelectorChanged, 1, 0);
    return dialog;
  }
  // The component's rectangle in frame pixels.
  static VTR::GUC::RectF OnFrame(const VTR::GUC::ComponentPtr& c) {
    PointF corners[2] = {PointF(0, 0), c->GetSize()};
    VTR::GUC::ConvertPoints(c.get(), nullptr, corners, 2);
    return VTR::GUC::RectF(corners[0], corners[1]);
  }
};

TEST_F(NewDialogTest, ShowsItsTextsAndPlacesTheSidesAndTheButton) {
  ASSERT_TRUE(Register(LinkEngine("Alpha")));
  const auto dialog = Make();
  ASSERT_TRUE(dialog && dialog->GetBody());
  EXPECT_EQ(Text(dialog->GetTitle()), "対局設定");
  ASSERT_TRUE(dialog->GetOkButton() && dialog->GetCancelButton());
  EXPECT_EQ(Text(dialog->GetOkButton()->GetText()), "OK");
  EXPECT_EQ(Text(dialog->GetCancelButton()->GetText()), "CANCEL");

  const auto& start = dialog->GetBody()->GetStartSelector();
  const char* positions[] = {"平手",     "現局面",           "香落ち（左側１枚）",
                             "角落ち",   "飛車落ち",         "飛車と香車１枚（左側）",
                             "飛角落ち", "飛角と香２枚落ち", "飛角と香２枚と桂２枚落ち"};
  ASSERT_EQ(start->Count(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Text(start->ItemText(i)), positions[i]) << i;
  EXPECT_EQ(start->GetSelected(), 0);
  EXPECT_EQ(Text(start->GetCaption()->GetText()), "開始局面");

  for (int side = 0; side < 2; ++side) {
    const auto form = Side(dialog, side);
    EXPECT_EQ(Text(form->GetTitle()), side == 0 ? "先手" : "後手");
    const auto& player = form->GetPlayerSelector();
    ASSERT_EQ(player->Count(), 2);
    EXPECT_EQ(Text(player->ItemText(0)), "人 (human)");
    EXPECT_EQ(Text(player->ItemText(1)), "Alpha");
    EXPECT_EQ(player->GetSelected(), 0);
    EXPECT_FALSE(form->GetOptionForm()->IsVisible()) << "a person has no options";
    const auto& timer = form->GetTimerForm();
    EXPECT_EQ(Text(timer->GetTitle()), "持ち時間");
    // 30 minutes, byoyomi 10 s.
    EXPECT_EQ(timer->GetHours()->GetValue(), 0);
    EXPECT_EQ(timer->GetMinutes()->GetValue(), 30);
    EXPECT_EQ(timer->GetByoyomi()->GetValue(), 10);
    EXPECT_EQ(timer->GetHours()->GetNumBox()->GetMax(), 8);
    EXPECT_EQ(timer->GetMinutes()->GetNumBox()->GetMax(), 59);
    EXPECT_EQ(timer->GetByoyomi()->GetNumBox()->GetMin(), 1);
    EXPECT_EQ(timer->GetByoyomi()->GetNumBox()->GetMax(), 3600);
    // Minutes right of hours, byoyomi below minutes.
    EXPECT_GT(timer->GetMinutes()->GetPosition().x, timer->GetHours()->GetRect().z);
    EXPECT_FLOAT_EQ(timer->GetByoyomi()->GetPosition().x, timer->GetMinutes()->GetPosition().x);
    EXPECT_GT(timer->GetByoyomi()->GetPosition().y, timer->GetMinutes()->GetRect().w);
  }
  const auto first = Side(dialog, 0), second = Side(dialog, 1);
  EXPECT_FLOAT_EQ(second->GetPosition().x, first->GetRect().z + 4);
  EXPECT_FLOAT_EQ(second->GetPosition().y, first->GetPosition().y);
  const auto& button = dialog->GetBody()->GetRegistrationButton();
  EXPECT_EQ(Text(button->GetText()), "エンジン登録設定");
  // Top-right corner (the body then fits itself with the dialog's frame).
  EXPECT_NEAR(button->GetRect().z + 4, dialog->GetBody()->GetSize().x, 2.5f);
  EXPECT_FLOAT_EQ(button->GetPosition().y, 4);

  // Choosing the engine shows its rows and widens nothing but that side.
  const float shortHeight = first->GetSize().y;
  first->GetPlayerSelector()->GetSelector()->OnMessage(first->GetPlayerSelector()->GetSelector(),
                                                       VTR::GUC::GucMessage::SelectorChanged, 1, 0);
  EXPECT_TRUE(first->GetOptionForm()->IsVisible());
  const auto& reported = GameManager::GetInstance()->GetEngineList().begin()->second.firstOptions;
  EXPECT_EQ(first->GetOptionForm()->RowCount(), static_cast<int>(reported.size()));
  EXPECT_GE(reported.size(), 7u);
  EXPECT_GT(first->GetSize().y, shortHeight);
  EXPECT_FALSE(second->GetOptionForm()->IsVisible());
  EXPECT_FLOAT_EQ(second->GetPosition().x, first->GetRect().z + 4);
  // Back to the person: hidden, the side form shrinks again.
  first->GetPlayerSelector()->GetSelector()->OnMessage(first->GetPlayerSelector()->GetSelector(),
                                                       VTR::GUC::GucMessage::SelectorChanged, 0, 0);
  EXPECT_FALSE(first->GetOptionForm()->IsVisible());
  EXPECT_FLOAT_EQ(first->GetSize().y, shortHeight);
}

TEST_F(NewDialogTest, OkSendsTheEngineMaskAndStartIndexAndLoadsOnlyEngines) {
  ASSERT_TRUE(Register(LinkEngine("Alpha")));
  const auto gm = GameManager::GetInstance();
  struct Case {
    int first, second, start;
    WPARAM mask;
  };
  const Case cases[] = {{0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 3, 2}, {0, 1, 8, 1}, {1, 1, 1, 3}};
  const auto dialog = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << "/" << c.second << " start " << c.start);
    frame_->noted.clear();
    dialog->SetVisible(true);
    Side(dialog, 0)->GetPlayerSelector()->SetSelected(c.first);
    Side(dialog, 1)->GetPlayerSelector()->SetSelected(c.second);
    dialog->GetBody()->GetStartSelector()->SetSelected(c.start);
    ClickOn(dialog->GetOkButton());
    EXPECT_FALSE(dialog->IsVisible()) << "OK hides the dialog";
    ASSERT_EQ(Count(OVV::Msg_BattleStart), 1);
    EXPECT_EQ(Last(OVV::Msg_BattleStart)->wParam, c.mask);
    EXPECT_EQ(Last(OVV::Msg_BattleStart)->lParam, c.start);
    for (int side = 0; side < 2; ++side) {
      const bool engine = (side == 0 ? c.first : c.second) != 0;
      EXPECT_EQ(gm->GetPlayer(side).Engine() != nullptr, engine) << "side " << side;
      EXPECT_EQ(gm->GetPlayer(side).GetEnginePath().empty(), !engine) << "side " << side;
      gm->GetPlayer(side).SetEngine(nullptr);
    }
  }
}

TEST_F(NewDialogTest, CommittedTimesSetTheClocksAndAnUncommittedOneCountsAtOk) {
  const auto gm = GameManager::GetInstance();
  const auto dialog = Make();
  const auto timer = Side(dialog, 0)->GetTimerForm();
  timer->GetHours()->SetValue(1, true);
  timer->GetMinutes()->SetValue(30, true);
  EXPECT_EQ(gm->GetPlayer(0).Clock().GetLimit(), 5400000);
  EXPECT_EQ(gm->GetPlayer(1).Clock().GetLimit(), OVV::GameClock::kDefaultLimit) << "the other side keeps its time";
  // The byoyomi item sets the byoyomi and nothing else.
  timer->GetByoyomi()->SetValue(5, true);
  EXPECT_EQ(gm->GetPlayer(0).Clock().GetLimit(), 5400000);
  EXPECT_EQ(gm->GetPlayer(0).Clock().GetConfiguredByoyomi(), 5000);

  // Shown in the second side's boxes but never committed, then OK.
  const auto second = Side(dialog, 1)->GetTimerForm();
  second->GetMinutes()->SetValue(7, false);
  second->GetHours()->SetValue(2, false);
  EXPECT_EQ(gm->GetPlayer(1).Clock().GetLimit(), OVV::GameClock::kDefaultLimit);
  ClickOn(dialog->GetOkButton());
  EXPECT_EQ(gm->GetPlayer(1).Clock().GetLimit(), (2 * 60 + 7) * 60000);
  // The game that starts runs with the set byoyomi.
  gm->ResetClocks();
  EXPECT_EQ(gm->GetPlayer(0).Clock().GetByoyomi(), 5000);
  EXPECT_EQ(gm->GetPlayer(1).Clock().GetByoyomi(), 10000);
}

TEST_F(NewDialogTest, EachSideKeepsItsOwnOptionValuesAndAPreselectedEngineKeepsItsRows) {
  const auto gm = GameManager::GetInstance();
  const std::string alpha = LinkEngine("a/Alpha");
  const std::string beta = LinkEngine("b/Beta");
  ASSERT_TRUE(Register(beta));
  OVV::EngineEntry& entry = gm->GetEngineList().at(beta);
  entry.firstOptions.at("Style").first = "Solid";
  entry.secondOptions.at("Style").first = "Risky";
  // The second player played Beta before: it is chosen, with its rows.
  gm->GetPlayer(1).SetEnginePath(pel::Utf8ToUtf16(beta));
  const auto dialog = Make();
  const auto first = Side(dialog, 0), second = Side(dialog, 1);
  ASSERT_EQ(second->GetPlayerSelector()->GetSelected(), 1);
  EXPECT_TRUE(second->GetOptionForm()->IsVisible());
  EXPECT_EQ(second->GetOptionForm()->Values().at("Style"), "Risky");

  // The first player takes Beta too and changes its rows.
  first->GetPlayerSelector()->GetSelector()->OnMessage(first->GetPlayerSelector()->GetSelector(),
                                                       VTR::GUC::GucMessage::SelectorChanged, 1, 0);
  EXPECT_EQ(first->GetOptionForm()->Values().at("Style"), "Solid");
  for (const auto& row : first->GetOptionForm()->Rows())
    if (Text(row->GetCaption()->GetText()) == "Threads") row->SetText(L"2");
  ASSERT_TRUE(dialog->StartBattle());
  EXPECT_EQ(entry.firstOptions.at("Threads"), OV::USI_OptionRow("2", "spin")) << "value replaced, type kept";
  EXPECT_EQ(entry.firstOptions.at("Style"), OV::USI_OptionRow("Solid", "combo"));
  EXPECT_EQ(entry.secondOptions.at("Threads"), OV::USI_OptionRow("4", "spin")) << "the other side's list is its own";
  EXPECT_EQ(entry.secondOptions.at("Style"), OV::USI_OptionRow("Risky", "combo"));
  EXPECT_EQ(entry.firstOptions.size(), entry.secondOptions.size()) << "no row added or lost";
  EXPECT_EQ(Last(OVV::Msg_BattleStart)->wParam, 3u);
  for (int side = 0; side < 2; ++side) gm->GetPlayer(side).SetEngine(nullptr);

  // A new engine before Beta in key order: the choices and their rows
  // follow the engine each side had, and OK stores nothing of Alpha's under
  // Beta.
  ASSERT_TRUE(Register(alpha));
  gm->GetEngineList().at(alpha).secondOptions.at("Style").first = "Solid";
  dialog->RefreshEngineList();
  ASSERT_EQ(second->GetPlayerSelector()->Count(), 3);
  EXPECT_EQ(second->GetPlayerSelector()->GetSelected(), 2);
  EXPECT_EQ(second->GetOptionForm()->Values().at("Style"), "Risky");
  ASSERT_TRUE(dialog->StartBattle());
  EXPECT_EQ(entry.secondOptions.at("Style").first, "Risky");
  EXPECT_EQ(gm->GetEngineList().at(alpha).secondOptions.at("Style").first, "Solid");
}

TEST_F(NewDialogTest, ATypedNameReachesThePlayerThroughOkButNotThroughCancel) {
  const auto gm = GameManager::GetInstance();
  gm->GetPlayer(0).SetName(L"先手さん");
  const auto dialog = Make();
  const auto name = Side(dialog, 0)->GetNameBox();
  EXPECT_EQ(Text(name->GetText()), "先手さん");

  TypeInto(name->GetTextBox(), L"X");
  ClickOn(dialog->GetCancelButton());
  EXPECT_FALSE(dialog->IsVisible());
  EXPECT_EQ(gm->GetPlayer(0).GetName(), L"先手さん");
  EXPECT_EQ(Count(OVV::Msg_BattleStart), 0);
  dialog->SetVisible(true);
  EXPECT_EQ(Text(name->GetText()), "先手さん") << "reopening shows the record's name";

  name->SetText(L"羽生");
  Side(dialog, 1)->GetNameBox()->SetText(L"Bot");
  ClickOn(dialog->GetOkButton());
  EXPECT_EQ(gm->GetPlayer(0).GetName(), L"羽生");
  EXPECT_EQ(gm->GetPlayer(1).GetName(), L"Bot");
  EXPECT_EQ(Count(OVV::Msg_BattleStart), 1);
}

TEST_F(NewDialogTest, AnEngineThatCannotBeLoadedIsShownOnceAndNoGameStarts) {
  const auto gm = GameManager::GetInstance();
  const std::string path = LinkEngine("Gone");
  ASSERT_TRUE(Register(path));
  frame_->toHub = true;
  const auto dialog = Make();
  Side(dialog, 1)->GetPlayerSelector()->SetSelected(1);
  // It ends at once from now on.
  setenv("FAKE_USI_MODE", "exit", 1);
  boxes_.clear();
  ClickOn(dialog->GetOkButton());
  unsetenv("FAKE_USI_MODE");
  EXPECT_EQ(Count(OVV::Msg_BattleStart), 0);
  EXPECT_EQ(gm->GetGameMode(), GameManager::kModeNone);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], OVV::EngineStartFailureText(path) + L"|エラー");
  EXPECT_EQ(gm->GetPlayer(1).GetEnginePath(), pel::Utf8ToUtf16(path)) << "what OK wrote stays";
}

TEST_F(NewDialogTest, AnEngineOfManyOptionsScrollsItsRowsAndTheDialogStaysInsideTheFrame) {
  const auto dialog = MakeWithManyOptions();
  ASSERT_TRUE(dialog);
  const auto& form = Side(dialog, 1)->GetOptionForm();
  ASSERT_TRUE(form->IsVisible());
  ASSERT_GE(form->RowCount(), 30);

  // The whole dialog inside the frame's 700 pixels, OK inside the dialog.
  EXPECT_GE(dialog->GetPosition().y, 0.0f);
  EXPECT_LE(dialog->GetPosition().y + dialog->GetSize().y, static_cast<float>(kHeight));
  EXPECT_GE(dialog->GetPosition().x, 0.0f);
  EXPECT_LE(dialog->GetPosition().x + dialog->GetSize().x, static_cast<float>(kWidth));
  // The rows scroll: their view is shorter than they are, with its bar.
  const auto rows = form->Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(form->GetRowsViewHeight(), rows.back()->GetRect().w);
  ASSERT_TRUE(form->GetRowsView()->GetVerticalScrollBar());
  EXPECT_TRUE(form->GetRowsView()->GetVerticalScrollBar()->IsVisible());

  // Names whole: the column is as wide as the longest name up to its
  // limit; a name longer than that shows whole as the hint.
  for (const auto& row : rows) {
    const std::string name = Text(row->GetCaption()->GetText());
    SCOPED_TRACE(name);
    const float column = row->GetTextBox()->GetPosition().x;
    EXPECT_LE(column, OVV::NewDialog_OptionForm::kMaxNameColumn);
    EXPECT_LE(row->GetCaption()->GetRect().z, column);
    if (name == "Evaluation Weight For Pieces Near The Enemy King") {
      EXPECT_EQ(Text(row->GetCaption()->GetHintText()), name);
      EXPECT_EQ(Text(row->GetTextBox()->GetHintText()), name);
      EXPECT_FLOAT_EQ(column, OVV::NewDialog_OptionForm::kMaxNameColumn);
    } else {
      EXPECT_EQ(Text(row->GetCaption()->GetHintText()), "") << "shown whole";
    }
  }

  // OK is where a click reaches it.
  ClickOn(dialog->GetOkButton());
  EXPECT_EQ(Count(OVV::Msg_BattleStart), 1);
  const auto gm = GameManager::GetInstance();
  for (int side = 0; side < 2; ++side) gm->GetPlayer(side).SetEngine(nullptr);
}

TEST_F(NewDialogTest, TheOptionRowsScrollOneRowPerArrowClickAndPerWheelNotch) {
  const auto dialog = MakeWithManyOptions();
  ASSERT_TRUE(dialog);
  const auto& form = Side(dialog, 1)->GetOptionForm();
  const auto rows = form->Rows();
  ASSERT_GE(rows.size(), 30u);
  const auto& view = form->GetRowsView();
  const auto bar = view->GetVerticalScrollBar();
  ASSERT_TRUE(bar && bar->IsVisible());
  ASSERT_FLOAT_EQ(bar->GetValue(), 0.0f);
  const float pitch = rows[1]->GetPosition().y - rows[0]->GetPosition().y;
  ASSERT_GT(pitch, 10.0f);
  const VTR::GUC::RectF shown = OnFrame(view->GetContentContainer());
  // Which row stands at the top of the view, as a person reads it.
  auto topRow = [&]() -> int {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (std::fabs(OnFrame(rows[i]).y - shown.y) < 0.5f) return static_cast<int>(i);
    return -1;
  };
  ASSERT_EQ(topRow(), 0);

  // ▼ moves the rows up by one row, on the screen too: the picture of the
  // view is the old one moved up by the row's pitch.
  const std::vector<std::uint32_t> before = Paint();
  ClickOn(bar->GetIncrementButton());
  EXPECT_FLOAT_EQ(bar->GetValue(), pitch);
  EXPECT_EQ(topRow(), 1);
  const std::vector<std::uint32_t> after = Paint();
  ASSERT_EQ(before.size(), after.size());
  const int left = static_cast<int>(shown.x), right = static_cast<int>(shown.z);
  const int top = static_cast<int>(shown.y), bottom = static_cast<int>(shown.w);
  const int shift = static_cast<int>(pitch);
  int moved = 0, changed = 0;
  for (int y = top; y + shift < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      moved += after[y * kWidth + x] != before[(y + shift) * kWidth + x] ? 1 : 0;
      changed += after[y * kWidth + x] != before[y * kWidth + x] ? 1 : 0;
    }
  }
  EXPECT_EQ(moved, 0) << "pixels of the view that are not the old picture one row up";
  EXPECT_GT(changed, 100) << "the view shows other rows";
  ClickOn(bar->GetDecrementButton());
  EXPECT_FLOAT_EQ(bar->GetValue(), 0.0f);
  EXPECT_EQ(topRow(), 0);

  // The wheel over a row, on its value box or on its name, moves one row
  // per notch; a notch towards the person shows later rows.
  struct Notch {
    std::size_t row;
    bool onName;
    int delta;
    int top;
  };
  const Notch notches[] = {{2, false, -120, 1}, {3, true, -120, 2}, {4, false, -240, 4}, {6, true, 120, 3}};
  for (const Notch& n : notches) {
    SCOPED_TRACE(::testing::Message() << "row " << n.row << (n.onName ? " name" : " box") << " delta " << n.delta);
    const VTR::GUC::ComponentPtr target = n.onName ? VTR::GUC::ComponentPtr(rows[n.row]->GetCaption())
                                                   : VTR::GUC::ComponentPtr(rows[n.row]->GetTextBox());
    const VTR::GUC::RectF r = OnFrame(target);
    ASSERT_GE(r.y, shown.y);
    ASSERT_LE(r.w, shown.w);
    MouseMove(static_cast<int>((r.x + r.z) / 2), static_cast<int>((r.y + r.w) / 2));
    Wheel(n.delta);
    EXPECT_FLOAT_EQ(bar->GetValue(), pitch * static_cast<float>(n.top));
    EXPECT_EQ(topRow(), n.top);
  }
  // Far down it stops with the last row whole at the bottom of the view.
  const VTR::GUC::RectF box = OnFrame(rows[5]->GetTextBox());
  MouseMove(static_cast<int>((box.x + box.z) / 2), static_cast<int>((box.y + box.w) / 2));
  Wheel(-120 * 100);
  EXPECT_FLOAT_EQ(bar->GetValue(), bar->GetMax() - bar->GetPage());
  EXPECT_NEAR(OnFrame(rows.back()).w, shown.w, 0.5f);
  // The thumb still drags: up past the bar's head, back to the first row.
  const VTR::GUC::RectF thumb = OnFrame(bar->GetThumb());
  const int tx = static_cast<int>((thumb.x + thumb.z) / 2), ty = static_cast<int>((thumb.y + thumb.w) / 2);
  MouseMove(tx, ty);
  MouseDown(tx, ty);
  MouseMove(tx, ty - 1000);
  MouseUp(tx, ty - 1000);
  EXPECT_FLOAT_EQ(bar->GetValue(), 0.0f);
  EXPECT_EQ(topRow(), 0);
}

TEST_F(NewDialogTest, OkStartsAGameAgainstTheEngineThroughTheHub) {
  const auto gm = GameManager::GetInstance();
  ASSERT_TRUE(Register(PEL_FAKE_ENGINE));
  frame_->toHub = true;
  const auto dialog = Make();
  Side(dialog, 1)->GetPlayerSelector()->SetSelected(1);
  ClickOn(dialog->GetOkButton());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(gm->GetGameMode(), GameManager::kModeGame);
  EXPECT_EQ(gm->GetSubState(), 1);
  ASSERT_TRUE(gm->GetPlayer(1).Engine());
  gm->BreakGame();
}

}  // namespace
