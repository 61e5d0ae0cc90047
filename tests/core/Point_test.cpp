#include "core/VTR_Core_Point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

using VTR::Core::Matrix3;
using VTR::Core::Point2;
using VTR::Core::Point4;

namespace {

Point2<float> Apply(const Matrix3& m, Point2<float> p) { return p.Transform(m); }

void ExpectNear(Point2<float> got, float x, float y) {
  EXPECT_NEAR(got.x, x, 1e-5f);
  EXPECT_NEAR(got.y, y, 1e-5f);
}

void ExpectColumn2Affine(const Matrix3& m) {
  EXPECT_EQ(m.At(0, 2), 0.0f);
  EXPECT_EQ(m.At(1, 2), 0.0f);
  EXPECT_EQ(m.At(2, 2), 1.0f);
}

}  // namespace

TEST(Matrix3Test, OperationsApplyInCallOrder) {
  Matrix3 scaleThenMove;
  scaleThenMove.Scale(2, 3).Translate(10, 20);
  EXPECT_EQ(Apply(scaleThenMove, {1, 1}), Point2<float>(12, 23));

  Matrix3 moveThenScale;
  moveThenScale.Translate(10, 20).Scale(2, 3);
  EXPECT_EQ(Apply(moveThenScale, {1, 1}), Point2<float>(22, 63));

  // The Point2 overloads are the same operations.
  Matrix3 viaPoints;
  viaPoints.Translate(Point2<float>(10, 20)).Scale(Point2<float>(2, 3));
  EXPECT_EQ(viaPoints, moveThenScale);
  ExpectColumn2Affine(moveThenScale);
}

TEST(Matrix3Test, RotationTurnsTowardPositiveY) {
  Matrix3 m;
  m.Rotate(std::numbers::pi_v<float> / 2);
  ExpectNear(Apply(m, {1, 0}), 0, 1);
  ExpectNear(Apply(m, {0, 1}), -1, 0);
  ExpectColumn2Affine(m);
}

TEST(Matrix3Test, TurnAboutPivotKeepsPivotFixed) {
  const float cx = 5, cy = -3;
  Matrix3 m;
  m.Translate(-cx, -cy).Rotate(std::numbers::pi_v<float> / 2).Translate(cx, cy);
  ExpectNear(Apply(m, {cx, cy}), cx, cy);
  ExpectNear(Apply(m, {cx + 2, cy}), cx, cy + 2);
}

TEST(Matrix3Test, ArrowIsStretchedTurnedThenMoved) {
  // The unit arrow along +x: length 4, width 5, turned a quarter, placed at (100, 50).
  Matrix3 m;
  m.Scale(4, 5).Rotate(std::numbers::pi_v<float> / 2).Translate(100, 50);
  ExpectNear(Apply(m, {1, 0}), 100, 54);  // tip
  ExpectNear(Apply(m, {0, 1}), 95, 50);   // side, width 5
}

TEST(Matrix3Test, ProductEqualsSuccessiveOperations) {
  Matrix3 a;
  a.Scale(2, -1).Rotate(0.3f).Translate(4, 7);
  Matrix3 b;
  b.Rotate(-1.1f).Scale(0.5f, 3).Translate(-2, 1);
  Matrix3 ab = a;
  ab *= b;
  const Point2<float> p(1.5f, -2.25f);
  Point2<float> step = p;
  step.Transform(a).Transform(b);
  ExpectNear(Apply(ab, p), step.x, step.y);
  EXPECT_EQ(a * b, ab);

  // Identity both ways; SetIdentity restores it.
  EXPECT_EQ(Matrix3() * a, a);
  EXPECT_EQ(a * Matrix3(), a);
  a.SetIdentity();
  EXPECT_EQ(a, Matrix3());
}

TEST(Point2Test, TransformUsesOldCoordinatesForBoth) {
  Matrix3 swap;
  swap.m[0] = 0;
  swap.m[1] = 1;
  swap.m[3] = 1;
  swap.m[4] = 0;
  Point2<float> p(3, 8);
  p.Transform(swap);
  EXPECT_EQ(p, Point2<float>(8, 3));
}

TEST(Point2Test, ConversionsTruncateAndKeepLowBits) {
  EXPECT_EQ(Point2<int>(Point2<float>(2.7f, -2.7f)), Point2<int>(2, -2));
  EXPECT_EQ(Point2<short>(Point2<int>(65536 + 1, -1)), Point2<short>(1, -1));
  EXPECT_EQ(Point2<int>(Point2<long long>((1LL << 32) + 5, -1)), Point2<int>(5, -1));
  EXPECT_EQ(Point2<float>(Point2<unsigned>(4294967295u, 3u)), Point2<float>(4294967296.0f, 3.0f));

  const Point4<unsigned> u(Point4<float>(-1.0f, 0.9f, 3.99f, 65536.5f));
  EXPECT_EQ(u, Point4<unsigned>(4294967295u, 0u, 3u, 65536u));
  const Point4<short> s(Point4<float>(70000.9f, -70000.9f, -0.5f, 32767.0f));
  EXPECT_EQ(s, Point4<short>(short(70000 - 65536), short(-70000 + 65536), 0, 32767));
  EXPECT_EQ(Point4<float>(Point4<short>(-32768, 32767, 0, 1)), Point4<float>(-32768, 32767, 0, 1));
}

TEST(Point2Test, OutOfRangeConversionsStayDefined) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // No particular result is promised; the conversion must simply not trap.
  const Point2<int> p(Point2<float>(nan, inf));
  const Point4<short> q(Point4<float>(-inf, 1e30f, nan, 0));
  EXPECT_EQ(q.w, 0);
  (void)p;
}

TEST(Point2Test, EqualityWithinAndAcrossElementTypes) {
  EXPECT_TRUE(Point2<long long>(-1, 5) == Point2<int>(-1, 5));
  EXPECT_TRUE(Point2<int>(-1, 5) == Point2<long long>(-1, 5));
  EXPECT_FALSE(Point2<long long>(4294967295LL, 5) == Point2<int>(-1, 5));
  EXPECT_TRUE(Point2<int>(1, 2) != Point2<int>(1, 3));
  EXPECT_FALSE(Point2<int>(1, 2) != Point2<int>(1, 2));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Point2<float>(nan, 0) == Point2<float>(nan, 0));
  EXPECT_TRUE(Point2<float>(-0.0f, 1) == Point2<float>(0.0f, 1));
}

TEST(Point2Test, ArithmeticLeavesOperandsAlone) {
  const Point2<float> a(1, 2), b(10, 20);
  EXPECT_EQ(a + b, Point2<float>(11, 22));
  EXPECT_EQ(b - a, Point2<float>(9, 18));
  EXPECT_EQ(a * 3.0f, Point2<float>(3, 6));
  EXPECT_EQ(b / 4.0f, Point2<float>(2.5f, 5));
  EXPECT_EQ(a, Point2<float>(1, 2));
  EXPECT_EQ(Point2<float>(7.5f), Point2<float>(7.5f, 7.5f));
  EXPECT_EQ(Point2<int>::Fill(-4), Point2<int>(-4, -4));
  Point2<float> c = a;
  c -= b;
  EXPECT_EQ(c, Point2<float>(-9, -18));
  c *= 2.0f;
  c /= -9.0f;
  EXPECT_EQ(c, Point2<float>(2, 4));
}

TEST(Point2Test, NormalisingHandlesZeroVector) {
  Point2<float> zero(0, 0);
  EXPECT_EQ(zero.Normalize(), Point2<float>(0, 1));
  Point2<float> v(3, 4);
  v.Normalize();
  ExpectNear(v, 0.6f, 0.8f);

  Point2<float> out(9, 9);
  Point2<float>(0, 0).GetNormalized(out);
  EXPECT_EQ(out, Point2<float>(9, 9));
  Point2<float>(0, -2).GetNormalized(out);
  EXPECT_EQ(out, Point2<float>(0, -1));

  // Too short to have a representable length: treated as zero, no infinities.
  Point2<float> tiny(1e-30f, 0);
  tiny.Normalize();
  EXPECT_TRUE(std::isfinite(tiny.x) && std::isfinite(tiny.y));
}

TEST(Point2Test, VectorMeasures) {
  const Point2<float> v(3, -4);
  EXPECT_EQ(v.Dot(Point2<float>(2, 1)), 2.0f);
  EXPECT_EQ(v.LengthSquared(), 25.0f);
  EXPECT_EQ(v.Length(), 5.0f);
  EXPECT_FALSE(v.IsZero());
  EXPECT_TRUE(Point2<float>(0, -0.0f).IsZero());
  EXPECT_NEAR(Point2<float>(1, 0).AngleTo(Point2<float>(0, 1)), std::numbers::pi_v<float> / 2, 1e-6f);
  EXPECT_NEAR(Point2<float>(1, 0).AngleTo(Point2<float>(-1, 0)), std::numbers::pi_v<float>, 1e-6f);
}

TEST(Point4Test, RectangleContainsItsEdgesOnly) {
  const Point4<float> r(10, 20, 30, 50);
  EXPECT_EQ(r.Width(), 20.0f);
  EXPECT_EQ(r.Height(), 30.0f);
  EXPECT_EQ(r.GetSize(), Point2<float>(20, 30));
  for (auto [x, y] : {std::pair{10.f, 20.f}, {30.f, 20.f}, {10.f, 50.f}, {30.f, 50.f}}) {
    EXPECT_TRUE(r.Contains(x, y)) << x << "," << y;
    EXPECT_TRUE(r.Contains(Point2<float>(x, y)));
  }
  const float below10 = std::nextafter(10.0f, 0.0f), above30 = std::nextafter(30.0f, 99.0f);
  const float below20 = std::nextafter(20.0f, 0.0f), above50 = std::nextafter(50.0f, 99.0f);
  EXPECT_FALSE(r.Contains(below10, 30));
  EXPECT_FALSE(r.Contains(above30, 30));
  EXPECT_FALSE(r.Contains(20, below20));
  EXPECT_FALSE(r.Contains(20, above50));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(r.Contains(nan, 30));
  EXPECT_FALSE(r.Contains(20, nan));
  EXPECT_EQ(Point4<int>(1, 2, 11, 7).Width(), 10);
  EXPECT_EQ(Point4<int>(1, 2, 11, 7).Height(), 5);
}

TEST(Point4Test, RectangleArithmetic) {
  const Point4<float> r(10, 20, 30, 50);
  EXPECT_EQ(r + Point4<float>(3, 3, -3, -3), Point4<float>(13, 23, 27, 47));
  Point4<float> moved = r;
  moved -= Point4<float>(4, 5, 4, 5);
  EXPECT_EQ(moved, Point4<float>(6, 15, 26, 45));
  EXPECT_EQ(moved.GetSize(), r.GetSize());
  EXPECT_EQ(r.OffsetX(4), Point4<float>(14, 20, 30, 50));
  EXPECT_EQ(r.OffsetY(-5), Point4<float>(10, 15, 30, 50));
  EXPECT_EQ(Point4<float>(Point2<float>(1, 2), Point2<float>(3, 4)), Point4<float>(1, 2, 3, 4));
  EXPECT_EQ(Point4<int>(7), Point4<int>(7, 7, 7, 7));
  Point4<std::uint8_t> texel;
  texel.Set(1, 2, 3, 255);
  EXPECT_EQ(texel, Point4<std::uint8_t>(1, 2, 3, 255));
  EXPECT_EQ(texel[3], 255);
}

TEST(ScalarTest, Helpers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(VTR::Core::Clamp(nan, 0, 1), 1.0f);
  EXPECT_EQ(VTR::Core::Clamp(-3, 0, 1), 0.0f);
  EXPECT_EQ(VTR::Core::Clamp(3, 0, 1), 1.0f);
  EXPECT_EQ(VTR::Core::Clamp(0.25f, 0, 1), 0.25f);
  EXPECT_EQ(VTR::Core::Abs(-2.5f), 2.5f);
  EXPECT_EQ(VTR::Core::Abs(2.5f), 2.5f);
  EXPECT_EQ(VTR::Core::Length(0, 0), 0.0f);
  EXPECT_EQ(VTR::Core::Length(-3, 4), 5.0f);
  EXPECT_TRUE(VTR::Core::IsNegative(-1));
  EXPECT_FALSE(VTR::Core::IsNegative(0));
  EXPECT_EQ(VTR::Core::GetByte2(0x12345678u), 0x34u);
  EXPECT_EQ(VTR::Core::GetByte1(0x12345678u), 0x56u);
  EXPECT_EQ(VTR::Core::GetByte0(0x12345678u), 0x78u);
  int v = 42;
  EXPECT_EQ(VTR::Core::IntRef(v).value, 42);
}
