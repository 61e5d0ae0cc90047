// The main frame's hub: private messages, menu commands and timers, on a
// message-only window that hands everything to the frame's dispatchers.
#include "gui/frame/OVV_EngineLines.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/testing.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using pel_test::gNoted;
using pel_test::Noted;

// The debug view as the drain sees it: the batches it was given.
struct LineSink : OVV::EngineLineSink_i {
  std::vector<std::vector<std::wstring>> batches;
  bool fail = false;
  void AppendEngineLines(const std::vector<std::wstring>& lines) override {
    if (fail) throw std::runtime_error("the view could not take the lines");
    batches.push_back(lines);
  }
};

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = pel_test::MakeFrameWindow(L"PelHubFrame", pel_test::NotingGameProc);
    ASSERT_NE(hwnd_, nullptr);
    gNoted = &noted_;
    auto gm = Gm();
    gm->BreakGame();
    gm->SetStartPosition(0);
    gm->SetGameMode(OVV::GameManager::kModeNone);
    gm->SetSubState(0);
    gm->SetInputStep(0);
    for (int side = 0; side < 2; ++side) {
      OVV::PlayerRecord& player = gm->GetPlayer(side);
      while (player.ScoreCount() < 2) player.AddScoreEntry(OVV::ScoreEntry{});
      player.SetMessageCache(nullptr);
    }
    pel_test::Pump();
    noted_.clear();
  }
  void TearDown() override {
    gNoted = nullptr;
    Frame()->SetEngineLineSink(nullptr);
    auto gm = Gm();
    gm->BreakGame();
    gm->SetGameMode(OVV::GameManager::kModeNone);
    gm->SetSubState(0);
    for (int side = 0; side < 2; ++side) gm->GetPlayer(side).SetMessageCache(nullptr);
    pel_test::DropFrameWindow(hwnd_);
  }

  static std::shared_ptr<OVV::MainFrame> Frame() { return OVV::MainFrame::GetInstance(); }
  static std::shared_ptr<OVV::GameManager> Gm() { return OVV::GameManager::GetInstance(); }

  // n moves from the even start, pawns and golds back and forth, index n.
  static void PlayMoves(int n) {
    auto gm = Gm();
    gm->SetStartPosition(0);
    gm->SetGameMode(OVV::GameManager::kModeEdit);
    const OV::Move cycle[] = {OV::Move::Board(3, 8, 3, 7, 0, false), OV::Move::Board(5, 0, 5, 1, 1, false),
                              OV::Move::Board(3, 7, 3, 8, 0, false), OV::Move::Board(5, 1, 5, 0, 1, false)};
    for (int i = 0; i < n; ++i) ASSERT_TRUE(gm->PlayMove(OV::RecordMove(cycle[i % 4], 0, 0))) << "move " << i;
  }
  static std::uint64_t Index() { return Gm()->GetRecord().CurrentIndex(); }

  HWND hwnd_ = nullptr;
  std::vector<Noted> noted_;
};

// The static score goes to both players, negated for the second; the
// search score only when it belongs to the engine that has just moved.
TEST_F(HubTest, SetupScoreWritesTheStaticScoreAndTheSearchScoreByTheMaskRule) {
  struct Case {
    int mask, toMove;
    bool search;
  };
  const Case cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, false}, {1, 1, true},  {2, 0, true},
                        {2, 1, false}, {3, 0, true},  {3, 1, true},  {4, 0, false}, {4, 1, false}};
  auto gm = Gm();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mask " << c.mask << ", to move " << c.toMove);
    gm->SetPosition(OV::Position(OV::kStartEven), c.toMove);
    gm->SetSubState(static_cast<std::uint8_t>(c.mask));
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < 2; ++i) gm->GetPlayer(side).SetScoreValue(i, 7.0f);
    SendMessageW(hwnd_, OVV::Msg_SetupScore, 2500, -1500);
    EXPECT_FLOAT_EQ(gm->GetPlayer(0).GetScoreValue(1), -1.5f);
    EXPECT_FLOAT_EQ(gm->GetPlayer(1).GetScoreValue(1), 1.5f);
    EXPECT_FLOAT_EQ(gm->GetPlayer(0).GetScoreValue(0), c.search ? 2.5f : 7.0f);
    EXPECT_FLOAT_EQ(gm->GetPlayer(1).GetScoreValue(0), c.search ? -2.5f : 7.0f);
  }
  // The game manager's own report: both scores 0.
  gm->SetSubState(3);
  SendMessageW(hwnd_, OVV::Msg_SetupScore, 0, 0);
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(gm->GetPlayer(side).GetScoreValue(i), 0.0f);
}

TEST(RecordStep, PreviousAndNextByModeAndMask) {
  struct Case {
    int mode, mask;
    std::uint64_t i, n, prev, next;
  };
  constexpr int kGame = OVV::GameManager::kModeGame, kEdit = OVV::GameManager::kModeEdit,
                kLearning = OVV::GameManager::kModeLearning;
  const Case cases[] = {
      // The person plays first: even indexes.
      {kGame, 1, 5, 10, 4, 6},
      {kGame, 1, 4, 10, 2, 6},
      {kGame, 1, 0, 10, 0, 2},
      {kGame, 1, 6, 7, 4, 7},  // odd n: the next step is clamped to n
      // The person plays second: odd indexes.
      {kGame, 2, 4, 10, 3, 5},
      {kGame, 2, 5, 10, 3, 7},
      {kGame, 2, 0, 10, 0, 1},
      {kGame, 2, 9, 10, 7, 10},
      // No person or two engines: one step.
      {kGame, 0, 5, 10, 4, 6},
      {kGame, 3, 5, 10, 4, 6},
      {kGame, 0, 0, 0, 0, 0},
      {kGame, 3, 10, 10, 9, 10},
      // Editing steps one move whatever the last game's mask.
      {kEdit, 1, 5, 10, 4, 6},
      {kEdit, 2, 4, 10, 3, 5},
      // A learning game stays where it is.
      {kLearning, 4, 5, 10, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " mask " << c.mask << " i " << c.i << " n " << c.n);
    EXPECT_EQ(OVV::MainFrame::RecordStepIndex(false, c.mode, c.mask, c.i, c.n), c.prev);
    EXPECT_EQ(OVV::MainFrame::RecordStepIndex(true, c.mode, c.mask, c.i, c.n), c.next);
  }
}

// The record commands send Msg_SelectRecordIdx to the frame's window, which
// shows that position.
TEST_F(HubTest, RecordCommandsSelectThePositionThroughTheFrameWindow) {
  PlayMoves(7);
  auto frame = Frame();
  auto gm = Gm();
  gm->SetGameMode(OVV::GameManager::kModeGame);
  gm->SetSubState(1);
  gm->SelectRecordIndex(5);
  noted_.clear();
  frame->On_Command(OVV::MID_CtrlPrev, 0, nullptr);
  EXPECT_EQ(Index(), 4u);
  frame->On_Command(OVV::MID_CtrlNext, 0, nullptr);
  EXPECT_EQ(Index(), 6u);
  frame->On_Command(OVV::MID_CtrlNext, 0, nullptr);
  EXPECT_EQ(Index(), 7u);
  frame->On_Command(OVV::MID_CtrlTop, 0, nullptr);
  EXPECT_EQ(Index(), 0u);
  frame->On_Command(OVV::MID_CtrlEnd, 0, nullptr);
  EXPECT_EQ(Index(), 7u);
  std::vector<WPARAM> sent;
  for (const Noted& n : noted_)
    if (n.msg == OVV::Msg_SelectRecordIdx) sent.push_back(n.wParam);
  EXPECT_EQ(sent, (std::vector<WPARAM>{4, 6, 7, 0, 7}));
  // The position shown follows the index.
  EXPECT_EQ(gm->GetPosition(), gm->GetRecord().CurrentPosition());
}

// 読込 in a game opens no file dialog and shows why; 保存 works as ever.
TEST_F(HubTest, TheLoadCommandInAGameIsRefusedWithABoxAndTheSaveCommandIsNot) {
  PlayMoves(3);
  auto frame = Frame();
  auto gm = Gm();
  std::vector<std::wstring> boxes;
  pel::SetMessageBoxResponder([&](HWND owner, const std::wstring& text, const std::wstring& caption, UINT) {
    EXPECT_EQ(owner, hwnd_);
    boxes.push_back(text + L"|" + caption);
    return IDOK;
  });
  std::vector<bool> dialogs;
  pel::SetFileDialogResponder([&](bool save, const OPENFILENAMEW&, std::wstring&) {
    dialogs.push_back(save);
    return false;
  });
  for (const std::uint8_t mode : {OVV::GameManager::kModeGame, OVV::GameManager::kModeLearning}) {
    SCOPED_TRACE(static_cast<int>(mode));
    gm->SetGameMode(mode);
    boxes.clear();
    dialogs.clear();
    frame->On_Command(OVV::MID_LoadRecord, 0, nullptr);
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"対局中は棋譜を読み込めません。|確認"});
    EXPECT_TRUE(dialogs.empty());
    frame->On_Command(OVV::MID_SaveRecord, 0, nullptr);
    EXPECT_EQ(dialogs, std::vector<bool>{true});
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(gm->GetMoves().size(), 3u);
  }
  // Outside a game the load asks for its file.
  gm->SetGameMode(OVV::GameManager::kModeEdit);
  boxes.clear();
  dialogs.clear();
  frame->On_Command(OVV::MID_LoadRecord, 0, nullptr);
  EXPECT_EQ(dialogs, std::vector<bool>{false});
  EXPECT_TRUE(boxes.empty());
  pel::SetMessageBoxResponder(nullptr);
  pel::SetFileDialogResponder(nullptr);
}

TEST_F(HubTest, ViewSupportCommandsFlipTheirFlagAndBoardSizeCommandsSetTheMode) {
  auto frame = Frame();
  OVV::ViewSupportFlags& flags = Gm()->GetViewSupportFlags();
  const OVV::ViewSupportFlags before = flags;
  frame->On_Command(OVV::MID_ViewSupport_ShowMoveTarget, 0, nullptr);
  frame->On_Command(OVV::MID_ViewSupport_ShowHit_SelfToEnemy, 0, nullptr);
  EXPECT_EQ(flags.showMoveTarget, before.showMoveTarget ? 0 : 1);
  EXPECT_EQ(flags.showHitSelfToEnemy, before.showHitSelfToEnemy ? 0 : 1);
  EXPECT_EQ(flags.showHitEnemyToSelf, before.showHitEnemyToSelf);
  frame->On_Command(OVV::MID_ViewSupport_ShowHit_EnemyToSelf, 0, nullptr);
  frame->On_Command(OVV::MID_ViewSupport_ShowHit_EnemyToSelf, 0, nullptr);
  frame->On_Command(OVV::MID_ViewSupport_ShowMoveTarget, 0, nullptr);
  frame->On_Command(OVV::MID_ViewSupport_ShowHit_SelfToEnemy, 0, nullptr);
  EXPECT_EQ(flags.showMoveTarget, before.showMoveTarget);
  EXPECT_EQ(flags.showHitSelfToEnemy, before.showHitSelfToEnemy);
  EXPECT_EQ(flags.showHitEnemyToSelf, before.showHitEnemyToSelf);

  for (const auto& [id, mode] : {std::pair{OVV::MID_BoardSize_Small, 2}, std::pair{OVV::MID_BoardSize_Middle, 1},
                                 std::pair{OVV::MID_BoardSize_Large, 0}}) {
    frame->On_Command(static_cast<std::uint16_t>(id), 0, nullptr);
    EXPECT_EQ(Gm()->GetBoardSizeMode(), mode);
  }
}

// Commands and messages of views and dialogs that are not there, and ids
// without a case, do nothing.
TEST_F(HubTest, IdsWithoutATargetOrACaseAreIgnored) {
  auto frame = Frame();
  const std::uint16_t commands[] = {OVV::MID_MenuFrame,
                                    OVV::MID_BattleStart,
                                    OVV::MID_Engine,
                                    OVV::MID_View_Window_Record,
                                    OVV::MID_View_Window_Search,
                                    OVV::MID_Window_Locate_________,
                                    OVV::MID_ChangeWin_MainFrame,
                                    0,
                                    0xFFFF};
  for (std::uint16_t id : commands) EXPECT_EQ(frame->On_Command(id, 0, nullptr), 0) << id;
  for (UINT msg : {UINT{OVV::Msg_ShowHandList}, UINT{OVV::Msg_UpdateEngineList}, UINT{OVV::Msg_UpdateRecord},
                   UINT{OVV::Msg_UpdateScore}, UINT{OVV::Msg_RedrawAllWindow}, UINT{OVV::Msg_CheckMenu},
                   UINT{OVV::Msg_ChangeSubWindow}})
    EXPECT_EQ(frame->On_UserMessage(msg, OVV::MID_View_Window_Record, 0), 0) << msg;
  // Not one of the frame's: the window's own procedure keeps it.
  EXPECT_FALSE(frame->HandleGameMessage(OVV::kID_VTR_USER - 1, 0, 0));
  EXPECT_FALSE(frame->HandleGameMessage(OVV::MID_ChangeWin_SubWindow8 + 1, 0, 0));
  EXPECT_FALSE(frame->HandleGameMessage(WM_TIMER, 36889, 0));
  EXPECT_EQ(Gm()->GetGameMode(), OVV::GameManager::kModeNone);
}

// Lines of both engines, first player first, in one batch per tick; a
// tick with nothing new lays nothing out again.
TEST_F(HubTest, TheDrainDecodesEveryLineAsUtf8AndHandsEachTickOverOnce) {
  auto sink = std::make_shared<LineSink>();
  auto frame = Frame();
  frame->SetEngineLineSink(sink);
  auto gm = Gm();
  auto first = std::make_shared<OV::USI_MessageCache>(nullptr);
  auto second = std::make_shared<OV::USI_MessageCache>(nullptr);
  gm->GetPlayer(0).SetMessageCache(first);
  gm->GetPlayer(1).SetMessageCache(second);

  frame->On_Timer(OVV::MainFrame::TID_CHECK_MSG);
  EXPECT_TRUE(sink->batches.empty());

  second->Push("C1:info string \xE5\xBE\x8C\xE6\x89\x8B\n");  // 後手
  first->Push("S0:go\n");
  first->Push("C0:info string bad \xFF\xC3 bytes \xE6\n");
  first->Push("C0:info string \xE5\x85\x88\xE6\x89\x8B \xF0\x9F\x98\x80\n");  // 先手 and a non-BMP character
  frame->On_Timer(OVV::MainFrame::TID_CHECK_MSG);
  ASSERT_EQ(sink->batches.size(), 1u);
  EXPECT_EQ(sink->batches[0],
            (std::vector<std::wstring>{L"S0:go\n", L"C0:info string bad \uFFFD\uFFFD bytes \uFFFD\n",
                                       L"C0:info string 先手 \xD83D\xDE00\n", L"C1:info string 後手\n"}));
  EXPECT_FALSE(first->HasMessages());
  EXPECT_FALSE(second->HasMessages());

  frame->On_Timer(OVV::MainFrame::TID_CHECK_MSG);
  EXPECT_EQ(sink->batches.size(), 1u);

  // Without a debug view the lines still leave the queues.
  frame->SetEngineLineSink(nullptr);
  first->Push("C0:bestmove 7g7f\n");
  frame->On_Timer(OVV::MainFrame::TID_CHECK_MSG);
  EXPECT_FALSE(first->HasMessages());
}

// A tick with more lines than the view keeps hands over only the newest
// kMaxEngineLines (the view would push the others out at once), and still
// empties both queues; a notice of folded lines is shown like a line.
TEST_F(HubTest, ATickHandsOverOnlyTheLinesTheViewKeeps) {
  auto sink = std::make_shared<LineSink>();
  auto frame = Frame();
  frame->SetEngineLineSink(sink);
  auto gm = Gm();
  auto first = std::make_shared<OV::USI_MessageCache>(nullptr);
  auto second = std::make_shared<OV::USI_MessageCache>(nullptr, 1);
  second->SetNoticePrefix("C1:");  // as the second engine's server names its copy
  gm->GetPlayer(0).SetMessageCache(first);
  gm->GetPlayer(1).SetMessageCache(second);
  const std::size_t kFirst = OVV::kMaxEngineLines + 500;
  for (std::size_t i = 0; i < kFirst; ++i) first->Push("C0:info " + std::to_string(i) + "\n");
  for (int i = 0; i < 3; ++i) second->Push("C1:info\n", OV::USI_MessageCache::Keep::IfRoom);
  second->Push("C1:bestmove 7g7f\n");
  frame->On_Timer(OVV::MainFrame::TID_CHECK_MSG);
  ASSERT_EQ(sink->batches.size(), 1u);
  const std::vector<std::wstring>& batch = sink->batches[0];
  ASSERT_EQ(batch.size(), OVV::kMaxEngineLines);
  // 2,502 lines popped: the newest 2,000 are the first engine's from 502 on.
  EXPECT_EQ(batch.front(), L"C0:info 502\n");
  EXPECT_EQ(batch[batch.size() - 3], L"C0:info " + std::to_wstring(kFirst - 1) + L"\n");
  EXPECT_EQ(batch[batch.size() - 2], L"C1:(3 lines dropped: the reader fell behind)\n");
  EXPECT_EQ(batch.back(), L"C1:bestmove 7g7f\n");
  EXPECT_FALSE(first->HasMessages());
  EXPECT_FALSE(second->HasMessages());
}

// The heap is trimmed at the first quiet tick after the drains have taken a
// burst (lines folded away count with their size), and only then.
TEST(HeapTrimAfterBurstTest, TrimsOnceAfterEachBurst) {
  constexpr std::size_t kBurst = OVV::HeapTrimAfterBurst::kBurstBytes;
  struct Case {
    const char* what;
    std::vector<std::size_t> drains;
    std::vector<bool> trims;
  };
  const Case cases[] = {
      {"quiet ticks", {0, 0, 0}, {false, false, false}},
      {"a small game's lines", {kBurst / 4, 0, kBurst / 4, 0}, {false, false, false, false}},
      {"a burst, then quiet", {kBurst / 2, kBurst / 2, 0, 0}, {false, false, true, false}},
      {"one tick's burst", {kBurst, 10, 0}, {false, false, true}},
      {"two bursts", {kBurst, 0, 0, kBurst * 3, 0}, {false, true, false, false, true}},
  };
  for (const Case& c : cases) {
    OVV::HeapTrimAfterBurst trim;
    std::vector<bool> got;
    for (const std::size_t bytes : c.drains) got.push_back(trim.AfterDrain(bytes));
    EXPECT_EQ(got, c.trims) << c.what;
  }
}

// A failure inside the drain ends that tick with one debug line; the next
// tick goes on with the lines behind it.
TEST_F(HubTest, AFailingDrainSkipsTheRestOfItsTickOnly) {
  auto sink = std::make_shared<LineSink>();
  auto frame = Frame();
  frame->SetEngineLineSink(sink);
  auto cache = std::make_shared<OV::USI_MessageCache>(nullptr);
  Gm()->GetPlayer(0).SetMessageCache(cache);
  cache->Push("C0:one\n");
  sink->fail = true;
  {
    pel::DebugCapture capture;
    frame->On_Timer(OVV::MainFrame::TID_CHECK_MSG);
    EXPECT_NE(capture.Joined().find("例外発生: MainFrame::On_Timer(TID_CHECK_MSG)"), std::string::npos);
  }
  sink->fail = false;
  cache->Push("C0:two\n");
  frame->On_Timer(OVV::MainFrame::TID_CHECK_MSG);
  ASSERT_EQ(sink->batches.size(), 1u);
  EXPECT_EQ(sink->batches[0], std::vector<std::wstring>{L"C0:two\n"});
}

TEST_F(HubTest, TheTitleShowsTheModeAndTheInputStep) {
  auto gm = Gm();
  const std::wstring base = std::wstring(OVV::ProgramTitle) + L" ver1.0RC2 ";
  const wchar_t* modes[] = {L"", L" [対局中] ", L" [編集中] ", L" [学習対局中] ", L""};
  const wchar_t* steps[] = {L" [駒を選択してください] ", L" [駒の移動先を選んでください] ",
                            L" [駒の打つ場所を選んでください] "};
  for (int mode = 0; mode <= 4; ++mode)
    for (int step = 0; step <= 2; ++step) {
      gm->SetGameMode(static_cast<std::uint8_t>(mode));
      gm->SetInputStep(static_cast<std::uint8_t>(step));
      EXPECT_EQ(OVV::MainFrame::TitleText(), base + modes[mode] + (mode == 0 ? L"" : steps[step]))
          << "mode " << mode << " step " << step;
    }
}

}  // namespace

// An engine's scores come faster than the window draws: one redraw waits at
// a time, so they cannot crowd the queue; the next score after it is handled
// posts again, and a score that comes while it draws is not lost.
TEST_F(HubTest, ScoresPostOneRedrawAtATime) {
  auto frame = Frame();
  auto redraws = [this] {
    std::size_t n = 0;
    for (const Noted& m : noted_) n += m.msg == OVV::Msg_UpdateScore;
    return n;
  };
  for (int i = 0; i < 10000; ++i) frame->ScoreChanged();
  frame->RecordChanged();
  pel_test::Pump();
  EXPECT_EQ(redraws(), 1u);
  // The game's own message still got through, after the one redraw.
  ASSERT_FALSE(noted_.empty());
  EXPECT_EQ(noted_.back().msg, static_cast<UINT>(OVV::Msg_UpdateRecord));

  noted_.clear();
  frame->ScoreChanged();
  frame->ScoreChanged();
  pel_test::Pump();
  EXPECT_EQ(redraws(), 1u);
}
