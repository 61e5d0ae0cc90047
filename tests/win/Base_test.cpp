// The component dispatcher on message-only windows (no display needed).
#include "platform/kernel.h"
#include "platform/testing.h"
#include "win/VTR_WIN_Container.h"
#include "win/VTR_WIN_Frame.h"
#include "win/VTR_WIN_Input.h"
#include "win/VTR_WIN_Utility.h"
#include "platform/crt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using VTR::Core::Point2;
using namespace VTR::WIN;

// Logs each slot with its arguments and the message on top of the stack.
class Probe : public Window {
 public:
  explicit Probe(bool forward = false) : Window(forward) {}
  std::vector<std::string> log;
  // Returned by each slot that ends in Note. Zero lets the default procedure follow the slot and
  // non-zero stops it, so a test sets this to steer what happens next.
  std::int64_t answer = 0;

  // Gives the number of the message on top of the stack, or "-" when the stack is empty. The dash
  // is an expected result too: the WM_APP and WM_USER cases below end in "@-".
  std::string Top() {
    auto* t = GetMessageStack().Top();
    return t != nullptr ? std::to_string(t->message) : "-";
  }
  // Reads the stack while the slot is still running, so an entry shows what the dispatcher had
  // pushed at that moment. WM_SIZE (5) with type 2 gives "size2@5".
  std::int64_t Note(const std::string& s) {
    log.push_back(s + "@" + Top());
    return answer;
  }
  std::int64_t OnMouseDown(int& b) override { return Note("down" + std::to_string(b)); }
  std::int64_t OnMouseUp(int& b) override { return Note("up" + std::to_string(b)); }
  std::int64_t OnMouseMove() override { return Note("move"); }
  std::int64_t OnMouseWheel(std::uint16_t k, std::uint16_t d) override {
    return Note("wheel" + std::to_string(k) + "," + std::to_string(d));
  }
  std::int64_t OnKeyDown(std::uint32_t k) override { return Note("keydown" + std::to_string(k)); }
  std::int64_t OnKeyUp(std::uint32_t k) override { return Note("keyup" + std::to_string(k)); }
  std::int64_t OnChar(std::uint16_t c, std::uint32_t f) override {
    return Note("char" + std::to_string(c) + "," + std::to_string(f));
  }
  std::int64_t OnFocus(bool g) override { return Note(g ? "focus1" : "focus0"); }
  std::int64_t OnSize(int& t) override { return Note("size" + std::to_string(t)); }
  std::int64_t OnMove() override { return Note("moved"); }
  std::int64_t OnTimer(UINT_PTR id) override { return Note("timer" + std::to_string(id)); }
  std::int64_t OnPaint() override { return Note("paint"); }
  std::int64_t OnShowWindow(std::uint32_t s) override { return Note("show" + std::to_string(s)); }
  // Capture changes are left out because a button press or release can cause one, and a second
  // entry would break the rule of one entry for each message in the table test.
  std::int64_t OnMessage(HWND, UINT m, WPARAM, LPARAM) override {
    if (m == WM_CAPTURECHANGED) return 0;  // the capture taken by a press and given back by its release
    return Note("msg" + std::to_string(m));
  }
  std::int64_t OnUserMessage(HWND, UINT m, WPARAM, LPARAM) override { return Note("user" + std::to_string(m)); }
  std::int64_t OnCommand(std::uint16_t id, std::uint16_t code, HWND) override {
    return Note("command" + std::to_string(id) + "," + std::to_string(code));
  }
  // The bar may be null: WM_HSCROLL sent with an lParam of 0 names no control and logs
  // "scrollnull".
  std::int64_t OnScroll(ScrollBar* bar, std::uint16_t code) override {
    return Note(std::string("scroll") + (bar ? "bar" : "null") + std::to_string(code));
  }
  std::int64_t OnDropFiles(DropFileControl& files) override {
    std::string s = "drop";
    // Lengths are logged instead of the paths, which keeps a 305-unit path readable and still
    // shows a cut one.
    for (auto& f : files) s += " " + std::to_string(f.Length());
    return Note(s);
  }
  std::int64_t OnClose() override { return Note("close"); }
  std::int64_t OnDestroy() override { return Note("destroy"); }

  bool Make(HWND parent = HWND_MESSAGE) { return Create(parent, Point2<int>(0, 0), Point2<int>(100, 50)); }
};

TEST(ComponentDispatch, EveryMessageReachesItsSlotWithItsMessageOnTop) {
  Probe p;
  ASSERT_TRUE(p.Make());
  HWND h = p.GetHwnd();
  p.log.clear();
  struct Case {
    UINT msg;
    WPARAM w;
    LPARAM l;
    // Slot name, arguments, "@", then the top message. Buttons count 0 left, 1 middle, 2 right.
    // The wheel's 65416 is -120 kept as unsigned 16 bits (65536 - 120). WM_APP + 5 is 32773 and
    // goes to OnUserMessage, while WM_USER + 5 is 1029 and goes to OnMessage.
    std::string expect;
  } cases[] = {
      {WM_MOVE, 0, 0, "moved@3"},
      {WM_SIZE, 2, MAKELPARAM(10, 20), "size2@5"},
      {WM_SETFOCUS, 0, 0, "focus1@7"},
      {WM_KILLFOCUS, 0, 0, "focus0@8"},
      {WM_PAINT, 0, 0, "paint@15"},
      {WM_SHOWWINDOW, 1, 0, "show1@24"},
      {WM_VKEYTOITEM, MAKEWPARAM(65, 3), 0, "keydown65@46"},
      {WM_KEYDOWN, 66, 0, "keydown66@256"},
      {WM_KEYUP, 66, 0, "keyup66@257"},
      {WM_CHAR, 97, 5, "char97,5@258"},
      {WM_TIMER, 9, 0, "timer9@275"},
      // ((65536 + 1) << 16) + 36884: a component timer id wider than 32 bits arrives whole.
      {WM_TIMER, (WPARAM{65537} << 16) + 36884, 0, "timer4295069716@275"},
      {WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), "move@512"},
      {WM_LBUTTONDOWN, 0, 0, "down0@513"},
      {WM_LBUTTONUP, 0, 0, "up0@514"},
      {WM_RBUTTONDOWN, 0, 0, "down2@516"},
      {WM_RBUTTONUP, 0, 0, "up2@517"},
      {WM_MBUTTONDOWN, 0, 0, "down1@519"},
      {WM_MBUTTONUP, 0, 0, "up1@520"},
      {WM_MOUSEWHEEL, MAKEWPARAM(8, 65416), 0, "wheel8,65416@522"},
      {WM_COMMAND, MAKEWPARAM(12, 3), 0, "command12,3@273"},
      {WM_HSCROLL, 4, 0, "scrollnull4@276"},
      {WM_APP + 5, 0, 0, "user32773@-"},
      {WM_USER + 5, 0, 0, "msg1029@-"},
      {WM_CLOSE, 0, 0, "close@16"},  // last: the default procedure then destroys the window
  };
  for (const auto& c : cases) {
    p.log.clear();
    // Sending runs the slot before the call returns, so the log can be checked at once without a
    // message loop.
    SendMessageW(h, c.msg, c.w, c.l);
    // WM_CLOSE goes on to WM_DESTROY and WM_NCDESTROY.
    ASSERT_EQ(p.log.size() == 1, c.msg != WM_CLOSE) << c.expect;
    // For WM_CLOSE this compares the first entry only; what the destruction logs after it is not
    // looked at.
    EXPECT_EQ(p.log[0], c.expect);
    // The dispatcher must pop what it pushed. A leftover would also turn up as the top of later
    // messages that expect "-".
    EXPECT_EQ(p.GetMessageStack().Count(), 0u);
  }
}

TEST(ComponentDispatch, StatesForwardingAndResults) {
  Probe parent;
  ASSERT_TRUE(parent.Make());
  // State 1 swallows even WM_PAINT and WM_CLOSE.
  VTR::WIN::ComponentState one = 1;
  parent.SetState(one);
  parent.log.clear();
  EXPECT_EQ(SendMessageW(parent.GetHwnd(), WM_PAINT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(parent.GetHwnd(), WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(parent.log.empty());
  // The default procedure would have destroyed the window on WM_CLOSE, so a live window shows that
  // state 1 stops that as well as the slot.
  EXPECT_TRUE(IsWindow(parent.GetHwnd()));
  // State 2: WM_COMMAND falls through to OnMessage.
  VTR::WIN::ComponentState two = 2;
  parent.SetState(two);
  SendMessageW(parent.GetHwnd(), WM_COMMAND, 1, 0);
  // 273 is WM_COMMAND. The dash shows that on this path nothing was pushed on the stack, unlike
  // the "command12,3@273" of normal dispatch.
  EXPECT_EQ(parent.log, (std::vector<std::string>{"msg273@-"}));
  VTR::WIN::ComponentState zero = 0;
  // State 0 is normal dispatch again, which the forwarded commands and the WM_CLOSE below depend
  // on.
  parent.SetState(zero);

  // A forwarding child: the parent answers; 1 only when it answered non-zero.
  Probe child(true);
  ASSERT_TRUE(child.Create(parent.GetHwnd(), Point2<int>(1, 1), Point2<int>(5, 5), false, WindowStyle(WS_CHILD)));
  parent.log.clear();
  child.log.clear();
  parent.answer = 0;
  EXPECT_EQ(SendMessageW(child.GetHwnd(), WM_COMMAND, 7, 0), 0);
  parent.answer = 5;
  // The parent's 5 comes back as 1: the sender learns whether the command was answered, not the
  // value.
  EXPECT_EQ(SendMessageW(child.GetHwnd(), WM_COMMAND, 7, 0), 1);
  EXPECT_TRUE(child.log.empty());
  // Both commands count, including the first, whose answer was 0. The child's own slots ran for
  // neither.
  EXPECT_EQ(parent.log.size(), 2u);

  // Non-zero results skip the default procedure: WM_CLOSE answered by the
  // slot leaves the window alive.
  parent.answer = 1;
  SendMessageW(parent.GetHwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(parent.GetHwnd()));
  parent.answer = 0;
}

TEST(ComponentDispatch, ModalRuleAnswersHitTests) {
  // Locals are destroyed in reverse order, so the child "inside" goes before "modal", its parent.
  Probe outside, modal, inside;
  ASSERT_TRUE(outside.Make());
  ASSERT_TRUE(modal.Create(HWND_MESSAGE, Point2<int>(0, 0), Point2<int>(9, 9)));
  ASSERT_TRUE(
      inside.Create(modal.GetHwnd(), Point2<int>(0, 0), Point2<int>(3, 3), false, WindowStyle(WS_CHILD | WS_VISIBLE)));
  EXPECT_EQ(SendMessageW(outside.GetHwnd(), WM_NCHITTEST, 0, 0), HTCLIENT) << "no modal window: default";
  modal.SetModal(true);
  // An invisible modal window does not count.
  EXPECT_EQ(SendMessageW(outside.GetHwnd(), WM_NCHITTEST, 0, 0), HTCLIENT);
  // The modal mark acts on the hit tests of other windows, so it is taken back before the windows
  // go.
  modal.SetModal(false);
}

TEST(ComponentDispatch, DestroyEndsTheLoopAndCreateAfterDestroyAttaches) {
  class Quitter : public Window {
   public:
    std::int64_t OnDestroy() override { return 1; }
  } q;
  ASSERT_TRUE(q.Create(HWND_MESSAGE, Point2<int>(0, 0), Point2<int>(1, 1)));
  HWND first = q.GetHwnd();
  q.Destroy();
  EXPECT_FALSE(IsWindow(first));
  MSG m;
  // The filter takes nothing but WM_QUIT. It must be removed, not just looked at, because a quit
  // left in this thread's queue would end the next message loop. The wParam of 0 is the exit code.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 0u);
  // A second Create makes a window whose messages reach the object.
  ASSERT_TRUE(q.Create(HWND_MESSAGE, Point2<int>(0, 0), Point2<int>(1, 1)));
  EXPECT_NE(q.GetHwnd(), first);
  // A new handle alone is not enough: it must also lead back to the object, or its messages would
  // miss the slots.
  EXPECT_EQ(Component::FromHandle(q.GetHwnd()), &q);
  // Create on an object that holds a window makes no second one.
  HWND second = q.GetHwnd();
  // The qualified call runs Component's own Create, whatever Window declares under that name. It
  // reports success and keeps the existing window.
  EXPECT_TRUE(q.Component::Create(HWND_MESSAGE, Point2<int>(0, 0), Point2<int>(1, 1)));
  EXPECT_EQ(q.GetHwnd(), second);
  q.Destroy();
  // Clears a quit message of the second Destroy so that later tests on this thread do not meet it.
  PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST(ComponentDispatch, IdPoolGivesTheLowestFreeIdAgain) {
  // On the heap, so that its id can be given back while b still holds another one. The id is
  // copied before the delete because the object is gone afterwards.
  auto* a = new Component();
  Component b;
  const auto ida = a->GetNumericId();
  delete a;
  Component c;
  // a took the lowest free id and b the next one, so after the delete a's id is the lowest again
  // and c must get it.
  EXPECT_EQ(c.GetNumericId(), ida);
  EXPECT_NE(b.GetNumericId(), ida);
}

TEST(ComponentDispatch, DroppedPathsArriveWhole) {
  Probe p;
  ASSERT_TRUE(p.Make());
  // 5 + 300 = 305 units, longer than MAX_PATH (260), so a reader with a fixed buffer of that size
  // would cut it. "/a" has length 2 and 563 is WM_DROPFILES, which gives "drop 2 305@563".
  const std::wstring longPath = L"/tmp/" + std::wstring(300, L'x');
  HDROP drop = pel::MakeDropForTest({L"/a", longPath});
  p.log.clear();
  SendMessageW(p.GetHwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_EQ(p.log, (std::vector<std::string>{"drop 2 305@563"}));
}

TEST(InputState, DoubleClickBoundaryFirstClickAndSkipMark) {
  std::int64_t now = 100000;
  // The first function is the clock and the second the double-click time. The clock reads the
  // local variable by reference, so the test moves time by adding to it.
  Input::zzz_::SetClockForTest([&] { return now; }, [] { return 500u; });
  Probe p;
  ASSERT_TRUE(p.Make());
  HWND h = p.GetHwnd();
  // A first click right after start is not a double click.
  SendMessageW(h, WM_LBUTTONDOWN, 0, 0);
  EXPECT_FALSE(Input::IsLeftMultiClick(2));
  EXPECT_TRUE(Input::IsLeftButtonDown());
  SendMessageW(h, WM_LBUTTONUP, 0, 0);
  EXPECT_FALSE(Input::IsLeftButtonDown());
  now += 500;  // exactly the double-click time still counts
  SendMessageW(h, WM_LBUTTONDOWN, 0, 0);
  EXPECT_TRUE(Input::IsLeftMultiClick(2));
  now += 501;  // one more does not
  // 501 after the previous press against a limit of 500, so the two do not pair. No release was
  // sent in between: the presses alone decide.
  SendMessageW(h, WM_LBUTTONDOWN, 0, 0);
  EXPECT_FALSE(Input::IsLeftMultiClick(2));
  // Depth 0 records nothing.
  Input::SetClickHistoryDepth(0);
  SendMessageW(h, WM_LBUTTONDOWN, 0, 0);
  // With an empty history even the question for a single click is answered with no.
  EXPECT_FALSE(Input::IsLeftMultiClick(1));
  Input::SetClickHistoryDepth(4);

  // Mouse movement: the first message's movement is its own position.
  Input::zzz_::SetClockForTest([&] { return now; }, [] { return 500u; });
  // The cast puts 65532 in the high word. It has to be read back as a signed 16-bit value to give
  // -4, as for a cursor above the window.
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(30, static_cast<WORD>(-4)));
  EXPECT_EQ(Input::GetMouseMoveX(), 30);
  EXPECT_EQ(Input::GetMouseY(), -4);
  // SetMousePos swallows exactly one move.
  p.log.clear();
  Input::SetMousePos(h, 1, 1);
  EXPECT_TRUE(Input::IsCursorResetMove());
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(2, 1));
  // Two moves were sent after the reset and one entry is left: the move to (1, 1) was swallowed
  // and the one to (2, 1) reached the slot.
  EXPECT_EQ(p.log, (std::vector<std::string>{"move@512"}));
  EXPECT_EQ(Input::GetMouseX(), 2);
  // Keys: a key of 256 or more touches nothing, and its slot still runs.
  SendMessageW(h, WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_TRUE(Input::IsShiftDown());
  p.log.clear();
  SendMessageW(h, WM_KEYDOWN, 300, 0);
  // 256 + 16 has VK_SHIFT in its low byte, so a key table indexed by that byte alone would wrongly
  // release Shift here.
  SendMessageW(h, WM_KEYUP, 256 + VK_SHIFT, 0);
  EXPECT_TRUE(Input::IsShiftDown());
  EXPECT_EQ(p.log.size(), 2u);
  SendMessageW(h, WM_KEYUP, VK_SHIFT, 0);
  EXPECT_FALSE(Input::IsShiftDown());
  // The installed clock refers to a local of this test, so it has to be dropped before the test
  // returns.
  Input::zzz_::SetClockForTest(nullptr, nullptr);
}

TEST(Frames, FailedStartReturnsNonZeroWithoutTerminate) {
  class Failing : public FrameEvent {
   public:
    int terminated = 0;
    bool OnInitialize() override {
      SetStartFailure("no display: set DISPLAY or SDL_VIDEODRIVER=offscreen");
      // False makes Run return 1 without calling OnTerminate, which belongs to a successful start
      // only. The text set above is expected on stderr.
      return false;
    }
    void OnTerminate() override { ++terminated; }
  } f;
  testing::internal::CaptureStderr();
  EXPECT_EQ(f.Run(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no display"), std::string::npos);
  EXPECT_EQ(f.terminated, 0);
}

TEST(Frames, RunDispatchesUntilTheFrameIsDestroyedAndAcceleratorsTranslate) {
  class App : public FrameEvent {
   public:
    int terminated = 0;
    std::vector<int> commands;
    bool OnInitialize() override { return Create(HWND_MESSAGE, Point2<int>(0, 0), Point2<int>(10, 10)); }
    void OnTerminate() override { ++terminated; }
    std::int64_t OnCommand(std::uint16_t id, std::uint16_t code, HWND) override {
      // Packs id and code into one number. An accelerator sends code 1, so command 42 is stored as
      // 42 * 10 + 1 = 421.
      commands.push_back(id * 10 + code);
      return 1;
    }
    std::int64_t OnKeyDown(std::uint32_t key) override {
      // Keys are stored as negative numbers so that they cannot be mistaken for commands in the
      // same list.
      commands.push_back(-static_cast<int>(key));
      if (key == 'Q') Destroy();
      return 0;
    }
  } app;
  EXPECT_EQ(app.GetClassNameA(), std::string("VTR_WIN_Component"));
  ACCEL table[] = {{FVIRTKEY, 'N', 42}};
  HACCEL accel = CreateAcceleratorTableW(table, 1);
  app.SetAccelerators(accel);
  // The frame's window is made inside Run; post to it once it exists.
  std::thread poster([&] {
    // Waits at most 500 times 2 ms, about one second, for the window to appear.
    for (int i = 0; i < 500 && app.GetHwnd() == nullptr; ++i) Sleep(2);
    // Posted and not sent: accelerators are translated by the loop from queued messages. N is in
    // the table and becomes command 42, so OnKeyDown does not see it; Q is not in the table and
    // arrives as a key.
    PostMessageW(app.GetHwnd(), WM_KEYDOWN, 'N', 0);
    PostMessageW(app.GetHwnd(), WM_KEYDOWN, 'Q', 0);
  });
  const int code = app.Run();
  // The thread uses app by reference, so it must end before app does. The table goes after Run
  // because the loop translates with it.
  poster.join();
  DestroyAcceleratorTable(accel);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(app.terminated, 1);
  EXPECT_EQ(app.commands, (std::vector<int>{421, -'Q'}));
}

TEST(Utilities, ClipboardFontsTraceAndName) {
  pel::SetClipboardOpenFailure(true);
  try {
    Clipboard c;
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("クリップノードのオープンに失敗しました\n"), std::string::npos);
  }
  // Has to be switched off again before the next Clipboard, whose constructor would otherwise
  // throw.
  pel::SetClipboardOpenFailure(false);
  {
    Clipboard c;
    const wchar_t text[] = L"棋譜";
    // The size is in bytes and includes the NUL, so the reader below gets three units back. The
    // block's end destroys this Clipboard before the next one opens.
    EXPECT_EQ(c.SetData(CF_UNICODETEXT, text, sizeof text), sizeof text);
  }
  {
    Clipboard c;
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(c.GetData(CF_UNICODETEXT, bytes), 3 * sizeof(wchar_t));  // two units and the NUL
  }
  // LOGFONTW keeps 32 units for the face name: 31 characters fit beside the NUL, and the name of
  // 40 is cut to its first 31.
  const std::wstring face31(31, L'F'), face40(40, L'G');
  DrawFont a(nullptr, 12, face31.c_str(), false, false, false), b(nullptr, 14, face40.c_str(), false, false, false);
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(a.GetHandle()), sizeof lf, &lf);
  EXPECT_EQ(std::wstring(lf.lfFaceName), face31);
  GetObjectW(reinterpret_cast<HGDIOBJ>(b.GetHandle()), sizeof lf, &lf);
  EXPECT_EQ(std::wstring(lf.lfFaceName), face40.substr(0, 31));
  EXPECT_EQ(b.GetHeight(), 14);

  pel::DebugCapture cap;
  // The error code is handed back unchanged. The capture has to exist before this call to catch
  // the line it writes.
  EXPECT_EQ(zzz_::OutputLastErrorMessage_(5), 5u);
  const std::string line = cap.Joined();
  EXPECT_NE(line.find("][VTR::WIN::zzz_::OutputLastErrorMessage_]: ErrorCode(5) : Access is denied."),
            std::string::npos)
      << line;
  VTR::Core::String name;
  GetExecutableName(name);
  // The name comes without folder or extension, and the test relies on the program being built as
  // win_tests.
  EXPECT_EQ(std::wstring(name.Data()), L"win_tests");
}

}  // namespace

namespace {

class DirectoryScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/pel_scan_XXXXXX";
    root_ = mkdtemp(tmpl);
    // The link target ".." is resolved from b, where the link lies, so b/loop leads back to the
    // root and makes a cycle.
    Run("mkdir -p " + root_ + "/b/inner " + root_ + "/empty && touch " + root_ + "/A.txt " + root_ + "/.hidden " +
        root_ + "/b/inner/x && ln -s .. " + root_ + "/b/loop");
  }
  void TearDown() override { Run("rm -rf " + root_); }
  // Returns nothing because ASSERT_EQ needs a void function. A failed command ends this helper but
  // not its caller.
  static void Run(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }
  static std::vector<std::string> Names(const VTR::WIN::DirectoryInfo& d) {
    std::vector<std::string> out;
    for (auto e = d.GetFirst(); e; e = e->GetNext()) out.push_back(pel::Utf16ToUtf8(e->GetPath().Data()));
    return out;
  }
  std::string root_;
};

TEST_F(DirectoryScan, SortedWithAndWithoutSlashHiddenListedAndLoopsEnd) {
  using VTR::WIN::DirectoryInfo;
  const std::wstring w = pel::Utf8ToUtf16(root_);
  DirectoryInfo a, b;
  // Counts direct entries only: .hidden, A.txt, b and empty. The file b/inner/x is not among them.
  EXPECT_EQ(a.Scan(w.c_str()), 4);
  EXPECT_EQ(b.Scan((w + L"/").c_str()), 4);
  EXPECT_EQ(Names(a), Names(b));
  // Character order: '.' before 'A' before 'b' before 'e'. Folders carry a final '/', and a slash
  // at the end of the scanned path is not doubled.
  EXPECT_EQ(Names(a),
            (std::vector<std::string>{root_ + "/.hidden", root_ + "/A.txt", root_ + "/b/", root_ + "/empty/"}));
  EXPECT_EQ(a.GetFileCount(), 2);
  EXPECT_EQ(a.GetDirectoryCount(), 2);
  // b/ holds inner/ and the link back to the root, listed with no entries.
  auto sub = a.GetFirst()->GetNext()->GetNext();
  ASSERT_TRUE(sub->IsDirectory());
  auto& bdir = static_cast<DirectoryInfo&>(*sub);
  EXPECT_EQ(Names(bdir), (std::vector<std::string>{root_ + "/b/inner/", root_ + "/b/loop/"}));
  auto loop = bdir.GetFirst()->GetNext();
  // The scan lists the link but does not descend into it; otherwise root, b and loop would repeat
  // without end.
  EXPECT_EQ(static_cast<DirectoryInfo&>(*loop).GetEntryCount(), 0);
  auto empty = sub->GetNext();
  EXPECT_EQ(static_cast<DirectoryInfo&>(*empty).GetEntryCount(), 0);
  // -1 marks a path that is not a folder and so differs from the 0 of an empty one.
  EXPECT_EQ(DirectoryInfo().Scan((w + L"/A.txt").c_str()), -1);
  EXPECT_TRUE(DirectoryInfo::MakeEntry((w + L"/A.txt").c_str())->IsFile());
}

// The program builds its folders with '\\' ("engine\\aip\\"): they list as
// with '/', and the entries keep the given folder text.
TEST_F(DirectoryScan, BackslashFoldersListLikeSlashFolders) {
  using VTR::WIN::DirectoryInfo;
  const std::wstring w = pel::Utf8ToUtf16(root_);
  DirectoryInfo d;
  EXPECT_EQ(d.Scan((w + L"\\b\\").c_str()), 2);
  // The backslashes of the given folder stay in the path, while the mark added after a folder's
  // name is '/'.
  EXPECT_EQ(Names(d), (std::vector<std::string>{root_ + "\\b\\inner/", root_ + "\\b\\loop/"}));
  EXPECT_TRUE(PathIsDirectoryW((w + L"\\b\\inner").c_str()));
  EXPECT_FALSE(PathIsDirectoryW((w + L"\\A.txt").c_str()));
}

TEST(ComUsers, NestedObjectsInitialiseOnce) {
  // A baseline, so the test does not depend on COM being unused before it.
  const int before = pel::ComInitCount();
  {
    VTR::WIN::ComUser a;
    EXPECT_EQ(pel::ComInitCount(), before + 1);
    VTR::WIN::ComUser b;
    EXPECT_EQ(pel::ComInitCount(), before + 1);
  }
  // The count drops back once both objects are gone; b is destroyed first, then a.
  EXPECT_EQ(pel::ComInitCount(), before);
}

}  // namespace

namespace {

TEST(ComponentDispatch, OnCreateSeesTheHandleAttached) {
  class Early : public VTR::WIN::Window {
   public:
    HWND seen = nullptr;
    VTR::WIN::Component* attached = nullptr;
    // Runs inside Create, before the caller gets control back. Handle and object must already be
    // linked here, or a slot that uses its own window during creation would find none.
    std::int64_t OnCreate() override {
      seen = GetHwnd();
      attached = FromHandle(GetHwnd());
      return 0;
    }
  } w;
  ASSERT_TRUE(w.Create(HWND_MESSAGE, VTR::Core::Point2<int>(0, 0), VTR::Core::Point2<int>(4, 4)));
  EXPECT_EQ(w.seen, w.GetHwnd());
  EXPECT_EQ(w.attached, &w);
}

}  // namespace
