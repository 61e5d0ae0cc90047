// Buttons without a frame window: construction and fitting, the state word,
// the clicks of every kind, the keyed arrays of the image button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ComponentTestTree.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_State.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/RecordingComponent.h"

using namespace VTR::GUC;
using namespace guc_test;
using VTR::DX::ColorType;

// Pins the state a fresh button of each class starts with; later tests compare against these
// values.
TEST(Button, ConstructionSetsKindFlagsAndLevel) {
  auto root = MakeRoot();
  auto push = Make<Button>(root, PointF(0, 0), PointF(60, 20), VTR::Core::String(L"OK"));
  EXPECT_EQ(push->GetKind(), ButtonKind::Push);
  EXPECT_EQ(push->GetState().word, 0x200u);
  EXPECT_EQ(push->GetFrameWidth(), 1.0f);
  EXPECT_EQ(push->GetClassLevel(), 4);
  EXPECT_TRUE(push->IsDrawBackground());
  EXPECT_TRUE(push->IsDrawFrame());
  EXPECT_TRUE(push->IsDrawContent());

  auto check = Make<Button>(root, PointF(0, 0), PointF(60, 20), VTR::Core::String(L"x"), ButtonKind::AutoCheck);
  EXPECT_FALSE(check->IsDrawBackground());
  EXPECT_FALSE(check->IsDrawFrame());
  EXPECT_TRUE(check->IsDrawContent());

  auto close = Make<CloseButton>(root, PointF(5, 5));
  // A rectangle holds left, top, right and bottom, so a close button placed at (5, 5) is 16 pixels
  // square.
  EXPECT_EQ(close->GetRect(), RectF(5, 5, 21, 21));
  EXPECT_TRUE(close->IsExcludedFromExtent());

  auto arrow = Make<UpDownButton>(root, ArrowDirection::Down);
  EXPECT_EQ(arrow->GetDirection(), ArrowDirection::Down);

  auto image = Make<ButtonImage>(root, PointF(0, 0), PointF(32, 32), ButtonImage::TextureView());
  EXPECT_EQ(image->GetClassLevel(), 5);
  // -1 means that no shape key has been given yet. Such a button draws nothing, even if it has
  // shapes.
  EXPECT_EQ(image->GetShownShapeKey(), -1);
}

// Adding, getting and setting go by key, while removing goes by position in the array. The two are
// easily mixed up, as key 0 and position 0 both occur here.
TEST(ButtonImage, KeyedArraysIgnoreAbsentKeysAndBadPositions) {
  auto root = MakeRoot();
  auto b = Make<ButtonImage>(root, PointF(0, 0), PointF(32, 32), ButtonImage::TextureView());
  EXPECT_FALSE(b->AddTexture(0, ButtonImage::TextureView())) << "key 0 came with the constructor";
  EXPECT_TRUE(b->AddTextureRect(4, RectF(1, 2, 3, 4)));
  EXPECT_FALSE(b->AddTextureRect(4, RectF(9, 9, 9, 9))) << "a present key is kept";
  EXPECT_TRUE(b->AddColor(7, ColorType(1, 0, 0, 1)));

  ButtonImage::TextureView out;
  EXPECT_FALSE(b->GetTexture(99, out));
  EXPECT_FALSE(out);
  EXPECT_FALSE(b->SetColor(99, ColorType(0, 1, 0, 1)));
  EXPECT_FALSE(b->SetTextureRect(99, RectF(0, 0, 1, 1)));
  // Each array holds one entry by now: texture key 0, rectangle key 4 and colour key 7. Position 1
  // is therefore already past the end.
  for (int bad : {1, 2, 100, -1}) {
    EXPECT_FALSE(b->RemoveColor(bad)) << bad;
    EXPECT_FALSE(b->RemoveTextureRect(bad)) << bad;
    EXPECT_FALSE(b->RemoveTexture(bad)) << bad;
  }
  // Shapes keep the positions of their keys at the time they were set;
  // 255 marks a key that was absent.
  const ButtonImage::LayerKeys layers[] = {{0, 4, 7}, {0, 5, 8}};
  // The second layer names rectangle key 5 and colour key 8, which were never added. The layer is
  // still stored and counted, so the result is 2.
  EXPECT_EQ(b->SetShape(3, layers, 2), 2);
  EXPECT_EQ(b->GetShapeLayerCount(3), 2u);
  EXPECT_EQ(b->SetShape(3, std::vector<ButtonImage::LayerKeys>{{0, 4, 7}}), 1);
  EXPECT_EQ(b->GetShapeLayerCount(3), 1u) << "a shape is replaced, not extended";

  // Position 0 holds colour key 7, so this removes key 7. That is why setting the colour of key 7
  // fails two lines further on.
  EXPECT_TRUE(b->RemoveColor(0));
  EXPECT_TRUE(b->RemoveTextureRect(0));
  EXPECT_FALSE(b->SetColor(7, ColorType(0, 1, 0, 1)));

  // The keys come in the order of looks 1 to 4. Shapes 1, 2 and 4 do not exist, which is no matter
  // here: the shown key is reported whether or not it has a shape.
  b->SetShapeKeys(1, 2, 3, 4);
  ButtonState s;
  // Look 0 comes last and leaves the button on automatic, so the clone made below is expected to
  // show the default key 1.
  for (int look : {1, 2, 3, 4, 0}) {
    s.SetLook(look);
    b->SetState(s);
    const int expected[] = {1, 1, 2, 3, 4};  // automatic, unhovered: Default
    EXPECT_EQ(b->GetShownShapeKey(), expected[look]) << "look " << look;
  }
  b->SetImageScale(PointF(2, 0.5f));
  auto copy = std::dynamic_pointer_cast<ButtonImage>(b->Clone(root, PointF(0, 0)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetImageScale(), PointF(2, 0.5f));
  EXPECT_EQ(copy->GetShapeLayerCount(3), 1u);
  EXPECT_EQ(copy->GetShownShapeKey(), 1);
}

// --- through the test frame ------------------------------------------------------------

namespace {

using guctest::EventLog;
using guctest::RecordingComponent;
using VTR::Core::Factory;
using VTR::Core::Point2;

std::uint32_t Rgba(float r, float g, float b) { return ColorType(r, g, b, 1.0f).ToRGBA8(); }

// Compares the three low bytes one by one and leaves the top byte out. With tolerance 1,
// 0xFF102030 and 0x00112030 are close: only the third byte differs, 0x10 against 0x11.
bool Close(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int c = 0; c < 3; ++c) {
    const int x = static_cast<int>((a >> (8 * c)) & 0xFF), y = static_cast<int>((b >> (8 * c)) & 0xFF);
    if (std::abs(x - y) > tolerance) return false;
  }
  return true;
}

// Fixture with two parents of the same size: owner_ records the clicks on its children, box_ lets
// its children be drawn. Ink is whatever differs from the picture taken before a test adds its own
// components.
class ButtonFrame : public guctest::GucFrameTest {
 protected:
  void SetUp() override {
    GucFrameTest::SetUp();
    owner_ = Factory<RecordingComponent>::Create(Level0(), "P", &log_, Point2<float>(0, 0), Point2<float>(300, 220));
    // A recording component draws no children: the pixel tests draw in a
    // bare container.
    box_ = Make<Container>(Level0(), PointF(0, 0), PointF(300, 220));
    // box_ covers the same area as owner_, so it must not take the mouse from the buttons there.
    // Its own children can still be hovered and pressed.
    box_->SetHitTransparent(true);
    // Painted last, with both parents in place, so nothing they draw is counted as ink later.
    empty_ = Paint();
  }
  void TearDown() override {
    // The fixture lets go of its components before the base class takes the frame down.
    owner_.reset();
    box_.reset();
    GucFrameTest::TearDown();
  }
  void Click(int x, int y) {
    // The move comes first, so the button is already under the cursor when the press arrives.
    MouseMove(x, y);
    MouseDown(x, y);
    MouseUp(x, y);
  }
  // The releases that reached the owner, as "source" names.
  std::vector<std::string> UpsAtOwner() {
    std::vector<std::string> out;
    // A line starting "P.up(K," gives "K": the prefix is 5 characters long, the comma is at 6, and
    // 6 - 5 = 1 character is taken. Lines of other events are passed over.
    for (const std::string& line : log_)
      if (line.rfind("P.up(", 0) == 0) out.push_back(line.substr(5, line.find(',') - 5));
    // Clearing the log makes each call return only the releases since the one before.
    log_.clear();
    return out;
  }
  // Pixels of the area that differ from the frame without the test's
  // components.
  int CountInk(const std::vector<std::uint32_t>& px, const RectF& area) const {
    int n = 0;
    // The right and bottom edges are not included: an area from 20 to 50 covers rows 20 to 49.
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.w); ++y)
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.z); ++x)
        if (!Close(At(px, x, y), At(empty_, x, y), 2)) ++n;
    return n;
  }
  static int CountColour(const std::vector<std::uint32_t>& px, const RectF& area, std::uint32_t colour) {
    int n = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.w); ++y)
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.z); ++x)
        if (Close(At(px, x, y), colour, 2)) ++n;
    return n;
  }
  // Rows of the area holding ink: the ink width of each.
  std::vector<int> RowWidths(const std::vector<std::uint32_t>& px, const RectF& area) {
    // Rows without ink are left out, so front() and back() are the first and last drawn rows and
    // not the edges of the area. An empty result means nothing was drawn.
    std::vector<int> widths;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.w); ++y) {
      const int n = CountInk(px, RectF(area.x, static_cast<float>(y), area.z, static_cast<float>(y + 1)));
      if (n > 0) widths.push_back(n);
    }
    return widths;
  }

  EventLog log_;
  std::shared_ptr<RecordingComponent> owner_;
  std::shared_ptr<Container> box_;
  // The picture CountInk compares with. It holds only as long as the two parents stay as SetUp
  // left them.
  std::vector<std::uint32_t> empty_;
};

TEST_F(ButtonFrame, AutoCheckTogglesAndEveryClickReachesTheOwner) {
  auto k = Make<Button>(owner_, PointF(10, 10), PointF(80, 20), VTR::Core::String(L"check"), ButtonKind::AutoCheck);
  // The log takes a component's name from this table, which is keyed by address.
  guctest::ComponentNames()[k.get()] = "K";
  Click(20, 20);
  EXPECT_TRUE(k->GetState().IsChecked());
  Click(20, 20);
  EXPECT_FALSE(k->GetState().IsChecked()) << "two clicks give the start state back";
  EXPECT_EQ(UpsAtOwner(), (std::vector<std::string>{"K", "K"}));
  // The whole word is compared, so a toggle that left some other bit changed would show too.
  EXPECT_EQ(k->GetState().word, 0x200u);
  // The entry must go with the button, or a later component at the same address would be logged as
  // K.
  guctest::ComponentNames().erase(k.get());
}

TEST_F(ButtonFrame, AutoRadioChecksOnlyTheClickedSiblingAndLeavesALabel) {
  std::shared_ptr<Button> r[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = Make<Button>(owner_, PointF(10, 10 + 30.0f * i), PointF(80, 20), VTR::Core::String(L"radio"),
                        ButtonKind::AutoRadio);
  }
  // A sibling that is not a button. Clearing the other radios walks over the same parent's
  // children and has to leave this one alone.
  auto label = Make<Label>(owner_, PointF(10, 100), PointF(80, 20), VTR::Core::String(L"label"));
  r[0]->SetState(ButtonState(true));
  // The radios start at y 10, 40 and 70, so the clicks land at 80, 50 and 50. The repeated 1
  // checks that clicking a checked radio keeps it checked, unlike an auto check.
  for (int clicked : {2, 1, 1}) {
    Click(20, 20 + 30 * clicked);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i]->GetState().IsChecked(), i == clicked) << clicked << " " << i;
    EXPECT_EQ(label->GetText().View(), VTR::Core::String(L"label").View());
    EXPECT_TRUE(label->IsVisible());
  }
  EXPECT_EQ(UpsAtOwner().size(), 3u);
}

TEST_F(ButtonFrame, OtherKindsKeepTheirStateWord) {
  for (int kind : {0, 1, 2, 3, 7}) {
    auto b =
        Make<Button>(owner_, PointF(10, 10), PointF(80, 20), VTR::Core::String(L"b"), static_cast<ButtonKind>(kind));
    // Differs from the starting word 0x200, so a click that reset the state would be noticed as
    // well as one that toggled it.
    b->SetState(ButtonState::FromWord(0x1302));
    Click(20, 20);
    EXPECT_EQ(b->GetState().word, 0x1302u) << "kind " << kind;
    // Each button takes the same place, so the last one has to go before the next is clicked.
    b->Detach(false);
  }
  EXPECT_EQ(UpsAtOwner().size(), 5u);
}

// A size component of zero or less asks to be fitted to the text, each axis by itself; a positive
// one is kept.
TEST_F(ButtonFrame, FittingKeepsEveryPositiveSizeComponent) {
  const auto font = guctest::SharedFont();
  const int w = font->MeasureLine(L"Fit me", 0, nullptr).first;
  const int h = font->MeasureLine(L"Fit me", 0, nullptr).second;
  // The mark's size follows the height of a line, but is never based on less than 16.
  const float s = std::max(16.0f, static_cast<float>(font->MeasureLine(L" ", 0, nullptr).second));
  // With s = 16 this is trunc(14.4) + 2 = 16, so a fitted check box is w + 16 + 3 wide, against w
  // + 3 for a push button.
  const float mark = std::trunc(0.9f * s) + 2;
  struct Case {
    ButtonKind kind;
    PointF size, expected;
  };
  // The fitted size is the text plus 1, plus the one-pixel frame width on both sides. The mark
  // only adds width, so the height is fitted without it.
  const Case cases[] = {
      {ButtonKind::Push, PointF(0, 24), PointF(w + 1 + 2.0f, 24)},
      {ButtonKind::Push, PointF(50, -1), PointF(50, h + 1 + 2.0f)},
      {ButtonKind::Push, PointF(-1, -1), PointF(w + 3.0f, h + 3.0f)},
      {ButtonKind::AutoCheck, PointF(0, 24), PointF(w + mark + 3, 24)},
      {ButtonKind::Radio, PointF(0, 24), PointF(w + mark + 3, 24)},
      {ButtonKind::Push, PointF(70, 30), PointF(70, 30)},
  };
  for (const Case& c : cases) {
    auto b = Make<Button>(owner_, PointF(0, 0), c.size, VTR::Core::String(L"Fit me"), c.kind);
    EXPECT_EQ(b->GetSize(), c.expected) << static_cast<int>(c.kind) << " " << c.size.x << "," << c.size.y;
  }
}

TEST_F(ButtonFrame, ForcedLooksPickTheirTextRow) {
  // Rows told apart by colour: Default red, Highlight green, Active blue,
  // Invalid orange. Shadows are the inverted colours, none of these.
  const std::uint32_t rows[4] = {Rgba(1, 0, 0), Rgba(0, 1, 0), Rgba(0, 0, 1), Rgba(1, 0.5f, 0)};
  auto b = Make<Button>(box_, PointF(20, 20), PointF(100, 30), VTR::Core::String(L"田田田"));
  // Background and frame are off, so the caption is all that could put one of the row colours on
  // the screen.
  b->SetDrawBackground(false);
  b->SetDrawFrame(false);
  b->SetColorText(std::make_shared<DrawColorSet>(ColorType(1, 0, 0, 1), ColorType(0, 1, 0, 1), ColorType(0, 0, 1, 1),
                                                 ColorType(1, 0.5f, 0, 1)));
  struct Case {
    int look;
    int row;
  };
  // Looks and rows are numbered differently: look 2 draws row 2, Active, while look 3 draws row 1,
  // Highlight. Look 0 draws the default row without the mouse, and so does the unknown look 9.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 1}, {4, 3}, {9, 0}};
  for (const Case& c : cases) {
    ButtonState s;
    s.SetLook(c.look);
    b->SetState(s);
    const auto px = Paint();
    for (int row = 0; row < 4; ++row) {
      // Only pixels within 2 of the pure colour count. Blended glyph edges match no row, which
      // lets the other rows be held to exactly 0.
      const int n = CountColour(px, RectF(20, 20, 120, 50), rows[row]);
      if (row == c.row) {
        EXPECT_GT(n, 10) << "look " << c.look << " draws row " << row;
      } else {
        EXPECT_EQ(n, 0) << "look " << c.look << " must not draw row " << row;
      }
    }
  }
}

TEST_F(ButtonFrame, MarksShowTheCheckedStateLeftOfTheCaption) {
  struct Case {
    ButtonKind kind;
    bool mark;  // a mark is drawn at all
  };
  const Case cases[] = {{ButtonKind::Check, true},
                        {ButtonKind::AutoCheck, true},
                        {ButtonKind::Radio, true},
                        {ButtonKind::AutoRadio, true},
                        {static_cast<ButtonKind>(3), false}};
  for (const Case& c : cases) {
    auto b = Make<Button>(box_, PointF(20, 20), PointF(120, 24), VTR::Core::String(L"x"), c.kind);
    // The content starts at (21, 21); the mark square lies within its
    // first 22 columns, the caption after it.
    const RectF markArea(21, 21, 21 + 16, 44);
    // Only the first 16 columns, 21 to 36, are counted, to stay clear of the caption. For the kind
    // without a mark, 0 also means that its caption starts further right and no background shows
    // here.
    const int unchecked = CountInk(Paint(), markArea);
    b->SetState(ButtonState(true));
    const int checked = CountInk(Paint(), markArea);
    const std::string name = "kind " + std::to_string(static_cast<int>(c.kind));
    if (c.mark) {
      EXPECT_GT(unchecked, 10) << name << ": the empty mark";
      // Checking has to add to the empty mark, not just change it, hence the comparison with the
      // count taken before.
      EXPECT_GT(checked, unchecked + 5) << name << ": the checked mark adds ink";
    } else {
      EXPECT_EQ(unchecked, 0) << name;
      EXPECT_EQ(checked, 0) << name;
    }
    EXPECT_GT(CountInk(Paint(), RectF(40, 21, 140, 44)), 5) << name << ": the caption";
    b->Detach(false);
  }
}

TEST_F(ButtonFrame, CloseButtonIsARedDiscWithACrossGreenHoveredYellowPressed) {
  auto close = Make<CloseButton>(box_, PointF(100, 100));
  // The content starts inside the one-pixel frame width: the icons' top-left
  // is (101, 101), 16 pixels square; (109, 104) is on the disc only.
  const auto disc = [&](const std::vector<std::uint32_t>& px) { return At(px, 109, 104); };
  // (109, 109) is the middle of the icon, 8 pixels in from (101, 101), where the strokes of the
  // cross meet.
  const auto cross = [&](const std::vector<std::uint32_t>& px) { return At(px, 109, 109); };

  auto px = Paint();
  EXPECT_TRUE(Close(disc(px), Rgba(1, 0, 0), 8)) << std::hex << disc(px);
  EXPECT_TRUE(Close(cross(px), Rgba(0, 0, 0), 40)) << std::hex << cross(px);
  // Columns 96 to 100 are to the left of the icon. Column 100 belongs to the button and is where
  // its frame would be.
  EXPECT_EQ(CountInk(px, RectF(96, 96, 101, 118)), 0) << "no background or frame of its own";

  MouseMove(109, 104);
  px = Paint();
  EXPECT_TRUE(Close(disc(px), Rgba(0, 128 / 255.0f, 0), 8)) << std::hex << disc(px);

  // The button is painted while it is held down, so Click cannot be used; the release follows
  // after the checks.
  MouseDown(109, 104);
  px = Paint();
  EXPECT_TRUE(Close(disc(px), Rgba(1, 1, 0), 8)) << std::hex << disc(px);
  EXPECT_TRUE(Close(cross(px), Rgba(0, 0, 0), 40));
  MouseUp(109, 104);
}

TEST_F(ButtonFrame, ArrowButtonsPointTheirWayAndAnUnknownDirectionDrawsNothing) {
  struct Case {
    int direction;
    const char* shape;  // "up": rows widen downwards; "down": they narrow; "none"
  };
  const Case cases[] = {{2, "up"}, {3, "down"}, {0, "side"}, {1, "side"}, {7, "none"}, {-1, "none"}};
  for (const Case& c : cases) {
    auto arrow = Make<UpDownButton>(box_, static_cast<ArrowDirection>(c.direction));
    arrow->SetRect(RectF(40, 40, 72, 72), 15);
    // With background and frame off, the arrow is the only ink, and a direction that is not known
    // must leave the area untouched.
    arrow->SetDrawBackground(false);
    arrow->SetDrawFrame(false);
    const auto px = Paint();
    // Reaches to 73 so that column and row 72, at the very edge of the button, are looked at too.
    const std::vector<int> rows = RowWidths(px, RectF(40, 40, 73, 73));
    const std::string name = std::string(c.shape) + " " + std::to_string(c.direction);
    if (std::string(c.shape) == "none") {
      EXPECT_TRUE(rows.empty()) << name;
    } else {
      // This is all that is asked of the sideways arrows. The widths of the first and last rows
      // are compared only for up and down, and must differ by at least 4 pixels.
      ASSERT_GE(rows.size(), 5u) << name;
      if (std::string(c.shape) == "up") EXPECT_LT(rows.front() + 3, rows.back()) << name;
      if (std::string(c.shape) == "down") EXPECT_GT(rows.front(), rows.back() + 3) << name;
    }
    arrow->Detach(false);
  }
}

TEST_F(ButtonFrame, ImageButtonDrawsItsLayersOrNothing) {
  const ButtonImage::TextureView strip = *GetImageStripTexture();
  ASSERT_TRUE(strip);
  const RectF area(60, 60, 101, 101);
  // Cell 4 of the strip: a triangle pointing up. Key 1 reads it top to
  // bottom, key 2 bottom to top (mirrored).
  const auto make = [&] {
    auto b = Make<ButtonImage>(box_, PointF(60, 60), PointF(40, 40), strip);
    // Cells are 64 pixels high, so cell 4 runs from 4 * 64 = 256 to 320. The next rectangle has
    // top and bottom swapped, which turns the triangle over.
    b->AddTextureRect(1, RectF(0, 256, 64, 320));
    b->AddTextureRect(2, RectF(0, 320, 64, 256));
    b->AddColor(3, ColorType(1, 1, 1, 1));
    // Half size makes the 64 pixel cell 32 pixels, which fits into the 40 pixel button.
    b->SetImageScale(PointF(0.5f, 0.5f));
    return b;
  };
  struct Case {
    const char* name;
    int keys;  // shape key shown
    // Each layer is a texture key, a rectangle key and a colour key. An absent texture or
    // rectangle drops the layer, while an absent colour does not.
    std::vector<ButtonImage::LayerKeys> layers;
    const char* expected;  // "up", "down", "none"
  };
  const Case cases[] = {
      {"keys still -1", -1, {{0, 1, 3}}, "none"},
      {"no shape for the key", 11, {{0, 1, 3}}, "none"},
      {"absent rect key skipped", 10, {{0, 9, 3}}, "none"},
      {"absent texture key skipped", 10, {{5, 1, 3}}, "none"},
      {"upright", 10, {{0, 1, 3}}, "up"},
      {"no colour is white", 10, {{0, 1, 8}}, "up"},
      {"mirrored", 10, {{0, 2, 3}}, "down"},
  };
  for (const Case& c : cases) {
    auto b = make();
    b->SetShape(10, c.layers);
    // All four looks get the same key, so the result does not depend on the button's state. For -1
    // the call is left out, and the button keeps the key it was made with.
    if (c.keys >= 0) b->SetShapeKeys(c.keys, c.keys, c.keys, c.keys);
    const auto px = Paint();
    const std::vector<int> rows = RowWidths(px, area);
    if (std::string(c.expected) == "none") {
      EXPECT_TRUE(rows.empty()) << c.name;
    } else {
      ASSERT_GE(rows.size(), 10u) << c.name;
      // The upright triangle starts narrow and ends wide, the mirrored one the other way round.
      // The margin of 8 pixels keeps a plain block from passing as either.
      if (std::string(c.expected) == "up") EXPECT_LT(rows.front() + 8, rows.back()) << c.name;
      if (std::string(c.expected) == "down") EXPECT_GT(rows.front(), rows.back() + 8) << c.name;
    }
    b->Detach(false);
  }
}

}  // namespace
