#include "gui/frame/OVV_MainFrame.h"

#include "core/VTR_Core_Exception.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_ParameterSets.h"
#include "gui/record/OVV_RecordIO.h"
#include "platform/dialogs.h"
#include "platform/user.h"

#include <cstdio>
#include <ctime>

namespace OVV {

std::shared_ptr<MainFrame> MainFrame::GetInstance() {
  static const std::shared_ptr<MainFrame> instance = [] {
    auto frame = std::make_shared<MainFrame>();
    SetGameNotifier(frame);
    return frame;
  }();
  return instance;
}

void MainFrame::RecordChanged() { Post(Msg_UpdateRecord, 0, 0); }
void MainFrame::TitleChanged() { Post(Msg_UpdateTitle, 0, 0); }
void MainFrame::ScoreChanged() { Post(Msg_UpdateScore, 0, 0); }
void MainFrame::ScoreSetup() { Post(Msg_SetupScore, 0, 0); }
void MainFrame::RedrawAll() { Post(Msg_RedrawAllWindow, 0, 0); }
void MainFrame::GameFinished(int winner) { Post(Msg_BattleFinish, static_cast<WPARAM>(winner), 0); }
void MainFrame::EngineAnswerWaiting() { Post(Msg_EngineAnswer, 0, 0); }
// Sent, so the text lives until the frame has shown it. Without a window
// yet, the debug line is all there is.
void MainFrame::EngineFailed(const std::wstring& text) {
  VTR::Core::DebugOutput((L"MainFrame : " + text).c_str());
  Send(Msg_UpdateParam, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool MainFrame::Post(UINT msg, WPARAM wParam, LPARAM lParam) const {
  const HWND hwnd = GetHWnd();
  return hwnd != nullptr && PostMessageW(hwnd, msg, wParam, lParam) != FALSE;
}

LRESULT MainFrame::Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
  const HWND hwnd = GetHWnd();
  return hwnd != nullptr ? SendMessageW(hwnd, msg, wParam, lParam) : 0;
}

bool MainFrame::HandleGameMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto gm = GameManager::GetInstance();
  switch (msg) {
    case WM_TIMER: {
      if (wParam != GameManager::kFirstClockTimer && wParam != GameManager::kSecondClockTimer) return false;
      const int winner = gm->OnClockTimer(wParam);
      if (winner >= 0) BattleFinish(static_cast<WPARAM>(winner));
      return true;
    }
    case Msg_BattleStart: {
      std::wstring failure;
      if (!gm->StartGame(static_cast<int>(wParam), static_cast<int>(lParam), &failure))
        MessageBoxW(GetHWnd(), failure.c_str(), L"エラー", MB_OK);
      return true;
    }
    case Msg_LearningStart:
      gm->StartGame(4, 0);
      return true;
    case Msg_BattleBreak:
    case Msg_LearningStop:
      gm->BreakGame();
      return true;
    case Msg_BattleFinish:
      BattleFinish(wParam);
      return true;
    case Msg_SelectRecordIdx:
      gm->SelectRecordIndex(wParam);
      return true;
    case Msg_EngineAnswer:
      gm->OnEngineAnswers();
      return true;
    case Msg_UpdateParam:
      // With a text: a failure for the person (an engine that could not be
      // loaded). Without: a refresh, for whoever shows the parameters.
      if (lParam == 0) return false;
      MessageBoxW(GetHWnd(), reinterpret_cast<const wchar_t*>(lParam), L"エラー", MB_OK);
      return true;
    default:
      return false;
  }
}

namespace {

// "log/learning/YYYYMMDD/HHMMSS.ovr" under the root, local time.
std::wstring LearningRecordPath(const std::wstring& root) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  wchar_t name[64];
  std::swprintf(name, 64, L"log/learning/%04d%02d%02d/%02d%02d%02d.ovr", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::wstring path = root;
  if (!path.empty() && path.back() != L'/' && path.back() != L'\\') path += L'/';
  return path + name;
}

}  // namespace

void MainFrame::BattleFinish(WPARAM winner) {
  const auto gm = GameManager::GetInstance();
  if (gm->GetGameMode() == GameManager::kModeLearning) {
    if (const auto settings = GetLearningSettings()) {
      settings->CountGame(winner <= 1 ? static_cast<int>(winner) : 2);
      const OV::GameRecord record = gm->GetRecord();
      if (winner <= 1) {
        const int sides = settings->GetLearningSide();
        const auto first = (sides & 1) != 0 ? settings->EvaluationOfAI(settings->GetAIName(0)) : nullptr;
        const auto second = (sides & 2) != 0 ? settings->EvaluationOfAI(settings->GetAIName(1)) : nullptr;
        GameManager::LearnFromRecord(static_cast<int>(winner), record, first.get(), second.get(),
                                     settings->GetLearningAppend(), settings->GetLearningMultiply(),
                                     settings->GetLearningDecay());
      }
      if (settings->SavesRecords()) SaveRecordFile(record, LearningRecordPath(gm->GetRootDirectory()));
    }
    gm->StartGame(4, 0);
    Post(Msg_UpdateParam, 0, 0);
    return;
  }
  gm->BreakGame();
  // A game without a winner has a text of its own.
  const wchar_t* text = winner == 0 ? L"先手の勝ちです。" : winner == 1 ? L"後手の勝ちです。" : L"引き分けです。";
  MessageBoxW(GetHWnd(), text, L"確認", MB_OK);
}

}  // namespace OVV
