/*
 * Tests the game manager's state, move record, clocks and engine list, together with the messages
 * its frame window receives. SetUp puts a probe window in the main frame's place; ProbeProc stores
 * message ids and timer ids in seen_ through gSeen, and Saw searches them. Posted messages and
 * timer ticks reach seen_ only when they are dispatched, so a test calls Pump before it looks, and
 * clears seen_ where earlier messages would blur the answer.
 */
#include "gui/OVV_GameManager.h"
#include "gui/OVV_MainFrame.h"
#include "gui/OVV_MessageId.h"
#include "platform/user.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

std::vector<UINT>* gSeen = nullptr;

LRESULT ProbeProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (gSeen != nullptr && (msg >= OVV::kID_VTR_USER || msg == WM_TIMER)) {
    // A timer tick is stored under its timer id, so Saw can look for a clock timer in the same
    // list as for a message.
    gSeen->push_back(msg == WM_TIMER ? static_cast<UINT>(w) : msg);
    return 0;
  }
  // Window creation depends on this: a zero answer to WM_NCCREATE would make CreateWindowExW
  // return null.
  return DefWindowProcW(hwnd, msg, w, l);
}

// A fresh manager with a message-only window as its frame.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = ProbeProc;
      wc.lpszClassName = L"PelGameManagerProbe";
      ASSERT_NE(RegisterClassExW(&wc), 0);
      registered = true;
    }
    hwnd_ = CreateWindowExW(0, L"PelGameManagerProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    OVV::MainFrame::GetInstance()->SetHWnd(hwnd_);
    gSeen = &seen_;
  }
  void TearDown() override {
    // Detached before the window goes, since gm_ outlives TearDown and must not find a destroyed
    // window. gSeen is cleared last, as seen_ dies with the fixture while ProbeProc stays
    // registered.
    OVV::MainFrame::GetInstance()->SetHWnd(nullptr);
    DestroyWindow(hwnd_);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    gSeen = nullptr;
  }
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  bool Saw(UINT msg) const {
    for (UINT m : seen_)
      if (m == msg) return true;
    return false;
  }
  OVV::GameManager gm_;
  HWND hwnd_ = nullptr;
  std::vector<UINT> seen_;
};

TEST_F(GameManagerTest, Defaults) {
  EXPECT_EQ(gm_.GetPlayer(0).GetName(), L"先手");
  EXPECT_EQ(gm_.GetPlayer(1).GetName(), L"後手");
  EXPECT_EQ(gm_.GetPlayer(0).Clock().GetLimit(), 1800000);
  EXPECT_EQ(gm_.GetPlayer(1).Clock().GetByoyomi(), 30000);
  EXPECT_EQ(gm_.GetSideToMove(), 0);
  EXPECT_EQ(gm_.GetPosition(), OV::Position(OV::kStartEven));
  EXPECT_EQ(gm_.GetRecord().Data().PositionCount(), 1u);
  EXPECT_EQ(gm_.GetGameMode(), 0);
  EXPECT_EQ(gm_.GetInputStep(), 0);
  EXPECT_EQ(gm_.GetMarkedSquare(), (std::pair<std::int64_t, std::int64_t>{-1, -1}));
  EXPECT_EQ(gm_.GetSideColor(0), VTR::DX::ColorType(0, 0, 1, 1));
  EXPECT_EQ(gm_.GetSideColor(7), VTR::DX::ColorType(1, 0, 0, 1));
  EXPECT_EQ(gm_.GetViewSupportFlags().showMoveTarget, 1);
  EXPECT_EQ(gm_.GetViewSupportFlags().showHitSelfToEnemy, 0);
  EXPECT_TRUE(gm_.GetEventText().empty());
}

TEST_F(GameManagerTest, SettersTellTheTitle) {
  gm_.SetGameMode(1);
  gm_.SetSubState(3);
  gm_.SetInputStep(0);
  Pump();
  int titles = 0;
  // Three setters, three messages: SetInputStep(0) counts too, although the step is already 0 in a
  // fresh manager.
  for (UINT m : seen_) titles += m == OVV::Msg_UpdateTitle;
  EXPECT_EQ(titles, 3);
  EXPECT_EQ(gm_.GetGameMode(), 1);
  EXPECT_EQ(gm_.GetSubState(), 3);
}

TEST_F(GameManagerTest, StartKindsSetSideToMoveAndRecord) {
  for (int kind : {0, 2, 4, 8}) {
    SCOPED_TRACE(kind);
    gm_.SetStartPosition(kind);
    const int side = kind == 0 ? 0 : 1;
    EXPECT_EQ(gm_.GetSideToMove(), side);
    EXPECT_EQ(gm_.GetStartKind(), kind);
    EXPECT_EQ(gm_.GetPosition(), OV::Position(kind));
    const OV::GameRecord rec = gm_.GetRecord();
    EXPECT_EQ(rec.StartSide(), side);
    EXPECT_EQ(rec.Data().MoveCount(), 0u);
  }
}

TEST_F(GameManagerTest, MovesAreRecordedAndReplayed) {
  gm_.SetStartPosition(4);  // rook handicap: the second player moves first
  // Squares are counted from zero, file then rank: 3c is (2, 2) and 7f is (6, 5).
  const OV::Move first = OV::Move::Board(2, 2, 2, 3, 1, false);   // 3c3d
  const OV::Move second = OV::Move::Board(6, 6, 6, 5, 0, false);  // 7g7f
  // Start kind 4 gives side 1 the move, so a move of side 0 is refused and not recorded; the size
  // of 2 below counts only the accepted ones.
  EXPECT_FALSE(gm_.PlayMove(OV::RecordMove(second, 0, 0)));       // not legal for the side to move
  ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(first, 0, 0)));
  ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(second, 0, 0)));
  EXPECT_EQ(gm_.GetMoves().size(), 2u);
  EXPECT_EQ(gm_.GetMarkedSquare(), (std::pair<std::int64_t, std::int64_t>{6, 5}));
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  Pump();
  EXPECT_TRUE(Saw(OVV::Msg_SetupScore));
  EXPECT_TRUE(Saw(OVV::Msg_UpdateRecord));
  // The side bit follows the side to move whatever the caller passed.
  EXPECT_EQ(gm_.GetMoves()[0].move.Side(), 1);

  // Two moves give the indexes 0 to 2. Index 1 is the position after the first move, hence side 0
  // to move and that move's target (2, 3) marked.
  gm_.SelectRecordIndex(3);  // past the end: nothing
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  gm_.SelectRecordIndex(1);
  EXPECT_EQ(gm_.GetSideToMove(), 0);
  EXPECT_EQ(gm_.GetMarkedSquare(), (std::pair<std::int64_t, std::int64_t>{2, 3}));
  // Index 0 gives the first player the move, also after a handicap start.
  gm_.SelectRecordIndex(0);
  EXPECT_EQ(gm_.GetSideToMove(), 0);
  EXPECT_EQ(gm_.GetPosition(), OV::Position(4));
}

TEST_F(GameManagerTest, TheMoveAfterTheFourHundredthIsRefused) {
  gm_.SetStartPosition(0);
  // Knights' shuffle: both sides move a gold back and forth.
  const OV::Move moves[4] = {OV::Move::Board(5, 8, 5, 7, 0, false), OV::Move::Board(3, 0, 3, 1, 1, false),
                             OV::Move::Board(5, 7, 5, 8, 0, false), OV::Move::Board(3, 1, 3, 0, 1, false)};
  // Four moves bring the board back to the start, and 400 is a multiple of 4, so moves[0] fits the
  // board again afterwards; its refusal below comes from the number of moves alone.
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(moves[i % 4], 0, 0))) << i;
  Pump();
  seen_.clear();
  EXPECT_FALSE(gm_.PlayMove(OV::RecordMove(moves[0], 0, 0)));
  EXPECT_EQ(gm_.GetMoves().size(), 400u);
  Pump();
  EXPECT_TRUE(Saw(OVV::Msg_BattleFinish));
}

TEST_F(GameManagerTest, ClocksRunOnTheFrameTimersAndTimeOut) {
  gm_.GetPlayer(0).Clock().SetLimit(60000);
  gm_.ResetClocks();
  // One tick adds 1000 to the main time used, as a check further down shows, so the limit of 60000
  // lasts 60 ticks. The other ten run in byoyomi; -1 means that no side has won yet.
  for (int i = 0; i < 69; ++i) EXPECT_EQ(gm_.OnClockTimer(OVV::GameManager::kFirstClockTimer), -1) << i;
  EXPECT_TRUE(gm_.GetPlayer(0).Clock().IsInByoyomi());
  EXPECT_EQ(gm_.OnClockTimer(OVV::GameManager::kFirstClockTimer), 1);  // 70th: the second player wins
  EXPECT_EQ(gm_.OnClockTimer(7), -1);
  // A move restarts the mover's move time and switches the running timer.
  gm_.SetStartPosition(0);
  EXPECT_EQ(gm_.GetPlayer(0).Clock().GetMainTimeUsed(), 0);
  gm_.StartFirstClock();
  gm_.OnClockTimer(OVV::GameManager::kFirstClockTimer);
  ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(OV::Move::Board(6, 6, 6, 5, 0, false), 0, 0)));
  EXPECT_EQ(gm_.GetPlayer(0).Clock().GetMoveTime(), 0);
  EXPECT_EQ(gm_.GetPlayer(0).Clock().GetMainTimeUsed(), 1000);
  Pump();
  seen_.clear();
  // Only the second player's timer runs now.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Waits on real timers, leaving as soon as the second clock ticks and giving up after three
  // seconds.
  while (!Saw(static_cast<UINT>(OVV::GameManager::kSecondClockTimer)) && std::chrono::steady_clock::now() < end) {
    pel::WaitMessageFor(100);
    Pump();
  }
  EXPECT_TRUE(Saw(static_cast<UINT>(OVV::GameManager::kSecondClockTimer)));
  EXPECT_FALSE(Saw(static_cast<UINT>(OVV::GameManager::kFirstClockTimer)));
  gm_.StopClocks();
}

TEST_F(GameManagerTest, EngineMapByIndex) {
  // The index follows the sorted keys, not the order of insertion: a/engine is 0, b/engine is 1,
  // and 2 is past the end.
  gm_.GetEngineList()["b/engine"].name = "B";
  gm_.GetEngineList()["a/engine"].name = "A";
  ASSERT_NE(gm_.FindEngineAt(1), gm_.GetEngineList().end());
  EXPECT_EQ(gm_.FindEngineAt(1)->second.name, "B");
  EXPECT_EQ(gm_.FindEngineAt(2), gm_.GetEngineList().end());
  EXPECT_FALSE(gm_.RemoveEngineAt(2));
  EXPECT_TRUE(gm_.RemoveEngineAt(0));
  EXPECT_EQ(gm_.GetEngineList().begin()->first, "b/engine");
}

}  // namespace
