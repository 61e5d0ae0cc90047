// The main frame on a real (off-screen) window, as Pelmora runs it: made
// once per process, hidden until timer 103, the settings restored in order,
// the close request with its savers, the texture loader, the layout dump,
// and the teardown that lets go of everything before the device goes.
// One frame per process, as in the program: each test leaves the window
// open except the last, and each also runs alone (ctest runs them so).
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Selector.h"
#include "gui/dialogs/OVV_NewDialog.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/frame/OVV_Toolbar.h"
#include "gui/editors/OVV_LearningSettingForm.h"
#include "gui/game/OVV_ParameterSets.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_EditViewer.h"
#include "gui/views/OVV_GameViewer.h"
#include "gui/views/OVV_ValueViewer.h"
#include "guc/VTR_GUC_Editor.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "platform/crt.h"
#include "platform/testing.h"
#include "tests/guc/support/FrameTestSupport.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using OVV::MainFrame;

// Whether texts holding each wanted piece come in the wanted order.
bool InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& wanted) {
  std::size_t next = 0;
  for (const std::string& t : texts)
    if (next < wanted.size() && t.find(wanted[next]) != std::string::npos) ++next;
  return next == wanted.size();
}

class MainFrameWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    capture_ = new pel::DebugCapture();
    frame_ = MainFrame::GetInstance();
    frame_->SetSettingsLoaders([] { OutputDebugStringA("test : windata loader\n"); },
                               [] { OutputDebugStringA("test : sysdata loader\n"); });
    initialized_ = frame_->OnInitialize();
    hiddenAtFirst_ = initialized_ && !IsWindowVisible(frame_->GetHwnd());
  }
  static void TearDownTestSuite() {
    pel_test::EndMainFrameWindow(frame_);
    delete capture_;
  }
  void SetUp() override { ASSERT_TRUE(initialized_) << "the main window could not be made"; }

  static HWND Hwnd() { return frame_->GetHwnd(); }
  static bool PumpUntil(const std::function<bool()>& done) {
    return pel_test::PumpUntil(done, std::chrono::seconds(10));
  }
  // Paints the frame now.
  static void PaintNow() {
    InvalidateRect(Hwnd(), nullptr, FALSE);
    UpdateWindow(Hwnd());
    pel_test::Pump();
  }

  static inline pel::DebugCapture* capture_ = nullptr;
  static inline std::shared_ptr<MainFrame> frame_;
  static inline bool initialized_ = false;
  static inline bool hiddenAtFirst_ = false;
};

TEST_F(MainFrameWindow, IsMadeHiddenThenShownAndRestoredInOrder) {
  EXPECT_TRUE(hiddenAtFirst_);
  EXPECT_EQ(frame_->GetHWnd(), Hwnd()) << "the game side's messages go to the real window";
  EXPECT_EQ(VTR::GUC::GetApplicationFrame(), std::static_pointer_cast<VTR::GUC::FrameEvent>(frame_));
  ASSERT_TRUE(frame_->GetLayer(0));
  ASSERT_TRUE(frame_->GetLayer(1));
  EXPECT_FALSE(frame_->GetLayer(2));
  wchar_t title[64] = {};
  GetWindowTextW(Hwnd(), title, 64);
  EXPECT_EQ(std::wstring(title), L"Pelmora");
  EXPECT_EQ(std::wstring(frame_->GetUserId().Data()), L"MainFrame");

  // The root directory is the program's own folder, with its slash.
  const std::wstring root = OVV::GameManager::GetInstance()->GetRootDirectory();
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root.back(), L'/');
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(pel::Utf16ToUtf8(root)) / "gui_window_tests"));

  ASSERT_TRUE(PumpUntil([] { return IsWindowVisible(Hwnd()) != FALSE; }));
  ASSERT_TRUE(PumpUntil([] { return capture_->Joined().find("AI lists refreshed") != std::string::npos; }));
  EXPECT_TRUE(
      InOrder(capture_->Texts(), {"startup: shown", "timer 103 stopped", "test : windata loader", "windata read",
                                  "test : sysdata loader", "sysdata read", "timer 105 started", "AI lists refreshed"}))
      << capture_->Joined();
  // Timer 103 fires once: no second start-up load.
  capture_->Clear();
  Sleep(60);
  pel_test::Pump();
  EXPECT_EQ(capture_->Joined().find("startup: shown"), std::string::npos);
}

// The learning form is what the learning games read and what sysdata.dat's
// learning keys are; its AI choices are filled at start-up and on
// Msg_UpdateParam; at teardown it gives both roles back.
TEST_F(MainFrameWindow, TheLearningFormServesTheLearningGamesAndTheSettingsFile) {
  const auto form = frame_->learningForm;
  ASSERT_TRUE(form);
  EXPECT_EQ(form->GetUserID(), "ViewLearning");
  EXPECT_EQ(static_cast<OVV::LearningKeys_i*>(form.get()), &frame_->GetLearningKeys());
  frame_->GetLearningKeys().SetMultiplyValue(1.5);
  EXPECT_DOUBLE_EQ(form->GetMultiplyValue(), 1.5);
  const auto settings = OVV::GetLearningSettings();
  ASSERT_TRUE(settings);
  EXPECT_FLOAT_EQ(settings->GetLearningMultiply(), 1.5f);
  EXPECT_EQ(settings->GetLearningSide(), form->GetLearningSide());

  // The build's engine/aip holds "default": the start-up fills the choices.
  ASSERT_TRUE(PumpUntil([&] { return form->GetFirstAISelector()->Count() > 0; }));
  const auto ai = OVV::AIParamListManager::GetInstance();
  EXPECT_EQ(form->GetFirstAISelector()->Count(), static_cast<int>(ai->GetSets().size()));
  ASSERT_TRUE(ai->Add("window_test_set"));
  SendMessageW(Hwnd(), OVV::Msg_UpdateParam, 0, 0);
  EXPECT_EQ(form->GetSecondAISelector()->Count(), static_cast<int>(ai->GetSets().size()));
  ai->Delete("window_test_set");
}

TEST_F(MainFrameWindow, GivesEachPlayerItsTwoScoreRowsOnce) {
  struct Row {
    int side, index;
    const wchar_t* name;
    float r, g, b;
  };
  const Row rows[] = {{0, 0, L"探索評価", 1, 0, 0},
                      {1, 0, L"探索評価", 0, 0, 1},
                      {0, 1, L"静的評価", 1, 0.5f, 0},
                      {1, 1, L"静的評価", 0, 0.5f, 1}};
  const auto gm = OVV::GameManager::GetInstance();
  for (int side = 0; side < 2; ++side) EXPECT_EQ(gm->GetPlayer(side).ScoreCount(), 2);
  for (const Row& row : rows) {
    const OVV::ScoreEntry& e = gm->GetPlayer(row.side).ScoreAt(row.index);
    std::string cp932;
    ASSERT_TRUE(pel::ToNarrow(pel::CodePage::Cp932, row.name, cp932));
    EXPECT_EQ(e.name, cp932) << "player " << row.side << " row " << row.index;
    EXPECT_EQ(e.value, 0.0f);
    EXPECT_FLOAT_EQ(e.low, -99.999f);
    EXPECT_FLOAT_EQ(e.high, 99.999f);
    EXPECT_EQ(e.word, 0);
    EXPECT_FLOAT_EQ(e.color.x, row.r);
    EXPECT_FLOAT_EQ(e.color.y, row.g);
    EXPECT_FLOAT_EQ(e.color.z, row.b);
    EXPECT_FLOAT_EQ(e.color.w, 1.0f);
  }
}

TEST_F(MainFrameWindow, LayersFollowTheClientSize) {
  SetWindowPos(Hwnd(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  pel_test::Pump();
  RECT client{};
  GetClientRect(Hwnd(), &client);
  for (int i = 0; i < 2; ++i) {
    const VTR::GUC::PointF size = frame_->GetLayer(i)->GetSize();
    EXPECT_EQ(size.x, static_cast<float>(client.right)) << "layer " << i;
    EXPECT_EQ(size.y, static_cast<float>(client.bottom)) << "layer " << i;
  }
}

TEST_F(MainFrameWindow, CloseRequestBreaksThenSavesSysdataThenWindata) {
  struct Case {
    int sys, win;
    bool closes, winWritten;
  };
  // 1 written, 0 ignore (counts as success), -1 abort (keeps the window).
  const Case cases[] = {{1, 1, true, true},    {0, 1, true, true},   {1, 0, true, true},
                        {-1, 1, false, false}, {1, -1, false, true}, {0, -1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sysdata " << c.sys << ", windata " << c.win);
    bool winWritten = false;
    frame_->SetSettingsSavers(
        [&] {
          OutputDebugStringA("test : sysdata saver\n");
          return c.sys;
        },
        [&] {
          winWritten = true;
          OutputDebugStringA("test : windata saver\n");
          return c.win;
        });
    capture_->Clear();
    if (c.closes) {
      // The request itself: a real WM_CLOSE would end the window for the
      // tests after this one.
      EXPECT_EQ(frame_->OnCloseRequest(), 0);
    } else {
      SendMessageW(Hwnd(), WM_CLOSE, 0, 0);
      EXPECT_TRUE(IsWindow(Hwnd())) << "a refused close keeps the window";
    }
    EXPECT_EQ(winWritten, c.winWritten);
    EXPECT_TRUE(InOrder(capture_->Texts(), {"close: game broken", "test : sysdata saver"})) << capture_->Joined();
    if (c.winWritten) EXPECT_TRUE(InOrder(capture_->Texts(), {"test : sysdata saver", "test : windata saver"}));
  }
  frame_->SetSettingsSavers(nullptr, nullptr);
}

TEST_F(MainFrameWindow, LoadsTexturesFromImageFilesOnly) {
  const std::filesystem::path images = std::filesystem::path(PEL_BUILD_DIR) / "image";
  VTR::Core::ComPtr<ID3D11ShaderResourceView> view;
  ASSERT_TRUE(OVV::LoadTexture((images / "koma" / "P01.png").wstring(), view));
  ASSERT_TRUE(view);
  VTR::Core::ComPtr<ID3D11Resource> resource;
  view->GetResource(resource.ReleaseAndGetAddressOf());
  VTR::Core::ComPtr<ID3D11Texture2D> texture;
  ASSERT_TRUE(SUCCEEDED(
      resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(texture.ReleaseAndGetAddressOf()))));
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 60u);
  EXPECT_EQ(desc.Height, 64u);
  EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
  EXPECT_EQ(desc.MipLevels, 1u);
  EXPECT_TRUE(OVV::LoadTexture((images / "board" / "grain.jpg").wstring(), view));

  // A missing file and one that is no image: false, and no texture left over.
  const std::filesystem::path broken = std::filesystem::temp_directory_path() / "pel_frame_broken.png";
  { std::ofstream(broken) << "not an image"; }
  for (const std::filesystem::path& p : {images / "koma" / "P08.png", broken}) {
    EXPECT_FALSE(OVV::LoadTexture(p.wstring(), view)) << p;
    EXPECT_FALSE(view) << p;
  }
  std::filesystem::remove(broken);
}

TEST_F(MainFrameWindow, LayoutDumpIsRewrittenOnlyWhenTheLayoutChanges) {
  // A hidden window does not paint: the dump comes once it is shown.
  ASSERT_TRUE(PumpUntil([] { return IsWindowVisible(Hwnd()) != FALSE; }));
  const std::filesystem::path dump = std::filesystem::temp_directory_path() / "pel_frame_layout.txt";
  std::filesystem::remove(dump);
  setenv("PEL_LAYOUT_DUMP", dump.c_str(), 1);
  PaintNow();
  ASSERT_TRUE(std::filesystem::exists(dump));
  const std::string first = pel_test::ReadFileText(dump);
  RECT client{};
  GetClientRect(Hwnd(), &client);
  const std::string layer0 =
      "\tVTR::GUC::MasterLayer\t\t0 0 " + std::to_string(client.right) + " " + std::to_string(client.bottom) + "\n";
  EXPECT_NE(first.find("MainFrame\t"), std::string::npos) << first;
  EXPECT_NE(first.find(layer0), std::string::npos) << first;
  EXPECT_FALSE(std::filesystem::exists(dump.string() + ".tmp"));

  // The same layout again: the file is left alone.
  std::filesystem::remove(dump);
  PaintNow();
  EXPECT_FALSE(std::filesystem::exists(dump));

  SetWindowPos(Hwnd(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  pel_test::Pump();
  PaintNow();
  ASSERT_TRUE(std::filesystem::exists(dump));
  EXPECT_NE(pel_test::ReadFileText(dump), first);
  unsetenv("PEL_LAYOUT_DUMP");
  std::filesystem::remove(dump);
}

// The comment, debug and value views come with the frame; the engines'
// lines reach the debug view on the drain timer, and a series with an
// empty range asks for the title at its paint without painting again.
TEST_F(MainFrameWindow, MakesTheTextAndValueViewsAndFeedsTheDebugView) {
  struct View {
    std::shared_ptr<OVV::BasicWindow> view;
    const char* userId;
    const wchar_t* title;
    VTR::GUC::RectF rect;
  };
  const View views[] = {
      {frame_->commentViewer, "ViewComment", OVV::kCommentViewTitle, VTR::GUC::RectF(2, 2, 202, 202)},
      {frame_->debugViewer, "ViewDebug", OVV::kDebugViewTitle, VTR::GUC::RectF(2, 2, 202, 202)},
      {frame_->valueViewer, "ViewValues", L"評価値ビューワ", VTR::GUC::RectF(0, 0, 200, 200)},
  };
  for (const View& v : views) {
    ASSERT_TRUE(v.view) << v.userId;
    EXPECT_EQ(v.view->GetUserID(), v.userId);
    EXPECT_EQ(std::wstring(v.view->GetTitle().Data()), v.title);
    EXPECT_EQ(v.view->GetRect(), v.rect) << v.userId;
    const auto& list = frame_->GetViews();
    EXPECT_NE(std::find(list.begin(), list.end(), v.view), list.end()) << v.userId;
  }
  EXPECT_EQ(frame_->valueViewer->GetBarCount(), 2u);

  // Hiding a view unchecks its toolbar item, showing it checks it again.
  ASSERT_TRUE(frame_->toolbar);
  const std::pair<std::shared_ptr<OVV::BasicWindow>, int> items[] = {
      {frame_->debugViewer, OVV::MID_View_Window_Debug},
      {frame_->commentViewer, OVV::MID_View_Window_Comment},
      {frame_->valueViewer, OVV::MID_View_Window_Values},
  };
  for (const auto& [view, id] : items) {
    const auto item = frame_->toolbar->FindById(id);
    ASSERT_TRUE(item) << id;
    view->SetVisible(false);
    EXPECT_FALSE(item->IsChecked()) << id;
    view->SetVisible(true);
    EXPECT_TRUE(item->IsChecked()) << id;
  }

  const auto gm = OVV::GameManager::GetInstance();
  auto cache = std::make_shared<OV::USI_MessageCache>(nullptr);
  gm->GetPlayer(0).SetMessageCache(cache);
  cache->Push("P1:id name tovik\n");
  cache->Push("P1:info string \xE5\x85\x88\xE6\x89\x8B\n");
  const VTR::GUC::Editor& editor = *frame_->debugViewer->GetEditor();
  ASSERT_TRUE(PumpUntil([&] { return editor.GetLineCount() >= 3; }));
  EXPECT_EQ(editor.GetLine(editor.GetLineCount() - 3), L"P1:id name tovik");
  EXPECT_EQ(editor.GetLine(editor.GetLineCount() - 2), L"P1:info string 先手");
  gm->GetPlayer(0).SetMessageCache(nullptr);

  OVV::ScoreEntry& entry = gm->GetPlayer(0).ScoreAt(1);
  const float high = entry.high;
  entry.high = entry.low;
  ASSERT_TRUE(PumpUntil([] { return IsWindowVisible(Hwnd()) != FALSE; }));
  const std::uint64_t before = VTR::GUC::RenderBox::GetRenderCount();
  frame_->valueViewer->RedrawAll();
  PaintNow();
  const std::uint64_t painted = VTR::GUC::RenderBox::GetRenderCount();
  EXPECT_GT(painted, before) << "the value view was not painted";
  Sleep(100);
  pel_test::Pump();
  EXPECT_EQ(VTR::GUC::RenderBox::GetRenderCount(), painted) << "the title request made the frame paint again";
  wchar_t title[256] = {};
  GetWindowTextW(Hwnd(), title, 256);
  EXPECT_EQ(std::wstring(title), MainFrame::TitleText());
  entry.high = high;
}

// The window as a first start lays it out (every view stacked in the top
// left, most under others): after each change the frame draws only what
// changed over the picture it kept, and that equals a whole repaint.
TEST_F(MainFrameWindow, EachPartialPaintEqualsAWholeRepaint) {
  ASSERT_TRUE(PumpUntil([] { return IsWindowVisible(Hwnd()) != FALSE; }));
  ASSERT_TRUE(frame_->gameViewer && frame_->valueViewer && frame_->debugViewer);
  const auto read = [] {
    std::vector<std::uint32_t> pixels;
    UINT w = 0, h = 0;
    EXPECT_TRUE(frametest::ReadBackBuffer(frame_->GetSwapChain().Get(), pixels, w, h));
    return pixels;
  };
  // asked: the change asks for its paint itself; otherwise the frame is
  // drawn now, as the next paint for any reason would draw it.
  const auto expectPartialEqualsWhole = [&](const char* what, bool asked = true) {
    SCOPED_TRACE(what);
    if (asked) {
      pel_test::Pump();
      UpdateWindow(Hwnd());
    } else {
      frame_->Render();
    }
    EXPECT_TRUE(frame_->WasPartialPaint()) << "drawn whole";
    const std::vector<std::uint32_t> partial = read();
    frame_->GetRoot()->RedrawAll();
    PaintNow();
    EXPECT_FALSE(frame_->WasPartialPaint());
    const std::vector<std::uint32_t> whole = read();
    ASSERT_EQ(partial.size(), whole.size());
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < whole.size(); ++i)
      if (partial[i] != whole[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first at pixel " << first;
  };
  PaintNow();

  // A move: the pawn in front of the first player's bishop steps forward.
  const auto gm = OVV::GameManager::GetInstance();
  const OV::Position start = gm->GetPosition();
  OV::Position moved(OV::kStartEven);
  moved.FindKings();
  ASSERT_TRUE(moved.ApplyMove(OV::Move::Board(2, 6, 2, 5, 0, false)));
  gm->SetPosition(moved, 1);
  frame_->RedrawAll();
  expectPartialEqualsWhole("a move");

  // A clock tick: the title strip alone.
  frame_->gameViewer->RedrawTitle();
  expectPartialEqualsWhole("a clock tick");

  // A score and an engine line reach views that others cover.
  SendMessageW(Hwnd(), OVV::Msg_UpdateScore, 0, 0);
  expectPartialEqualsWhole("a score");
  auto cache = std::make_shared<OV::USI_MessageCache>(nullptr);
  gm->GetPlayer(0).SetMessageCache(cache);
  const VTR::GUC::Editor& editor = *frame_->debugViewer->GetEditor();
  const std::size_t lines = editor.GetLineCount();
  cache->Push("P1:info depth 1\n");
  ASSERT_TRUE(PumpUntil([&] { return editor.GetLineCount() > lines; }));
  gm->GetPlayer(0).SetMessageCache(nullptr);
  expectPartialEqualsWhole("an engine line");

  // The value view moved over the board, then a square under it changes.
  frame_->valueViewer->BringToFront(true);
  frame_->valueViewer->MoveBy(VTR::GUC::PointF(300, 200));
  expectPartialEqualsWhole("a view moved over the board", false);
  gm->SetPosition(start, 0);
  frame_->RedrawAll();
  expectPartialEqualsWhole("the move taken back under the view");
  frame_->valueViewer->MoveBy(VTR::GUC::PointF(-300, -200));
  expectPartialEqualsWhole("the view moved back", false);
}

TEST_F(MainFrameWindow, MakesTheNewGameDialogOnceAndARegistrationDialogEachTime) {
  // Dialogs are the backdrops' children in the dialog layer.
  auto count = [](const char* userId) {
    int n = 0;
    for (VTR::GUC::ComponentPtr c = frame_->GetLayer(1); c; c = c->GetNextInTree())
      if (c->GetUserID() == userId) ++n;
    return n;
  };
  SendMessageW(Hwnd(), WM_COMMAND, OVV::MID_BattleStart, 0);
  ASSERT_TRUE(frame_->newGameDialog);
  const auto first = frame_->newGameDialog;
  EXPECT_TRUE(first->IsVisible());
  first->SetVisible(false);
  SendMessageW(Hwnd(), WM_COMMAND, OVV::MID_BattleStart, 0);
  SendMessageW(Hwnd(), WM_COMMAND, OVV::MID_BattleStart, 0);
  EXPECT_EQ(frame_->newGameDialog, first);
  EXPECT_TRUE(first->IsVisible()) << "shown again";
  EXPECT_EQ(count("NewGameDialog"), 1);
  SendMessageW(Hwnd(), WM_COMMAND, OVV::MID_Engine, 0);
  SendMessageW(Hwnd(), WM_COMMAND, OVV::MID_Engine, 0);
  EXPECT_EQ(count("EngineSetupDialog"), 2);
  // A registration reaches the new-game dialog's choices.
  OVV::GameManager::GetInstance()->GetEngineList()["/x/engine"].name = "X";
  SendMessageW(Hwnd(), OVV::Msg_UpdateEngineList, 0, 0);
  EXPECT_EQ(first->GetBody()->GetSideForm(1)->GetPlayerSelector()->Count(), 2);
  OVV::GameManager::GetInstance()->GetEngineList().clear();
}

TEST_F(MainFrameWindow, ClosingEndsTheLoopAndTerminateLetsGoOfEverything) {
  frame_->SetSettingsSavers([] { return 1; }, [] { return 1; });
  const HWND hwnd = Hwnd();
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  MSG m{};
  bool quit = false;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message == WM_QUIT) quit = m.wParam == 0;
  EXPECT_TRUE(quit) << "the destroyed main window ends the loop with 0";

  const OVV::LearningKeys_i* form = frame_->learningForm.get();
  frame_->OnTerminate();
  EXPECT_NE(form, &frame_->GetLearningKeys()) << "the settings keep the form's values, not the form";
  EXPECT_EQ(frame_->GetHWnd(), nullptr);
  EXPECT_FALSE(VTR::GUC::GetApplicationFrame());
  EXPECT_TRUE(frame_->GetViews().empty());
  EXPECT_FALSE(frame_->spriteManager);
  ASSERT_TRUE(frame_->GetRoot());
  EXPECT_EQ(frame_->GetRoot()->GetChildCount(), 0u) << "the component tree is taken apart";
}

}  // namespace
