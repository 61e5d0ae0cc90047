#include "gui/game/OVV_GameManager.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/record/OVV_RecordIO.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "platform/testing.h"
#include "tests/gui/TestFrame.h"
#include "tests/gui/UnreadableFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Seen {
  UINT msg;  // the timer id for WM_TIMER
  WPARAM wParam;
};

std::vector<Seen>* gSeen = nullptr;

LRESULT ProbeProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (gSeen != nullptr && (msg >= OVV::kID_VTR_USER || msg == WM_TIMER)) {
    gSeen->push_back(Seen{msg == WM_TIMER ? static_cast<UINT>(w) : msg, w});
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

using Square = std::pair<std::int64_t, std::int64_t>;

// A board with both kings and the pieces given.
OV::Position Board(std::initializer_list<std::tuple<int, int, int>> pieces) {
  OV::Position p;
  p.SquareAt(8, 8) = OV::kKing;
  p.SquareAt(8, 0) = OV::kKing + OV::kSecond;
  for (const auto& [x, y, code] : pieces) p.SquareAt(x, y) = static_cast<std::uint8_t>(code);
  p.FindKings();
  return p;
}

// A fresh manager with a message-only window as its frame.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = pel_test::MakeFrameWindow(L"PelGameManagerProbe", ProbeProc);
    ASSERT_NE(hwnd_, nullptr);
    gSeen = &seen_;
  }
  void TearDown() override {
    pel::SetMessageBoxResponder(nullptr);
    pel::SetFileDialogResponder(nullptr);
    gm_.StopClocks();
    pel_test::DropFrameWindow(hwnd_);
    gSeen = nullptr;
  }
  void Pump() { pel_test::Pump(); }
  // Runs the loop until the timer's first event (or 3 s pass).
  bool SawTimer(UINT_PTR id) {
    return pel_test::PumpUntil([&] { return Saw(static_cast<UINT>(id)); }, std::chrono::seconds(3));
  }
  bool Saw(UINT msg, WPARAM* w = nullptr) const { return pel_test::Saw(seen_, msg, w); }
  // A game between two people from the position, side to move given.
  void PlayFrom(const OV::Position& p, int side) {
    gm_.SetPosition(p, side);
    gm_.SetGameMode(OVV::GameManager::kModeGame);
    gm_.SetInputStep(0);
  }
  OVV::GameManager gm_;
  HWND hwnd_ = nullptr;
  std::vector<Seen> seen_;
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
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{-1, -1}));
  EXPECT_EQ(gm_.GetSideColor(0), VTR::DX::ColorType(0, 0, 1, 1));
  EXPECT_EQ(gm_.GetSideColor(7), VTR::DX::ColorType(1, 0, 0, 1));
  EXPECT_EQ(gm_.GetViewSupportFlags().showMoveTarget, 1);
  EXPECT_EQ(gm_.GetViewSupportFlags().showHitSelfToEnemy, 0);
  EXPECT_TRUE(gm_.GetEventText().empty());
  EXPECT_EQ(OVV::GameManager::GetInstance(), OVV::GameManager::GetInstance());
}

TEST_F(GameManagerTest, SettersTellTheTitle) {
  gm_.SetGameMode(1);
  gm_.SetSubState(3);
  gm_.SetInputStep(0);
  Pump();
  int titles = 0;
  for (const Seen& s : seen_) titles += s.msg == OVV::Msg_UpdateTitle;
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
  gm_.SetStartPosition(4);                                        // rook handicap: the second player moves first
  const OV::Move first = OV::Move::Board(2, 2, 2, 3, 1, false);   // 3c3d
  const OV::Move second = OV::Move::Board(6, 6, 6, 5, 0, false);  // 7g7f
  EXPECT_FALSE(gm_.PlayMove(OV::RecordMove(second, 0, 0)));       // not legal for the side to move
  EXPECT_EQ(gm_.GetSideToMove(), 1);                              // and the turn stays
  ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(first, 0, 0)));
  ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(second, 0, 0)));
  EXPECT_EQ(gm_.GetMoves().size(), 2u);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{6, 5}));
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  Pump();
  EXPECT_TRUE(Saw(OVV::Msg_SetupScore));
  EXPECT_TRUE(Saw(OVV::Msg_UpdateRecord));
  EXPECT_FALSE(Saw(OVV::Msg_BattleFinish));
  // The side bit follows the side to move whatever the caller passed.
  EXPECT_EQ(gm_.GetMoves()[0].move.Side(), 1);

  gm_.SelectRecordIndex(3);  // past the end: nothing
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  gm_.SelectRecordIndex(1);
  EXPECT_EQ(gm_.GetSideToMove(), 0);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{2, 3}));
  // Index 0 gives the move to the side that moves first: the handicap
  // giver after a handicap start.
  gm_.SelectRecordIndex(0);
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{-1, -1}));
  EXPECT_EQ(gm_.GetPosition(), OV::Position(4));
}

TEST_F(GameManagerTest, TheMoveAfterTheFourHundredAndFirstIsRefused) {
  gm_.SetStartPosition(0);
  // Both sides move a gold back and forth.
  const OV::Move moves[4] = {OV::Move::Board(5, 8, 5, 7, 0, false), OV::Move::Board(3, 0, 3, 1, 1, false),
                             OV::Move::Board(5, 7, 5, 8, 0, false), OV::Move::Board(3, 1, 3, 0, 1, false)};
  for (int i = 0; i < 401; ++i) ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(moves[i % 4], 0, 0))) << i;
  Pump();
  EXPECT_FALSE(Saw(OVV::Msg_BattleFinish));
  seen_.clear();
  EXPECT_FALSE(gm_.PlayMove(OV::RecordMove(moves[401 % 4], 0, 0)));
  EXPECT_EQ(gm_.GetMoves().size(), 401u);
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  Pump();
  WPARAM winner = 99;
  EXPECT_TRUE(Saw(OVV::Msg_BattleFinish, &winner));
  EXPECT_EQ(winner, 2u);
}

TEST_F(GameManagerTest, ClocksRunOnTheFrameTimersAndTimeOut) {
  gm_.GetPlayer(0).Clock().SetLimit(60000);
  gm_.ResetClocks();
  for (int i = 0; i < 59; ++i) EXPECT_EQ(gm_.OnClockTimer(OVV::GameManager::kFirstClockTimer), -1) << i;
  EXPECT_FALSE(gm_.GetPlayer(0).Clock().IsInByoyomi());
  EXPECT_EQ(gm_.GetPlayer(0).Clock().RemainingMainTime(), 1000);
  EXPECT_EQ(gm_.OnClockTimer(OVV::GameManager::kFirstClockTimer), -1);  // 60th: byoyomi
  EXPECT_TRUE(gm_.GetPlayer(0).Clock().IsInByoyomi());
  EXPECT_EQ(gm_.GetPlayer(0).Clock().RemainingMainTime(), 0);
  for (int i = 61; i < 70; ++i) EXPECT_EQ(gm_.OnClockTimer(OVV::GameManager::kFirstClockTimer), -1) << i;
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
  EXPECT_TRUE(SawTimer(OVV::GameManager::kSecondClockTimer));
  EXPECT_FALSE(Saw(static_cast<UINT>(OVV::GameManager::kFirstClockTimer)));
}

TEST_F(GameManagerTest, AGameWithoutEnginesRunsTheFirstClock) {
  ASSERT_TRUE(gm_.StartGame(0, 0));
  EXPECT_EQ(gm_.GetGameMode(), OVV::GameManager::kModeGame);
  EXPECT_EQ(gm_.GetSubState(), 0);
  EXPECT_TRUE(SawTimer(OVV::GameManager::kFirstClockTimer));
  EXPECT_TRUE(Saw(OVV::Msg_RedrawAllWindow));
}

TEST_F(GameManagerTest, ClicksSelectMoveAndCancel) {
  ASSERT_TRUE(gm_.StartGame(0, 0));
  gm_.OnBoardClick(4, 4);  // empty
  EXPECT_EQ(gm_.GetInputStep(), 0);
  gm_.OnBoardClick(0, 0);  // the second player's lance, not the side to move
  EXPECT_EQ(gm_.GetInputStep(), 0);
  gm_.OnBoardClick(1, 8);  // own knight, with no move
  EXPECT_EQ(gm_.GetInputStep(), 0);
  gm_.OnBoardClick(9, 6);  // off the board
  EXPECT_EQ(gm_.GetInputStep(), 0);

  gm_.OnBoardClick(6, 6);  // 7g pawn
  EXPECT_EQ(gm_.GetInputStep(), 1);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{6, 6}));
  EXPECT_EQ(gm_.GetSelectedCode(), OV::kPawn);
  auto targets = gm_.GetTargetMap();
  EXPECT_EQ(targets[OV::CellIndex(6, 5)], 1);
  EXPECT_EQ(std::count(targets.begin(), targets.end(), 1), 1);

  gm_.OnBoardClick(1, 7);  // another own piece: the rook instead
  EXPECT_EQ(gm_.GetInputStep(), 1);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{1, 7}));

  gm_.OnBoardClick(4, 4);  // an empty square it cannot reach: cancelled
  EXPECT_EQ(gm_.GetInputStep(), 0);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{-1, -1}));
  targets = gm_.GetTargetMap();
  EXPECT_EQ(std::count(targets.begin(), targets.end(), 1), 0);
  EXPECT_TRUE(gm_.GetMoves().empty());

  gm_.OnBoardClick(6, 6);
  gm_.OnBoardClick(6, 5);
  ASSERT_EQ(gm_.GetMoves().size(), 1u);
  EXPECT_EQ(gm_.GetMoves()[0].move, OV::Move::Board(6, 6, 6, 5, 0, false));
  EXPECT_EQ(gm_.GetInputStep(), 0);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{-1, -1}));
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  // Now the second player's pieces answer clicks.
  gm_.OnBoardClick(2, 2);
  EXPECT_EQ(gm_.GetInputStep(), 1);
  // Outside games and edit mode clicks do nothing.
  gm_.SetGameMode(OVV::GameManager::kModeGrid);
  gm_.SetInputStep(0);
  gm_.OnBoardClick(2, 2);
  EXPECT_EQ(gm_.GetInputStep(), 0);
}

TEST_F(GameManagerTest, PromotionIsAskedWhenItIsAChoice) {
  struct Case {
    const char* name;
    int code, fx, fy, tx, ty;
    int answer;        // what the question is answered, 0 for no question
    int expectedCode;  // on the destination afterwards
  };
  const Case cases[] = {
      {"silver, yes", OV::kSilver, 4, 3, 4, 2, IDYES, OV::kProSilver},
      {"silver, no", OV::kSilver, 4, 3, 4, 2, IDNO, OV::kSilver},
      {"pawn to the last rank", OV::kPawn, 2, 1, 2, 0, 0, OV::kProPawn},
      {"silver inside the camp", OV::kSilver, 4, 5, 4, 4, 0, OV::kSilver},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<std::wstring> asked;
    pel::SetMessageBoxResponder([&](HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
      EXPECT_EQ(owner, hwnd_);
      EXPECT_EQ(caption, L"確認");
      EXPECT_EQ(type, MB_YESNO);
      asked.push_back(text);
      return tc.answer;
    });
    PlayFrom(Board({{tc.fx, tc.fy, tc.code}}), 0);
    gm_.OnBoardClick(tc.fx, tc.fy);
    gm_.OnBoardClick(tc.tx, tc.ty);
    ASSERT_EQ(gm_.GetMoves().size(), 1u);
    EXPECT_EQ(gm_.GetPosition().SquareAt(tc.tx, tc.ty), tc.expectedCode);
    EXPECT_EQ(gm_.GetMoves()[0].move.IsPromotion(), tc.expectedCode != tc.code);
    if (tc.answer != 0) {
      EXPECT_EQ(asked, std::vector<std::wstring>{L"成りますか？"});
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
}

TEST_F(GameManagerTest, DropsFromTheHand) {
  OV::Position p = Board({{3, 6, OV::kPawn}});
  p.HandOf(0).Set(OV::kHandPawn, 1);
  p.HandOf(1).Set(OV::kHandGold, 1);
  PlayFrom(p, 0);

  gm_.SelectDropPiece(OV::kGold + OV::kSecond);  // not the side to move
  EXPECT_EQ(gm_.GetInputStep(), 0);
  gm_.SelectDropPiece(OV::kRook);  // not held
  EXPECT_EQ(gm_.GetInputStep(), 0);

  gm_.SelectDropPiece(OV::kPawn);
  EXPECT_EQ(gm_.GetInputStep(), 2);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{-10, -10}));
  auto targets = gm_.GetTargetMap();
  EXPECT_EQ(targets[OV::CellIndex(3, 3)], 0);  // a second pawn on that file
  EXPECT_EQ(targets[OV::CellIndex(4, 0)], 0);  // a pawn has no move from the last rank
  EXPECT_EQ(targets[OV::CellIndex(4, 4)], 1);

  gm_.OnBoardClick(3, 3);  // not a drop square: nothing
  EXPECT_EQ(gm_.GetInputStep(), 2);
  gm_.SelectDropPiece(0);  // cancel
  EXPECT_EQ(gm_.GetInputStep(), 0);
  targets = gm_.GetTargetMap();
  EXPECT_EQ(std::count(targets.begin(), targets.end(), 1), 0);

  gm_.SelectDropPiece(OV::kPawn);
  gm_.OnBoardClick(4, 4);
  ASSERT_EQ(gm_.GetMoves().size(), 1u);
  EXPECT_EQ(gm_.GetMoves()[0].move, OV::Move::Drop(OV::kHandPawn, 4, 4, 0));
  EXPECT_EQ(gm_.GetPosition().SquareAt(4, 4), OV::kPawn);
  EXPECT_EQ(gm_.GetPosition().HandOf(0).Count(OV::kHandPawn), 0);
  EXPECT_EQ(gm_.GetInputStep(), 0);
  EXPECT_EQ(gm_.GetSideToMove(), 1);
}

TEST_F(GameManagerTest, AMateByTheBoardEndsTheGameForTheMover) {
  // The second king in the corner, a pawn guarding 1b: gold to 1b mates,
  // by a move from 2c or by a drop.
  struct Case {
    const char* name;
    bool drop;
  };
  for (const Case& tc : {Case{"board move", false}, Case{"drop", true}}) {
    SCOPED_TRACE(tc.name);
    OV::Position p;
    p.SquareAt(8, 8) = OV::kKing;
    p.SquareAt(0, 0) = OV::kKing + OV::kSecond;
    p.SquareAt(0, 2) = OV::kPawn;
    if (tc.drop)
      p.HandOf(0).Set(OV::kHandGold, 1);
    else
      p.SquareAt(1, 2) = OV::kGold;
    p.FindKings();
    PlayFrom(p, 0);
    seen_.clear();
    if (tc.drop) {
      gm_.SelectDropPiece(OV::kGold);
    } else {
      gm_.OnBoardClick(1, 2);
    }
    gm_.OnBoardClick(0, 1);
    ASSERT_EQ(gm_.GetMoves().size(), 1u);
    EXPECT_EQ(gm_.GetGameMode(), OVV::GameManager::kModeEdit);
    EXPECT_EQ(gm_.GetInputStep(), 0);
    Pump();
    WPARAM winner = 99;
    EXPECT_TRUE(Saw(OVV::Msg_BattleFinish, &winner));
    EXPECT_EQ(winner, 0u);
  }
}

TEST_F(GameManagerTest, EditModeClicksChooseTheSideToMove) {
  gm_.SetStartPosition(0);
  gm_.BreakGame();
  EXPECT_EQ(gm_.GetGameMode(), OVV::GameManager::kModeEdit);
  gm_.OnBoardClick(2, 2);  // a second-player pawn
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  EXPECT_EQ(gm_.GetInputStep(), 1);
  gm_.OnBoardClick(2, 3);
  EXPECT_EQ(gm_.GetMoves().size(), 1u);
  // The same side again in edit mode is no game to end.
  gm_.OnBoardClick(3, 2);
  gm_.OnBoardClick(3, 3);
  EXPECT_EQ(gm_.GetMoves().size(), 2u);
  Pump();
  EXPECT_FALSE(Saw(OVV::Msg_BattleFinish));
}

TEST_F(GameManagerTest, RecordsAreSavedAndLoadedThroughTheDialogs) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pel_gm_records_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  gm_.SetStartPosition(4);
  gm_.GetPlayer(0).SetName(L"下手の人");
  gm_.GetPlayer(1).SetName(L"上手の人");
  for (const OV::Move& m : {OV::Move::Board(2, 2, 2, 3, 1, false), OV::Move::Board(6, 6, 6, 5, 0, false),
                            OV::Move::Board(6, 0, 6, 1, 1, false)})
    ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(m, 0, 0)));
  const std::vector<OV::RecordMove> played = gm_.GetMoves();

  std::wstring answer;
  int asked = 0;
  pel::SetFileDialogResponder([&](bool, const OPENFILENAMEW& ofn, std::wstring& path) {
    ++asked;
    EXPECT_EQ(ofn.hwndOwner, hwnd_);
    EXPECT_EQ(ofn.nMaxFile, 1024u);
    EXPECT_EQ(std::wstring(ofn.lpstrFilter, 21), std::wstring(L"OVR\0*.ovr\0KI2\0*.ki2\0", 21));
    path = answer;
    return !answer.empty();
  });
  std::vector<std::wstring> boxes;
  pel::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
    boxes.push_back(text + L"|" + caption);
    return IDOK;
  });

  for (const char* name : {"game.ovr", "game.ki2"}) {
    SCOPED_TRACE(name);
    answer = (dir / name).wstring();
    gm_.SaveRecord();
    ASSERT_TRUE(std::filesystem::exists(dir / name));
    OVV::GameManager other;
    other.GetPlayer(0).SetName(L"x");
    pel::SetFileDialogResponder([&](bool save, const OPENFILENAMEW&, std::wstring& path) {
      EXPECT_FALSE(save);
      path = answer;
      return true;
    });
    seen_.clear();
    other.LoadRecord();
    ASSERT_EQ(other.GetMoves().size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(other.GetMoves()[i].move, played[i].move) << i;
    EXPECT_EQ(other.GetRecord().StartSide(), 1);
    Pump();
    EXPECT_TRUE(Saw(OVV::Msg_UpdateRecord));
    if (std::string(name) == "game.ki2") {
      EXPECT_EQ(other.GetPlayer(0).GetName(), L"下手の人");
      EXPECT_EQ(other.GetPlayer(1).GetName(), L"上手の人");
    }
    pel::SetFileDialogResponder([&](bool, const OPENFILENAMEW&, std::wstring& path) {
      path = answer;
      return !answer.empty();
    });
  }
  EXPECT_TRUE(boxes.empty());

  // Cancelled: nothing written, nothing shown.
  answer.clear();
  gm_.SaveRecord();
  EXPECT_TRUE(boxes.empty());
  // A file that cannot be written is shown.
  answer = (dir / "game.ki2" / "below.ovr").wstring();
  gm_.SaveRecord();
  EXPECT_EQ(boxes, std::vector<std::wstring>{L"ファイルの書き込みに失敗しました。\n" + answer +
                                             L"\n保存先のフォルダがありません。|エラー"});
  std::filesystem::remove_all(dir);
}

// Names as people type them in the save dialog: the chosen filter gives a
// name without an extension its format, an upper-case extension is kept and
// read back, and a save that fails names the file and the reason.
TEST_F(GameManagerTest, RecordNamesAsTypedAreSavedLoadedOrExplained) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pel_gm_names_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "locked");
  ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(OV::Move::Board(6, 6, 6, 5, 0, false), 0, 0)));
  ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(OV::Move::Board(2, 2, 2, 3, 1, false), 0, 0)));
  std::vector<std::wstring> boxes;
  pel::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
    boxes.push_back(text + L"|" + caption);
    return IDOK;
  });
  struct Case {
    std::string typed;
    DWORD filter;  // chosen in the dialog: 1 OVR, 2 KI2
    std::string file;
    const char* startsWith;  // the format's first bytes
  };
  const Case cases[] = {
      {"mygame", 1, "mygame.ovr", "Layout{"},
      {"kifu", 2, "kifu.ki2", "\x8a\xfb\x90\xed"},  // 棋戦 in Shift_JIS
      {"upper.KI2", 1, "upper.KI2", "\x8a\xfb\x90\xed"},
      {"upper.OVR", 2, "upper.OVR", "Layout{"},
      {"lower.ki2", 1, "lower.ki2", "\x8a\xfb\x90\xed"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.typed);
    pel::SetFileDialogResponder([&](bool save, OPENFILENAMEW& ofn, std::wstring& path) {
      EXPECT_TRUE(save);
      ofn.nFilterIndex = tc.filter;
      path = (dir / tc.typed).wstring();
      return true;
    });
    gm_.SaveRecord();
    std::ifstream in(dir / tc.file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind(tc.startsWith, 0), 0u);
    OVV::GameManager other;
    pel::SetFileDialogResponder([&](bool, OPENFILENAMEW&, std::wstring& path) {
      path = (dir / tc.file).wstring();
      return true;
    });
    other.LoadRecord();
    EXPECT_EQ(other.GetMoves().size(), 2u);
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "mygame"));

  // An unwritable folder: the file and the reason are named.
  const std::wstring locked = (dir / "locked" / "game.ki2").wstring();
  pel::SetFileDialogResponder([&](bool, OPENFILENAMEW&, std::wstring& path) {
    path = locked;
    return true;
  });
  {
    pel_test::UnwritableFolder noWrite(dir / "locked");
    gm_.SaveRecord();
  }
  EXPECT_EQ(boxes, std::vector<std::wstring>{L"ファイルの書き込みに失敗しました。\n" + locked +
                                             L"\n書き込みが許可されていません。|エラー"});
  std::filesystem::remove_all(dir);
}

// Loading, as the person does it: the board, hands, side to move, names and
// title follow the loaded record at the row the record view selects; the
// start row of a handicap record gives the giver the move; a file that
// cannot be read is named in a box with the reason and changes nothing.
class GameManagerLoadTest : public GameManagerTest {
 protected:
  void SetUp() override {
    GameManagerTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("pel_gm_load_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    pel::SetMessageBoxResponder([this](HWND owner, const std::wstring& text, const std::wstring& caption, UINT) {
      EXPECT_EQ(owner, hwnd_);
      boxes_.push_back(text + L"|" + caption);
      return IDOK;
    });
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    GameManagerTest::TearDown();
  }
  std::wstring Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).wstring();
  }
  // 7六歩 3四歩 2二角成 同銀, looked at after 同銀: both hold a bishop.
  void PlayBishopTrade() {
    gm_.SetStartPosition(0);
    gm_.GetPlayer(0).SetName(L"前の先手");
    gm_.GetPlayer(1).SetName(L"前の後手");
    for (const OV::Move& m : {OV::Move::Board(6, 6, 6, 5, 0, false), OV::Move::Board(2, 2, 2, 3, 1, false),
                              OV::Move::Board(7, 7, 1, 1, 0, true), OV::Move::Board(2, 0, 1, 1, 1, false),
                              OV::Move::Board(1, 6, 1, 5, 0, false)})
      ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(m, 0, 0)));
    gm_.SelectRecordIndex(4);
    ASSERT_EQ(gm_.GetPosition().HandOf(0).Count(OV::kHandBishop), 1);
  }
  std::filesystem::path dir_;
  std::vector<std::wstring> boxes_;
};

TEST_F(GameManagerLoadTest, TheBoardHandsNamesAndTitleFollowTheLoadedRecordAtTheSelectedRow) {
  PlayBishopTrade();
  seen_.clear();
  // A lance handicap: 上手 (the second player) moves first.
  const std::wstring path = Write("lance.ki2", "手合割：香落ち\n上手：甲\n下手：乙\n△３四歩 ▲７六歩\n△８八角成\n");
  ASSERT_TRUE(gm_.LoadRecordFrom(path));
  EXPECT_TRUE(boxes_.empty());
  const OV::GameRecord record = gm_.GetRecord();
  ASSERT_EQ(record.Data().MoveCount(), 3u);
  // Row 4 was selected; the new record has rows 0..3: its last row.
  EXPECT_EQ(record.CurrentIndex(), 3u);
  EXPECT_EQ(gm_.GetPosition(), record.Data().PositionAt(3));
  EXPECT_EQ(gm_.GetPosition().HandOf(0).Count(OV::kHandBishop), 0);
  EXPECT_EQ(gm_.GetPosition().HandOf(1).Count(OV::kHandBishop), 1);
  EXPECT_EQ(gm_.GetSideToMove(), 0);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{7, 7}));
  EXPECT_EQ(gm_.GetPlayer(0).GetName(), L"乙");
  EXPECT_EQ(gm_.GetPlayer(1).GetName(), L"甲");
  Pump();
  EXPECT_TRUE(Saw(OVV::Msg_UpdateRecord));
  EXPECT_TRUE(Saw(OVV::Msg_UpdateTitle));
  EXPECT_TRUE(Saw(OVV::Msg_RedrawAllWindow));

  // The start row: the handicap start with the giver to move.
  gm_.SelectRecordIndex(0);
  EXPECT_EQ(gm_.GetPosition(), OV::Position(OV::kStartLance));
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  EXPECT_EQ(gm_.GetMarkedSquare(), (Square{-1, -1}));

  // An OVR record names nobody: the plain side names, not the last ones.
  gm_.SelectRecordIndex(1);
  const std::wstring ovr = Write("even.ovr", "Hand{ 6,6,6,5 }\nHand{ 2,2,2,3 }\n");
  ASSERT_TRUE(gm_.LoadRecordFrom(ovr));
  EXPECT_EQ(gm_.GetRecord().CurrentIndex(), 1u);
  EXPECT_EQ(gm_.GetPosition(), gm_.GetRecord().Data().PositionAt(1));
  EXPECT_EQ(gm_.GetSideToMove(), 1);
  EXPECT_EQ(gm_.GetPlayer(0).GetName(), L"先手");
  EXPECT_EQ(gm_.GetPlayer(1).GetName(), L"後手");
}

TEST_F(GameManagerLoadTest, AFileThatCannotBeReadIsNamedWithTheReasonAndChangesNothing) {
  PlayBishopTrade();
  const OV::GameRecord before = gm_.GetRecord();
  const OV::Position shown = gm_.GetPosition();
  // The record view has shown the game.
  OV::GameRecord taken;
  ASSERT_TRUE(gm_.TakeChangedRecord(taken));
  Pump();
  seen_.clear();
  const std::wstring path = Write("bad.ki2", "先手：山田\n後手：川口\n▲７六歩\n△３四歩\n▲７五角\n");
  EXPECT_FALSE(gm_.LoadRecordFrom(path));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find(path), std::wstring::npos);
  EXPECT_NE(boxes_[0].find(L"3 手目「▲７五角」は指せない手です"), std::wstring::npos);
  EXPECT_EQ(boxes_[0].substr(boxes_[0].size() - 4), L"|エラー");
  const OV::GameRecord after = gm_.GetRecord();
  ASSERT_EQ(after.Data().MoveCount(), before.Data().MoveCount());
  for (std::size_t i = 0; i < before.Data().MoveCount(); ++i)
    EXPECT_EQ(after.Data().MoveAt(i).move, before.Data().MoveAt(i).move);
  EXPECT_EQ(after.CurrentIndex(), 4u);
  EXPECT_EQ(gm_.GetPosition(), shown);
  EXPECT_EQ(gm_.GetPlayer(0).GetName(), L"前の先手");
  // The record view has nothing to rebuild.
  EXPECT_FALSE(gm_.TakeChangedRecord(taken));
  Pump();
  EXPECT_FALSE(Saw(OVV::Msg_UpdateRecord));
}

// A record loaded into a running game would become the game's moves under
// the engines and the clocks: the load is refused with a box, before the
// file dialog and at the load itself, and the game goes on untouched.
TEST_F(GameManagerLoadTest, NoRecordIsLoadedIntoARunningGame) {
  const std::wstring lance = Write("lance.ki2", "手合割：香落ち\n上手：甲\n下手：乙\n△３四歩 ▲７六歩\n△８四歩\n");
  int asked = 0;
  pel::SetFileDialogResponder([&](bool, const OPENFILENAMEW&, std::wstring& path) {
    ++asked;
    path = lance;
    return true;
  });
  const std::wstring refused = L"対局中は棋譜を読み込めません。|確認";
  for (const std::uint8_t mode : {OVV::GameManager::kModeGame, OVV::GameManager::kModeLearning}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ASSERT_TRUE(gm_.StartGame(0, 0));
    gm_.SetGameMode(mode);
    gm_.GetPlayer(0).SetName(L"対局者");
    for (const OV::Move& m : {OV::Move::Board(6, 6, 6, 5, 0, false), OV::Move::Board(2, 2, 2, 3, 1, false)})
      ASSERT_TRUE(gm_.PlayMove(OV::RecordMove(m, 0, 0)));
    gm_.OnClockTimer(OVV::GameManager::kFirstClockTimer);
    const std::vector<OV::RecordMove> moves = gm_.GetMoves();
    const OV::Position position = gm_.GetPosition();
    const std::int64_t used[2] = {gm_.GetPlayer(0).Clock().GetMainTimeUsed(),
                                  gm_.GetPlayer(1).Clock().GetMainTimeUsed()};
    ASSERT_EQ(used[0], 1000);
    OV::GameRecord taken;
    gm_.TakeChangedRecord(taken);
    Pump();
    seen_.clear();
    boxes_.clear();
    asked = 0;

    EXPECT_FALSE(gm_.LoadRecordFrom(lance));
    gm_.LoadRecord();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(boxes_, (std::vector<std::wstring>{refused, refused}));
    const std::vector<OV::RecordMove> after = gm_.GetMoves();
    ASSERT_EQ(after.size(), moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(after[i].move, moves[i].move) << i;
    EXPECT_EQ(gm_.GetRecord().StartSide(), 0);
    EXPECT_EQ(gm_.GetRecord().CurrentIndex(), 2u);
    EXPECT_EQ(gm_.GetPosition(), position);
    EXPECT_EQ(gm_.GetSideToMove(), 0);
    EXPECT_EQ(gm_.GetPlayer(0).GetName(), L"対局者");
    EXPECT_EQ(gm_.GetGameMode(), mode);
    EXPECT_FALSE(gm_.TakeChangedRecord(taken));
    // The clocks neither reset nor stopped: the first player's runs on.
    EXPECT_EQ(gm_.GetPlayer(0).Clock().GetMainTimeUsed(), used[0]);
    EXPECT_EQ(gm_.GetPlayer(1).Clock().GetMainTimeUsed(), used[1]);
    EXPECT_TRUE(SawTimer(OVV::GameManager::kFirstClockTimer));
    EXPECT_FALSE(Saw(OVV::Msg_UpdateRecord));
    // The game goes on from its own record.
    EXPECT_TRUE(gm_.PlayMove(OV::RecordMove(OV::Move::Board(1, 6, 1, 5, 0, false), 0, 0)));
    EXPECT_EQ(gm_.GetMoves().size(), 3u);
    gm_.BreakGame();
  }

  // Out of a game the same file loads, through the dialog as well.
  boxes_.clear();
  asked = 0;
  gm_.LoadRecord();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(gm_.GetMoves().size(), 3u);
  EXPECT_EQ(gm_.GetRecord().StartSide(), 1);
  EXPECT_EQ(gm_.GetPlayer(0).GetName(), L"乙");
}

TEST_F(GameManagerTest, EngineMapByIndex) {
  gm_.GetEngineList()["b/engine"].name = "B";
  gm_.GetEngineList()["a/engine"].name = "A";
  ASSERT_NE(gm_.FindEngineAt(1), gm_.GetEngineList().end());
  EXPECT_EQ(gm_.FindEngineAt(1)->second.name, "B");
  EXPECT_EQ(gm_.FindEngineAt(2), gm_.GetEngineList().end());
  EXPECT_FALSE(gm_.RemoveEngineAt(2));
  EXPECT_EQ(gm_.GetEngineList().size(), 2u);
  EXPECT_TRUE(gm_.RemoveEngineAt(0));
  EXPECT_EQ(gm_.GetEngineList().begin()->first, "b/engine");
}

}  // namespace
