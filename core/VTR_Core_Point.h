// Small value types of layout and drawing: two- and four-element points,
// rectangles (left, top, right, bottom), the 3x3 matrix of 2-D transforms
// and the scalar helpers that go with them. Plain values: no heap, no locks,
// no exceptions.
#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace VTR::DX {
struct ColorType;
}

namespace VTR::Core {

class Matrix3;

namespace zzz_ {

// Element conversion between point types. Integer targets take floats
// truncated toward zero through a 64-bit integer and keep the low bits of
// the result; nothing rounds to nearest and nothing clamps. NaN and floats
// beyond the 64-bit range have no meaningful result; they are kept defined
// (0 and the nearest 64-bit limit) rather than left to the hardware.
template <class To, class From>
constexpr To ConvertElement(From v) noexcept {
  if constexpr (std::is_integral_v<To> && std::is_floating_point_v<From>) {
    if (!(v == v)) return To(0);
    constexpr From kTwo63 = From(9223372036854775808.0);
    if (v <= -kTwo63) return static_cast<To>(std::numeric_limits<std::int64_t>::min());
    if (v >= kTwo63) return static_cast<To>(std::numeric_limits<std::int64_t>::max());
    return static_cast<To>(static_cast<std::int64_t>(v));
  } else {
    return static_cast<To>(v);
  }
}

template <class A, class B>
constexpr bool ElementEqual(const A& a, const B& b) noexcept {
  if constexpr (std::is_integral_v<A> && std::is_integral_v<B>) {
    return std::cmp_equal(a, b);
  } else {
    return a == b;
  }
}

}  // namespace zzz_

// ---------------------------------------------------------------------------
// Scalar helpers

constexpr float Abs(float x) noexcept { return x > 0 ? x : -x; }

// max(low, min(v, high)) written so that a NaN v gives high.
constexpr float Clamp(const float& v, float low, float high) noexcept {
  const float t = (v < high) ? v : high;
  return (t > low) ? t : low;
}

inline float Length(float x, float y) noexcept {
  const float s = x * x + y * y;
  return s > 0 ? std::sqrt(s) : 0.0f;
}

// Signed search results use a negative value for "not found".
constexpr bool IsNegative(std::int64_t v) noexcept { return v < 0; }

constexpr std::uint32_t GetByte2(std::uint32_t v) noexcept { return (v >> 16) & 0xFF; }
constexpr std::uint32_t GetByte1(std::uint32_t v) noexcept { return (v >> 8) & 0xFF; }
constexpr std::uint32_t GetByte0(std::uint32_t v) noexcept { return v & 0xFF; }

// ---------------------------------------------------------------------------
// Point2: x (or a width) and y (or a height).

template <class T>
struct Point2 {
  T x{};
  T y{};

  constexpr Point2() noexcept = default;
  constexpr Point2(T x0, T y0) noexcept : x(x0), y(y0) {}
  constexpr explicit Point2(T v) noexcept : x(v), y(v) {}
  template <class U>
  requires(!std::is_same_v<U, T>) constexpr explicit Point2(const Point2<U>& o) noexcept
      : x(zzz_::ConvertElement<T>(o.x)), y(zzz_::ConvertElement<T>(o.y)) {}

  // Both elements the same value.
  static constexpr Point2 Fill(T v) noexcept { return Point2(v, v); }

  constexpr T& operator[](std::size_t i) noexcept { return i == 0 ? x : y; }
  constexpr const T& operator[](std::size_t i) const noexcept { return i == 0 ? x : y; }

  constexpr Point2& operator+=(const Point2& o) noexcept {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Point2& operator-=(const Point2& o) noexcept {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Point2& operator*=(T s) noexcept {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr Point2& operator/=(T s) noexcept {
    x /= s;
    y /= s;
    return *this;
  }
  friend constexpr Point2 operator+(Point2 a, const Point2& b) noexcept { return a += b; }
  friend constexpr Point2 operator-(Point2 a, const Point2& b) noexcept { return a -= b; }
  friend constexpr Point2 operator*(Point2 a, T s) noexcept { return a *= s; }
  friend constexpr Point2 operator/(Point2 a, T s) noexcept { return a /= s; }

  friend constexpr bool operator==(const Point2&, const Point2&) noexcept = default;
  // Across element types: integers compare by value (an int element is
  // sign-extended against a long long one).
  template <class U>
  requires(!std::is_same_v<U, T>) friend constexpr bool operator==(const Point2& a, const Point2<U>& b) noexcept {
    return zzz_::ElementEqual(a.x, b.x) && zzz_::ElementEqual(a.y, b.y);
  }

  // Vector operations (floating-point elements).
  constexpr T Dot(const Point2& q) const noexcept requires std::floating_point<T> { return x * q.x + y * q.y; }
  constexpr T LengthSquared() const noexcept requires std::floating_point<T> { return x * x + y * y; }
  T Length() const noexcept requires std::floating_point<T> { return std::sqrt(x * x + y * y); }
  constexpr bool IsZero() const noexcept requires std::floating_point<T> { return x == 0 && y == 0; }
  // Writes the unit vector to out; a vector of length 0 leaves out as it was.
  Point2& GetNormalized(Point2& out) const noexcept requires std::floating_point<T> {
    const T l = Length();
    if (l != 0) {
      const T inv = T(1) / l;
      out = Point2(x * inv, y * inv);
    }
    return out;
  }
  // In place; a vector of length 0 becomes (0, 1).
  Point2& Normalize() noexcept requires std::floating_point<T> {
    const T l = Length();
    if (l == 0) {
      x = 0;
      y = 1;
    } else {
      const T inv = T(1) / l;
      x *= inv;
      y *= inv;
    }
    return *this;
  }
  // Both vectors are expected to have length 1.
  T AngleTo(const Point2& q) const noexcept requires std::floating_point<T> { return std::acos(Dot(q)); }
  // (x, y, 1) times the matrix; defined below Matrix3.
  Point2& Transform(const Matrix3& m) noexcept requires std::same_as<T, float>;
};

// ---------------------------------------------------------------------------
// Point4: a rectangle (left, top, right, bottom), a colour (r, g, b, a), a
// texel (bytes r, g, b, a in memory order) or four corner colours.

template <class T>
struct Point4 {
  T x{};
  T y{};
  T z{};
  T w{};

  constexpr Point4() noexcept = default;
  constexpr Point4(T a, T b, T c, T d) noexcept : x(a), y(b), z(c), w(d) {}
  constexpr explicit Point4(const T& v) noexcept : x(v), y(v), z(v), w(v) {}
  // A position and a second point (or a size).
  constexpr Point4(const Point2<T>& p, const Point2<T>& q) noexcept requires std::is_arithmetic_v<T>
      : x(p.x), y(p.y), z(q.x), w(q.y) {}
  // Four corner colours from one float: all sixteen floats that value.
  constexpr explicit Point4(float v) noexcept requires std::same_as<T, VTR::DX::ColorType>
      : x(T(v)), y(T(v)), z(T(v)), w(T(v)) {}
  template <class U>
  requires(!std::is_same_v<U, T> && std::is_arithmetic_v<U> &&
           std::is_arithmetic_v<T>) constexpr explicit Point4(const Point4<U>& o) noexcept
      : x(zzz_::ConvertElement<T>(o.x)),
        y(zzz_::ConvertElement<T>(o.y)),
        z(zzz_::ConvertElement<T>(o.z)),
        w(zzz_::ConvertElement<T>(o.w)) {}

  // The four bytes of a texel, in memory order.
  constexpr Point4& Set(T b0, T b1, T b2, T b3) noexcept {
    x = b0;
    y = b1;
    z = b2;
    w = b3;
    return *this;
  }

  constexpr T& operator[](std::size_t i) noexcept { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  constexpr const T& operator[](std::size_t i) const noexcept { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

  constexpr Point4& operator+=(const Point4& o) noexcept {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  constexpr Point4& operator-=(const Point4& o) noexcept {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  constexpr Point4& operator*=(const Point4& o) noexcept {
    x *= o.x;
    y *= o.y;
    z *= o.z;
    w *= o.w;
    return *this;
  }
  constexpr Point4& operator/=(const Point4& o) noexcept {
    x /= o.x;
    y /= o.y;
    z /= o.z;
    w /= o.w;
    return *this;
  }
  template <class S>
  requires std::is_arithmetic_v<S>
  constexpr Point4& operator*=(S s) noexcept {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
  }
  template <class S>
  requires std::is_arithmetic_v<S>
  constexpr Point4& operator/=(S s) noexcept {
    x /= s;
    y /= s;
    z /= s;
    w /= s;
    return *this;
  }
  friend constexpr Point4 operator+(Point4 a, const Point4& b) noexcept { return a += b; }
  friend constexpr Point4 operator-(Point4 a, const Point4& b) noexcept { return a -= b; }
  friend constexpr Point4 operator*(Point4 a, const Point4& b) noexcept { return a *= b; }
  friend constexpr Point4 operator/(Point4 a, const Point4& b) noexcept { return a /= b; }

  friend constexpr bool operator==(const Point4&, const Point4&) noexcept = default;

  // Rectangle reading: right and bottom are edges, not sizes.
  constexpr T Width() const noexcept requires std::is_arithmetic_v<T> { return z - x; }
  constexpr T Height() const noexcept requires std::is_arithmetic_v<T> { return w - y; }
  constexpr Point2<T> GetSize() const noexcept requires std::is_arithmetic_v<T> { return Point2<T>(z - x, w - y); }
  // All four edges belong to the rectangle; NaN is never inside.
  constexpr bool Contains(T px, T py) const noexcept requires std::floating_point<T> {
    return x <= px && px <= z && y <= py && py <= w;
  }
  constexpr bool Contains(const Point2<T>& p) const noexcept requires std::floating_point<T> {
    return Contains(p.x, p.y);
  }
  // Left (top) moves by n; the other edges stay, so the rectangle shrinks.
  constexpr Point4 OffsetX(int n) const noexcept requires std::floating_point<T> {
    Point4 r = *this;
    r.x += static_cast<T>(n);
    return r;
  }
  constexpr Point4 OffsetY(int n) const noexcept requires std::floating_point<T> {
    Point4 r = *this;
    r.y += static_cast<T>(n);
    return r;
  }
  // Colour reading: each element e becomes 1 - clamp(e, 0, 1), alpha too.
  constexpr Point4 Inverted() const noexcept requires std::same_as<T, float> {
    return Point4(1.0f - Clamp(x, 0.0f, 1.0f), 1.0f - Clamp(y, 0.0f, 1.0f), 1.0f - Clamp(z, 0.0f, 1.0f),
                  1.0f - Clamp(w, 0.0f, 1.0f));
  }

  // Four corner colours packed corner by corner (red in the bottom byte).
  Point4<int> ToRGBA8() const noexcept requires std::same_as<T, VTR::DX::ColorType> {
    return Point4<int>(static_cast<int>(x.ToRGBA8()), static_cast<int>(y.ToRGBA8()), static_cast<int>(z.ToRGBA8()),
                       static_cast<int>(w.ToRGBA8()));
  }
  static Point4 FromRGBA8(const Point4<int>& v) noexcept requires std::same_as<T, VTR::DX::ColorType> {
    return Point4(T::FromRGBA8(static_cast<std::uint32_t>(v.x)), T::FromRGBA8(static_cast<std::uint32_t>(v.y)),
                  T::FromRGBA8(static_cast<std::uint32_t>(v.z)), T::FromRGBA8(static_cast<std::uint32_t>(v.w)));
  }
};

// ---------------------------------------------------------------------------
// Matrix3: row-major, a point is the row vector (x, y, 1) multiplied from the
// left; rows 0 and 1 hold the linear part, row 2 the translation. Every
// operation multiplies from the right, so operations act on a point in the
// order they were called.

class Matrix3 {
 public:
  float m[9];

  Matrix3() noexcept { SetIdentity(); }

  Matrix3& SetIdentity() noexcept {
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
  }

  float& At(int r, int c) noexcept { return m[3 * r + c]; }
  float At(int r, int c) const noexcept { return m[3 * r + c]; }

  // M := M x diag(sx, sy, 1)
  Matrix3& Scale(float sx, float sy) noexcept {
    for (int r = 0; r < 3; ++r) {
      m[3 * r + 0] *= sx;
      m[3 * r + 1] *= sy;
    }
    return *this;
  }
  Matrix3& Scale(const Point2<float>& s) noexcept { return Scale(s.x, s.y); }

  // Adding to row 2 equals multiplying by a translation because column 2 of
  // every matrix built from these operations is (0, 0, 1).
  Matrix3& Translate(float dx, float dy) noexcept {
    m[6] += dx;
    m[7] += dy;
    return *this;
  }
  Matrix3& Translate(const Point2<float>& d) noexcept { return Translate(d.x, d.y); }

  // M := M x ((cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1)); with y
  // growing downwards a positive angle turns clockwise.
  Matrix3& Rotate(float angle) noexcept {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[3] = -s;
    r.m[4] = c;
    return *this *= r;
  }

  Matrix3& operator*=(const Matrix3& o) noexcept {
    const Matrix3 a = *this;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        m[3 * r + c] = a.m[3 * r + 0] * o.m[0 + c] + a.m[3 * r + 1] * o.m[3 + c] + a.m[3 * r + 2] * o.m[6 + c];
      }
    }
    return *this;
  }
  friend Matrix3 operator*(Matrix3 a, const Matrix3& b) noexcept { return a *= b; }

  friend bool operator==(const Matrix3& a, const Matrix3& b) noexcept {
    for (int i = 0; i < 9; ++i)
      if (a.m[i] != b.m[i]) return false;
    return true;
  }
};

template <class T>
inline Point2<T>& Point2<T>::Transform(const Matrix3& mat) noexcept requires std::same_as<T, float> {
  const float ox = x;
  const float oy = y;
  x = ox * mat.m[0] + oy * mat.m[3] + mat.m[6];
  y = ox * mat.m[1] + oy * mat.m[4] + mat.m[7];
  return *this;
}

// A record of one int, taken from a reference.
struct IntRef {
  int value;
  explicit IntRef(const int& v) noexcept : value(v) {}
};

}  // namespace VTR::Core
