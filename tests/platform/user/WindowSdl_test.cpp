// Real windows on SDL's off-screen driver: SDL events pushed with
// SDL_PushEvent go through the layer's translation to window messages.
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "platform/crt.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define PEL_HAVE_LSAN 1
#endif
#endif

namespace {

std::vector<std::string>* gLog = nullptr;

std::string Hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

LRESULT LogProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (gLog != nullptr) {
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
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

class WindowSdlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
#ifdef PEL_HAVE_LSAN
    __lsan_disable();  // Mesa's driver allocations cannot be told apart by name
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = LogProc;
    wc.lpszClassName = L"PelSdlLog";
    RegisterClassExW(&wc);
  }
  void SetUp() override { gLog = &log_; }
  void TearDown() override {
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

}  // namespace
