// RGBA colours of four floats. Colour constants are written 0xRRGGBBAA
// (red in the top byte); the packed form for textures and vertices has red
// in the bottom byte, the memory layout of an R8G8B8A8 texel.
#pragma once

#include <concepts>
#include <cstdint>

#include "core/VTR_Core_Point.h"

namespace VTR::DX {

struct ColorType : Core::Point4<float> {
  constexpr ColorType() noexcept = default;
  constexpr ColorType(float r, float g, float b, float a) noexcept : Point4(r, g, b, a) {}
  // All four elements the same value, alpha included.
  constexpr explicit ColorType(float v) noexcept : Point4(v) {}
  constexpr explicit ColorType(double v) noexcept : Point4(static_cast<float>(v)) {}
  // From 0xRRGGBBAA: each byte divided by 255 in single precision.
  constexpr explicit ColorType(std::uint32_t v) noexcept
      : Point4(static_cast<float>((v >> 24) & 0xFF) / 255.0f, static_cast<float>((v >> 16) & 0xFF) / 255.0f,
               static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f) {}
  // Hex literals are ints; they mean the same packed value.
  template <std::integral I>
  requires(!std::same_as<I, std::uint32_t> && !std::same_as<I, bool>) constexpr explicit ColorType(I v) noexcept
      : ColorType(static_cast<std::uint32_t>(v)) {}
  constexpr explicit ColorType(const Core::Point4<float>& p) noexcept : Point4(p) {}

  // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31; each byte is the
  // element times 255 truncated toward zero, then clamped to 0..255.
  constexpr std::uint32_t ToRGBA8() const noexcept {
    return PackByte(x) | (PackByte(y) << 8) | (PackByte(z) << 16) | (PackByte(w) << 24);
  }
  // The reverse of ToRGBA8: byte 0 (the lowest) gives red.
  static constexpr ColorType FromRGBA8(std::uint32_t v) noexcept {
    return ColorType(static_cast<float>(v & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
                     static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 24) & 0xFF) / 255.0f);
  }

  // Element by element over all four elements.
  friend constexpr ColorType operator+(ColorType a, const ColorType& b) noexcept {
    a += b;
    return a;
  }
  friend constexpr ColorType operator*(ColorType a, const ColorType& b) noexcept {
    a *= b;
    return a;
  }
  friend constexpr ColorType operator/(ColorType a, const ColorType& b) noexcept {
    a /= b;
    return a;
  }
  friend constexpr ColorType operator/(ColorType a, float s) noexcept {
    a /= s;
    return a;
  }
  // Red, green and blue subtract; alpha stays the left operand's.
  friend constexpr ColorType operator-(ColorType a, const ColorType& b) noexcept {
    a.x -= b.x;
    a.y -= b.y;
    a.z -= b.z;
    return a;
  }

 private:
  static constexpr std::uint32_t PackByte(float e) noexcept {
    const double d = static_cast<double>(e) * 255.0;
    if (!(d > 0.0)) return 0;  // negatives and NaN
    if (d >= 255.0) return 255;
    return static_cast<std::uint32_t>(d);
  }
};

}  // namespace VTR::DX

namespace VTR::Core {

// Each element e becomes 1 - clamp(e, 0, 1); alpha is inverted too.
constexpr DX::ColorType MakeInvertedColor(const DX::ColorType& c) noexcept { return DX::ColorType(c.Inverted()); }

// Two colours handed on together (first, second).
struct ColorPair {
  DX::ColorType first;
  DX::ColorType second;
  constexpr ColorPair(const DX::ColorType& a, const DX::ColorType& b) noexcept : first(a), second(b) {}
};

}  // namespace VTR::Core
