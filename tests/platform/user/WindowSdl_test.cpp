// Real windows on SDL's off-screen driver: SDL events pushed with
// SDL_PushEvent go through the layer's translation to window messages.
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "platform/crt.h"
#include "platform/user/internal.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <cwchar>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/OffscreenVideo.h"
#include "tests/platform/user/PlacementText.h"

namespace pel::zzz_ {
// What the layer takes from SDL's window events.
void SdlShowState(HWND hwnd, bool maximized, bool minimized);
}  // namespace pel::zzz_

namespace {

std::vector<std::string>* gLog = nullptr;
HWND gSecond = nullptr;  // its messages are logged with "2:" in front

std::string Hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

LRESULT LogProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (gLog != nullptr) {
    const std::size_t before = gLog->size();
    switch (msg) {
      case WM_NCCREATE:
        gLog->push_back("NCCREATE");
        break;
      case WM_CREATE:
        gLog->push_back("CREATE");
        break;
      case WM_SIZE:
        gLog->push_back("SIZE " + std::to_string(LOWORD(l)) + "x" + std::to_string(HIWORD(l)));
        break;
      case WM_SHOWWINDOW:
        gLog->push_back("SHOWWINDOW " + std::to_string(w));
        break;
      case WM_PAINT:
        gLog->push_back("PAINT");
        break;
      case WM_LBUTTONDOWN:
        gLog->push_back("LDOWN " + std::to_string(static_cast<SHORT>(LOWORD(l))) + "," +
                        std::to_string(static_cast<SHORT>(HIWORD(l))) + " cap=" + (GetCapture() == hwnd ? "1" : "0"));
        SetCapture(hwnd);
        break;
      case WM_LBUTTONUP:
        gLog->push_back("LUP");
        ReleaseCapture();
        break;
      case WM_MOUSEMOVE:
        gLog->push_back("MOVE " + std::to_string(static_cast<SHORT>(LOWORD(l))) + "," +
                        std::to_string(static_cast<SHORT>(HIWORD(l))));
        break;
      case WM_KEYDOWN:
        gLog->push_back("KEYDOWN " + Hex(static_cast<unsigned>(w)));
        break;
      case WM_KEYUP:
        gLog->push_back("KEYUP " + Hex(static_cast<unsigned>(w)));
        break;
      case WM_CHAR:
        gLog->push_back("CHAR " + std::to_string(w));
        break;
      case WM_MOUSEWHEEL:
        gLog->push_back("WHEEL " + std::to_string(HIWORD(w)));
        break;
      case WM_TIMER:
        gLog->push_back("TIMER");
        break;
      case WM_CLOSE:
        gLog->push_back("CLOSE");
        break;
      case WM_DESTROY:
        gLog->push_back("DESTROY");
        PostQuitMessage(0);
        break;
      default:
        if (msg >= WM_USER && msg < WM_APP) gLog->push_back("USER " + std::to_string(msg - WM_USER));
        break;
    }
    if (hwnd == gSecond && gLog->size() > before) gLog->back() = "2:" + gLog->back();
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

class WindowSdlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pel_test::UseOffscreenVideo();
    setenv("LP_NUM_THREADS", "2", 0);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = LogProc;
    wc.lpszClassName = L"PelSdlLog";
    RegisterClassExW(&wc);
  }
  void SetUp() override { gLog = &log_; }
  void TearDown() override {
    if (gSecond != nullptr && IsWindow(gSecond)) DestroyWindow(gSecond);
    gSecond = nullptr;
    if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    Drain();
    gLog = nullptr;
  }

  HWND Make(DWORD style = WS_OVERLAPPEDWINDOW) {
    hwnd_ = CreateWindowExW(0, L"PelSdlLog", L"test", style, 10, 20, 200, 100, nullptr, nullptr, nullptr, nullptr);
    return hwnd_;
  }
  std::uint32_t SdlId() {
    // The one SDL window of the test: the focus of pushed events.
    SDL_Window* w = SDL_GetWindowFromID(1);
    for (std::uint32_t id = 1; id < 64; ++id)
      if ((w = SDL_GetWindowFromID(id)) != nullptr) last_ = id;
    return last_;
  }
  // Dispatches what is there now; true when WM_QUIT came.
  bool Drain() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) return true;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    return false;
  }
  std::vector<std::string> Take() {
    auto v = log_;
    log_.clear();
    return v;
  }
  void PushKey(Uint32 type, SDL_Scancode sc, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SdlId();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void PushMotion(std::uint32_t windowId, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  void PushButton(std::uint32_t windowId, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SdlId();
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }

  std::vector<std::string> log_;
  HWND hwnd_ = nullptr;
  std::uint32_t last_ = 0;
};

TEST_F(WindowSdlTest, CreationShowAndPaintOrder) {
  ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"NCCREATE", "CREATE", "SIZE 200x100"}));
  EXPECT_FALSE(IsWindowVisible(hwnd_));
  Drain();
  EXPECT_TRUE(Take().empty()) << "a hidden window gets no WM_PAINT";
  ShowWindow(hwnd_, SW_SHOW);
  EXPECT_EQ(Take(), (std::vector<std::string>{"SHOWWINDOW 1"}));
  Drain();
  // DefWindowProcW validated: the paint comes once.
  EXPECT_EQ(Take(), (std::vector<std::string>{"PAINT"}));
  RECT r{};
  EXPECT_FALSE(GetUpdateRect(hwnd_, &r, FALSE));
  GetClientRect(hwnd_, &r);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.bottom, 100);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), static_cast<Uint32>(SDL_INIT_VIDEO));
}

TEST_F(WindowSdlTest, InputBecomesMessages) {
  ASSERT_NE(Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
  Drain();
  Take();
  const std::uint32_t id = SdlId();

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 5;
  e.button.y = 7;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  Drain();
  EXPECT_EQ(Take(), (std::vector<std::string>{"LDOWN 5,7 cap=0", "LUP"}));
  EXPECT_EQ(GetCapture(), nullptr);

  // Keys: 'A' with its text, Return, Ctrl+C.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
  PushText("A");
  PushKey(SDL_KEYUP, SDL_SCANCODE_A);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL);
  PushKey(SDL_KEYUP, SDL_SCANCODE_C, KMOD_LCTRL);
  PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
  Drain();
  EXPECT_EQ(Take(), (std::vector<std::string>{"KEYDOWN 41", "CHAR 65", "KEYUP 41", "KEYDOWN D", "CHAR 13", "KEYUP D",
                                              "KEYDOWN 11", "KEYDOWN 43", "CHAR 3", "KEYUP 43", "KEYUP 11"}));

  // Text input: one WM_CHAR per UTF-16 unit.
  PushText("将棋");
  PushText("\xF0\xA0\xAE\xB7");  // U+20BB7
  Drain();
  EXPECT_EQ(Take(), (std::vector<std::string>{"CHAR 23558", "CHAR 26827", "CHAR 55362", "CHAR 57271"}));

  // One wheel notch toward the user.
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = id;
  e.wheel.y = -1;
  SDL_PushEvent(&e);
  Drain();
  EXPECT_EQ(Take(), (std::vector<std::string>{"WHEEL 65416"}));

  // Moves in a row are coalesced into the latest.
  for (int i = 0; i < 3; ++i) {
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = 10 + i;
    e.motion.y = 3;
    SDL_PushEvent(&e);
  }
  Drain();
  EXPECT_EQ(Take(), (std::vector<std::string>{"MOVE 12,3"}));

  // A disabled window's input is dropped.
  EnableWindow(hwnd_, FALSE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_B);
  Drain();
  EXPECT_TRUE(Take().empty());
  EnableWindow(hwnd_, TRUE);

  // The close button: WM_CLOSE, then the default destroys the window.
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  EXPECT_TRUE(Drain());
  EXPECT_EQ(Take(), (std::vector<std::string>{"CLOSE", "DESTROY"}));
  EXPECT_FALSE(IsWindow(hwnd_));
}

TEST_F(WindowSdlTest, QueueOrderIsPostedInputPaintTimer) {
  ASSERT_NE(Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
  Drain();
  Take();
  SetTimer(hwnd_, 7, 10, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  InvalidateRect(hwnd_, nullptr, FALSE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_B);
  PostMessageW(hwnd_, WM_USER + 1, 0, 0);
  MSG m;
  std::vector<UINT> order;
  for (int i = 0; i < 4 && GetMessageW(&m, nullptr, 0, 0); ++i) {
    order.push_back(m.message);
    DispatchMessageW(&m);
  }
  KillTimer(hwnd_, 7);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
  // The paint was validated by the default procedure: once the events
  // already on their way are served, no WM_PAINT comes again.
  Drain();
  Take();
  Drain();
  for (const auto& s : Take()) EXPECT_NE(s, "PAINT");
}

TEST_F(WindowSdlTest, PostFromAnotherThreadWakesTheSdlWait) {
  ASSERT_NE(Make(), nullptr);
  Drain();
  Take();
  for (int round = 0; round < 5; ++round) {
    auto posted = std::chrono::steady_clock::now();
    std::thread poster([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      posted = std::chrono::steady_clock::now();
      PostMessageW(hwnd_, WM_USER + 2, 0, 0);
    });
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    const auto woke = std::chrono::steady_clock::now();
    poster.join();
    EXPECT_EQ(m.message, WM_USER + 2);
    // Generous for a loaded sanitizer build; the benchmark measures the real figure.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(woke - posted).count(), 200);
  }
}

TEST_F(WindowSdlTest, GeometryChildrenAndProperties) {
  ASSERT_NE(Make(), nullptr);
  HWND child =
      CreateWindowExW(0, L"PelSdlLog", L"c", WS_CHILD | WS_VISIBLE, 5, 6, 30, 40, hwnd_, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  Take();
  EXPECT_EQ(GetWindow(hwnd_, GW_CHILD), child);
  EXPECT_TRUE(IsChild(hwnd_, child));
  EXPECT_EQ(GetParent(child), hwnd_);
  RECT wr{}, cr{};
  GetWindowRect(hwnd_, &wr);
  GetWindowRect(child, &cr);
  EXPECT_EQ(cr.left - wr.left, 5);
  EXPECT_EQ(cr.top - wr.top, 6);
  POINT p{0, 0};
  MapWindowPoints(child, hwnd_, &p, 1);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 6);
  SetWindowPos(child, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(Take(), (std::vector<std::string>{"SIZE 50x60"}));
  SetWindowPos(child, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(Take().empty()) << "no WM_SIZE for an unchanged size";
  int dummy = 0;
  EXPECT_TRUE(SetPropW(child, L"k", &dummy));
  EXPECT_EQ(GetPropW(child, L"k"), &dummy);
  ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(hwnd_));
  WINDOWPLACEMENT wp{};
  GetWindowPlacement(hwnd_, &wp);
  EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 200);
  DestroyWindow(hwnd_);
  EXPECT_FALSE(IsWindow(child));
}

// What the settings file stores and restores: the restored rectangle stays
// that of the normal window through maximising, minimising and sizes set
// meanwhile, and a restore goes back to it.
TEST_F(WindowSdlTest, PlacementKeepsTheRestoredRectangleAndTheWorkAreaIsKnown) {
  ASSERT_NE(Make(), nullptr);
  ShowWindow(hwnd_, SW_SHOW);
  SetWindowPos(hwnd_, nullptr, 30, 40, 300, 200, SWP_NOZORDER);
  const auto normal = [&] {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    EXPECT_TRUE(GetWindowPlacement(hwnd_, &wp));
    return wp;
  };
  const auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  const RECT restored{30, 40, 330, 240};
  EXPECT_TRUE(same(normal().rcNormalPosition, restored));
  EXPECT_EQ(normal().showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  for (const int state : {SW_SHOWMAXIMIZED, SW_MINIMIZE}) {
    SCOPED_TRACE(state);
    ShowWindow(hwnd_, state);
    // A size that comes while the window is not normal is not its own.
    SetWindowPos(hwnd_, nullptr, 0, 0, 900, 700, SWP_NOZORDER);
    EXPECT_TRUE(same(normal().rcNormalPosition, restored));
    EXPECT_EQ(normal().showCmd, static_cast<UINT>(state == SW_MINIMIZE ? SW_SHOWMINIMIZED : SW_SHOWMAXIMIZED));
    ShowWindow(hwnd_, SW_RESTORE);
    RECT now{};
    GetWindowRect(hwnd_, &now);
    EXPECT_TRUE(same(now, restored)) << now.left << "," << now.top << "," << now.right << "," << now.bottom;
  }

  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_GT(work.bottom - work.top, 0);
  EXPECT_FALSE(SystemParametersInfoW(0x0001, 0, &work, 0)) << "no other question is answered";
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
  DestroyWindow(hwnd_);
}

// A window shown and then placed in the same handler reaches the screen
// once, placed: its map waits until its thread is back in its message loop;
// one hidden again before that is never mapped.
TEST_F(WindowSdlTest, AShownWindowIsMappedPlacedOnceItsThreadIsBackInItsLoop) {
  const auto flags = [&] { return SDL_GetWindowFlags(pel::zzz_::SdlWindowOf(hwnd_)); };
  ASSERT_NE(Make(), nullptr);
  ShowWindow(hwnd_, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(hwnd_)) << "shown to the program at once";
  SetWindowPos(hwnd_, nullptr, 50, 60, 320, 240, SWP_NOZORDER);
  ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
  EXPECT_EQ(flags() & SDL_WINDOW_SHOWN, 0u) << "mapped before the handler ended";
  Drain();
  EXPECT_NE(flags() & SDL_WINDOW_SHOWN, 0u);
  int x = 0, y = 0;
  SDL_GetWindowPosition(pel::zzz_::SdlWindowOf(hwnd_), &x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  DestroyWindow(hwnd_);

  ASSERT_NE(Make(), nullptr);
  ShowWindow(hwnd_, SW_SHOW);
  ShowWindow(hwnd_, SW_HIDE);
  Drain();
  EXPECT_EQ(flags() & SDL_WINDOW_SHOWN, 0u) << "a window hidden before its map was mapped";
  DestroyWindow(hwnd_);
}

// What the server shows once the window has settled reaches the window's
// normal rectangle (the rule's own table is NormalPlaceTest): closed while
// maximized it says where the window was, and a restore goes back there.
TEST_F(WindowSdlTest, TheSettledReadingsReachThePlacementAndTheRestore) {
  ASSERT_NE(Make(), nullptr);
  ShowWindow(hwnd_, SW_SHOW);
  SetWindowPos(hwnd_, nullptr, 100, 100, 1080, 840, SWP_NOZORDER);
  Drain();
  // As the layer reads the server under X (the off-screen driver has none).
  const auto read = [&](RECT client, int held) {
    pel::zzz_::RegLock guard(pel::zzz_::Reg().lock);
    pel::zzz_::FindLocked(hwnd_)->normal.Read(pel::zzz_::ServerFacts{client, held}, std::chrono::steady_clock::now());
  };
  // Dragged, then maximized by the window manager.
  read(RECT{500, 300, 1580, 1140}, 0);
  read(RECT{0, 19, 1600, 1158}, 3);
  pel::zzz_::SdlShowState(hwnd_, true, false);
  EXPECT_EQ(PlacementText(hwnd_), "500,300,1580,1140 maximized");
  ShowWindow(hwnd_, SW_RESTORE);
  RECT r{};
  GetWindowRect(hwnd_, &r);
  EXPECT_EQ(r.left, 500);
  EXPECT_EQ(r.top, 300);
  EXPECT_EQ(r.right - r.left, 1080);
  EXPECT_EQ(PlacementText(hwnd_), "500,300,1580,1140");
}

// The off-screen driver's one display is the primary monitor. A rectangle
// on it gives it whatever the flag; one off it gives what the flag says; the
// layer refuses what it does not do (another flag, MONITORINFOEXW's size, a
// DC or a clip) and answers no thread but the video one.
TEST_F(WindowSdlTest, MonitorsAreSdlDisplays) {
  ASSERT_NE(Make(), nullptr);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const RECT on{work.left + 10, work.top + 10, work.left + 50, work.top + 50};
  const RECT off{work.right + 5000, work.bottom + 5000, work.right + 5100, work.bottom + 5100};
  struct Case {
    RECT rect;
    DWORD flags;
    bool found;
  };
  const Case cases[] = {
      {on, MONITOR_DEFAULTTONULL, true},     {on, MONITOR_DEFAULTTONEAREST, true},  {off, MONITOR_DEFAULTTONULL, false},
      {off, MONITOR_DEFAULTTOPRIMARY, true}, {off, MONITOR_DEFAULTTONEAREST, true}, {on, 3, false},  // no such flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    SCOPED_TRACE(c.rect.left);
    const HMONITOR monitor = MonitorFromRect(&c.rect, c.flags);
    ASSERT_EQ(monitor != nullptr, c.found);
    if (!c.found) continue;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_TRUE(std::memcmp(&info.rcWork, &work, sizeof work) == 0);
    EXPECT_TRUE(info.rcMonitor.left <= work.left && work.right <= info.rcMonitor.right &&
                info.rcMonitor.top <= work.top && work.bottom <= info.rcMonitor.bottom);
    info.cbSize = sizeof info + 64;  // MONITORINFOEXW's
    EXPECT_FALSE(GetMonitorInfoW(monitor, &info));
  }
  MONITORINFO info{};
  info.cbSize = sizeof info;
  EXPECT_FALSE(GetMonitorInfoW(nullptr, &info));

  static int listed;
  listed = 0;
  const MONITORENUMPROC count = [](HMONITOR, HDC__*, RECT*, LPARAM) -> BOOL { return ++listed, TRUE; };
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, count, 0));
  EXPECT_EQ(listed, 1);
  EXPECT_FALSE(EnumDisplayMonitors(nullptr, &on, count, 0));
  EXPECT_EQ(listed, 1);

  HMONITOR elsewhere = nullptr;
  std::thread([&] { elsewhere = MonitorFromRect(&on, MONITOR_DEFAULTTOPRIMARY); }).join();
  EXPECT_EQ(elsewhere, nullptr);
}

TEST_F(WindowSdlTest, ClipboardRoundTripsJapaneseText) {
  ASSERT_NE(Make(), nullptr);
  const std::wstring text = L"将棋の棋譜";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (text.size() + 1) * sizeof(wchar_t));
  std::wcscpy(static_cast<wchar_t*>(GlobalLock(mem)), text.c_str());
  GlobalUnlock(mem);
  ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, mem), mem);
  CloseClipboard();
  char* sdl = SDL_GetClipboardText();
  EXPECT_EQ(std::string(sdl), pel::Utf16ToUtf8(text));
  SDL_free(sdl);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE got = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(GlobalSize(got), (text.size() + 1) * sizeof(wchar_t));
  const std::wstring back(static_cast<const wchar_t*>(GlobalLock(got)));
  GlobalUnlock(got);
  CloseClipboard();
  EXPECT_EQ(back, text);
}

TEST_F(WindowSdlTest, ShowCursorKeepsTheDisplayCounter) {
  ASSERT_NE(Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
  const auto shown = [] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; };
  ASSERT_TRUE(shown());
  struct Step {
    BOOL show;
    int count;
    bool visible;
  };
  // Two hides need two shows; a show too many keeps the pointer through the
  // next hide, as on Windows.
  const Step steps[] = {{FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false},  {TRUE, 0, true},
                        {TRUE, 1, true},    {FALSE, 0, true},   {FALSE, -1, false}, {TRUE, 0, true}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.count);
    EXPECT_EQ(ShowCursor(st.show), st.count);
    EXPECT_EQ(shown(), st.visible);
  }
  // No shape hides it whatever the counter; a shape brings it back only
  // while the counter allows.
  SetCursor(nullptr);
  EXPECT_FALSE(shown());
  SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
  EXPECT_TRUE(shown());
  EXPECT_EQ(ShowCursor(FALSE), -1);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_FALSE(shown());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(shown());
}

TEST_F(WindowSdlTest, SetCursorPosGivesExactlyOneMoveThatIsNeverMerged) {
  ASSERT_NE(Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
  HWND child =
      CreateWindowExW(0, L"PelSdlLog", L"c", WS_CHILD | WS_VISIBLE, 5, 6, 30, 40, hwnd_, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  Drain();
  Take();
  // A client point of a child record, as the input state puts the cursor
  // back: the move arrives at the top-level window, in its client space.
  POINT p{20, 30};
  MapWindowPoints(child, nullptr, &p, 1);
  RECT wr{};
  GetWindowRect(hwnd_, &wr);
  EXPECT_EQ(p.x - wr.left, 25);
  EXPECT_EQ(p.y - wr.top, 36);
  ASSERT_TRUE(SetCursorPos(p.x, p.y));
  Drain();
  pel::WaitMessageFor(30);  // SDL's own report of the warp, if any, is in by now
  Drain();
  EXPECT_EQ(Take(), (std::vector<std::string>{"MOVE 25,36"}));
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, p.x);
  EXPECT_EQ(at.y, p.y);

  // A real move queued right behind it does not swallow the warp's move;
  // moves at the warp point are its echo.
  ASSERT_TRUE(SetCursorPos(p.x, p.y));
  PushMotion(SdlId(), 25, 36);
  PushMotion(SdlId(), 60, 50);
  PushMotion(SdlId(), 61, 50);
  Drain();
  EXPECT_EQ(Take(), (std::vector<std::string>{"MOVE 25,36", "MOVE 61,50"}));
}

TEST_F(WindowSdlTest, CaptureKeepsADragOutsideTheWindowArriving) {
  ASSERT_NE(Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
  const std::uint32_t mainId = SdlId();
  gSecond = CreateWindowExW(0, L"PelSdlLog", L"second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 20, 100, 100, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(gSecond, nullptr);
  const std::uint32_t secondId = SdlId();
  ASSERT_NE(mainId, secondId);
  Drain();
  Take();
  // The press captures (LogProc); moves past the edge and over the other
  // window come to the captured one, in its client coordinates.
  PushButton(mainId, true, 5, 7);
  PushMotion(mainId, -40, 150);
  Drain();
  PushMotion(secondId, 10, 10);
  Drain();
  EXPECT_EQ(GetCapture(), hwnd_);
  PushButton(secondId, false, 12, 10);
  Drain();
  EXPECT_EQ(GetCapture(), nullptr);
  PushMotion(secondId, 11, 12);
  Drain();
  // The window at (10, 20) and the other at (300, 20): (10, 10) there is
  // (300, 10) here.
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"LDOWN 5,7 cap=0", "MOVE -40,150", "MOVE 300,10", "LUP", "2:MOVE 11,12"}));
}

TEST_F(WindowSdlTest, BroadcastReachesOnlyThisProcesssTopLevelWindows) {
  ASSERT_NE(Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
  gSecond = CreateWindowExW(0, L"PelSdlLog", L"owned pop-up, hidden", WS_POPUP, 0, 0, 50, 50, hwnd_, nullptr, nullptr,
                            nullptr);
  ASSERT_NE(gSecond, nullptr);
  HWND child =
      CreateWindowExW(0, L"PelSdlLog", L"child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd_, nullptr, nullptr, nullptr);
  HWND messageOnly =
      CreateWindowExW(0, L"PelSdlLog", L"message", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(messageOnly, nullptr);
  // A message-only window of another thread, waiting in its loop.
  std::vector<std::string> otherLog;
  std::atomic<HWND> other{nullptr};
  std::thread otherThread([&] {
    HWND h = CreateWindowExW(0, L"PelSdlLog", L"other", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    other = h;
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    DestroyWindow(h);
  });
  while (other.load() == nullptr) std::this_thread::yield();
  Drain();
  Take();

  // Synchronous: both logged before the call returns, in creation order.
  EXPECT_EQ(SendMessageW(HWND_BROADCAST, WM_USER + 7, 0, 0), 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"USER 7", "2:USER 7"}));
  Drain();
  EXPECT_TRUE(Take().empty());
  // The posted form queues one for each of them.
  EXPECT_TRUE(PostMessageW(HWND_BROADCAST, WM_USER + 8, 0, 0));
  EXPECT_TRUE(Take().empty());
  Drain();
  EXPECT_EQ(Take(), (std::vector<std::string>{"USER 8", "2:USER 8"}));

  PostThreadMessageW(GetWindowThreadProcessId(other.load(), nullptr), WM_QUIT, 0, 0);
  otherThread.join();
  DestroyWindow(messageOnly);
}

TEST_F(WindowSdlTest, EditingKeysGiveNoCharactersAndControlLettersDo) {
  ASSERT_NE(Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
  Drain();
  Take();
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  struct Case {
    SDL_Scancode key;
    const char* down;  // the key-down line, then its character line if any
    const char* ch;
  };
  const Case cases[] = {
      {SDL_SCANCODE_BACKSPACE, "KEYDOWN 8", "CHAR 8"}, {SDL_SCANCODE_END, "KEYDOWN 23", nullptr},
      {SDL_SCANCODE_HOME, "KEYDOWN 24", nullptr},      {SDL_SCANCODE_LEFT, "KEYDOWN 25", nullptr},
      {SDL_SCANCODE_UP, "KEYDOWN 26", nullptr},        {SDL_SCANCODE_RIGHT, "KEYDOWN 27", nullptr},
      {SDL_SCANCODE_DOWN, "KEYDOWN 28", nullptr},      {SDL_SCANCODE_DELETE, "KEYDOWN 2E", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.down);
    PushKey(SDL_KEYDOWN, c.key);
    PushKey(SDL_KEYUP, c.key);
    Drain();
    std::vector<std::string> want{c.down};
    if (c.ch != nullptr) want.push_back(c.ch);
    want.push_back(std::string("KEYUP ") + (c.down + 8));
    EXPECT_EQ(Take(), want);
  }
  // Ctrl+A is 1 and Ctrl+Z 26; Ctrl with Alt types nothing.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LCTRL);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_Z, KMOD_LCTRL);
  PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
  Drain();
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"KEYDOWN 11", "KEYDOWN 41", "CHAR 1", "KEYDOWN 5A", "CHAR 26", "KEYUP 11"}));
}

TEST_F(WindowSdlTest, ClipboardTextInBothFormatsAndNoOther) {
  ASSERT_NE(Make(), nullptr);
  const auto put = [](UINT format, const void* bytes, std::size_t size) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(mem), bytes, size);
    GlobalUnlock(mem);
    HANDLE set = SetClipboardData(format, mem);
    if (set == nullptr) GlobalFree(mem);
    return set != nullptr;
  };
  const auto get = [](UINT format) {
    std::vector<BYTE> out;
    HANDLE mem = GetClipboardData(format);
    if (mem == nullptr) return out;
    const auto* p = static_cast<const BYTE*>(GlobalLock(mem));
    out.assign(p, p + GlobalSize(mem));
    GlobalUnlock(mem);
    return out;
  };
  // CP932 for "将棋 1.5": 0x8F AB 0x8A FB.
  const std::string sjis = "\x8F\xAB\x8A\xFB 1.5";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_TRUE(put(CF_TEXT, sjis.c_str(), sjis.size() + 1));
  const std::wstring wide = L"将棋 1.5";
  std::vector<BYTE> w = get(CF_UNICODETEXT);
  ASSERT_EQ(w.size(), (wide.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(w.data())), wide);
  std::vector<BYTE> n = get(CF_TEXT);
  EXPECT_EQ(std::string(n.begin(), n.end()), sjis + '\0');
  // The code page crt_setlocale selects does not change CF_TEXT.
  const char* before = crt_setlocale(LC_ALL, nullptr);
  const std::string saved = before != nullptr ? before : "C";
  crt_setlocale(LC_ALL, "ja_JP.UTF-8");
  n = get(CF_TEXT);
  crt_setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(std::string(n.begin(), n.end()), sjis + '\0');
  CloseClipboard();
  char* sdl = SDL_GetClipboardText();
  EXPECT_EQ(std::string(sdl), pel::Utf16ToUtf8(wide));
  SDL_free(sdl);

  // A character outside CP932 reads as '?' in CF_TEXT only.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const std::wstring pair = L"a\xD842\xDFB7z";  // U+20BB7
  ASSERT_TRUE(put(CF_UNICODETEXT, pair.c_str(), (pair.size() + 1) * sizeof(wchar_t)));
  n = get(CF_TEXT);
  EXPECT_EQ(std::string(n.begin(), n.end()), std::string("a?z") + '\0');
  w = get(CF_UNICODETEXT);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(w.data())), pair);

  // Bytes that are not CP932 and formats other than text are refused with a
  // debug line; the clipboard keeps its text.
  pel::DebugCapture debug;
  const char bad[] = "\x81";  // a lead byte without its trail
  EXPECT_FALSE(put(CF_TEXT, bad, sizeof bad));
  EXPECT_FALSE(put(2, "x", 2));  // CF_BITMAP
  EXPECT_EQ(GetClipboardData(2), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_NE(debug.Joined().find("CF_TEXT data is not CP932"), std::string::npos);
  EXPECT_NE(debug.Joined().find("format 2 is not supported"), std::string::npos);
  w = get(CF_UNICODETEXT);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(w.data())), pair);
  CloseClipboard();
}

}  // namespace
