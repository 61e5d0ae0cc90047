// The main frame as the program's hub: the private messages, the menu
// commands and the timers, each turned into a call on the game manager, the
// parameter sets or a view. A view or dialog that is not there yet is
// skipped.
#include "gui/frame/OVV_MainFrame.h"

#include "core/VTR_Core_Exception.h"
#include "gui/editors/OVV_LearningSettingForm.h"
#include "gui/dialogs/OVV_EngineSetupDialog.h"
#include "gui/dialogs/OVV_NewDialog.h"
#include "gui/frame/OVV_ChildFrame.h"
#include "gui/frame/OVV_EngineLines.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/frame/OVV_Toolbar.h"
#include "gui/dialogs/OVV_TB_SelectSize.h"
#include "gui/views/OVV_GameViewer.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BasicWindow.h"
#include "gui/views/OVV_RecordViewer.h"
#include "guc/VTR_GUC_Layer.h"
#include "platform/crt.h"
#include "platform/dialogs.h"
#include "platform/user.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace OVV {

static_assert(MainFrame::TID_ENGINE_READY == GameManager::kReadyTimer, "one timer for the ready bound");

namespace {

bool IsHubMessage(UINT message) {
  return (message >= Msg_UpdateRecord && message <= Msg_LearningLoad) || message == Msg_EngineAnswer;
}

}  // namespace

// ---- user messages

std::int64_t MainFrame::On_UserMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto gm = GameManager::GetInstance();
  switch (message) {
    case Msg_UpdateRecord:
      UpdateRecordList();
      UpdateMenuState();
      break;
    case Msg_UpdateTitle:
      UpdateTitle();
      break;
    case Msg_UpdateParam:
      // A text with it is an engine that could not be loaded: the person is
      // told. The learning form's AI choices follow the sets either way.
      if (lParam != 0) MessageBoxW(GetHWnd(), reinterpret_cast<const wchar_t*>(lParam), L"エラー", MB_OK);
      RefreshLearningChoices();
      break;
    case Msg_UpdateEngineList:
      RefreshNewGameEngines();
      break;
    case Msg_SetupScore:
      SetScores(static_cast<float>(static_cast<std::uint64_t>(wParam)) * 0.001f,
                static_cast<float>(static_cast<std::int64_t>(lParam)) * 0.001f);
      RedrawValueView();
      break;
    case Msg_UpdateScore:
      // Cleared first: a score that comes while the view draws posts again.
      scoreRedrawPosted_ = false;
      RedrawValueView();
      break;
    case Msg_RedrawAllWindow:
      RedrawViewLayer();
      break;
    case Msg_SelectRecordIdx:
      SelectRecordRow(static_cast<std::uint64_t>(wParam));
      gm->SelectRecordIndex(static_cast<std::uint64_t>(wParam));
      UpdateMenuState();
      RedrawViewLayer();
      break;
    case Msg_BattleStart:
      BattleStart(static_cast<int>(wParam), static_cast<int>(lParam));
      break;
    case Msg_BattleBreak:
    case Msg_LearningStop:
      BattleBreak();
      break;
    case Msg_BattleFinish:
      BattleFinish(wParam);
      break;
    case Msg_CheckMenu:
      CheckMenu(static_cast<UINT>(wParam), lParam != 0);
      break;
    case Msg_DelSubWindow:
      DelSubWindow(reinterpret_cast<HWND>(wParam));
      break;
    case Msg_ChangeSubWindow:
      if (lParam != 0) ChangeSubWindow(*reinterpret_cast<const ChangeSubWindowParam*>(lParam));
      break;
    case Msg_LearningStart:
      BattleStart(4, 0);
      break;
    case Msg_LearningLoad:
      LearningLoad();
      break;
    case Msg_EngineAnswer:
      gm->OnEngineAnswers();
      break;
    default:
      break;
  }
  return 0;
}

// ---- menu commands

std::int64_t MainFrame::On_Command(std::uint16_t id, std::uint16_t, HWND) {
  const auto gm = GameManager::GetInstance();
  switch (id) {
    case MID_SaveRecord:
      gm->SaveRecord();
      break;
    case MID_LoadRecord:
      gm->LoadRecord();
      break;
    case MID_BattleStart:
      ShowNewGameDialog();
      break;
    case MID_GridClient:
      StartGridMode(2);
      break;
    case MID_GridServer:
      StartGridMode(1);
      break;
    case MID_GridMaster:
      StartGridMode(0);
      break;
    case MID_BattleBreak:
      Send(Msg_BattleBreak, 0, 0);
      break;
    case MID_CtrlTop:
      Send(Msg_SelectRecordIdx, 0, 0);
      break;
    case MID_CtrlPrev:
      SelectPrevRecord();
      break;
    case MID_CtrlNext:
      SelectNextRecord();
      break;
    case MID_CtrlEnd:
      Send(Msg_SelectRecordIdx, static_cast<WPARAM>(gm->GetRecord().Data().MoveCount()), 0);
      break;
    case MID_Engine:
      OpenEngineSetup();
      break;
    case MID_View_Window_Record:
    case MID_View_Window_Values:
    case MID_View_Window_Comment:
    case MID_View_Window_Debug:
    case MID_View_Window_Evaluate:
    case MID_View_Window_Search:
    case MID_View_Window_Learning:
      FlipViewVisibility(id);
      break;
    case MID_BoardSize_Large:
      SetBoardSize(0);
      break;
    case MID_BoardSize_Middle:
      SetBoardSize(1);
      break;
    case MID_BoardSize_Small:
      SetBoardSize(2);
      break;
    case MID_ViewSupport_ShowMoveTarget:
    case MID_ViewSupport_ShowHit_SelfToEnemy:
    case MID_ViewSupport_ShowHit_EnemyToSelf: {
      ViewSupportFlags& flags = gm->GetViewSupportFlags();
      std::uint8_t& flag = id == MID_ViewSupport_ShowMoveTarget        ? flags.showMoveTarget
                           : id == MID_ViewSupport_ShowHit_SelfToEnemy ? flags.showHitSelfToEnemy
                                                                       : flags.showHitEnemyToSelf;
      flag = flag != 0 ? 0 : 1;
      CheckMenu(id, flag != 0);
      RedrawViewLayer();
      break;
    }
    case MID_Window_AddSubWindow:
      AddSubWindow("");
      break;
    default:
      break;
  }
  return 0;
}

// ---- timers

std::int64_t MainFrame::On_Timer(UINT_PTR id) {
  HandleFrameTimer(id);
  // The toolkit's own timers (tooltips, components) share the window.
  return BaseFrame::OnTimer(id);
}

bool MainFrame::HandleFrameTimer(UINT_PTR id) {
  switch (id) {
    case TID_CLOCK_FIRST:
    case TID_CLOCK_SECOND:
      ClockTick(id);
      return true;
    case TID_STARTUP_LOAD:
      StartupLoad();
      return true;
    case TID_AUTOSAVE:
      AutoSaveParameters();
      return true;
    case TID_CHECK_MSG:
      DrainEngineLines();
      return true;
    case TID_LEARNING_NEXT:
      OnLearningGapOver();
      return true;
    case TID_ENGINE_READY:
      GameManager::GetInstance()->OnReadyTimer();
      return true;
    default:
      return false;
  }
}

bool MainFrame::HandleGameMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) return HandleFrameTimer(wParam);
  if (!IsHubMessage(msg)) return false;
  On_UserMessage(msg, wParam, lParam);
  return true;
}

void MainFrame::ClockTick(UINT_PTR id) {
  const int winner = GameManager::GetInstance()->OnClockTimer(id);
  // The clocks are in the game window's title strip: only it is drawn again.
  if (auto game = std::dynamic_pointer_cast<GameViewer>(FindView("ViewGame"))) {
    game->RedrawTitle();
  } else {
    RedrawGameView();
  }
  if (winner >= 0) BattleFinish(static_cast<WPARAM>(winner));
}

// ---- engine lines

void MainFrame::SetEngineLineSink(std::shared_ptr<EngineLineSink_i> sink) { engineLineSink_ = std::move(sink); }

std::size_t MainFrame::DrainEngineLines() {
  try {
    const EngineLineBatch batch = OVV::DrainEngineLines(*GameManager::GetInstance());
    // The heap keeps what a flood of engine lines left free (its trim
    // threshold is set high for start-up): it goes back once the flood is
    // over.
    if (heapTrim_.AfterDrain(batch.poppedBytes)) _heapmin();
    // Nothing new: nothing to lay out again.
    if (batch.lines.empty()) return 0;
    if (engineLineSink_) engineLineSink_->AppendEngineLines(batch.lines);
    return batch.lines.size();
  } catch (...) {
    VTR::Core::DebugOutput(L"例外発生: MainFrame::On_Timer(TID_CHECK_MSG): おそらく文字コード変換エラー\n");
    return 0;
  }
}

// ---- scores, board size, record steps

void MainFrame::SetScores(float search, float stat) {
  const auto gm = GameManager::GetInstance();
  const int mask = gm->GetSubState();
  const int toMove = gm->GetSideToMove();
  // The search score belongs to the engine that has just searched.
  if (mask == 3 || (mask == 2 && toMove == 0) || (mask == 1 && toMove == 1)) {
    gm->GetPlayer(0).SetScoreValue(0, search);
    gm->GetPlayer(1).SetScoreValue(0, -search);
  }
  gm->GetPlayer(0).SetScoreValue(1, stat);
  gm->GetPlayer(1).SetScoreValue(1, -stat);
}

void MainFrame::SetBoardSize(int mode) {
  ShowBoardSize(mode);
  GameManager::GetInstance()->SetBoardSizeMode(static_cast<std::uint8_t>(mode));
  LayOutGameView();
}

std::uint64_t MainFrame::RecordStepIndex(bool forward, int mode, int mask, std::uint64_t index, std::uint64_t count) {
  const auto i = static_cast<std::int64_t>(index);
  std::int64_t to = i;
  if (mode == GameManager::kModeEdit || mask == 0 || mask == 3) {
    to = forward ? i + 1 : i - 1;
  } else if (mask == 1) {
    // The person plays first: the positions with the first player to move.
    to = forward ? (i + 2) & ~std::int64_t{1} : (i - 1) & ~std::int64_t{1};
  } else if (mask == 2) {
    // The person plays second: the positions with the second player to move.
    to = forward ? (i + 1) | 1 : (i & ~std::int64_t{1}) - 1;
  }
  return static_cast<std::uint64_t>(std::clamp<std::int64_t>(to, 0, static_cast<std::int64_t>(count)));
}

void MainFrame::SelectPrevRecord() { StepRecord(false); }
void MainFrame::SelectNextRecord() { StepRecord(true); }

void MainFrame::StepRecord(bool forward) {
  const auto gm = GameManager::GetInstance();
  const OV::GameRecord record = gm->GetRecord();
  const std::uint64_t to =
      RecordStepIndex(forward, gm->GetGameMode(), gm->GetSubState(), record.CurrentIndex(), record.Data().MoveCount());
  Send(Msg_SelectRecordIdx, static_cast<WPARAM>(to), 0);
}

// ---- the views' side of the hub

std::shared_ptr<BasicWindow> MainFrame::FindView(const std::string& userId) const {
  auto in = [&](const BaseFrame& frame) -> std::shared_ptr<BasicWindow> {
    for (const std::shared_ptr<BasicWindow>& view : frame.GetViews())
      if (view && view->GetUserID() == userId) return view;
    return nullptr;
  };
  if (auto view = in(*this)) return view;
  for (const std::shared_ptr<ChildFrame>& sub : subWindows)
    if (sub)
      if (auto view = in(*sub)) return view;
  return nullptr;
}

void MainFrame::RedrawViewLayer() {
  // Each view draws again what it shows of the game; a view moved to a sub
  // window shows the game there too.
  auto refresh = [](const BaseFrame& frame) {
    for (const std::shared_ptr<BasicWindow>& view : frame.GetViews())
      if (view) view->FollowGame();
  };
  refresh(*this);
  for (const std::shared_ptr<ChildFrame>& sub : subWindows)
    if (sub) refresh(*sub);
}

void MainFrame::RedrawValueView() {
  if (const auto view = FindView("ViewValues")) view->Redraw();
}

void MainFrame::RedrawGameView() {
  if (const auto view = FindView("ViewGame")) view->Redraw();
}

void MainFrame::FlipViewVisibility(UINT id) {
  // The view reports its new visibility itself (Msg_CheckMenu).
  static const std::pair<UINT, const char*> kViews[] = {
      {MID_View_Window_Record, "ViewRecord"},     {MID_View_Window_Values, "ViewValues"},
      {MID_View_Window_Comment, "ViewComment"},   {MID_View_Window_Debug, "ViewDebug"},
      {MID_View_Window_Evaluate, "ViewEvaluate"}, {MID_View_Window_Search, "ViewSearching"},
      {MID_View_Window_Learning, "ViewLearning"},
  };
  for (const auto& [command, userId] : kViews)
    if (command == id)
      if (const auto view = FindView(userId)) view->SetVisible(!view->IsVisible());
}

void MainFrame::CheckMenu(UINT id, bool check) {
  if (toolbar) toolbar->CheckItem(static_cast<int>(id), check);
}

void MainFrame::UpdateMenuState() {
  if (toolbar) toolbar->UpdateMenuState();
}

void MainFrame::LayOutGameView() {
  if (gameViewer) gameViewer->Layout();
}

void MainFrame::ShowBoardSize(int mode) { TB_SelectSize::SelectSize(mode); }

// The record view: its rows follow the record, its selection the position
// on show.
void MainFrame::UpdateRecordList() {
  if (recordViewer) recordViewer->UpdateList();
}
void MainFrame::SelectRecordRow(std::uint64_t index) {
  if (recordViewer) recordViewer->SelectRow(index);
}

// ---- the new-game and registration dialogs (layer 1)

void MainFrame::ShowNewGameDialog() {
  if (newGameDialog) {
    newGameDialog->SetVisible(true);
    if (const auto backdrop = newGameDialog->GetBackdrop()) backdrop->BringToFront(false);
    newGameDialog->RedrawAll();
    return;
  }
  const auto layer = GetLayer(1);
  if (!layer) return;
  newGameDialog = VTR::Core::Factory<NewDialog>::Create(layer);
}

void MainFrame::RefreshNewGameEngines() {
  if (newGameDialog) newGameDialog->RefreshEngineList();
}

void MainFrame::OpenEngineSetup() {
  // The dialog lives in the layer until it is closed.
  if (const auto layer = GetLayer(1)) VTR::Core::Factory<EngineSetupDialog>::Create(layer);
}

void MainFrame::RefreshLearningChoices() {
  if (learningForm) learningForm->RefreshAIList();
}

}  // namespace OVV
