// Damage: after each change the frame draws only what changed, over the
// picture it kept, and the result equals a whole repaint pixel for pixel.
// The scene: a menu bar with an entry that can be disabled, a "clock"
// window with a text box, a "board" window of hover-tinted squares inside
// its scrolled content, and a small window that is dragged over the board.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Menu.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_TextBox.h"
#include "guc/VTR_GUC_Window.h"
#include "tests/guc/GucTestFrame.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts what it holds (its header is not
// always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace guctest {
namespace {

using VTR::Core::Factory;
using VTR::GUC::ActiveMenu;
using VTR::GUC::Component;
using VTR::GUC::Label;
using VTR::GUC::PointF;
using VTR::GUC::RectF;
using VTR::GUC::TextBox;
using VTR::GUC::Window;

VTR::Core::String Str(const wchar_t* s) { return VTR::Core::String(s); }

// Bytes the program holds from the heap now.
std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;  // small blocks and mapped ones
#endif
}

class DamageTest : public GucFrameTest {
 protected:
  void SetUp() override {
    GucFrameTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    bar_ = Factory<ActiveMenu>::Create(Level0(), RectF(0, 0, 320, 20), Str(L""), 100,
                                       ActiveMenu::StyleBar | ActiveMenu::StyleHorizontal, 0);
    file_ = bar_->AddItem(L"File", 1);
    open_ = file_->AddItem(L"Open", 101);
    file_->AddItem(L"Save", 102);
    halt_ = bar_->AddItem(L"Halt", kHaltId);
    bar_->Layout();

    clock_ = Factory<Window>::Create(Level0(), PointF(4, 26), PointF(140, 90));
    clock_->SetTitle(Str(L"Clock"));
    time_ = Factory<Label>::Create(clock_->GetContentTarget(), PointF(4, 4), PointF(80, 18), Str(L"00:00"));
    text_ = Factory<TextBox>::Create(clock_->GetContentTarget(), PointF(4, 30), PointF(120, 20), Str(L"ab"));

    board_ = Factory<Window>::Create(Level0(), PointF(150, 26), PointF(160, 180));
    board_->SetTitle(Str(L"Board"));
    for (int i = 0; i < 16; ++i) {
      auto square = Factory<Label>::Create(board_->GetContentTarget(), PointF(4.0f + (i % 4) * 36, 4.0f + (i / 4) * 36),
                                           PointF(34, 34), Str(i % 3 == 0 ? L"歩" : L""), 0x11, Str(L""));
      square->SetDrawBackground(true);
      square->SetDrawFrame(true);
      squares_.push_back(square);
    }
    // Larger than the view: the board's content scrolls.
    board_->SetContentSize(PointF(160, 200));

    note_ = Factory<Window>::Create(Level0(), PointF(10, 150), PointF(100, 60));
    note_->SetTitle(Str(L"Note"));
    Paint();  // the first frame is drawn whole
  }
  void TearDown() override {
    squares_.clear();
    bar_.reset();
    file_.reset();
    open_.reset();
    halt_.reset();
    clock_.reset();
    board_.reset();
    note_.reset();
    time_.reset();
    text_.reset();
    GucFrameTest::TearDown();
  }

  static PointF Centre(const std::shared_ptr<Component>& c) {
    PointF p[1] = {c->GetSize() * 0.5f};
    VTR::GUC::ConvertPoints(c.get(), nullptr, p, 1);
    return p[0];
  }
  void Hover(const std::shared_ptr<Component>& c) {
    const PointF p = Centre(c);
    MouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  void ClickOn(const std::shared_ptr<Component>& c) {
    const PointF p = Centre(c);
    Click(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // The frame drawn as it draws itself after a change, then drawn whole;
  // the two pictures must be equal. As in the program, the frame draws
  // only when a paint was asked for; else the window keeps its picture.
  // expectPartial: the first paint must have drawn only part of the frame.
  void ExpectPartialEqualsWhole(const std::string& what, bool expectPartial) {
    SCOPED_TRACE(what);
    const bool asked = GetUpdateRect(Hwnd(), nullptr, FALSE) != FALSE;
    std::vector<std::uint32_t> partial;
    lastRects_.clear();
    if (asked) {
      partial = Paint();
      lastRects_ = frame_->GetLastPaintRects();
    } else {
      UINT w = 0, h = 0;
      ASSERT_TRUE(frametest::ReadBackBuffer(frame_->GetSwapChain().Get(), partial, w, h));
    }
    if (expectPartial) {
      EXPECT_TRUE(asked && frame_->WasPartialPaint()) << (asked ? "drawn whole" : "no paint asked for");
    }
    frame_->GetRoot()->RedrawAll();
    const std::vector<std::uint32_t> whole = Paint();
    EXPECT_FALSE(frame_->WasPartialPaint());
    ExpectSamePicture(partial, whole, "in the whole repaint");
  }
  // Pixel for pixel; the first difference is told.
  static void ExpectSamePicture(const std::vector<std::uint32_t>& drawn, const std::vector<std::uint32_t>& reference,
                                const char* where) {
    ASSERT_EQ(reference.size(), drawn.size());
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x)
        if (At(drawn, x, y) != At(reference, x, y) && differing++ == 0)
          first << "first at (" << x << ", " << y << "): " << std::hex << At(drawn, x, y) << " drawn, "
                << At(reference, x, y) << " " << where;
    EXPECT_EQ(0, differing) << first.str();
  }
  // Every rectangle of the last partial paint lies inside the component's
  // place on screen, widened by a few pixels.
  void ExpectDrawnOnlyAround(const std::shared_ptr<Component>& c) {
    PointF p[2] = {PointF(0, 0), c->GetSize()};
    VTR::GUC::ConvertPoints(c.get(), nullptr, p, 2);
    ASSERT_FALSE(lastRects_.empty());
    for (const RECT& r : lastRects_) {
      EXPECT_GE(r.left, p[0].x - 6);
      EXPECT_GE(r.top, p[0].y - 6);
      EXPECT_LE(r.right, p[1].x + 8);
      EXPECT_LE(r.bottom, p[1].y + 8);
    }
  }

  static constexpr int kHaltId = 2;
  ActiveMenu::Ptr bar_, file_, open_, halt_;
  std::shared_ptr<Window> clock_, board_, note_;
  std::shared_ptr<Label> time_;
  std::shared_ptr<TextBox> text_;
  std::vector<std::shared_ptr<Label>> squares_;
  std::vector<RECT> lastRects_;
};

TEST_F(DamageTest, EachChangeDrawnInPartEqualsAWholeRepaint) {
  time_->SetText(Str(L"00:01"));
  ExpectPartialEqualsWhole("clock tick", true);
  ExpectDrawnOnlyAround(time_);
  time_->SetText(Str(L"00:02"));
  ExpectPartialEqualsWhole("second clock tick", true);

  squares_[0]->SetText(Str(L""));
  squares_[5]->SetText(Str(L"歩"));
  ExpectPartialEqualsWhole("a move: two squares", true);

  Hover(squares_[1]);
  ExpectPartialEqualsWhole("hover on", true);
  Hover(squares_[2]);
  ExpectPartialEqualsWhole("hover to the next square", true);
  MouseMove(300, 230);
  ExpectPartialEqualsWhole("hover off", true);

  // The whole bar is tinted while the pointer is on one of its entries; a
  // disabled entry gets no enter or leave of its own.
  Hover(halt_);
  ExpectPartialEqualsWhole("pointer on a bar entry", true);
  bar_->EnableItem(kHaltId, false);
  ExpectPartialEqualsWhole("the entry under the pointer disabled", true);
  MouseMove(300, 230);
  ExpectPartialEqualsWhole("pointer off the disabled entry", true);
  Hover(halt_);
  ExpectPartialEqualsWhole("pointer onto the disabled entry", true);
  Hover(squares_[1]);
  ExpectPartialEqualsWhole("pointer from the disabled entry to a square", true);

  ClickOn(file_);
  ASSERT_TRUE(file_->GetPopup()->IsVisible());
  ExpectPartialEqualsWhole("pop-up opened", false);
  Hover(open_);
  ExpectPartialEqualsWhole("hover in the pop-up", false);
  ClickOn(open_);
  ASSERT_FALSE(file_->GetPopup()->IsVisible());
  ExpectPartialEqualsWhole("pop-up closed", false);

  ClickOn(text_);
  ExpectPartialEqualsWhole("text box focused", false);
  Char(L'x');
  ExpectPartialEqualsWhole("one character typed", true);
  Char(L'y');
  ExpectPartialEqualsWhole("another character typed", true);
  PumpFor(600);  // the caret blinks
  ExpectPartialEqualsWhole("caret blink", false);

  Wheel(-120);
  ExpectPartialEqualsWhole("wheel over the text box", false);
  Hover(squares_[6]);
  Wheel(-120);
  ExpectPartialEqualsWhole("board content scrolled", false);

  // The note is dragged by its caption over the board, and dropped there.
  const PointF caption = PointF(note_->GetRect().x + 30, note_->GetRect().y + 8);
  MouseMove(static_cast<int>(caption.x), static_cast<int>(caption.y));
  MouseDown(static_cast<int>(caption.x), static_cast<int>(caption.y));
  ExpectPartialEqualsWhole("note held", false);
  for (int step = 1; step <= 4; ++step) {
    MouseMove(static_cast<int>(caption.x) + 40 * step, static_cast<int>(caption.y) - 15 * step);
    ExpectPartialEqualsWhole("note dragged, step " + std::to_string(step), false);
  }
  MouseUp(static_cast<int>(caption.x) + 160, static_cast<int>(caption.y) - 60);
  ExpectPartialEqualsWhole("note dropped over the board", false);
  squares_[9]->SetText(Str(L"金"));
  ExpectPartialEqualsWhole("a square under the note changes", true);
  note_->SetVisible(false);
  ExpectPartialEqualsWhole("note hidden", true);
}

// A change that an opaque window drawn above it hides wholly draws
// nothing; one it hides in part draws the rest; the picture stays true
// when the window goes.
TEST_F(DamageTest, WhatAnOpaqueWindowCoversIsNotDrawnAgain) {
  ASSERT_TRUE(note_->HasOpaqueBackground());
  const RectF under = squares_[5]->GetRect();
  PointF corner[1] = {PointF(0, 0)};
  VTR::GUC::ConvertPoints(squares_[5].get(), nullptr, corner, 1);
  // The note's top-left 20 pixels up and left of the square: it covers the
  // square with room to spare.
  note_->MoveBy(PointF(corner[0].x - 20 - note_->GetRect().x, corner[0].y - 20 - note_->GetRect().y));
  Paint();
  const auto drawnArea = [&] {
    long area = 0;
    for (const RECT& r : frame_->GetLastPaintRects()) area += (r.right - r.left) * (r.bottom - r.top);
    return area;
  };

  squares_[5]->SetText(Str(L"金"));
  Paint();
  EXPECT_TRUE(frame_->WasPartialPaint());
  EXPECT_EQ(0, drawnArea()) << "the covered square was drawn";
  squares_[5]->SetText(Str(L"銀"));
  ExpectPartialEqualsWhole("a covered square changes", true);

  // Half under the note's right edge: only the part beside it is drawn.
  note_->MoveBy(PointF(corner[0].x + (under.z - under.x) / 2 - note_->GetRect().z, 0));
  Paint();
  squares_[5]->SetText(Str(L"桂"));
  Paint();
  EXPECT_GT(drawnArea(), 0);
  const RectF note = note_->GetRect();
  for (const RECT& r : frame_->GetLastPaintRects())
    EXPECT_GE(r.right, static_cast<LONG>(note.z) - 2) << "drawn under the note from x " << r.left;
  squares_[5]->SetText(Str(L"香"));
  ExpectPartialEqualsWhole("a half covered square changes", true);

  squares_[5]->SetText(Str(L"歩"));
  note_->SetVisible(false);
  ExpectPartialEqualsWhole("the note goes and shows the square", true);
}

// A component asked to redraw again and again while no paint comes (the
// value view under a stream of engine scores) is drawn as if asked once,
// and the frame's record of it does not grow with the asking.
TEST_F(DamageTest, RedrawsPilingUpBeforeAPaintCountOnce) {
  const std::size_t before = AllocatedBytes();
  for (int i = 0; i < 100000; ++i) {
    time_->SetText(Str(i % 2 == 0 ? L"00:01" : L"00:02"));
    time_->Redraw();
  }
  // 100,000 records of a redraw would take megabytes.
  EXPECT_LT(AllocatedBytes(), before + (256 << 10));
  ExpectPartialEqualsWhole("a label redrawn 100,000 times", true);
  ExpectDrawnOnlyAround(time_);
}

// The same changes drawn one after another with no whole repaint between
// them: what the parts leave behind adds up to the whole picture.
TEST_F(DamageTest, PartsDrawnInARowAddUpToTheWholePicture) {
  const auto paint = [&] { Paint(); };
  time_->SetText(Str(L"00:01"));
  paint();
  EXPECT_TRUE(frame_->WasPartialPaint());
  squares_[0]->SetText(Str(L""));
  squares_[5]->SetText(Str(L"歩"));
  paint();
  Hover(squares_[1]);
  paint();
  Hover(squares_[2]);
  paint();
  MouseMove(300, 230);
  paint();
  ClickOn(file_);
  paint();
  ClickOn(open_);
  paint();
  ClickOn(text_);
  paint();
  Char(L'x');
  paint();
  note_->MoveBy(PointF(150, -40));
  paint();
  squares_[9]->SetText(Str(L"金"));
  paint();
  time_->SetText(Str(L"00:02"));
  ExpectPartialEqualsWhole("after the whole row", true);
}

// The pointer leaves a shrunk frame from a square of the board across one
// below it, where no move follows it (as X reports none once the pointer is
// out), and the frame grows back: it shows what it shows with that square
// hovered from the start, none left blank where the small frame ended.
// (The board's picture keeps what was drawn into it while small.)
TEST_F(DamageTest, PartsDrawnWhileSmallAreWholeAfterGrowing) {
  Hover(squares_[9]);
  const std::vector<std::uint32_t> reference = Paint();
  MouseMove(300, 230);
  Paint();
  // The bottom edge across the board's picture above the third row of
  // squares, below the first.
  constexpr int kSmallHeight = 100;
  ASSERT_GT(Centre(squares_[9]).y, kSmallHeight + 20);
  ASSERT_LT(Centre(squares_[1]).y, kSmallHeight - 20);
  frame_->SetSize({kClientWidth, kSmallHeight}, true, true);
  ASSERT_EQ(kSmallHeight, frame_->GetClientSize().y);
  frame_->PaintAndRead();
  Hover(squares_[1]);
  frame_->PaintAndRead();
  Hover(squares_[9]);
  frame_->PaintAndRead();
  frame_->SetSize({kClientWidth, kClientHeight}, true, true);
  ASSERT_EQ(kClientHeight, frame_->GetClientSize().y);
  ExpectSamePicture(Paint(), reference, "with the square hovered from the start");
}

}  // namespace
}  // namespace guctest
