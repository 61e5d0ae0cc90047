// windata.dat and the toolbar part of sysdata.dat on the main frame's real
// (off-screen) window: the layout and the entries' state come back after
// being changed, Japanese captions and titles byte for byte, and rectangles
// no display can show are made safe or skipped. One frame per process, as
// in the program (ctest runs each test alone).
#include "core/VTR_Core_Tag.h"
#include "gui/frame/OVV_ChildFrame.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/frame/OVV_Toolbar.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_GameViewer.h"
#include "platform/testing.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using OVV::MainFrame;
using VTR::Core::zzz::Tag;

// The frame, its window and the scratch directory belong to the suite, not to one test. When
// several tests run in one process, each starts from what the previous one left, so a test sets
// the positions, checks and captions it depends on itself.
class SettingsWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps test processes that run side by side out of each other's
    // files.
    root_ = fs::temp_directory_path() / ("pel_windata_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // A real message box would wait for a click, so each one is answered with OK at once.
    pel::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    frame_ = MainFrame::GetInstance();
    // The start-up reads from the scratch root, where nothing is yet.
    initialized_ = frame_->OnInitialize();
    // The save methods write below this directory, and the tests read the results back through
    // root_.
    OVV::GameManager::GetInstance()->SetRootDirectory(root_.wstring() + L"/");
    // The wait pumps messages for at most ten seconds and is skipped if the initialisation has
    // already failed. The result is only recorded here; SetUp turns it into a failure.
    initialized_ = initialized_ && pel_test::PumpUntil([] { return IsWindowVisible(frame_->GetHwnd()) != FALSE; },
                                                       std::chrono::seconds(10));
  }
  // The window is ended first, while the responder and the scratch root are still in place, so a
  // message box or a write during the closing would still be answered and land in the scratch
  // directory. The directory is deleted last.
  static void TearDownTestSuite() {
    pel_test::EndMainFrameWindow(frame_);
    pel::SetMessageBoxResponder(nullptr);
    OVV::GameManager::GetInstance()->SetRootDirectory(L"");
    fs::remove_all(root_);
  }
  // A fatal failure here makes googletest skip the test body, so no test touches a frame without a
  // window.
  void SetUp() override { ASSERT_TRUE(initialized_) << "the main window could not be made"; }

  static RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }
  // The zeroed buffer gives an empty string if nothing is read. A title longer than 255 characters
  // would come back cut.
  static std::wstring Title(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
  }
  // Hands each top-level tag to the frame in text order, without a file. The pump afterwards lets
  // posted messages take effect before the caller checks anything.
  static void LoadWinDataText(const std::string& text) {
    for (const Tag::Ptr& tag : Tag::Parse(text)) frame_->LoadWinDataTag(*tag);
    pel_test::Pump();
  }

  static inline fs::path root_;
  static inline std::shared_ptr<MainFrame> frame_;
  static inline bool initialized_ = false;
};

TEST_F(SettingsWindow, WindataComesBackAfterTheLayoutChanged) {
  const HWND main = frame_->GetHwnd();
  // Sets the outer rectangle, so the saved edges are 40, 50, 940 and 750. The null second argument
  // is ignored because of SWP_NOZORDER.
  SetWindowPos(main, nullptr, 40, 50, 900, 700, SWP_NOZORDER);
  const auto sub = frame_->AddSubWindow("SubWindow3");
  ASSERT_TRUE(sub);
  SetWindowPos(sub->GetHwnd(), nullptr, 480, 80, 500, 450, SWP_NOZORDER);  // wholly on the 1024 x 768 display
  const auto game = frame_->gameViewer;
  ASSERT_TRUE(game);
  OVV::ChangeSubWindowParam move;
  // The view is moved by the name of its new frame. Its record will therefore refer to SubWindow3,
  // which has to exist again before the view can go back into it.
  move.view = game;
  move.frameName = "SubWindow3";
  ASSERT_TRUE(frame_->ChangeSubWindow(move));
  // RectF takes edges, not a size: the right edge is 412 and the bottom 394, read back as z and w.
  game->SetRect(VTR::GUC::RectF(12, 14, 12 + 400, 14 + 380), 15);
  pel_test::Pump();
  // The comparison after the load uses what the view reports now, not the numbers passed to
  // SetRect.
  const VTR::GUC::RectF gameRect = game->GetRect();

  ASSERT_EQ(frame_->SaveWinData(), 1);
  const std::string text = pel_test::ReadFileText(root_ / "windata.dat");
  // rfind with position 0 can match only at the start, so this checks the first record of the
  // file.
  EXPECT_EQ(text.rfind("MainFrameInfo{", 0), 0u) << text;
  EXPECT_LT(text.find("SubWindowInfo{"), text.find("ChildWindowInfo{")) << "sub windows before the views";
  EXPECT_NE(text.find("DisposeForm{ SubWindow3 }"), std::string::npos) << text;
  EXPECT_NE(text.find("Title{ サブウィンドウ3 }"), std::string::npos) << "UTF-8 titles: " << text;

  // Everything moves away; the next start reads the file.
  move.frameName = "MainFrame";
  // The view leaves the sub window before that is destroyed; otherwise it would still be held by a
  // window that is gone.
  ASSERT_TRUE(frame_->ChangeSubWindow(move));
  // DelSubWindow takes the window out of the frame's list and DestroyWindow ends the window
  // itself. Both are needed, and the local pointer still gives the handle for the second call.
  frame_->DelSubWindow(sub->GetHwnd());
  DestroyWindow(sub->GetHwnd());
  pel_test::Pump();
  // Position and size both differ from the saved ones, so the checks below can pass only if the
  // file was applied.
  SetWindowPos(main, nullptr, 0, 0, 1000, 800, SWP_NOZORDER);
  game->SetRect(VTR::GUC::RectF(0, 0, 300, 300), 15);
  ASSERT_TRUE(frame_->subWindows.empty());

  frame_->LoadWinData();
  pel_test::Pump();
  const RECT r = WindowRect(main);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 900);
  EXPECT_EQ(r.bottom - r.top, 700);
  EXPECT_EQ(Title(main), MainFrame::TitleText()) << "the title is that of the mode now";
  ASSERT_EQ(frame_->subWindows.size(), 1u);
  const auto back = frame_->subWindows[0];
  EXPECT_EQ(std::wstring(back->GetUserId().Data()), L"SubWindow3");
  EXPECT_EQ(Title(back->GetHwnd()), L"サブウィンドウ3");
  const RECT sr = WindowRect(back->GetHwnd());
  EXPECT_EQ(sr.left, 480);
  EXPECT_EQ(sr.right - sr.left, 500);
  EXPECT_EQ(game->GetHoldingFrameName(), "SubWindow3");
  EXPECT_EQ(game->GetRect().x, gameRect.x);
  EXPECT_EQ(game->GetRect().w, gameRect.w);
}

// windata.dat cut short: the records that read whole before the cut are
// restored, and the close keeps the person's bytes as windata.dat.bad.
TEST_F(SettingsWindow, ACutWindataRestoresItsWholeRecordsAndIsKeptBesideAtClose) {
  const HWND main = frame_->GetHwnd();
  const std::string text =
      "MainFrameInfo{\n\tRect{ 40, 50, 940, 750 }\n}\nSubWindowInfo{\n\tUserID{ SubWindow3 },\n\tRect{ 700, 80, "
      "1200, 530 }\n}\nChildWindowInfo{\n\tUserID{ ViewGame },\n\tRect{ 10, 0, 310, 300 },\n\tFrameWidth{ 2.0 }\n}\n";
  // The offset just past the brace that closes SubWindowInfo, here 110 of 196 bytes. A cut at or
  // after it leaves that record whole.
  const std::size_t subClosed = text.find("}\nChildWindowInfo") + 1;
  // Byte 98 falls inside the sub window's Rect, after the 1 of 1200, so only MainFrameInfo is
  // whole. Byte 194 drops just the last brace and newline, and byte 130 ends one letter into the
  // view's UserID; both leave two whole records.
  for (const std::size_t cut : {text.size() / 2, text.size() - 2, subClosed + 20}) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << text.size());
    // The loop runs over a copy because DelSubWindow changes the frame's own list.
    for (const auto& sub : std::vector(frame_->subWindows)) {
      frame_->DelSubWindow(sub->GetHwnd());
      DestroyWindow(sub->GetHwnd());
    }
    SetWindowPos(main, nullptr, 0, 0, 1000, 800, SWP_NOZORDER);
    pel_test::Pump();
    const std::string damaged = text.substr(0, cut);
    {
      // The block closes the stream, so all bytes are in the file before LoadWinData reads it.
      // Binary mode keeps the cut at the exact byte.
      std::ofstream out(root_ / "windata.dat", std::ios::binary);
      out << damaged;
    }
    // A copy left by the previous round must not satisfy the check below. Removing a file that
    // does not exist is no error.
    fs::remove(root_ / "windata.dat.bad");
    // One capture spans both the load and the save, since the damage is reported by the first and
    // the kept copy by the second.
    pel::DebugCapture capture;
    frame_->LoadWinData();
    pel_test::Pump();
    const RECT r = WindowRect(main);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 900);
    // With subClosed at 110, the cut at 98 expects no sub window, and the cuts at 130 and 194
    // expect one.
    EXPECT_EQ(frame_->subWindows.size(), cut >= subClosed ? 1u : 0u);
    EXPECT_NE(capture.Joined().find("windata.dat is damaged at byte"), std::string::npos) << capture.Joined();

    // The save after a damaged load has two results: the cut bytes go unchanged to
    // windata.dat.bad, and windata.dat is written anew from the present layout.
    ASSERT_EQ(frame_->SaveWinData(), 1);
    EXPECT_EQ(pel_test::ReadFileText(root_ / "windata.dat.bad"), damaged);
    EXPECT_EQ(pel_test::ReadFileText(root_ / "windata.dat"), frame_->WinDataText());
    EXPECT_NE(capture.Joined().find("kept as windata.dat.bad"), std::string::npos) << capture.Joined();
  }
}

TEST_F(SettingsWindow, OnlySubWindow3OpensOneWindowNumberedThree) {
  // Neither record has a Rect, so the name alone is enough to open the window.
  LoadWinDataText("SubWindowInfo{\n\tUserID{ SubWindow3 }\n}\nSubWindowInfo{\n\tUserID{ SubWindow9 }\n}\n");
  ASSERT_EQ(frame_->subWindows.size(), 1u) << "SubWindow9 is no sub window";
  EXPECT_EQ(std::wstring(frame_->subWindows[0]->GetUserId().Data()), L"SubWindow3");
  EXPECT_EQ(Title(frame_->subWindows[0]->GetHwnd()), L"サブウィンドウ3");
  // The same name again applies to the open window.
  LoadWinDataText("SubWindowInfo{\n\tUserID{ SubWindow3 },\n\tRect{ 10, 20, 410, 320 }\n}\n");
  ASSERT_EQ(frame_->subWindows.size(), 1u);
  EXPECT_EQ(WindowRect(frame_->subWindows[0]->GetHwnd()).left, 10);
}

TEST_F(SettingsWindow, AbsurdRectanglesAreMadeSafeOrSkipped) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const HWND main = frame_->GetHwnd();
  // In turn: larger than any work area, far off the display, of no size, and inverted. The width
  // of the last is -4000000000, which does not fit a 32-bit int, so code that subtracts the edges
  // has to allow for that.
  for (const char* rect : {"0, 0, 100000, 90000", "-90000, -90000, -89000, -89000", "300, 300, 300, 300",
                           "2000000000, 5, -2000000000, 7"}) {
    SCOPED_TRACE(rect);
    LoadWinDataText(std::string("MainFrameInfo{\n\tRect{ ") + rect + " }\n}\n");
    const RECT r = WindowRect(main);
    EXPECT_GE(r.right - r.left, 320);
    EXPECT_GE(r.bottom - r.top, 240);
    EXPECT_LE(r.right - r.left, work.right - work.left);
    EXPECT_LE(r.bottom - r.top, work.bottom - work.top);
    // At least 64 pixels across and 32 down must overlap the work area. For one from 0 to 1024,
    // the left edge may be at most 960 and the right edge at least 64.
    EXPECT_GE(r.right, work.left + 64) << "a corner stays on the display";
    EXPECT_LE(r.left, work.right - 64);
    EXPECT_GE(r.bottom, work.top + 32);
    EXPECT_LE(r.top, work.bottom - 32);
  }
  // Not four numbers: the window keeps its rectangle.
  SetWindowPos(main, nullptr, 20, 30, 800, 600, SWP_NOZORDER);
  // Two records in one text: one with a value that is no number, one with too few values. Neither
  // may move the window.
  LoadWinDataText("MainFrameInfo{\n\tRect{ nan, 0, 100, 100 }\n}\nMainFrameInfo{\n\tRect{ 5, 6 }\n}\n");
  EXPECT_EQ(WindowRect(main).left, 20);
  EXPECT_EQ(WindowRect(main).right, 820);

  // A view's record with a rectangle or frame width out of range is
  // skipped whole.
  const auto game = frame_->gameViewer;
  ASSERT_TRUE(game);
  game->SetRect(VTR::GUC::RectF(5, 5, 305, 305), 15);
  // Each bad record below also carries IsVisible{ false }. A view that is still visible shows that
  // the rest of the record was dropped too, which is the only sign in the FrameWidth cases, as
  // they have no Rect.
  game->SetVisible(true);
  for (const char* record : {"Rect{ 0, 0, 1e9, 300 }", "Rect{ 0, nan, 300, 300 }", "Rect{ 0, 0, 300 }",
                             "FrameWidth{ 40 }", "FrameWidth{ inf }"}) {
    SCOPED_TRACE(record);
    LoadWinDataText(std::string("ChildWindowInfo{\n\tUserID{ ViewGame },\n\t") + record +
                    ",\n\tIsVisible{ false }\n}\n");
    EXPECT_EQ(game->GetRect().x, 5.0f);
    EXPECT_EQ(game->GetRect().z, 305.0f);
    EXPECT_TRUE(game->IsVisible());
  }
  // A good record for the same view is still applied, so the loop above did not pass merely
  // because ViewGame records are ignored.
  LoadWinDataText("ChildWindowInfo{\n\tUserID{ ViewGame },\n\tRect{ 10, 0, 310, 300 },\n\tFrameWidth{ 2.0 }\n}\n");
  EXPECT_EQ(game->GetRect().x, 10.0f);
  // Unknown views and records not led by a UserID change nothing.
  LoadWinDataText(
      "ChildWindowInfo{\n\tUserID{ ViewNone },\n\tRect{ 0, 0, 1, 1 }\n}\n"
      "ChildWindowInfo{\n\tRect{ 0, 0, 1, 1 },\n\tUserID{ ViewGame }\n}\n");
  EXPECT_EQ(game->GetRect().x, 10.0f);
}

TEST_F(SettingsWindow, ToolbarEntriesComeBackAndTheMenuStateIsThatOfThisStart) {
  const auto bar = frame_->toolbar;
  ASSERT_TRUE(bar);
  // Entries are found by the name of their message id, the same kind of text that stands in the
  // UID tags of the file.
  auto entry = [&](UINT id) { return bar->FindByUserID(OVV::GetMessageIdName(id)); };
  const auto debug = entry(OVV::MID_View_Window_Debug);
  const auto hit = entry(OVV::MID_ViewSupport_ShowHit_SelfToEnemy);
  const auto target = entry(OVV::MID_ViewSupport_ShowMoveTarget);
  const auto first = entry(OVV::MID_CtrlTop);
  ASSERT_TRUE(debug && hit && target && first);
  debug->GetCaptionRef() = VTR::Core::String(L"デバッグ表示（改）");
  debug->SetCheck(0);
  hit->SetCheck(1);
  target->SetCheck(0);
  first->SetEnable(true);  // as in a game that has moves to step through
  auto gm = OVV::GameManager::GetInstance();
  gm->SetBoardSizeMode(2);

  ASSERT_EQ(frame_->SaveSysData(), 1);
  const std::string text = pel_test::ReadFileText(root_ / "sysdata.dat");
  EXPECT_NE(text.find("Text{ デバッグ表示（改） }"), std::string::npos) << text;
  EXPECT_NE(text.find("Menu{\n\tUID{ "), std::string::npos) << text.substr(0, 300);

  // Caption and checks are set to the opposite of what was saved, so each check below can tell a
  // restored value from one left alone.
  debug->GetCaptionRef() = VTR::Core::String(L"x");
  debug->SetCheck(1);
  hit->SetCheck(0);
  target->SetCheck(1);
  // The flags are reset after the SetCheck calls, so what they hold after the load does not come
  // from those calls.
  gm->GetViewSupportFlags() = OVV::ViewSupportFlags{};
  gm->SetBoardSizeMode(0);
  frame_->LoadSysData();

  EXPECT_EQ(debug->GetCaption(), VTR::Core::String(L"デバッグ表示（改）"));
  EXPECT_TRUE(hit->IsChecked());
  EXPECT_EQ(gm->GetViewSupportFlags().showHitSelfToEnemy, 1) << "the restored check switches the flag";
  // Only a check mark is written, not its absence: an entry unchecked at
  // the last close keeps the state it has.
  EXPECT_TRUE(debug->IsChecked());
  EXPECT_TRUE(target->IsChecked());
  EXPECT_EQ(gm->GetViewSupportFlags().showMoveTarget, 1);
  EXPECT_EQ(gm->GetBoardSizeMode(), 2);
  EXPECT_FALSE(first->IsEnabled()) << "no record at this start: the menu state is recomputed";
  // The game manager is shared by the whole process, so its flags and board size are put back for
  // later tests.
  gm->GetViewSupportFlags() = OVV::ViewSupportFlags{};
  gm->SetBoardSizeMode(0);
}

// A sysdata.dat of an earlier version names the separator by a number that
// changed from run to run: the entries around it still come back, the
// separator stays what it is, and the next close writes it by its name.
TEST_F(SettingsWindow, AnOlderSysdataWithTheSeparatorsRunNumberStillLoads) {
  const auto bar = frame_->toolbar;
  ASSERT_TRUE(bar);
  auto entry = [&](UINT id) { return bar->FindByUserID(OVV::GetMessageIdName(id)); };
  const auto del = entry(OVV::MID_Window_Locate_Del);
  const auto separator = entry(OVV::MID_Window_Locate_________);
  const auto fallback = entry(OVV::MID_Window_Locate_Default);
  ASSERT_TRUE(del && separator && fallback);
  // The captions are replaced by the load below and put back at the end, because the toolbar is
  // shared between tests.
  const VTR::Core::String delCaption = del->GetCaption();
  const VTR::Core::String fallbackCaption = fallback->GetCaption();
  // Unchecked first, so that the check expected later can come only from the file.
  fallback->SetCheck(0);
  // As the earlier writer put it, the number in the separator's place.
  std::ofstream(root_ / "sysdata.dat", std::ios::binary)
      << "SizeMode{ Large }\nMenu{\n\tUID{ MID_MenuFrame },\n\tVisible{ true },\n\tMenu{\n"
         "\t\tUID{ MID_Window_Locate },\n\t\tText{ ウィンドウ配置 },\n\t\tEnable{ true },\n\t\tVisible{ true },\n"
         "\t\tMenu{\n\t\t\tUID{ MID_Window_Locate_Del },\n\t\t\tText{ 消す },\n\t\t\tEnable{ true },\n"
         "\t\t\tVisible{ true }\n\t\t},\n"
         "\t\tMenu{\n\t\t\tUID{ 17594555871761824 },\n\t\t\tText{ _ },\n\t\t\tEnable{ true },\n"
         "\t\t\tVisible{ false }\n\t\t},\n"
         "\t\tMenu{\n\t\t\tUID{ MID_Window_Locate_Default },\n\t\t\tText{ 既定 },\n\t\t\tEnable{ true },\n"
         "\t\t\tVisible{ true },\n\t\t\tCheck{ true }\n\t\t}\n\t}\n}\n";
  // The unnamed stream above is closed at the end of its statement, so the file is complete when
  // it is read here.
  frame_->LoadSysData();
  EXPECT_EQ(del->GetCaption(), VTR::Core::String(L"消す"));
  EXPECT_EQ(fallback->GetCaption(), VTR::Core::String(L"既定"));
  EXPECT_TRUE(fallback->IsChecked()) << "the entry after the number";
  // The number matches no entry, so its record changes nothing and must not stop the reading of
  // the records after it.
  EXPECT_EQ(separator->GetCaption(), VTR::Core::String(L"_"));
  EXPECT_FALSE(separator->IsVisible());

  ASSERT_EQ(frame_->SaveSysData(), 1);
  const std::string text = pel_test::ReadFileText(root_ / "sysdata.dat");
  EXPECT_EQ(text.find("17594555871761824"), std::string::npos) << text;
  const std::size_t at = text.find("UID{ MID_Window_Locate_________ }");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("Visible{ false }", at), std::string::npos);
  del->GetCaptionRef() = delCaption;
  fallback->GetCaptionRef() = fallbackCaption;
}

// The toolbar's part of sysdata.dat: everything from its Menu tag on.
std::string MenuPart(const std::string& sysdata) {
  const std::size_t at = sysdata.find("Menu{");
  return at == std::string::npos ? std::string() : sysdata.substr(at);
}

// Every entry below a menu, in item order.
void CollectUserIds(const VTR::GUC::ActiveMenu& menu, std::vector<std::string>& out) {
  for (const VTR::GUC::ActiveMenu::Ptr& item : menu.GetItems()) {
    out.push_back(item->GetUserID());
    CollectUserIds(*item, out);
  }
}

// Opening a bar entry raises it among its siblings; the state written at
// the close is still the whole bar in item order, as with no menu opened.
TEST_F(SettingsWindow, TheMenuStateIsWrittenWholeWhateverMenuWasOpened) {
  const HWND hwnd = frame_->GetHwnd();
  const auto bar = frame_->toolbar;
  ASSERT_TRUE(bar);
  const auto target = bar->FindByUserID(OVV::GetMessageIdName(OVV::MID_ViewSupport_ShowMoveTarget));
  ASSERT_TRUE(target);
  // Gives the compared text a check mark, so losing one would show up as a difference.
  target->SetCheck(1);  // a view option the person turned on

  std::vector<std::string> itemOrder = {bar->GetUserID()};
  CollectUserIds(*bar, itemOrder);
  // The reference text, taken before any mouse message is sent. Every later comparison is against
  // it.
  const std::string untouched = MenuPart(frame_->SysDataText());
  std::vector<std::string> written;
  for (const Tag::Ptr& menu : Tag::Parse(untouched)) {
    // A std::function, because the lambda has to call itself by name for nested menus.
    std::function<void(const Tag&)> walk = [&](const Tag& tag) {
      for (Tag::Ptr child = tag.GetFirstChild(); child; child = child->GetNext()) {
        // A tag's value is stored as its child, so in UID{ X } the id is the name of the first
        // child. A UID without a value is recorded as an empty string and would break the
        // comparison below.
        if (child->GetName() == "UID") written.push_back(child->HasChildren() ? child->GetFirstChild()->GetName() : "");
        if (child->GetName() == "Menu") walk(*child);
      }
    };
    walk(*menu);
  }
  EXPECT_EQ(written, itemOrder) << "no menu opened: every item, in item order";
  // The count includes the bar itself. Adding or removing a menu entry means changing this number.
  EXPECT_EQ(itemOrder.size(), 40u);

  // Takes half the size as a point in the component's own coordinates and converts it in place to
  // those of the window, as mouse messages need. An entry of 80 by 20 starts from (40, 10).
  const auto centreOf = [](const VTR::GUC::ComponentPtr& c) {
    VTR::GUC::PointF p[1] = {c->GetSize() * 0.5f};
    VTR::GUC::ConvertPoints(c.get(), nullptr, p, 1);
    return MAKELPARAM(static_cast<int>(p[0].x), static_cast<int>(p[0].y));
  };
  RECT client{};
  GetClientRect(hwnd, &client);
  const LPARAM away = MAKELPARAM(client.right / 2, client.bottom - 10);
  // Past the menus' open and close timers.
  const auto wait = [] { pel_test::PumpUntil([] { return false; }, std::chrono::milliseconds(700)); };
  // Moving the pointer off the bar and waiting lets an open menu close before the text is compared
  // and the next case begins.
  const auto leave = [&] {
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, away);
    wait();
  };
  struct Case {
    const char* what;
    UINT entry;
    bool press;
  };
  const Case cases[] = {
      {"棋譜 hovered", OVV::MID_MenuFile, false},
      {"棋譜 opened, Escape", OVV::MID_MenuFile, true},
      {"対局 opened, Escape", OVV::MID_Battle, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto entry = bar->FindByUserID(OVV::GetMessageIdName(c.entry));
    ASSERT_TRUE(entry);
    const LPARAM at = centreOf(entry);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    wait();
    // Checked before any press: hovering alone opens the sub-menu, so the first case covers the
    // raising of an entry without a click.
    EXPECT_TRUE(entry->GetPopup() && entry->GetPopup()->IsVisible()) << "the sub-menu is open";
    if (c.press) {
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
      SendMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
      SendMessageW(hwnd, WM_KEYUP, VK_ESCAPE, 0);
    }
    leave();
    // Compared after every case, so a change of order is reported under the menu that caused it.
    EXPECT_EQ(MenuPart(frame_->SysDataText()), untouched);
  }
  // The loop compared only the text in memory; this confirms that the file gets the same.
  ASSERT_EQ(frame_->SaveSysData(), 1);
  EXPECT_EQ(MenuPart(pel_test::ReadFileText(root_ / "sysdata.dat")), untouched);
  target->SetCheck(0);
}

}  // namespace
