// The one-line text box on the test frame: what typing accepts, the keys
// (surrogate pairs moved and erased whole), the mouse (double click, a drag
// released outside), selection by program, scrolling, the clipboard
// commands and the edit menu, the shared edit state used by a shorter box,
// the composition window, the drawing, and Japanese and non-BMP text typed
// through SDL's text input.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GucTestFrame.h"
#include "core/VTR_Core_Encoding.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Menu.h"
#include "guc/VTR_GUC_State.h"
#include "guc/VTR_GUC_TextBox.h"
#include "guc/VTR_GUC_Window.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "win/VTR_WIN_Input.h"
#include "win/VTR_WIN_Utility.h"

namespace {

using VTR::Core::Factory;
using VTR::GUC::ActiveMenu;
using VTR::GUC::Component;
using VTR::GUC::GucMessage;
using VTR::GUC::PointF;
using VTR::GUC::TextBox;
using Str = VTR::Core::String;

// A character outside the BMP (U+1F600) as its two UTF-16 units.
constexpr wchar_t kHigh = 0xD83D;
constexpr wchar_t kLow = 0xDE00;

std::wstring Text(const std::shared_ptr<TextBox>& box) { return std::wstring(box->GetTextRef().View()); }

void SetClipboardText(const std::wstring& text) {
  VTR::WIN::Clipboard clipboard;
  std::vector<wchar_t> units(text.begin(), text.end());
  units.push_back(0);
  clipboard.SetData(CF_UNICODETEXT, units.data(), units.size() * sizeof(wchar_t));
}

std::wstring ClipboardText() {
  VTR::WIN::Clipboard clipboard;
  std::vector<std::uint8_t> bytes;
  if (clipboard.GetData(CF_UNICODETEXT, bytes) == 0) return L"<none>";
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

void EmptyTheClipboard() {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

class TextBoxTest : public guctest::GucFrameTest {
 protected:
  void SetUp() override {
    GucFrameTest::SetUp();
    // Press times come from this clock, so a double click is one on purpose.
    VTR::WIN::Input::zzz_::SetClockForTest([this] { return now_; }, [] { return 500u; });
  }
  void TearDown() override {
    VTR::WIN::Input::zzz_::SetClockForTest({}, {});
    pel::SetClipboardOpenFailure(false);
    GucFrameTest::TearDown();
  }

  std::shared_ptr<TextBox> MakeBox(const wchar_t* text, float width = 200, PointF at = PointF(20, 20)) {
    return Factory<TextBox>::Create(Level0(), at, PointF(width, 20), Str(text));
  }
  // Focus by program, caret at the end.
  void Focus(const std::shared_ptr<TextBox>& box) {
    box->SetSelection(-1, 0);
    Component::SetFocus(box);
  }
  void Type(const std::wstring& units) {
    for (wchar_t u : units) Char(u);
  }
  // A press and release at a point of the box's own space, a second apart.
  void ClickBox(const std::shared_ptr<TextBox>& box, float x, float y, int button = 0, int gapMs = 1000) {
    const PointF p = ToFrame(box, x, y);
    now_ += gapMs;
    MouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
    MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), button);
    MouseUp(static_cast<int>(p.x), static_cast<int>(p.y), button);
  }
  static PointF ToFrame(const std::shared_ptr<Component>& c, float x, float y) {
    PointF p[1] = {PointF(x, y)};
    VTR::GUC::ConvertPoints(c.get(), nullptr, p, 1);
    return p[0];
  }
  static const TextBox::EditState& State() { return TextBox::GetEditState(); }
  static std::pair<int, int> Indices() { return {State().startIndex, State().caretIndex}; }

  std::int64_t now_ = 100000;
};

TEST_F(TextBoxTest, TypingAcceptsPrintableUnitsOnly) {
  auto box = MakeBox(L"");
  Focus(box);
  // NUL, the control units (LF, CR, Tab, Back, Esc and 12 among them) and
  // DEL never enter a one-line text.
  for (int u = 0; u < 0x20; ++u) Char(static_cast<wchar_t>(u));
  Char(0x7F);
  EXPECT_EQ(L"", Text(box));
  Type(L"a Zあ~");
  EXPECT_EQ(L"a Zあ~", Text(box));
  EXPECT_EQ(std::make_pair(5, 5), Indices());

  // With Ctrl held nothing is typed.
  KeyDown(VK_CONTROL);
  Char(L'x');
  Char(1);
  KeyUp(VK_CONTROL);
  EXPECT_EQ(L"a Zあ~", Text(box));

  // A typed unit replaces the selection.
  box->SetSelection(1, 4);
  Char(L'-');
  EXPECT_EQ(L"a-~", Text(box));
  EXPECT_EQ(std::make_pair(2, 2), Indices());
}

TEST_F(TextBoxTest, KeysTable) {
  struct Case {
    const wchar_t* text;
    int start, caret;
    UINT key;
    bool shift, ctrl;
    const wchar_t* expected;
    int expectedStart, expectedCaret;
  };
  const Case cases[] = {
      {L"abc", 0, 0, VK_BACK, false, false, L"abc", 0, 0},        // Back at 0
      {L"abc", 3, 3, VK_DELETE, false, false, L"abc", 3, 3},      // Delete at the end
      {L"abc", 2, 2, VK_BACK, false, false, L"ac", 1, 1},         // one character back
      {L"abc", 1, 1, VK_DELETE, false, false, L"ac", 1, 1},       // the character at the caret
      {L"abcd", 3, 1, VK_DELETE, false, false, L"ad", 1, 1},      // a backward selection
      {L"abcd", 1, 3, VK_BACK, false, false, L"ad", 1, 1},        // a forward selection
      {L"abc", 2, 2, VK_LEFT, false, false, L"abc", 1, 1},        // Left collapses
      {L"abc", 2, 2, VK_LEFT, true, false, L"abc", 2, 1},         // Shift extends
      {L"abc", 3, 0, VK_LEFT, false, false, L"abc", 0, 0},        // collapsing also at 0
      {L"abc", 3, 0, VK_LEFT, true, false, L"abc", 3, 0},         // with Shift nothing moves
      {L"abcdef", 1, 1, VK_RIGHT, false, true, L"abcdef", 6, 6},  // Ctrl+Right: the end
      {L"abcdef", 1, 1, VK_RIGHT, true, true, L"abcdef", 1, 6},   // selecting to the end
      {L"abcdef", 4, 4, VK_LEFT, false, true, L"abcdef", 0, 0},   // Ctrl+Left: the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)) << " key " << c.key
                                    << " start " << c.start << " caret " << c.caret);
    auto box = MakeBox(c.text);
    Component::SetFocus(box);
    box->SetSelection(c.start, c.start);
    TextBox::GetEditState().caretIndex = c.caret;
    if (c.shift) KeyDown(VK_SHIFT);
    if (c.ctrl) KeyDown(VK_CONTROL);
    KeyDown(c.key);
    if (c.ctrl) KeyUp(VK_CONTROL);
    if (c.shift) KeyUp(VK_SHIFT);
    EXPECT_EQ(std::wstring(c.expected), Text(box));
    EXPECT_EQ(std::make_pair(c.expectedStart, c.expectedCaret), Indices());
    box->DetachSubtree(false);
  }
}

TEST_F(TextBoxTest, SurrogatePairTypedAsTwoUnitsIsOneCharacter) {
  auto box = MakeBox(L"");
  Focus(box);
  Type({L'a', kHigh, kLow, L'b'});
  const std::wstring typed{L'a', kHigh, kLow, L'b'};
  ASSERT_EQ(typed, Text(box));
  EXPECT_EQ(4, State().caretIndex);

  KeyDown(VK_LEFT);
  EXPECT_EQ(3, State().caretIndex);
  KeyDown(VK_LEFT);  // over the pair
  EXPECT_EQ(1, State().caretIndex);
  KeyDown(VK_RIGHT);
  EXPECT_EQ(3, State().caretIndex);
  // The caret after the pair is drawn right of the whole glyph.
  const int afterPair = State().caretX;
  KeyDown(VK_LEFT);
  EXPECT_LT(State().caretX, afterPair);

  KeyDown(VK_DELETE);  // the pair at the caret
  EXPECT_EQ(L"ab", Text(box));
  Type({kHigh, kLow});
  EXPECT_EQ(typed, Text(box));
  EXPECT_EQ(3, State().caretIndex);
  KeyDown(VK_BACK);  // the pair before the caret
  EXPECT_EQ(L"ab", Text(box));
  EXPECT_EQ(std::make_pair(1, 1), Indices());

  // An index left between the two units (by another box, or by program)
  // is moved onto the pair's start before it is used.
  Type({kHigh, kLow});
  TextBox::GetEditState().startIndex = 2;
  TextBox::GetEditState().caretIndex = 2;
  KeyDown(VK_DELETE);
  EXPECT_EQ(L"ab", Text(box));
}

TEST_F(TextBoxTest, DoubleClickSelectsAllAndItsReleaseKeepsIt) {
  auto box = MakeBox(L"hello world");
  ClickBox(box, 30, 10);
  EXPECT_EQ(box, Component::GetFocus());
  EXPECT_EQ(State().startIndex, State().caretIndex);
  EXPECT_GT(State().caretIndex, 0);
  ClickBox(box, 30, 10, 0, 100);  // the second press within the double-click time
  EXPECT_EQ(std::make_pair(0, 11), Indices());
  EXPECT_EQ(nullptr, Component::GetCapture());
}

TEST_F(TextBoxTest, PressInsideReleaseOutsideEndsAtEitherEnd) {
  struct Case {
    float x, y;
    int expected;
  };
  // The box is captured: the release is located in its own space.
  const Case cases[] = {{-30, 10, 0}, {400, 10, 5}, {100, -40, 5}, {100, 60, 5}};
  for (const Case& c : cases) {
    auto box = MakeBox(L"abcde");
    const PointF press = ToFrame(box, 12, 10);
    const PointF release = ToFrame(box, c.x, c.y);
    now_ += 1000;
    MouseMove(static_cast<int>(press.x), static_cast<int>(press.y));
    MouseDown(static_cast<int>(press.x), static_cast<int>(press.y));
    const int anchored = State().startIndex;
    MouseMove(static_cast<int>(release.x), static_cast<int>(release.y));
    MouseUp(static_cast<int>(release.x), static_cast<int>(release.y));
    EXPECT_EQ(anchored, State().startIndex);
    EXPECT_EQ(c.expected, State().caretIndex) << c.x << ", " << c.y;
    box->DetachSubtree(false);
  }
}

TEST_F(TextBoxTest, SetSelectionTable) {
  auto box = MakeBox(L"abcdefgh");
  struct Case {
    int start, end, expectedStart, expectedCaret;
  };
  const Case cases[] = {{0, -1, 0, 8}, {-1, 0, 8, 8}, {2, 5, 2, 5}, {5, 2, 2, 5}, {3, 99, 3, 8}};
  for (const Case& c : cases) {
    box->SetSelection(c.start, c.end);
    EXPECT_EQ(std::make_pair(c.expectedStart, c.expectedCaret), Indices()) << c.start << ", " << c.end;
  }
}

TEST_F(TextBoxTest, TypingPastTheWidthScrollsAndGoingBackScrollsBack) {
  auto box = MakeBox(L"", 60);
  Focus(box);
  Type(L"the quick brown fox jumps");
  ASSERT_GT(box->GetScrollOffset(), 0);
  // The caret stays two pixels inside the content's right edge.
  const float inset = box->GetFrameWidth();
  const float caret = box->GetTextOrigin().x + static_cast<float>(State().caretX);
  EXPECT_LE(caret, 60 - inset - 2);
  EXPECT_GE(caret, 60 - inset - 4);
  for (int i = 0; i < 25; ++i) KeyDown(VK_LEFT);
  EXPECT_EQ(0, State().caretIndex);
  EXPECT_EQ(0, box->GetScrollOffset());
}

TEST_F(TextBoxTest, PasteTable) {
  struct Case {
    std::wstring clipboard;
    const wchar_t* expected;
  };
  // The box holds "[xy]" with "xy" selected; the paste replaces it.
  const Case cases[] = {
      {L"a\nb\nc", L"[a]"},
      {L"abc\n", L"[abc]"},
      {L"\nabc", L"[]"},
      {L"abc\r\n", L"[abc]"},
      {L"a\tb\x7f"
       L"c",
       L"[abc]"},
      {L"日本", L"[日本]"},
  };
  for (const Case& c : cases) {
    auto box = MakeBox(L"[xy]");
    Component::SetFocus(box);
    box->SetSelection(1, 3);
    SetClipboardText(c.clipboard);
    box->Paste();
    EXPECT_EQ(std::wstring(c.expected), Text(box));
    // The caret stays in front of what was inserted.
    EXPECT_EQ(std::make_pair(1, 1), Indices());
    box->DetachSubtree(false);
  }
}

TEST_F(TextBoxTest, PasteReadsCodePageTextAndAnEmptyClipboardChangesNothing) {
  auto box = MakeBox(L"ab");
  Component::SetFocus(box);
  box->SetSelection(1, 1);
  std::string sjis;
  ASSERT_TRUE(VTR::Core::EncodeText(VTR::Core::TextCode::ShiftJis, L"漢字", sjis));
  {
    VTR::WIN::Clipboard clipboard;
    ASSERT_NE(0u, clipboard.SetData(CF_TEXT, sjis.c_str(), sjis.size() + 1));
  }
  box->Paste();
  EXPECT_EQ(L"a漢字b", Text(box));

  EmptyTheClipboard();
  box->SetSelection(0, -1);
  box->Paste();
  EXPECT_EQ(L"a漢字b", Text(box));
  EXPECT_EQ(std::make_pair(0, 4), Indices());
}

TEST_F(TextBoxTest, CopyAndCutRoundTripThroughTheClipboard) {
  auto box = MakeBox(L"one two");
  Component::SetFocus(box);
  box->SetSelection(4, 7);
  box->Copy();
  EXPECT_EQ(L"two", ClipboardText());
  box->SetSelection(0, 4);
  box->Cut();
  EXPECT_EQ(L"two", Text(box));
  EXPECT_EQ(L"one ", ClipboardText());
  box->SetSelection(-1, 0);
  box->Paste();
  EXPECT_EQ(L"twoone ", Text(box));

  // Nothing selected: Cut copies an empty text and erases nothing; Paste
  // erases nothing either.
  box->SetSelection(2, 2);
  box->Cut();
  EXPECT_EQ(L"twoone ", Text(box));
  EXPECT_NE(L"one ", ClipboardText());
  SetClipboardText(L"+");
  box->Paste();
  EXPECT_EQ(L"tw+oone ", Text(box));
}

TEST_F(TextBoxTest, ClipboardFailureLeavesTheTextAndTheProgram) {
  auto box = MakeBox(L"keep me");
  Component::SetFocus(box);
  box->SetSelection(0, 4);
  SetClipboardText(L"old");
  pel::DebugCapture debug;
  pel::SetClipboardOpenFailure(true);
  EXPECT_NO_THROW(box->Copy());
  EXPECT_NO_THROW(box->Cut());
  EXPECT_NO_THROW(box->Paste());
  pel::SetClipboardOpenFailure(false);
  EXPECT_EQ(L"keep me", Text(box));
  EXPECT_EQ(L"old", ClipboardText());
  EXPECT_NE(std::string::npos, debug.Joined().find("clipboard"));
}

TEST_F(TextBoxTest, SharedStateFromALongerBoxIsClampedToTheShorterOne) {
  auto longBox = MakeBox(L"abcdefghijklmnopqrst", 200, PointF(20, 20));
  auto shortBox = MakeBox(L"xyz", 200, PointF(20, 60));
  Component::SetFocus(longBox);
  longBox->SetSelection(0, -1);
  ASSERT_EQ(std::make_pair(0, 20), Indices());
  // The focus moves by program, without a click and without SetSelection.
  Component::SetFocus(shortBox);
  shortBox->Copy();
  EXPECT_EQ(L"xyz", ClipboardText());
  KeyDown(VK_DELETE);
  EXPECT_EQ(L"", Text(shortBox));
  EXPECT_EQ(std::make_pair(0, 0), Indices());
  Paint();
  EXPECT_EQ(L"abcdefghijklmnopqrst", Text(longBox));

  // A text shortened under a caret.
  Component::SetFocus(longBox);
  longBox->SetSelection(15, 18);
  longBox->SetText(Str(L"ab"));
  longBox->DeleteSelection();
  EXPECT_EQ(L"ab", Text(longBox));
  Paint();
}

TEST_F(TextBoxTest, EditMenuOpensOnRightReleaseAndCopyArrivesAsCommand) {
  auto box = MakeBox(L"menu text");
  auto overlay = Layer(0)->GetOverlay();
  const auto before = overlay->GetChildCount();
  ClickBox(box, 20, 10);
  box->SetSelection(0, 4);
  ClickBox(box, 30, 10, 2);
  EXPECT_EQ(nullptr, Component::GetCapture());
  std::shared_ptr<ActiveMenu> menu;
  for (auto c = overlay->GetFirstChild(); c; c = c->GetNext())
    if (auto m = std::dynamic_pointer_cast<ActiveMenu>(c)) menu = m;
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->FindByText(Str(L"切り取り")));
  ASSERT_TRUE(menu->FindByText(Str(L"貼り付け")));
  ASSERT_TRUE(menu->FindByText(Str(L"削除")));
  auto copy = menu->FindByText(Str(L"コピー"));
  ASSERT_TRUE(copy);
  EXPECT_EQ(static_cast<int>(GucMessage::EditCopy), std::abs(copy->GetMenuId()));
  // The page opens where the pointer was released.
  const PointF page = ToFrame(menu->GetPopup(), 0, 0);
  const PointF released = ToFrame(box, 30, 10);
  EXPECT_FLOAT_EQ(released.x, page.x);
  EXPECT_FLOAT_EQ(released.y, page.y);

  SetClipboardText(L"before");
  const PointF p = ToFrame(copy, copy->GetSize().x / 2, copy->GetSize().y / 2);
  MouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
  MouseDown(static_cast<int>(p.x), static_cast<int>(p.y));
  MouseUp(static_cast<int>(p.x), static_cast<int>(p.y));
  menu.reset();
  copy.reset();
  EXPECT_EQ(L"menu", ClipboardText());
  EXPECT_EQ(before, overlay->GetChildCount());

  // The other commands, as the menu sends them.
  box->SetSelection(0, 5);
  box->NotifyMessage(box, WM_COMMAND, GucMessage::EditCut, 0);
  EXPECT_EQ(L"text", Text(box));
  box->SetSelection(-1, 0);
  box->NotifyMessage(box, WM_COMMAND, GucMessage::EditPaste, 0);
  EXPECT_EQ(L"textmenu ", Text(box));
  box->SetSelection(0, 4);
  box->NotifyMessage(box, WM_COMMAND, GucMessage::EditDelete, 0);
  EXPECT_EQ(L"menu ", Text(box));
}

TEST_F(TextBoxTest, EditMenuNeedsAMasterLayer) {
  // A box outside every frame tree: nothing opens, nothing breaks.
  auto loose = Factory<TextBox>::Create(nullptr, PointF(0, 0), PointF(80, 20), Str(L"x"));
  ASSERT_TRUE(loose);
  EXPECT_FALSE(VTR::GUC::EditBase::OpenEditMenu(*loose, loose, PointF(5, 5)));
  int right = 2;
  Component::SetFocus(loose);
  EXPECT_NO_THROW(loose->NotifyMouseUp(loose, 5, 5, right));
  Component::SetFocus(nullptr);
}

TEST_F(TextBoxTest, CompositionWindowFollowsTheCaretInFrameSpace) {
  auto box = MakeBox(L"", 80, PointF(30, 40));
  Focus(box);
  Type(L"abcdefghijklmnop");  // scrolled
  ASSERT_GT(box->GetScrollOffset(), 0);
  HWND window = nullptr;
  RECT rect{};
  ASSERT_TRUE(pel::LastCompositionRect(&window, &rect));
  EXPECT_EQ(Hwnd(), window);
  const PointF origin = box->GetTextOrigin();
  const PointF caret =
      ToFrame(box, origin.x + static_cast<float>(State().caretX), origin.y + static_cast<float>(State().caretBottom));
  EXPECT_EQ(static_cast<LONG>(caret.x), rect.left);
  EXPECT_EQ(static_cast<LONG>(caret.y), rect.top);
  // Inside the box, whatever the scroll.
  EXPECT_GT(caret.x, 30);
  EXPECT_LT(caret.x, 30 + 80);
}

TEST_F(TextBoxTest, ResizeAndCloneKeepTheirTexture) {
  auto box = MakeBox(L"abc", 100);
  ASSERT_TRUE(box->GetRenderTexture());
  D3D11_TEXTURE2D_DESC d{};
  box->GetRenderTexture()->GetTexture()->GetDesc(&d);
  EXPECT_EQ(100u, d.Width);
  EXPECT_EQ(20u, d.Height);
  box->SetSize(PointF(150, 30));
  box->GetRenderTexture()->GetTexture()->GetDesc(&d);
  EXPECT_EQ(148u, d.Width);
  EXPECT_EQ(28u, d.Height);

  auto copy = std::dynamic_pointer_cast<TextBox>(box->Clone(nullptr, PointF(0, 40)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(L"abc", Text(copy));
  ASSERT_TRUE(copy->GetRenderTexture());
  EXPECT_NE(box->GetRenderTexture(), copy->GetRenderTexture());
  EXPECT_EQ(4, copy->GetClassLevel());
}

// --- drawing ---------------------------------------------------------------------------

struct Rgb {
  int r, g, b;
};
Rgb ColorAt(const std::vector<std::uint32_t>& pixels, int x, int y) {
  const std::uint32_t p = pixels[static_cast<std::size_t>(y) * guctest::kClientWidth + x];
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF)};
}
bool Near(Rgb c, int r, int g, int b) {
  return std::abs(c.r - r) <= 1 && std::abs(c.g - g) <= 1 && std::abs(c.b - b) <= 1;
}
// Pixels of the box's content of one colour class.
int Count(const std::vector<std::uint32_t>& pixels, int l, int t, int r, int b, bool dark) {
  int n = 0;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      const Rgb c = ColorAt(pixels, x, y);
      if (dark ? (c.r < 64 && c.g < 64 && c.b < 64) : (c.r > 192 && c.g > 192 && c.b > 192)) ++n;
    }
  return n;
}

TEST_F(TextBoxTest, FrameRowsAndTextFollowTheState) {
  auto box = MakeBox(L"MMMM", 120, PointF(40, 40));
  // Unfocused, not hovered: black frame, white background, black text.
  auto pixels = Paint();
  EXPECT_TRUE(Near(ColorAt(pixels, 41, 50), 0, 0, 0));
  EXPECT_TRUE(Near(ColorAt(pixels, 150, 50), 255, 255, 255));
  EXPECT_GT(Count(pixels, 44, 44, 80, 58, true), 10);

  // Focused: the Active frame row (red).
  Component::SetFocus(box);
  pixels = Paint();
  EXPECT_TRUE(Near(ColorAt(pixels, 41, 50), 255, 0, 0));

  // Disabled: grey frame and grey text.
  Component::SetFocus(nullptr);
  box->SetEnable(false);
  pixels = Paint();
  EXPECT_TRUE(Near(ColorAt(pixels, 41, 50), 128, 128, 128));
  EXPECT_EQ(0, Count(pixels, 44, 44, 80, 58, true));
  int grey = 0;
  for (int x = 44; x < 80; ++x)
    for (int y = 44; y < 58; ++y) {
      const Rgb c = ColorAt(pixels, x, y);
      if (c.r == c.g && c.g == c.b && c.r > 100 && c.r < 200) ++grey;
    }
  EXPECT_GT(grey, 10);
}

TEST_F(TextBoxTest, SelectionIsDrawnInvertedAndTheCaretOnlyWhenFocused) {
  auto box = MakeBox(L"MMMM  ", 120, PointF(40, 40));
  Component::SetFocus(box);
  box->SetSelection(0, -1);
  box->Redraw();
  auto pixels = Paint();
  const PointF origin = box->GetTextOrigin();
  const int left = 40 + static_cast<int>(origin.x), right = left + State().caretX;
  const int top = 40 + static_cast<int>(origin.y) + 1, bottom = 40 + static_cast<int>(origin.y) + State().caretBottom;
  ASSERT_GT(right - left, 10);
  // The selection is a dark band with light letters in it.
  const int area = (right - left) * (bottom - top);
  EXPECT_GT(Count(pixels, left, top, right, bottom, true), area / 2);
  EXPECT_GT(Count(pixels, left, top, right, bottom, false), 10);

  // Collapsed at the end (after the blanks): a caret column; the blink
  // hides it; a box without the focus never shows it.
  box->SetSelection(-1, 0);
  box->Redraw();
  pixels = Paint();
  const int caret = left + State().caretX;
  EXPECT_TRUE(Near(ColorAt(pixels, caret, top + 3), 0, 0, 0));
  box->OnTimer(GucMessage::TimerCaret);
  pixels = Paint();
  EXPECT_TRUE(Near(ColorAt(pixels, caret, top + 3), 255, 255, 255));
  box->OnTimer(GucMessage::TimerCaret);
  Component::SetFocus(nullptr);
  pixels = Paint();
  EXPECT_TRUE(Near(ColorAt(pixels, caret, top + 3), 255, 255, 255));
}

TEST_F(TextBoxTest, InsideAWindowTheBoxRendersIntoTheWindowsContent) {
  auto window = Factory<VTR::GUC::Window>::Create(Level0(), PointF(30, 30), PointF(200, 120));
  ASSERT_TRUE(window);
  auto box = Factory<TextBox>::Create(window->GetContentTarget(), PointF(10, 10), PointF(150, 20), Str(L"MMMM"));
  ASSERT_TRUE(box);
  ClickBox(box, 100, 10);
  ASSERT_EQ(box, Component::GetFocus());
  Type(L"WW");
  EXPECT_EQ(L"MMMMWW", Text(box));
  auto pixels = Paint();
  const PointF origin = ToFrame(box, box->GetTextOrigin().x, box->GetTextOrigin().y);
  const int l = static_cast<int>(origin.x), t = static_cast<int>(origin.y);
  EXPECT_GT(Count(pixels, l, t, l + State().caretX, t + 12, true), 8);
  // The caret sits right of the last W, inside the box.
  const PointF caret = ToFrame(box, box->GetTextOrigin().x + static_cast<float>(State().caretX), 0);
  EXPECT_GT(caret.x, origin.x + 30);
  EXPECT_LT(caret.x, ToFrame(box, 150, 0).x);
}

// --- text input through the layer ----------------------------------------------------

std::uint32_t SdlWindowId() {
  std::uint32_t last = 0;
  // Every frame of the program so far took an id: far more than a few.
  for (std::uint32_t id = 1; id < 4096; ++id)
    if (SDL_GetWindowFromID(id) != nullptr) last = id;
  return last;
}

TEST_F(TextBoxTest, JapaneseAndNonBmpTextFromTextInputEvents) {
  auto box = MakeBox(L"", 200);
  ClickBox(box, 10, 10);
  ASSERT_EQ(box, Component::GetFocus());
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = SdlWindowId();
  ASSERT_NE(0u, e.text.windowID);
  // 日本語 and U+1F600 in UTF-8.
  SDL_strlcpy(e.text.text, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xF0\x9F\x98\x80", sizeof e.text.text);
  ASSERT_EQ(1, SDL_PushEvent(&e));
  PumpPending();
  const std::wstring expected{L'日', L'本', L'語', kHigh, kLow};
  ASSERT_EQ(expected, Text(box));
  EXPECT_EQ(5, State().caretIndex);

  // The pair is one character for the keys, and the text stays valid.
  KeyDown(VK_LEFT);
  EXPECT_EQ(3, State().caretIndex);
  KeyDown(VK_RIGHT);
  KeyDown(VK_BACK);
  EXPECT_EQ(L"日本語", Text(box));
  std::string utf8;
  EXPECT_TRUE(VTR::Core::EncodeText(VTR::Core::TextCode::Utf8, Text(box), utf8));

  // Selected and copied, then pasted into a second box.
  box->SetSelection(1, 3);
  box->Copy();
  auto second = MakeBox(L"", 200, PointF(20, 60));
  ClickBox(second, 10, 10);
  second->Paste();
  EXPECT_EQ(L"本語", Text(second));
  Paint();
}

}  // namespace
