/*
 * Builds sets of four colour rows, one row per interaction state, and turns them into tags and
 * back. The standard sets start from the named rows or from a gradient cached per alpha value,
 * mixed corner by corner. The sets are returned by value and hold their own rows, so changing one
 * leaves the shared rows as they were.
 */
#include "guc/VTR_GUC_ColorSet.h"

#include <bit>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace VTR::GUC {

using DX::Color4p;
using DX::ColorType;

namespace {

Color4p Sum(const Color4p& a, const Color4p& b) { return Color4p(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
// Applied to a Sum this gives the mean of two rows, so mixing two colours within 0..1 stays within
// 0..1.
Color4p Half(const Color4p& a) { return Color4p(a.x / 2.0f, a.y / 2.0f, a.z / 2.0f, a.w / 2.0f); }
// Every corner's alpha multiplied by alpha.
Color4p WithAlpha(const Color4p& row, float alpha) { return row * Color4p(ColorType(1.0f, 1.0f, 1.0f, alpha)); }

}  // namespace

const std::array<const Color4p*, NamedRow::kCount>& NamedRow::All() {
  // The entries point at the rows themselves. This list and kCount must change together: with one
  // entry too few the array would end in a null pointer.
  static const std::array<const Color4p*, kCount> all{
      &Black,     &DarkGray,    &Gray,   &LightGray,  &White,    &Orange, &Brown,     &DarkRed,    &Red,         &Pink,
      &DarkGreen, &Green,       &Lime,   &LightGreen, &DarkBlue, &Blue,   &LightBlue, &Cyan,       &GreenYellow, &Olive,
      &Yellow,    &LightYellow, &Purple, &BlueViolet, &Magenta,  &Gold,   &Silver,    &WhiteToGray};
  return all;
}

const Color4p& GetBaseGradient(float alpha) {
  // One base per alpha: a set made with another alpha must not silently get
  // the alpha of the first caller. Keyed by the bits, so NaN is one key too.
  static std::mutex lock;
  static std::map<std::uint32_t, Color4p> bases;
  // The lock covers lookup and insertion only. The returned reference stays valid after it,
  // because a map does not move its nodes on insertion and nothing is erased here.
  const std::lock_guard<std::mutex> guard(lock);
  const std::uint32_t key = std::bit_cast<std::uint32_t>(alpha);
  auto it = bases.find(key);
  if (it == bases.end()) {
    const float f = 0.9f * 0.9f;
    it = bases
             .emplace(key, Color4p(ColorType(1.0f, 1.0f, 1.0f, alpha), ColorType(0.9f, 0.9f, 0.9f, alpha),
                                   ColorType(0.9f, 0.9f, 0.9f, alpha), ColorType(f, f, f, alpha)))
             .first;
  }
  return it->second;
}

DrawColorSet::DrawColorSet(const ColorType& c0, const ColorType& c1, const ColorType& c2, const ColorType& c3)
    : rows_{Color4p(c0), Color4p(c1), Color4p(c2), Color4p(c3)} {}

DrawColorSet DrawColorSet::FromColor(const ColorType& c) { return DrawColorSet(c, c, c, c); }

DrawColorSet DrawColorSet::Assign(const Color4p& r0, const Color4p& r1, const Color4p& r2, const Color4p& r3) {
  DrawColorSet set;
  set.rows_[0] = r0;
  set.rows_[1] = r1;
  set.rows_[2] = r2;
  set.rows_[3] = r3;
  return set;
}

DrawColorSet DrawColorSet::MakeButtonStyle(float alpha) {
  const Color4p& base = GetBaseGradient(alpha);
  return Assign(base, base, base, base * NamedRow::Gray);
}

DrawColorSet DrawColorSet::MakeFlat(float) {
  return Assign(NamedRow::Black, NamedRow::Black, NamedRow::Black, NamedRow::LightGray);
}

DrawColorSet DrawColorSet::MakeRaisedStyle(float alpha) {
  const Color4p& base = GetBaseGradient(alpha);
  // Averaging with white makes a pale tint before the gradient darkens it: a tint channel of 0.5
  // becomes 0.75, and 0.675 in a 0.9 corner.
  return Assign(base, Half(Sum(NamedRow::White, NamedRow::LightBlue)) * base,
                Half(Sum(NamedRow::White, NamedRow::Pink)) * base, NamedRow::Gray * base);
}

DrawColorSet DrawColorSet::MakeFrameStyle(float alpha) {
  return Assign(WithAlpha(NamedRow::Black, alpha), WithAlpha(NamedRow::Blue, alpha), WithAlpha(NamedRow::Red, alpha),
                WithAlpha(NamedRow::LightGray, alpha));
}

DrawColorSet DrawColorSet::MakeTextStyle(float alpha) {
  return Assign(WithAlpha(NamedRow::Black, alpha), WithAlpha(NamedRow::DarkBlue, alpha),
                WithAlpha(NamedRow::DarkRed, alpha), WithAlpha(NamedRow::LightGray, alpha));
}

Core::zzz::Tag DrawColorSet::ToTag(const DrawColorSet& set) {
  auto named = [&set](int row, const char* name) {
    Core::zzz::Tag tag = set.rows_[row].ToTag();
    tag.SetName(name);
    return tag;
  };
  // FromTag ignores these names, so the children must stay in row order.
  return Core::zzz::Tag("DrawColorSet", named(0, "Default"), named(1, "Highlight"), named(2, "Active"),
                        named(3, "Invalid"));
}

void DrawColorSet::FromTag(DrawColorSet& set, const Core::zzz::Tag& tag) {
  int i = 0;
  for (const auto& child : tag.Children()) {
    // A fifth child would be written past the array. With two children, rows 0 and 1 are replaced
    // and rows 2 and 3 keep their values.
    if (i == kRows) break;
    set.rows_[i++].FromTag(*child);
  }
}

}  // namespace VTR::GUC
