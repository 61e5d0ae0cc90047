#include "gui/frame/OVV_MainFrame.h"

#include "core/VTR_Core_Exception.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_ParameterSets.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/record/OVV_RecordIO.h"
#include "platform/dialogs.h"
#include "platform/user.h"

#include "win/VTR_WIN_FileDialog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>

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
// One redraw waits at a time: a flood of scores would otherwise fill the
// queue ahead of paints and timers, up to its quota, and the game's own
// messages would be refused.
void MainFrame::ScoreChanged() {
  if (!scoreRedrawPosted_.exchange(true) && !Post(Msg_UpdateScore, 0, 0)) scoreRedrawPosted_ = false;
}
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

bool MainFrame::BattleStart(int mask, int kind) {
  const auto gm = GameManager::GetInstance();
  // Every score back to 0 before the game starts: nothing of the last game
  // stays on show, whatever its engines were.
  for (int side = 0; side < 2; ++side) {
    PlayerRecord& player = gm->GetPlayer(side);
    for (int i = 0; i < player.ScoreCount(); ++i) player.SetScoreValue(i, 0.0f);
  }
  VTR::Core::DebugPrintF("MainFrame : BattleStart(%d, %d)\n", mask, kind);
  std::wstring failure;
  const bool started = gm->StartGame(mask, kind, &failure);
  UpdateRecordList();
  UpdateMenuState();
  if (started) return true;
  // A learning game that does not start ends the loop, as a break does.
  if (mask == 4)
    if (const auto settings = GetLearningSettings()) settings->SaveLearned();
  MessageBoxW(GetHWnd(), failure.c_str(), L"エラー", MB_OK);
  return false;
}

bool MainFrame::StartGridMode(int kind) {
  // Grid mode breaks any game; leaving the learning loop so writes what it
  // learned, as a break does.
  if (GameManager::GetInstance()->GetGameMode() == GameManager::kModeLearning) BattleBreak();
  const bool started = GameManager::GetInstance()->StartGridMode(kind);
  UpdateMenuState();
  return started;
}

void MainFrame::BattleBreak() {
  const auto gm = GameManager::GetInstance();
  const bool learning = gm->GetGameMode() == GameManager::kModeLearning;
  // A stop during the gap starts nothing.
  if (const HWND hwnd = GetHWnd()) KillTimer(hwnd, TID_LEARNING_NEXT);
  gm->BreakGame();
  UpdateMenuState();
  // The loop ends: the sets it learned into are written now, current or not.
  if (learning)
    if (const auto settings = GetLearningSettings()) settings->SaveLearned();
}

void MainFrame::AutoSaveParameters() {
  if (GameManager::GetInstance()->GetGameMode() == GameManager::kModeLearning) return;
  EvaluationEditManager::GetInstance()->SaveIfModified();
  SearchParamListManager::GetInstance()->SaveIfModified();
  AIParamListManager::GetInstance()->SaveIfModified();
}

std::wstring LearningRecordPath(const std::wstring& root, const std::tm& t) {
  wchar_t name[64];
  std::swprintf(name, 64, L"log/learning/%04d%02d%02d/%02d%02d%02d.ovr", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::wstring path = root;
  if (!path.empty() && path.back() != L'/' && path.back() != L'\\') path += L'/';
  return path + name;
}

std::shared_ptr<OV::EvaluationParam3> MainFrame::GetLearningParameterSet(int side) {
  const auto settings = GetLearningSettings();
  if (!settings) return nullptr;
  return settings->EvaluationOfAI(settings->GetAIName(side));
}

namespace {

// Learns from the record into the sets of the learning sides, and notes
// the sets so that the end of learning writes them.
void LearnInto(MainFrame& frame, LearningSettings_i& settings, int result, const OV::GameRecord& record) {
  const int sides = settings.GetLearningSide();
  const auto first = (sides & 1) != 0 ? frame.GetLearningParameterSet(0) : nullptr;
  const auto second = (sides & 2) != 0 ? frame.GetLearningParameterSet(1) : nullptr;
  GameManager::LearnFromRecord(result, record, first.get(), second.get(), settings.GetLearningAppend(),
                               settings.GetLearningMultiply(), settings.GetLearningDecay());
  if (first) settings.NoteLearned(settings.GetAIName(0));
  if (second) settings.NoteLearned(settings.GetAIName(1));
}

}  // namespace

void MainFrame::LearnFromFinishedGame(WPARAM result) {
  const auto gm = GameManager::GetInstance();
  const auto settings = GetLearningSettings();
  if (!settings || gm->GetGameMode() != GameManager::kModeLearning) return;
  settings->CountGame(result <= 1 ? static_cast<int>(result) : 2);
  VTR::Core::DebugOutput("MainFrame : learning game counted\n");
  // A draw teaches nothing.
  if (result > 1) return;
  LearnInto(*this, *settings, static_cast<int>(result), gm->GetRecord());
  VTR::Core::DebugOutput("MainFrame : learned from the game\n");
}

void MainFrame::BattleFinish(WPARAM winner) {
  const auto gm = GameManager::GetInstance();
  // Taken before the break: an engine that stopped answering or ended.
  const std::wstring reason = gm->TakeFinishReason();
  if (gm->GetGameMode() == GameManager::kModeLearning) {
    const auto deadline = std::chrono::steady_clock::now() + learningGap_;
    LearnFromFinishedGame(winner);
    const auto settings = GetLearningSettings();
    if (settings && settings->SavesRecords()) {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      // A record that cannot be written is not reported.
      SaveRecordFile(gm->GetRecord(), LearningRecordPath(gm->GetRootDirectory(), local));
      VTR::Core::DebugOutput("MainFrame : learning record saved\n");
    }
    // The next game after the gap, on a timer: the window stays responsive
    // and a stop meanwhile is handled at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const HWND hwnd = GetHWnd();
    if (hwnd != nullptr &&
        SetTimer(hwnd, TID_LEARNING_NEXT, static_cast<UINT>(std::max<long long>(1, left.count())), nullptr) != 0) {
      VTR::Core::DebugOutput("MainFrame : learning gap\n");
      return;
    }
    // Without a window there is no timer, and nobody to keep responsive.
    OnLearningGapOver();
    return;
  }
  BattleBreak();
  // A game without a winner has a text of its own.
  const wchar_t* result = winner == 0 ? L"先手の勝ちです。" : winner == 1 ? L"後手の勝ちです。" : L"引き分けです。";
  MessageBoxW(GetHWnd(), (reason + result).c_str(), L"確認", MB_OK);
}

void MainFrame::OnLearningGapOver() {
  if (const HWND hwnd = GetHWnd()) KillTimer(hwnd, TID_LEARNING_NEXT);
  // Stopped meanwhile: the loop is over.
  if (GameManager::GetInstance()->GetGameMode() != GameManager::kModeLearning) return;
  BattleStart(4, 0);
  Post(Msg_UpdateParam, 0, 0);
  VTR::Core::DebugOutput("MainFrame : Msg_UpdateParam posted\n");
}

void MainFrame::LearningLoad() {
  wchar_t path[1024] = {};
  if (VTR::WIN::OpenFileDialog(GetHWnd(), path, std::size(path), L"OVR\0*.ovr\0KI2\0*.ki2\0") == 0) return;
  OV::GameRecord record;
  record.Start(OV::Position(OV::kStartEven), 1);
  // A record the file did not give would teach garbage.
  if (!LoadRecordFile(record, path)) {
    MessageBoxW(GetHWnd(), L"棋譜ファイルの読み込みに失敗しました。", L"エラー", MB_OK);
    return;
  }
  const auto settings = GetLearningSettings();
  if (!settings) return;
  LearnInto(*this, *settings, 2, record);
  // The editors show the learned values, as after a learning game.
  Post(Msg_UpdateParam, 0, 0);
  // Outside the learning loop nothing else would write what was learned.
  if (GameManager::GetInstance()->GetGameMode() != GameManager::kModeLearning) settings->SaveLearned();
}

}  // namespace OVV
