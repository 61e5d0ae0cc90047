/*
 * Checks DrawColorSet, four rows (Default, Highlight, Active, Invalid) of four corner colours x,
 * y, z and w. The style makers are compared with worked-out channel values, and constructors and
 * named rows with exact equality. The tag form is taken out through text and back in, so ToTag,
 * the parser and FromTag are tested as one chain. The base gradient under the button and raised
 * styles is also checked for how it is kept per alpha.
 */
#include <gtest/gtest.h>

#include "guc/VTR_GUC_ColorSet.h"

namespace {

using VTR::DX::Color4p;
using VTR::DX::ColorType;
using VTR::GUC::DrawColorSet;
namespace NamedRow = VTR::GUC::NamedRow;

// Compares channel by channel with an absolute tolerance. The default 1e-5 leaves room for
// expectations typed with five decimals, such as 0.50196 for 128/255.
void ExpectColor(const ColorType& expected, const ColorType& actual, float tolerance = 1e-5f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
  EXPECT_NEAR(expected.w, actual.w, tolerance);
}

TEST(ColorSet, MakersGiveTheToolkitsStandardRows) {
  const Color4p& base = VTR::GUC::GetBaseGradient();
  ExpectColor(ColorType(1, 1, 1, 1), base.x);
  ExpectColor(ColorType(0.9f, 0.9f, 0.9f, 1), base.y);
  ExpectColor(ColorType(0.9f, 0.9f, 0.9f, 1), base.z);
  // Compared exactly, so the expectation has to be the same single-precision product and not a
  // typed 0.81.
  EXPECT_EQ(0.9f * 0.9f, base.w.x);  // 0.80999994 in single precision

  const DrawColorSet button = DrawColorSet::MakeButtonStyle(1.0f);
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(button[r] == base) << r;
  ExpectColor(ColorType(0.50196f, 0.50196f, 0.50196f, 1), button[DrawColorSet::Invalid].x);

  // The first three raised rows average a tint with white, then apply the base gradient's corner
  // factor. Highlight red at corner x is (1 + 0.67843) / 2 = 0.83922; Active at corner y is also
  // multiplied by 0.9. Invalid skips the averaging: at corner w it is 0.50196 * 0.81, about
  // 0.4066.
  const DrawColorSet raised = DrawColorSet::MakeRaisedStyle(1.0f);
  ExpectColor(ColorType((1 + 0.67843f) / 2, (1 + 0.84706f) / 2, (1 + 0.90196f) / 2, 1),
              raised[DrawColorSet::Highlight].x);
  ExpectColor(ColorType((1 + 1.0f) / 2 * 0.9f, (1 + 0.75294f) / 2 * 0.9f, (1 + 0.79608f) / 2 * 0.9f, 1),
              raised[DrawColorSet::Active].y);
  ExpectColor(ColorType(0.50196f * 0.81f, 0.50196f * 0.81f, 0.50196f * 0.81f, 1), raised[DrawColorSet::Invalid].w);

  const DrawColorSet flat = DrawColorSet::MakeFlat(0.25f);  // the alpha is not used
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(flat[r] == NamedRow::Black) << r;
  EXPECT_TRUE(flat[DrawColorSet::Invalid] == NamedRow::LightGray);

  const DrawColorSet frame = DrawColorSet::MakeFrameStyle(0.5f);
  // Each row is read at a different corner, and here the alpha passed in does reach the colours.
  ExpectColor(ColorType(0, 0, 0, 0.5f), frame[0].x);
  ExpectColor(ColorType(0, 0, 1, 0.5f), frame[1].y);
  ExpectColor(ColorType(1, 0, 0, 0.5f), frame[2].z);
  ExpectColor(ColorType(0.8f, 0.8f, 0.8f, 0.5f), frame[3].w);

  const DrawColorSet text = DrawColorSet::MakeTextStyle(1.0f);
  ExpectColor(ColorType(0, 0, 0x8b / 255.0f, 1), text[1].x);
  ExpectColor(ColorType(0x8b / 255.0f, 0, 0, 1), text[2].w);
}

TEST(ColorSet, ConstructorsFromColoursAndRows) {
  const DrawColorSet half = DrawColorSet::FromColor(ColorType(0, 0, 0, 0.5f));
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) ExpectColor(ColorType(0, 0, 0, 0.5f), half[r][k]);

  // One colour per row, in row order, each spread over its four corners so that it equals the
  // named row.
  const DrawColorSet four(VTR::Core::kColorRed, VTR::Core::kColorLime, VTR::Core::kColorBlue, VTR::Core::kColorWhite);
  EXPECT_TRUE(four[0] == NamedRow::Red);
  EXPECT_TRUE(four[1] == NamedRow::Lime);
  EXPECT_TRUE(four[2] == NamedRow::Blue);
  EXPECT_TRUE(four[3] == NamedRow::White);

  const DrawColorSet rows =
      DrawColorSet::Assign(NamedRow::WhiteToGray, NamedRow::Gold, NamedRow::Olive, NamedRow::Cyan);
  EXPECT_TRUE(rows[0] == NamedRow::WhiteToGray);
  EXPECT_TRUE(rows[3] == NamedRow::Cyan);
  const DrawColorSet copy = rows;
  EXPECT_TRUE(copy == rows);
  EXPECT_FALSE(copy == four);
}

TEST(ColorSet, NamedRowsInTheirOrder) {
  // The list holds pointers and its order is checked by index, so a row inserted in the middle
  // shifts every later expectation.
  const auto& all = NamedRow::All();
  ASSERT_EQ(28u, all.size());
  const std::uint32_t expected[27] = {
      0x000000FF, 0x404040FF, 0x808080FF, 0xCCCCCCFF, 0xFFFFFFFF, 0xFFA500FF, 0xA52A2AFF, 0x8B0000FF, 0xFF0000FF,
      0xFFC0CBFF, 0x006400FF, 0x008000FF, 0x00FF00FF, 0x90EE90FF, 0x00008BFF, 0x0000FFFF, 0xADD8E6FF, 0x00FFFFFF,
      0xADFF2FFF, 0x808000FF, 0xFFFF00FF, 0xFFFFE0FF, 0x800080FF, 0x8A2BE2FF, 0xFF00FFFF, 0xFFD700FF, 0xC0C0C0FF};
  // The first 27 rows have one colour in all corners. The last has two, white at x and y and grey
  // at z and w, so it is checked separately.
  for (int i = 0; i < 27; ++i) {
    EXPECT_TRUE(*all[i] == Color4p(ColorType(expected[i]))) << i;
  }
  EXPECT_TRUE(all[27]->x == ColorType(0xFFFFFFFFu) && all[27]->y == ColorType(0xFFFFFFFFu));
  EXPECT_TRUE(all[27]->z == ColorType(0x808080FFu) && all[27]->w == ColorType(0x808080FFu));
}

TEST(ColorSet, TagFormRoundTripsAndReadsByPosition) {
  const DrawColorSet raised = DrawColorSet::MakeRaisedStyle(1.0f);
  const VTR::Core::zzz::Tag tag = DrawColorSet::ToTag(raised);
  EXPECT_EQ("DrawColorSet", tag.GetName());
  std::vector<std::string> names;
  for (const auto& child : tag.Children()) names.push_back(child->GetName());
  EXPECT_EQ((std::vector<std::string>{"Default", "Highlight", "Active", "Invalid"}), names);

  // Through the text form and back.
  const std::string text = tag.ToString();
  const auto parsed = VTR::Core::zzz::Tag::Parse(text);
  ASSERT_EQ(1u, parsed.size());
  // Starts from a colour unlike the raised style, so a row that FromTag left alone would fail the
  // comparison below.
  DrawColorSet back = DrawColorSet::FromColor(ColorType(0.0f));
  DrawColorSet::FromTag(back, *parsed[0]);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) ExpectColor(raised[r][k], back[r][k], 1e-6f);

  // Other names in the same order read the same; two children change two rows.
  auto renamed = VTR::Core::zzz::Tag::Parse(
      std::string("Colours{ A{ Color{ 1,0,0,1 }, Color{ 1,0,0,1 }, Color{ 1,0,0,1 }, Color{ 1,0,0,1 } }, "
                  "B{ Color{ 0,1,0,1 }, Color{ 0,1,0,1 }, Color{ 0,1,0,1 }, Color{ 0,1,0,1 } } }"));
  ASSERT_EQ(1u, renamed.size());
  // The flat style starts as Black three times and then LightGray, which shows that rows 2 and 3
  // keep their values when only two children are given.
  DrawColorSet two = DrawColorSet::MakeFlat(1.0f);
  DrawColorSet::FromTag(two, *renamed[0]);
  EXPECT_TRUE(two[0] == NamedRow::Red);
  EXPECT_TRUE(two[1] == NamedRow::Lime);
  EXPECT_TRUE(two[2] == NamedRow::Black);
  EXPECT_TRUE(two[3] == NamedRow::LightGray);
}

// A set made with another alpha gets its own base, not the first caller's.
TEST(ColorSet, OneBaseGradientPerAlpha) {
  // Both references are held across the later calls, so asking for a second alpha must not
  // overwrite or move the first gradient. Asking again for 1.0 has to return the same object.
  const Color4p& opaque = VTR::GUC::GetBaseGradient(1.0f);
  const Color4p& half = VTR::GUC::GetBaseGradient(0.5f);
  EXPECT_FLOAT_EQ(opaque.x.w, 1.0f);
  EXPECT_FLOAT_EQ(half.x.w, 0.5f);
  EXPECT_FLOAT_EQ(half.w.w, 0.5f);
  // The corner factor scales the colour but not the alpha: corner w has red 0.81 while its alpha
  // stays 0.5.
  EXPECT_FLOAT_EQ(half.w.x, 0.9f * 0.9f);
  EXPECT_EQ(&VTR::GUC::GetBaseGradient(1.0f), &opaque);
  EXPECT_FLOAT_EQ(DrawColorSet::MakeButtonStyle(0.5f)[DrawColorSet::Default].x.w, 0.5f);
  EXPECT_FLOAT_EQ(DrawColorSet::MakeButtonStyle(1.0f)[DrawColorSet::Default].x.w, 1.0f);
}

}  // namespace
