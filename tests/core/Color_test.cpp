/*
 * Pins how colours pass between packed 0xRRGGBBAA numbers, four floats and a 32-bit form with red
 * in the low byte, and how they are inverted, combined and grouped. One helper reorders bytes
 * without going through the colour class, the other compares the four components with a small
 * float tolerance. The palette and the placement defaults are then checked against literal values.
 * The tests share no state.
 */
#include "core/VTR_Core_Color.h"
#include "core/VTR_Core_Palette.h"
#include "core/VTR_Core_WindowDefaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using VTR::Core::Point2;
using VTR::Core::Point4;
using VTR::DX::ColorType;

namespace {

// 0xRRGGBBAA reordered to red in the bottom byte.
std::uint32_t Reordered(std::uint32_t v) {
  // Reverses the four bytes, so 0x11223344 becomes 0x44332211; applying it twice gives the input
  // back.
  return ((v >> 24) & 0xFF) | (((v >> 16) & 0xFF) << 8) | (((v >> 8) & 0xFF) << 16) | ((v & 0xFF) << 24);
}

void ExpectColor(const ColorType& c, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c.x, r);
  EXPECT_FLOAT_EQ(c.y, g);
  EXPECT_FLOAT_EQ(c.z, b);
  EXPECT_FLOAT_EQ(c.w, a);
}

}  // namespace

TEST(ColorTypeTest, FromHexValue) {
  ExpectColor(ColorType(0x000000ffu), 0, 0, 0, 1);
  ExpectColor(ColorType(0xffa500ffu), 1, 165.0f / 255, 0, 1);
  ExpectColor(ColorType(0xffffffffu), 1, 1, 1, 1);
  // Without a suffix this literal is an int, and it must still be read as packed bytes, not as one
  // level for all components like the float below.
  ExpectColor(ColorType(0x11223344), 0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f);
  // Each byte divided in single precision.
  EXPECT_EQ(ColorType(0x01000000u).x, 1.0f / 255.0f);
  ExpectColor(ColorType(0.25f), 0.25f, 0.25f, 0.25f, 0.25f);
  ExpectColor(ColorType(0.1f, 0.2f, 0.3f, 0.4f), 0.1f, 0.2f, 0.3f, 0.4f);
}

TEST(ColorTypeTest, PackingRoundTripsEveryByteInEveryPlace) {
  // 7 and 13 are odd, so the products modulo 256 still run through all byte values as b does. For
  // b = 1 the word is 0x010AFE72.
  for (std::uint32_t b = 0; b < 256; ++b) {
    // Each byte value once in each of the four places, the others varied.
    const std::uint32_t v =
        (b << 24) | (((b * 7 + 3) & 0xFF) << 16) | (((255 - b) & 0xFF) << 8) | ((b * 13 + 101) & 0xFF);
    for (int rot = 0; rot < 32; rot += 8) {
      // Rotation zero is split off because shifting a 32-bit value by 32 is undefined in C++.
      const std::uint32_t w = rot ? (v >> rot) | (v << (32 - rot)) : v;
      // Packing truncates, so a byte divided by 255 and scaled back must not end up just under its
      // old value, or it would come out one lower.
      ASSERT_EQ(ColorType(w).ToRGBA8(), Reordered(w)) << std::hex << w;
      ASSERT_EQ(ColorType::FromRGBA8(Reordered(w)), ColorType(w)) << std::hex << w;
    }
  }
}

TEST(ColorTypeTest, PackingTruncatesThenClamps) {
  // 0.5 scales to 127.5 and is cut to 0x7F; red sits in the lowest byte and alpha in the highest.
  EXPECT_EQ(ColorType(1.0f, 0.5f, 0.0f, 1.0f).ToRGBA8(), 0xFF007FFFu);
  EXPECT_EQ(ColorType(1.5f, -0.2f, 0.0f, 0.0f).ToRGBA8(), 0x000000FFu);
  EXPECT_EQ(ColorType(0.999f, 0, 0, 0).ToRGBA8() & 0xFF, 254u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN packs to 0, the infinities to 0xFF or 0 by sign, and 1e30 to 0xFF. C++ leaves a direct
  // cast of such values to an integer undefined, so the results are fixed here.
  EXPECT_EQ(ColorType(nan, inf, -inf, 1e30f).ToRGBA8(), 0xFF00FF00u);
}

TEST(ColorTypeTest, InversionClampsFirst) {
  ExpectColor(VTR::Core::MakeInvertedColor(ColorType(0.25f, 0.25f, 1.0f, 0.5f)), 0.75f, 0.75f, 0, 0.5f);
  // Alpha is inverted too. Red 2 is first clamped to 1 and gives 0; without the clamp it would
  // give -1.
  ExpectColor(VTR::Core::MakeInvertedColor(ColorType(2.0f, -1.0f, 0.5f, 1.0f)), 0, 1, 0.5f, 0);
  EXPECT_EQ(Point4<float>(2, -1, 0.5f, 1).Inverted(), Point4<float>(0, 1, 0.5f, 0));
}

TEST(ColorTypeTest, ArithmeticKeepsColourTypeAndAlphaRule) {
  const ColorType white(0xffffffffu);
  // Subtraction leaves alpha out: 1 and 1 give 1, and 0.5 and 0.5 below give 0.5, where a plain
  // difference would be 0.
  ExpectColor(white - ColorType(0.2f, 0.4f, 0.6f, 1.0f), 0.8f, 0.6f, 0.4f, 1.0f);
  ExpectColor(ColorType(0.2f, 0.4f, 0.6f, 0.5f) - ColorType(0.1f, 0.1f, 0.1f, 0.5f), 0.1f, 0.3f, 0.5f, 0.5f);
  ExpectColor(ColorType(0.5f, 0.5f, 1, 1) * ColorType(0.5f, 1, 0.25f, 0.5f), 0.25f, 0.5f, 0.25f, 0.5f);
  ExpectColor(ColorType(0.5f, 1, 1, 1) / ColorType(2, 4, 0.5f, 1), 0.25f, 0.25f, 2, 1);
  // The mean of four corner colours.
  const ColorType sum =
      ColorType(0.1f, 0, 0, 1) + ColorType(0.3f, 0, 0, 1) + ColorType(0.5f, 0, 0, 1) + ColorType(0.7f, 1, 0, 1);
  // Addition and division do include alpha: four times 1 is 4, divided by 4 is 1 again. Red is 1.6
  // / 4 = 0.4.
  ExpectColor(sum / 4.0f, 0.4f, 0.25f, 0, 1);
  // Values outside 0..1 are kept as they are.
  ExpectColor(ColorType(0.8f, 0, 0, 1) + ColorType(0.8f, 0, 0, 1), 1.6f, 0, 0, 2);
}

TEST(ColorTypeTest, FourCornerColours) {
  using Quad = Point4<ColorType>;
  const ColorType red(0xff0000ffu), blue(0x0000ffffu);
  const Quad same(red);
  EXPECT_EQ(same.w, red);
  const Quad grey(0.5f);
  ExpectColor(grey.z, 0.5f, 0.5f, 0.5f, 0.5f);

  const Quad q(red, blue, ColorType(0x11223344u), ColorType(0.0f, 0.0f, 0.0f, 0.0f));
  const Point4<int> packed = q.ToRGBA8();
  // Corners are packed into signed ints, and 0xFF0000FF is negative there, so the comparison goes
  // through unsigned.
  EXPECT_EQ(static_cast<std::uint32_t>(packed.x), 0xFF0000FFu);
  EXPECT_EQ(static_cast<std::uint32_t>(packed.y), 0xFFFF0000u);
  EXPECT_EQ(static_cast<std::uint32_t>(packed.z), 0x44332211u);
  EXPECT_EQ(packed.w, 0);
  EXPECT_EQ(Quad::FromRGBA8(packed), q);

  // Corner by corner arithmetic.
  const Quad sum = q + same;
  ExpectColor(sum.y, 1, 0, 1, 2);
  const Quad prod = q * Quad(ColorType(0.5f));
  ExpectColor(prod.x, 0.5f, 0, 0, 0.5f);
  const Quad quot = same / Quad(ColorType(2.0f));
  ExpectColor(quot.x, 0.5f, 0, 0, 0.5f);
}

TEST(ColorTypeTest, ColourPairCopiesBoth) {
  ColorType a(0xff0000ffu), b(0x0000ffffu);
  const VTR::Core::ColorPair pair(a, b);
  a = ColorType(0.0f);
  EXPECT_EQ(pair.first, ColorType(0xff0000ffu));
  EXPECT_EQ(pair.second, b);
}

TEST(PaletteTest, NamedColoursHoldTheirValues) {
  struct Named {
    const char* name;
    // A reference, so the checks read the palette object itself and not a copy.
    const ColorType& color;
    std::uint32_t hex;
  };
  using namespace VTR::Core;
  const Named table[] = {
      {"Black", kColorBlack, 0x000000ff},
      {"DarkGray", kColorDarkGray, 0x404040ff},
      {"Gray", kColorGray, 0x808080ff},
      {"LightGray", kColorLightGray, 0xccccccff},
      {"White", kColorWhite, 0xffffffff},
      {"Orange", kColorOrange, 0xffa500ff},
      {"Brown", kColorBrown, 0xa52a2aff},
      {"DarkRed", kColorDarkRed, 0x8b0000ff},
      {"Red", kColorRed, 0xff0000ff},
      {"Pink", kColorPink, 0xffc0cbff},
      {"DarkGreen", kColorDarkGreen, 0x006400ff},
      {"Green", kColorGreen, 0x008000ff},
      {"Lime", kColorLime, 0x00ff00ff},
      {"LightGreen", kColorLightGreen, 0x90ee90ff},
      {"DarkBlue", kColorDarkBlue, 0x00008bff},
      {"Blue", kColorBlue, 0x0000ffff},
      {"LightBlue", kColorLightBlue, 0xadd8e6ff},
      {"Cyan", kColorCyan, 0x00ffffff},
      {"GreenYellow", kColorGreenYellow, 0xadff2fff},
      {"Olive", kColorOlive, 0x808000ff},
      {"Yellow", kColorYellow, 0xffff00ff},
      {"LightYellow", kColorLightYellow, 0xffffe0ff},
      {"Purple", kColorPurple, 0x800080ff},
      {"BlueViolet", kColorBlueViolet, 0x8a2be2ff},
      {"Magenta", kColorMagenta, 0xff00ffff},
      {"Gold", kColorGold, 0xffd700ff},
      {"Silver", kColorSilver, 0xc0c0c0ff},
  };
  for (const Named& n : table) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(n.color, ColorType(n.hex));
    EXPECT_EQ(n.color.w, 1.0f);
    EXPECT_EQ(n.color.ToRGBA8(), Reordered(n.hex));
  }
  ExpectColor(kColorWhite, 1, 1, 1, 1);
  ExpectColor(kColorBlack, 0, 0, 0, 1);
  ExpectColor(kColorOrange, 1, 165.0f / 255, 0, 1);
  ExpectColor(kColorLightYellow, 1, 1, 224.0f / 255, 1);
}

TEST(PaletteTest, PlacementDefaults) {
  // The lowest int stands in both coordinates; negating it or subtracting from it would overflow.
  constexpr int kUseDefault = std::numeric_limits<int>::min();
  EXPECT_EQ(VTR::Core::kDefaultWindowPosition, Point2<int>(kUseDefault, kUseDefault));
  EXPECT_EQ(VTR::Core::kDefaultWindowSize, Point2<int>(kUseDefault, kUseDefault));
  EXPECT_EQ(VTR::Core::kDefaultComponentPosition, Point2<float>(0, 0));
  EXPECT_EQ(VTR::Core::kDefaultComponentSize, Point2<float>(-1, -1));
}
