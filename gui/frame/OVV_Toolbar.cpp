/*
 * Builds the menu bar from a flat table and keeps its game entries enabled or disabled to match
 * the game manager. The constructor creates the two embedded forms, walks the table once with a
 * stack of open parents, moves each form into its entry, then lays out the bar and calls
 * UpdateMenuState. That last call means the game manager is already used during construction.
 * UpdateMenuState keeps nothing between calls: it reads mode, move count and index afresh, so it
 * has to be called again whenever one of them changes.
 */
#include "gui/frame/OVV_Toolbar.h"

#include <string>
#include <vector>

#include "gui/dialogs/OVV_TB_ColorSetup.h"
#include "gui/dialogs/OVV_TB_SelectSize.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"

namespace OVV {

using VTR::GUC::RectF;

namespace {

constexpr int kBarStyle = VTR::GUC::ActiveMenu::StyleHorizontal | VTR::GUC::ActiveMenu::StyleBar;
constexpr int kBarPlacement = 8;

// One entry of the tree; level 0 is the bar itself, each entry belongs to
// the nearest entry above it with a smaller level.
struct Entry {
  // May exceed the level of the entry before it by one at most; a larger jump finds no owner and
  // the entry is skipped.
  int level;
  // Empty for the entries that hold a form instead of a text.
  const wchar_t* caption;
  UINT id;
  // Null when the entry has no help text.
  const wchar_t* help;
};

// clang-format off
const Entry kEntries[] = {
    {0, L"棋譜", MID_MenuFile, nullptr},
    {1, L"保存", MID_SaveRecord, nullptr},
    {1, L"読込", MID_LoadRecord, nullptr},
    {0, L"対局", MID_Battle, nullptr},
    {1, L"通常対局", MID_BattleStart, nullptr},
    {1, L"グリッドモード", MID_GridMode, nullptr},
    {2, L"クライアント", MID_GridClient, nullptr},
    {2, L"サーバー", MID_GridServer, nullptr},
    {2, L"マスター", MID_GridMaster, nullptr},
    {0, L"中断", MID_BattleBreak, nullptr},
    {0, L"|<", MID_CtrlTop, nullptr},
    {0, L"<", MID_CtrlPrev, nullptr},
    {0, L">", MID_CtrlNext, nullptr},
    {0, L">|", MID_CtrlEnd, nullptr},
    {0, L"設定", MID_Setup, nullptr},
    {1, L"エンジン登録", MID_Engine, nullptr},
    {1, L"表示", MID_View, nullptr},
    {2, L"盤サイズ", MID_BoardSize, nullptr},
    {3, L"", MID_BoardSize_Form, nullptr},
    {2, L"ウィンドウ", MID_View_Window, nullptr},
    {3, L"履歴", MID_View_Window_Record, nullptr},
    {3, L"評価値", MID_View_Window_Values, nullptr},
    {3, L"コメント", MID_View_Window_Comment, nullptr},
    {3, L"デバッグ", MID_View_Window_Debug, nullptr},
    {3, L"評価設定", MID_View_Window_Evaluate, nullptr},
    {3, L"探索設定", MID_View_Window_Search, nullptr},
    {3, L"強化学習", MID_View_Window_Learning, nullptr},
    {2, L"ウィンドウ配置", MID_Window_Locate, nullptr},
    {3, L"追加", MID_Window_Locate_Add, nullptr},
    {3, L"削除", MID_Window_Locate_Del, nullptr},
    {3, L"_", MID_Window_Locate_________, nullptr},
    {3, L"デフォルト", MID_Window_Locate_Default, nullptr},
    {2, L"表示サポート", MID_ViewSupport, nullptr},
    {3, L"移動先の強調表示", MID_ViewSupport_ShowMoveTarget, L"移動選択した駒の移動先を強調表示します。"},
    {3, L"効き駒の強調表示", MID_ViewSupport_ShowHit_SelfToEnemy, L"マウスを置いた駒に対する効き駒を強調表示します。"},
    {3, L"効きマーク表示", MID_ViewSupport_ShowHit_EnemyToSelf, L"駒に利きがある場合、チェックマークを表示します。"},
    {2, L"カラー設定", MID_ColorSetup, nullptr},
    {3, L"", MID_Color_Setup_Form, nullptr},
    {2, L"サブウィンドウ追加", MID_Window_AddSubWindow, nullptr},
};
// clang-format on

bool StartsChecked(UINT id) {
  // The range test relies on the order of the enumeration: an id inserted between these two would
  // start checked as well.
  return (id >= MID_View_Window_Record && id <= MID_View_Window_Learning) || id == MID_Window_Locate_Default;
}

// Shows form in place inside entry: the form moves into the entry's item
// panel and the entry stays pinned open.
void PinForm(const VTR::GUC::ActiveMenu::Ptr& entry, const VTR::GUC::ComponentPtr& form) {
  if (!entry || !form) return;
  // Attaching replaces the bar as the form's parent. An entry without a panel is still pinned, but
  // its form stays where it was.
  if (const VTR::GUC::ComponentPtr panel = entry->GetContent())
    form->Attach(panel, VTR::GUC::kRelationParent | VTR::GUC::kRelationOwner);
  entry->SetPinned(1);
}

}  // namespace

Toolbar::Toolbar(const ComponentPtr& parent, const PointF& position, const PointF& size)
    : ActiveMenu(parent, RectF(position.x, position.y, position.x + size.x, position.y + size.y), VTR::Core::String(),
                 MID_MenuFrame, kBarStyle, kBarPlacement) {
  SetUserID(GetMessageIdName(MID_MenuFrame));
  SetCheck(0);
  SetSize(PointF(100, 26));

  const ComponentPtr self = GetSelf();
  // Both forms must exist before the walk below, because PinForm does nothing with a null form.
  sizeSelector_ = VTR::Core::Factory<TB_SelectSize>::Create(self);
  colorSetup_ = VTR::Core::Factory<TB_ColorSetup>::Create(self);

  // The open entry of each level while the table is walked.
  std::vector<Ptr> parents{std::static_pointer_cast<ActiveMenu>(self)};
  for (const Entry& e : kEntries) {
    // Drops everything deeper than this entry's owner, which is then the last element. After a
    // level 1 entry the stack is bar, level 0, level 1; a second level 1 entry cuts it back to
    // bar, level 0 and so lands under the same owner.
    parents.resize(static_cast<std::size_t>(e.level) + 1);
    const Ptr& owner = parents.back();
    // The null is passed on down the stack, so the whole subtree below a missing entry is skipped
    // too.
    if (!owner) {
      parents.push_back(nullptr);
      continue;
    }
    ItemDesc desc;
    desc.Caption = VTR::Core::String(e.caption);
    desc.Id = static_cast<int>(e.id);
    // The separator too: the settings file names every entry, and the
    // toolkit's own id of an entry changes from run to run.
    desc.UserID = GetMessageIdName(e.id);
    if (e.help != nullptr) desc.HelpText = VTR::Core::String(e.help);
    const Ptr item = owner->AddItem(desc);
    // Pushed even when null, for the entries below it to find.
    parents.push_back(item);
    if (!item) continue;
    // UpdateMenuState does not touch this entry, so it stays disabled after later updates.
    if (e.id == MID_GridMode) item->SetEnable(false);
    if (StartsChecked(e.id)) item->SetCheck(1);
    if (e.id == MID_BoardSize_Form) PinForm(item, sizeSelector_);
    if (e.id == MID_Color_Setup_Form) PinForm(item, colorSetup_);
  }

  Layout();
  UpdateMenuState();
}

Toolbar::~Toolbar() = default;

void Toolbar::UpdateMenuState() {
  const auto gm = GameManager::GetInstance();
  const int mode = gm->GetGameMode();
  // Held as one local record, so that the count and the index below belong together.
  const OV::GameRecord record = gm->GetRecord();
  const std::uint64_t n = record.Data().MoveCount();
  const std::uint64_t i = record.CurrentIndex();
  const bool learning = mode == GameManager::kModeLearning;
  const bool grid = mode >= 4 && mode <= 6;
  const bool playing = mode == GameManager::kModeGame;

  // The index runs from 0 to the move count. At 120 of 120 moves the two backward entries are on
  // and the two forward ones off; with no moves all four are off. A running game leaves them
  // usable, learning does not.
  EnableItem(MID_CtrlTop, !learning && i > 0);
  EnableItem(MID_CtrlPrev, !learning && i > 0);
  EnableItem(MID_CtrlNext, !learning && i < n);
  EnableItem(MID_CtrlEnd, !learning && i < n);
  // Starting and breaking are exact opposites: one of the two is enabled in each mode.
  EnableItem(MID_BattleStart, !learning && !grid && !playing);
  EnableItem(MID_BattleBreak, learning || grid || playing);
}

}  // namespace OVV
