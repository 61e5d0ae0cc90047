// The multi-line editor in a test frame: insertion and its clamping, the
// ranges deleted over several lines, the keys and characters (surrogate
// pairs kept whole), the clipboard, the wheel, two editors sharing the edit
// record, the cached line widths, and the caret drawn at the later end of
// the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Editor.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Menu.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_State.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/guc/GucTestFrame.h"
#include "win/VTR_WIN_Utility.h"

namespace {

using VTR::Core::Factory;
using namespace VTR::GUC;
using Pos = Editor::Position;

std::wstring Lines(const Editor& e) {
  std::wstring out;
  for (int i = 0; i < e.GetLineCount(); ++i) {
    if (i != 0) out += L'|';
    out += e.GetLine(i);
  }
  return out;
}

std::string Narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

void SetClipboard(const std::wstring& text) {
  VTR::WIN::Clipboard clipboard;
  clipboard.SetData(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

std::wstring GetClipboard() {
  VTR::WIN::Clipboard clipboard;
  std::vector<std::uint8_t> bytes;
  if (clipboard.GetData(CF_UNICODETEXT, bytes) == 0) return L"<none>";
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  text.resize(std::wcslen(text.c_str()));
  return text;
}

class EditorTest : public guctest::GucFrameTest {
 protected:
  void SetUp() override {
    GucFrameTest::SetUp();
    editor_ = Factory<Editor>::Create(Level0(), PointF(10, 10), PointF(200, 120));
    ASSERT_TRUE(editor_);
  }
  void TearDown() override {
    editor_.reset();
    GucFrameTest::TearDown();
  }

  Editor::EditState& State() { return Editor::GetEditState(); }

  // The frame point just right of the caret place of a position.
  POINT FramePoint(const std::shared_ptr<Editor>& e, Pos p) {
    Editor::CursorPos q;
    const auto c = e->GetCharPosition(q, p);
    float hx = e->GetHorizontalScrollBar()->GetValue(), vy = e->GetVerticalScrollBar()->GetValue();
    PointF at(Editor::kTextInset + c.x - hx + 1, Editor::kTextInset + c.y - vy + e->GetLineHeight() / 2);
    ConvertPoints(e->GetContentContainer().get(), nullptr, &at, 1);
    return POINT{static_cast<LONG>(at.x), static_cast<LONG>(at.y)};
  }
  void Click(const std::shared_ptr<Editor>& e, Pos p) {
    const POINT f = FramePoint(e, p);
    MouseMove(f.x, f.y);
    MouseDown(f.x, f.y);
    MouseUp(f.x, f.y);
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) Char(c);
  }
  void WithKey(UINT modifier, const std::function<void()>& f) {
    KeyDown(modifier);
    f();
    KeyUp(modifier);
  }

  std::shared_ptr<Editor> editor_;
};

TEST_F(EditorTest, InsertStringSplitsAtLineFeedsAndClampsPositions) {
  EXPECT_EQ(1, editor_->GetLineCount()) << "a new editor holds one empty line";
  EXPECT_EQ(3, editor_->GetClassLevel());
  EXPECT_TRUE(editor_->IsDrawBackground() && editor_->IsDrawFrame() && editor_->IsDrawContent());
  EXPECT_EQ(editor_->GetLineHeight(), editor_->GetVerticalScrollBar()->GetStep());
  const PointF box = editor_->GetContentContainer()->GetPosition();
  EXPECT_EQ(2, box.x);
  EXPECT_EQ(2, box.y);

  const Pos end = editor_->InsertString(VTR::Core::String(L"abc\ndef"));
  EXPECT_EQ(L"abc|def", Lines(*editor_));
  EXPECT_EQ((Pos{3, 1}), end);
  EXPECT_EQ((Pos{3, 1}), State().caret);
  EXPECT_EQ((Pos{3, 1}), State().anchor);

  struct Case {
    Pos at;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {{99, 0}, L"abcX|def"},     // past the end of a line: its end
      {{1, 99}, L"abcX|dXef"},    // past the last line: into the last line
      {{-5, -5}, L"XabcX|dXef"},  // negative: the start
  };
  for (const Case& c : cases) {
    editor_->InsertString(VTR::Core::String(L"X"), c.at);
    EXPECT_EQ(std::wstring(c.expected), Lines(*editor_)) << c.at.column << "," << c.at.line;
  }
  EXPECT_EQ((Pos{5, 0}), editor_->ClampPosition(Pos{50, -3}));

  // Carriage returns stay as characters; an empty text leaves the caret.
  editor_->InsertString(VTR::Core::String(L"a\r\nb"), Pos{0, 1});
  EXPECT_EQ(L"XabcX|a\r|bdXef", Lines(*editor_));
  EXPECT_EQ((Pos{1, 2}), State().caret);
  editor_->InsertString(VTR::Core::String(L""), Pos{0, 0});
  EXPECT_EQ((Pos{1, 2}), State().caret);
}

TEST_F(EditorTest, SurrogatePairsStayWhole) {
  const wchar_t hi = 0xD842, lo = 0xDFB7;  // U+20BB7
  // Typed as two WM_CHARs: one pair, no NUL, the column 2 further on.
  editor_->InsertString(VTR::Core::String(L"ab"));
  editor_->InsertChar(hi, Pos{1, 0});
  editor_->InsertChar(lo);
  EXPECT_EQ((std::wstring{L'a', hi, lo, L'b'}), std::wstring(editor_->GetLine(0)));
  EXPECT_EQ((Pos{3, 0}), State().caret);

  // One InsertText of a whole pair inserts both units.
  const wchar_t pair[2] = {hi, lo};
  EXPECT_EQ((Pos{2, 0}), editor_->InsertText(std::wstring_view(pair, 2), Pos{0, 0}));
  EXPECT_EQ(6u, editor_->GetLine(0).size());
  // A pair in a string: the column ends 2 further on.
  EXPECT_EQ((Pos{2, 0}), editor_->InsertString(std::wstring_view(pair, 2), Pos{0, 0}));
  EXPECT_EQ(8u, editor_->GetLine(0).size());
  editor_->SetCaret(Pos{0, 0}, Pos{0, 0});
  editor_->InsertString(VTR::Core::String(L"\n"));
  // Line 1: P P a P b (P a pair); the caret at its start.
  Component::SetFocus(editor_);
  struct Step {
    UINT key;
    int column;
  };
  const Step steps[] = {{VK_RIGHT, 2}, {VK_RIGHT, 4}, {VK_RIGHT, 5}, {VK_RIGHT, 7},
                        {VK_LEFT, 5},  {VK_LEFT, 4},  {VK_LEFT, 2},  {VK_LEFT, 0}};
  for (const Step& s : steps) {
    KeyDown(s.key);
    EXPECT_EQ((Pos{s.column, 1}), State().caret) << "key " << s.key;
  }
  KeyDown(VK_DELETE);
  EXPECT_EQ(6u, editor_->GetLine(1).size()) << "Delete takes the whole pair";
  KeyDown(VK_END);
  KeyDown(VK_BACK);
  EXPECT_EQ(5u, editor_->GetLine(1).size());
  KeyDown(VK_BACK);
  EXPECT_EQ(3u, editor_->GetLine(1).size()) << "Back takes the whole pair";
  EXPECT_EQ((std::wstring{hi, lo, L'a'}), std::wstring(editor_->GetLine(1)));
}

TEST_F(EditorTest, TypedCharactersThroughTheFrame) {
  Click(editor_, Pos{0, 0});
  ASSERT_EQ(editor_, Component::GetFocus());
  Type(L"ab");
  Char(13);  // Enter splits
  Type(L"c");
  const wchar_t refused[] = {0, 8, 9, 10, 12, 27, 1, 31, 0x7F};
  for (wchar_t c : refused) Char(c);
  EXPECT_EQ(L"ab|c", Lines(*editor_)) << "control units insert nothing";
  Char(0xD83D);  // U+1F600 as two units
  Char(0xDE00);
  EXPECT_EQ((std::wstring{L'c', 0xD83D, 0xDE00}), std::wstring(editor_->GetLine(1)));
  EXPECT_EQ((Pos{3, 1}), State().caret);

  // Enter in the middle, then Back at a line start joins the lines again.
  editor_->SetCaret(Pos{1, 0}, Pos{1, 0});
  Char(13);
  EXPECT_EQ(L"a|b|c\xD83D\xDE00", Lines(*editor_));
  KeyDown(VK_BACK);
  EXPECT_EQ(L"ab|c\xD83D\xDE00", Lines(*editor_));
  EXPECT_EQ((Pos{1, 0}), State().caret);
}

TEST_F(EditorTest, DeleteRangeOverSeveralLines) {
  struct Case {
    Pos a, b;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {{1, 0}, {3, 0}, L"0c|1abc|2abc|3abc|4abc|5abc"},    // one line
      {{4, 0}, {0, 1}, L"0abc1abc|2abc|3abc|4abc|5abc"},   // the line end
      {{2, 0}, {1, 1}, L"0aabc|2abc|3abc|4abc|5abc"},      // adjacent lines
      {{2, 0}, {1, 2}, L"0aabc|3abc|4abc|5abc"},           // over 3 lines
      {{1, 5}, {2, 4}, L"0abc|1abc|2abc|3abc|4aabc"},      // reversed, adjacent lines
      {{3, 5}, {0, 0}, L"c"},                              // reversed, over all 6
      {{2, 1}, {3, 5}, L"0abc|1ac"},                       // over 5 lines
      {{2, 2}, {2, 2}, L"0abc|1abc|2abc|3abc|4abc|5abc"},  // empty
  };
  for (const Case& c : cases) {
    editor_->SetCaret(Pos{0, 0}, Pos{0, 0});
    Pos all0{0, 0}, all1{99, 99};
    editor_->DeleteRange(all0, all1);
    editor_->InsertString(VTR::Core::String(L"0abc\n1abc\n2abc\n3abc\n4abc\n5abc"), Pos{0, 0});
    Pos a = c.a, b = c.b;
    editor_->DeleteRange(a, b);
    EXPECT_EQ(std::wstring(c.expected), Lines(*editor_)) << Narrow(c.expected);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::min(c.a, c.b), a);
  }
}

// A capped log drops its oldest lines from the top, one range at a time:
// each removal moves the front of the line store, which must not leave the
// edited line behind (the sanitizer build sees a stale one).
TEST_F(EditorTest, DroppingTheFirstLinesAgainAndAgain) {
  std::wstring text;
  for (int i = 0; i < 100; ++i) text += L"line " + std::to_wstring(i) + L"\n";
  editor_->InsertString(VTR::Core::String(text.c_str()), Pos{0, 0});
  for (int i = 0; i < 60; ++i) {
    Pos from{0, 0}, to{0, 1};
    editor_->DeleteRange(from, to);
  }
  EXPECT_EQ(editor_->GetLine(0), L"line 60");
  EXPECT_EQ(editor_->GetLineCount(), 41);
}

TEST_F(EditorTest, KeysMoveTheCaretAndShiftKeepsTheAnchor) {
  editor_->InsertString(VTR::Core::String(L"abcd\nef\nghijk"), Pos{0, 0});
  Component::SetFocus(editor_);
  struct Case {
    Pos from;
    UINT key;
    bool ctrl;
    Pos to;
  };
  const Case cases[] = {
      {{0, 1}, VK_LEFT, false, {4, 0}},  {{0, 1}, VK_LEFT, true, {4, 0}},   {{2, 2}, VK_LEFT, true, {0, 2}},
      {{0, 0}, VK_LEFT, false, {0, 0}},  {{2, 1}, VK_RIGHT, false, {0, 2}}, {{1, 2}, VK_RIGHT, true, {5, 2}},
      {{5, 2}, VK_RIGHT, false, {5, 2}}, {{2, 0}, VK_HOME, false, {0, 0}},  {{2, 0}, VK_END, false, {4, 0}},
      {{3, 0}, VK_DOWN, false, {2, 1}},  {{1, 1}, VK_DOWN, false, {1, 2}},  {{4, 2}, VK_UP, false, {2, 1}},
      {{2, 0}, VK_UP, false, {2, 0}},    {{2, 2}, VK_DOWN, false, {2, 2}},
  };
  for (const Case& c : cases) {
    editor_->SetCaret(c.from, Pos{1, 1});
    if (c.ctrl) KeyDown(VK_CONTROL);
    KeyDown(c.key);
    if (c.ctrl) KeyUp(VK_CONTROL);
    EXPECT_EQ(c.to, State().caret) << "key " << c.key << " from " << c.from.column << "," << c.from.line;
    const bool moved = c.key != VK_UP && c.key != VK_DOWN ? true : !(c.from == c.to);
    if (moved) {
      EXPECT_EQ(c.to, State().anchor) << "without Shift the anchor follows";
    }
  }
  editor_->SetCaret(Pos{1, 0}, Pos{1, 0});
  WithKey(VK_SHIFT, [&] {
    KeyDown(VK_RIGHT);
    KeyDown(VK_DOWN);
  });
  EXPECT_EQ((Pos{1, 0}), State().anchor);
  EXPECT_EQ((Pos{2, 1}), State().caret);

  // Back at (0, 2) joins line 2 to line 1; Delete at the very end does nothing.
  editor_->SetCaret(Pos{0, 2}, Pos{0, 2});
  KeyDown(VK_BACK);
  EXPECT_EQ(L"abcd|efghijk", Lines(*editor_));
  EXPECT_EQ((Pos{2, 1}), State().caret);
  editor_->SetCaret(Pos{7, 1}, Pos{7, 1});
  KeyDown(VK_DELETE);
  EXPECT_EQ(L"abcd|efghijk", Lines(*editor_));
  // A typed character replaces a selection over lines.
  editor_->SetCaret(Pos{2, 0}, Pos{3, 1});
  Char(L'Z');
  EXPECT_EQ(L"abZhijk", Lines(*editor_));
  EXPECT_EQ((Pos{3, 0}), State().caret);
}

TEST_F(EditorTest, ClipboardCommandsAndControlKeys) {
  editor_->InsertString(VTR::Core::String(L"line0\nline1\nline2"), Pos{0, 0});
  Component::SetFocus(editor_);

  editor_->SetCaret(Pos{0, 2}, Pos{2, 0});
  editor_->Copy();
  EXPECT_EQ(L"ne0\nline1\n", GetClipboard()) << "a selection ending at column 0 ends with the line break";
  editor_->SetCaret(Pos{1, 1}, Pos{4, 1});
  editor_->Copy();
  EXPECT_EQ(L"ine", GetClipboard());

  // Paste keeps the selection and the carriage returns.
  SetClipboard(L"A\r\nB\r\nC");
  editor_->SetCaret(Pos{5, 2}, Pos{0, 2});
  editor_->Paste();
  EXPECT_EQ(L"line0|line1|line2A\r|B\r|C", Lines(*editor_));
  EXPECT_EQ((Pos{1, 4}), State().caret);

  // Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V as characters; Ctrl+Z nothing.
  WithKey(VK_CONTROL, [&] {
    Char(1);
    Char(3);
  });
  EXPECT_EQ((Pos{0, 0}), State().anchor);
  EXPECT_EQ((Pos{1, 4}), State().caret);
  EXPECT_EQ(L"line0\nline1\nline2A\r\nB\r\nC", GetClipboard());
  editor_->SetCaret(Pos{0, 1}, Pos{0, 0});
  WithKey(VK_CONTROL, [&] { Char(24); });
  EXPECT_EQ(L"line0\n", GetClipboard());
  EXPECT_EQ(L"line1|line2A\r|B\r|C", Lines(*editor_));
  editor_->SetCaret(Pos{5, 0}, Pos{5, 0});
  WithKey(VK_CONTROL, [&] {
    Char(22);
    Char(26);
    Char(L'a');
  });
  EXPECT_EQ(L"line1line0||line2A\r|B\r|C", Lines(*editor_));

  // The edit menu's commands arrive as WM_COMMAND.
  editor_->SetCaret(Pos{0, 0}, Pos{4, 0});
  editor_->NotifyMessage(editor_, WM_COMMAND, GucMessage::EditCut, 0);
  EXPECT_EQ(L"line", GetClipboard());
  editor_->NotifyMessage(editor_, WM_COMMAND, GucMessage::EditDelete, 0);
  EXPECT_EQ(L"line0||line2A\r|B\r|C", Lines(*editor_)) << "with nothing selected, Delete takes one character";
  editor_->NotifyMessage(editor_, WM_COMMAND, GucMessage::EditPaste, 0);
  EXPECT_EQ(L"lineline0||line2A\r|B\r|C", Lines(*editor_));
  editor_->NotifyMessage(editor_, WM_COMMAND, GucMessage::EditCopy, 0);
  const std::wstring empty = GetClipboard();
  EXPECT_TRUE(empty.empty() || empty == L"<none>") << "nothing selected copies an empty text";

  // A clipboard that cannot be opened changes nothing and ends nothing.
  pel::SetClipboardOpenFailure(true);
  editor_->SetCaret(Pos{0, 0}, Pos{4, 0});
  editor_->Cut();
  editor_->Paste();
  pel::SetClipboardOpenFailure(false);
  EXPECT_EQ(L"lineline0||line2A\r|B\r|C", Lines(*editor_)) << "a Cut that could not copy deletes nothing";
}

TEST_F(EditorTest, WheelScrollsFourLinesPerNotch) {
  std::wstring text;
  for (int i = 0; i < 60; ++i) text += L"line " + std::to_wstring(i) + L"\n";
  editor_->InsertString(std::wstring_view(text), Pos{0, 0});
  editor_->SetCaret(Pos{0, 0}, Pos{0, 0});
  editor_->ScrollToCaret();
  auto bar = editor_->GetVerticalScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  const float lh = static_cast<float>(editor_->GetLineHeight());
  const POINT inside = FramePoint(editor_, Pos{0, 2});
  MouseMove(inside.x, inside.y);
  Wheel(-120);
  EXPECT_EQ(4 * lh, bar->GetValue());
  Wheel(-240);
  EXPECT_EQ(12 * lh, bar->GetValue());
  Wheel(120);
  EXPECT_EQ(8 * lh, bar->GetValue());
  Wheel(120 * 10);
  EXPECT_EQ(0, bar->GetValue()) << "the value stays within the range";
  Wheel(-120 * 100);
  EXPECT_EQ(bar->GetMax() - bar->GetPage(), bar->GetValue());
}

TEST_F(EditorTest, TypingKeepsTheCaretInView) {
  Click(editor_, Pos{0, 0});
  auto bar = editor_->GetVerticalScrollBar();
  const float boxHeight = editor_->GetContentContainer()->GetSize().y;
  for (int i = 0; i < 30; ++i) {
    Type(L"x");
    Char(13);
    Editor::CursorPos q;
    const auto c = editor_->GetCharPosition(q, State().caret);
    const float top = Editor::kTextInset + c.y - bar->GetValue();
    ASSERT_GE(top, 0) << "line " << i;
    ASSERT_LE(top + editor_->GetLineHeight(), editor_->GetContentContainer()->GetSize().y) << "line " << i;
  }
  EXPECT_GT(bar->GetValue(), 0);
  EXPECT_LT(boxHeight, 30 * editor_->GetLineHeight());
  // Up at the top scrolls back.
  for (int i = 0; i < 30; ++i) KeyDown(VK_UP);
  EXPECT_EQ(0, bar->GetValue());
}

TEST_F(EditorTest, CachedWidthsFollowEveryChange) {
  auto font = editor_->GetFont();
  ASSERT_TRUE(font);
  auto fresh = [&] {
    int widest = 0;
    for (int i = 0; i < editor_->GetLineCount(); ++i) {
      std::wstring line(editor_->GetLine(i));
      widest = std::max<int>(widest, font->MeasureLine(line.c_str(), 0, nullptr).first);
    }
    return widest;
  };
  editor_->InsertString(VTR::Core::String(L"short\na much longer line\nmid"), Pos{0, 0});
  EXPECT_EQ(fresh(), editor_->MeasureContent().x);
  EXPECT_EQ(3 * editor_->GetLineHeight(), editor_->MeasureContent().y);
  Pos a{1, 1}, b{20, 1};
  editor_->DeleteRange(a, b);  // the longest line shrinks
  EXPECT_EQ(fresh(), editor_->MeasureContent().x);
  editor_->SplitLine(Pos{2, 2});
  editor_->InsertChar(L'W', Pos{0, 0});
  EXPECT_EQ(fresh(), editor_->MeasureContent().x);
  Pos c{0, 0}, d{2, 3};
  editor_->DeleteRange(c, d);
  EXPECT_EQ(fresh(), editor_->MeasureContent().x);
  EXPECT_EQ(editor_->GetLineCount() * editor_->GetLineHeight(), editor_->MeasureContent().y);
}

TEST_F(EditorTest, InsertStringWritesAtTheLastClick) {
  editor_->InsertString(VTR::Core::String(L"first\nsecond"));
  Click(editor_, Pos{3, 1});
  EXPECT_EQ((Pos{3, 1}), State().caret);
  EXPECT_EQ((Pos{3, 1}), State().anchor);
  editor_->InsertString(VTR::Core::String(L"++"));
  EXPECT_EQ(L"first|sec++ond", Lines(*editor_));
}

TEST_F(EditorTest, APlainClickSelectsNothingWhereverItLands) {
  editor_->InsertString(VTR::Core::String(L"abcdef\n日本語"), Pos{0, 0});
  // Press and release at one point, pixel by pixel across both lines: the
  // press and the release locate alike, so the click never selects.
  for (int line = 0; line < 2; ++line) {
    const POINT start = FramePoint(editor_, Pos{0, line});
    for (int dx = -2; dx < 40; ++dx) {
      const int x = start.x - 1 + dx, y = start.y;
      MouseMove(x, y);
      MouseDown(x, y);
      MouseUp(x, y);
      ASSERT_EQ(State().anchor, State().caret) << "line " << line << " x " << dx;
    }
  }
}

TEST_F(EditorTest, AnAppendingEditorLeavesTheOtherEditorsCaret) {
  auto log = Factory<Editor>::Create(Level0(), PointF(10, 140), PointF(200, 90));
  log->InsertString(VTR::Core::String(L"engine 1\n"));
  editor_->InsertString(VTR::Core::String(L"my notes\nmore"), Pos{0, 0});
  Click(editor_, Pos{2, 1});
  Type(L"ab");
  // The log appends at its own caret (its end), not at the one just clicked.
  log->InsertString(VTR::Core::String(L"engine 2\n"));
  EXPECT_EQ(L"engine 1|engine 2|", Lines(*log));
  Type(L"c");
  EXPECT_EQ(L"my notes|moabcre", Lines(*editor_));
  EXPECT_EQ((Pos{5, 1}), State().caret);
}

TEST_F(EditorTest, DragSelectsAndTheCaretIsDrawnAtTheLaterEnd) {
  // Spaces: no glyph pixels where the caret and the span are checked.
  editor_->InsertString(VTR::Core::String(L"a          b\nijklmnop"), Pos{0, 0});
  // Press at column 6, drag back to column 2: the anchor is the later end.
  const POINT from = FramePoint(editor_, Pos{6, 0});
  const POINT to = FramePoint(editor_, Pos{2, 0});
  MouseMove(from.x, from.y);
  MouseDown(from.x, from.y);
  MouseMove(to.x, to.y);
  MouseUp(to.x, to.y);
  EXPECT_EQ((Pos{6, 0}), State().anchor);
  EXPECT_EQ((Pos{2, 0}), State().caret);
  ASSERT_EQ(editor_, Component::GetFocus());
  State().blink = 1;
  editor_->Redraw();
  const auto pixels = Paint();
  Editor::CursorPos q;
  const auto c2 = editor_->GetCharPosition(q, Pos{2, 0});
  const auto c6 = editor_->GetCharPosition(q, Pos{6, 0});
  PointF p2(Editor::kTextInset + c2.x, Editor::kTextInset + 1), p6(Editor::kTextInset + c6.x, Editor::kTextInset + 1);
  ConvertPoints(editor_->GetContentContainer().get(), nullptr, &p2, 1);
  ConvertPoints(editor_->GetContentContainer().get(), nullptr, &p6, 1);
  auto dark = [&](float x, float y) {
    const std::uint32_t p = At(pixels, static_cast<int>(x), static_cast<int>(y));
    return (p & 0xFF) < 64 && ((p >> 8) & 0xFF) < 64 && ((p >> 16) & 0xFF) < 64;
  };
  // The bar at column 6 (the anchor), one pixel right of the filled span;
  // nothing left of the span at column 2.
  for (int dy = 0; dy < editor_->GetLineHeight(); ++dy) {
    EXPECT_TRUE(dark(p6.x, p6.y - 1 + dy)) << "caret row " << dy;
    EXPECT_TRUE(dark(p2.x, p2.y - 1 + dy)) << "selection row " << dy;
  }
  EXPECT_FALSE(dark(p6.x + 1, p6.y + 2));
  EXPECT_FALSE(dark(p2.x - 1, p2.y + 2));

  // A hidden caret leaves column 6 light.
  State().blink = -1;
  editor_->Redraw();
  const auto hidden = Paint();
  EXPECT_FALSE((At(hidden, static_cast<int>(p6.x), static_cast<int>(p6.y + 2)) & 0xFF) < 64);
}

TEST_F(EditorTest, TheCompositionWindowFollowsTheCaret) {
  editor_->InsertString(VTR::Core::String(L"abc\ndefgh"), Pos{0, 0});
  Click(editor_, Pos{1, 1});
  Type(L"xy");
  ASSERT_EQ((Pos{3, 1}), State().caret);
  HWND window = nullptr;
  RECT r{};
  ASSERT_TRUE(pel::LastCompositionRect(&window, &r));
  EXPECT_EQ(Hwnd(), window);
  Editor::CursorPos q;
  const auto c = editor_->GetCharPosition(q, Pos{3, 1});
  PointF at(Editor::kTextInset + c.x, Editor::kTextInset + c.y);
  ConvertPoints(editor_->GetContentContainer().get(), nullptr, &at, 1);
  EXPECT_EQ(static_cast<LONG>(at.x), r.left);
  EXPECT_EQ(static_cast<LONG>(at.y), r.top);
}

TEST_F(EditorTest, OnlyTheFocusedEditorPlacesTheCompositionWindow) {
  // A second editor fed like the engine log, below the one typed into.
  auto log = Factory<Editor>::Create(Level0(), PointF(10, 140), PointF(200, 90));
  ASSERT_TRUE(log);
  Click(editor_, Pos{0, 0});
  Type(L"ab");
  HWND window = nullptr;
  RECT typed{};
  ASSERT_TRUE(pel::LastCompositionRect(&window, &typed));
  for (int i = 0; i < 30; ++i) {
    const Pos end = log->InsertString(std::wstring_view(L"info depth 1 score cp 0\n"), Pos{0, log->GetLineCount()});
    log->SetCaret(end, end);
    log->ScrollToCaret();
  }
  ASSERT_GT(log->GetVerticalScrollBar()->GetValue(), 0) << "the log scrolled";
  RECT now{};
  ASSERT_TRUE(pel::LastCompositionRect(&window, &now));
  EXPECT_EQ(typed.left, now.left);
  EXPECT_EQ(typed.top, now.top) << "the typing editor keeps the input method";
  // Clicked (on a line in sight), the log takes it.
  Click(log, Pos{0, log->GetLineCount() - 2});
  ASSERT_TRUE(pel::LastCompositionRect(&window, &now));
  EXPECT_GE(now.top, 140);
}

TEST_F(EditorTest, TheEditMenuOpensOnARightReleaseAndCopies) {
  editor_->InsertString(VTR::Core::String(L"copy me\nnot me"), Pos{0, 0});
  SetClipboard(L"before");
  Click(editor_, Pos{0, 0});
  editor_->SetCaret(Pos{4, 0}, Pos{0, 0});
  const POINT at = FramePoint(editor_, Pos{2, 1});
  MouseMove(at.x, at.y);
  MouseDown(at.x, at.y, 2);
  MouseUp(at.x, at.y, 2);
  EXPECT_EQ(L"copy me|not me", Lines(*editor_)) << "a right click leaves the text";
  const auto overlay = editor_->GetMasterLayer()->GetOverlay();
  std::shared_ptr<ActiveMenu> menu;
  for (auto c = overlay->GetFirstChild(); c; c = c->GetNext())
    if (auto m = std::dynamic_pointer_cast<ActiveMenu>(c)) menu = m;
  ASSERT_TRUE(menu) << "no edit menu in the overlay";
  const auto copy = menu->FindById(GucMessage::EditCopy);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy, menu->FindByText(VTR::Core::String(L"コピー")));
  PumpFor(50);
  PointF centre(copy->GetSize().x / 2, copy->GetSize().y / 2);
  ConvertPoints(copy.get(), nullptr, &centre, 1);
  const int x = static_cast<int>(centre.x), y = static_cast<int>(centre.y);
  MouseMove(x, y);
  MouseDown(x, y);
  MouseUp(x, y);
  EXPECT_EQ(L"copy", GetClipboard());
}

TEST_F(EditorTest, CloneCopiesTheLines) {
  editor_->InsertString(VTR::Core::String(L"one\ntwo"), Pos{0, 0});
  auto copy = std::dynamic_pointer_cast<Editor>(editor_->Clone(nullptr, PointF(5, 5)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(L"one|two", Lines(*copy));
  copy->InsertString(VTR::Core::String(L"!"), Pos{0, 0});
  EXPECT_EQ(L"one|two", Lines(*editor_)) << "each editor owns its lines";
  EXPECT_EQ(L"!one|two", Lines(*copy));
  EXPECT_NE(editor_->GetContentContainer(), copy->GetContentContainer());
}

}  // namespace

// After each change the content box brings its kept picture up to date
// (rows copied, the rest drawn again); the frame must then show exactly what
// a whole redraw of the same state shows. The text draws show which way the
// box went: a partial update draws fewer glyph quads.
TEST_F(EditorTest, PartialRedrawsShowWhatAWholeRedrawShows) {
  std::wstring text;
  // Descenders, accents and kana: glyphs that may reach past the line box.
  for (int i = 0; i < 30; ++i) text += L"gjpqy ÅÉ 探索 line " + std::to_wstring(i) + L"\n";
  editor_->InsertString(std::wstring_view(text));
  Component::SetFocus(editor_);
  ASSERT_EQ(editor_, Component::GetFocus());
  State().blink = 2;
  editor_->ScrollToCaret();
  editor_->Redraw();
  Paint();
  const auto box = editor_->GetContentContainer();
  // The largest text draw of one paint, in indices.
  auto paintCountingText = [&](std::vector<std::uint32_t>& pixels) {
    pel::D3DRecordDraws(true);
    pixels = Paint();
    UINT most = 0;
    for (const auto& d : pel::D3DRecordedDraws()) most = std::max(most, d.count);
    pel::D3DRecordDraws(false);
    return most;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool partial;  // expected to keep rows
  };
  const std::vector<Step> steps = {
      {"an engine line appended", [&] { editor_->InsertString(std::wstring_view(L"info depth 1 pv 7g7f gjpq\n")); },
       true},
      {"another, with kana", [&] { editor_->InsertString(std::wstring_view(L"探索 depth 2 ÅÉgy\n")); }, true},
      {"text added to the last line", [&] { editor_->InsertString(std::wstring_view(L"bestmove 7g7f")); }, true},
      {"the caret hidden", [&] { State().blink = -2; }, true},
      {"the caret shown on a line above",
       [&] {
         State().blink = 2;
         editor_->SetCaret(Pos{3, editor_->GetLineCount() - 4}, Pos{3, editor_->GetLineCount() - 4});
       },
       true},
      {"a character typed there", [&] { Char(L'Z'); }, true},
      {"a middle line deleted: the view at the bottom moves up",
       [&] {
         Pos a{0, editor_->GetLineCount() - 6}, b{0, editor_->GetLineCount() - 5};
         editor_->DeleteRange(a, b);
       },
       false},
      {"the view moved down a notch",
       [&] { editor_->GetVerticalScrollBar()->SetValue(editor_->GetVerticalScrollBar()->GetValue() + 3, false); },
       true},
      {"the view moved up", [&] { editor_->GetVerticalScrollBar()->SetValue(0, false); }, false},
      {"a selection",
       [&] {
         editor_->SetCaret(Pos{1, 1}, Pos{4, 2});
       },
       false},
      {"lines appended after the selection ended",
       [&] {
         editor_->SetCaret(Pos{0, editor_->GetLineCount() - 1}, Pos{0, editor_->GetLineCount() - 1});
         editor_->InsertString(std::wstring_view(L"info a\ninfo b\n"));
       },
       false},
      {"and one more", [&] { editor_->InsertString(std::wstring_view(L"info c\n")); }, true},
  };
  for (const Step& step : steps) {
    step.change();
    if (step.what != std::string("the view moved up") && step.what != std::string("the view moved down a notch"))
      editor_->ScrollToCaret();
    editor_->Redraw();
    std::vector<std::uint32_t> updated, whole;
    const UINT updatedText = paintCountingText(updated);
    // The same state drawn whole: a texture made again holds no picture.
    ASSERT_TRUE(box->ResizeTexture(box->GetSize().x, box->GetSize().y));
    box->Redraw();
    const UINT wholeText = paintCountingText(whole);
    ASSERT_EQ(whole.size(), updated.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) differ += whole[i] != updated[i];
    EXPECT_EQ(0u, differ) << step.what;
    if (step.partial) {
      EXPECT_LT(updatedText, wholeText) << step.what << ": rows kept";
    } else {
      EXPECT_EQ(updatedText, wholeText) << step.what << ": drawn whole";
    }
  }
}
