// Colour sets: four colour rows, one per interaction state, and the rows of
// the named colours the toolkit's sets are built from.
#pragma once

#include <array>

#include "core/VTR_Core_Palette.h"
#include "core/VTR_Core_Tag.h"
#include "dx/VTR_DX_Sprite.h"

namespace VTR::GUC {

// A row with one colour in all four corners.
inline DX::Color4p MakeRow(const DX::ColorType& c) { return DX::Color4p(c); }

// The rows of the named colours, made at program start.
namespace NamedRow {
inline const DX::Color4p Black = MakeRow(Core::kColorBlack);
inline const DX::Color4p DarkGray = MakeRow(Core::kColorDarkGray);
inline const DX::Color4p Gray = MakeRow(Core::kColorGray);
inline const DX::Color4p LightGray = MakeRow(Core::kColorLightGray);
inline const DX::Color4p White = MakeRow(Core::kColorWhite);
inline const DX::Color4p Orange = MakeRow(Core::kColorOrange);
inline const DX::Color4p Brown = MakeRow(Core::kColorBrown);
inline const DX::Color4p DarkRed = MakeRow(Core::kColorDarkRed);
inline const DX::Color4p Red = MakeRow(Core::kColorRed);
inline const DX::Color4p Pink = MakeRow(Core::kColorPink);
inline const DX::Color4p DarkGreen = MakeRow(Core::kColorDarkGreen);
inline const DX::Color4p Green = MakeRow(Core::kColorGreen);
inline const DX::Color4p Lime = MakeRow(Core::kColorLime);
inline const DX::Color4p LightGreen = MakeRow(Core::kColorLightGreen);
inline const DX::Color4p DarkBlue = MakeRow(Core::kColorDarkBlue);
inline const DX::Color4p Blue = MakeRow(Core::kColorBlue);
inline const DX::Color4p LightBlue = MakeRow(Core::kColorLightBlue);
inline const DX::Color4p Cyan = MakeRow(Core::kColorCyan);
inline const DX::Color4p GreenYellow = MakeRow(Core::kColorGreenYellow);
inline const DX::Color4p Olive = MakeRow(Core::kColorOlive);
inline const DX::Color4p Yellow = MakeRow(Core::kColorYellow);
inline const DX::Color4p LightYellow = MakeRow(Core::kColorLightYellow);
inline const DX::Color4p Purple = MakeRow(Core::kColorPurple);
inline const DX::Color4p BlueViolet = MakeRow(Core::kColorBlueViolet);
inline const DX::Color4p Magenta = MakeRow(Core::kColorMagenta);
inline const DX::Color4p Gold = MakeRow(Core::kColorGold);
inline const DX::Color4p Silver = MakeRow(Core::kColorSilver);
// White at the top, grey at the bottom.
inline const DX::Color4p WhiteToGray(Core::kColorWhite, Core::kColorWhite, Core::kColorGray, Core::kColorGray);

inline constexpr int kCount = 28;
// All of them in the order above (the 27 named colours, then WhiteToGray).
const std::array<const DX::Color4p*, kCount>& All();
}  // namespace NamedRow

// Corners (1, 1, 1), (0.9, 0.9, 0.9), (0.9, ...), (0.81, ...), all with the
// given alpha; built once per alpha value and kept for the process.
const DX::Color4p& GetBaseGradient(float alpha = 1.0f);

class DrawColorSet {
 public:
  enum Row { Default = 0, Highlight = 1, Active = 2, Invalid = 3 };
  static constexpr int kRows = 4;

  DrawColorSet() = default;
  // Row k is colour k in all four corners.
  DrawColorSet(const DX::ColorType& c0, const DX::ColorType& c1, const DX::ColorType& c2, const DX::ColorType& c3);

  // All four rows one colour.
  static DrawColorSet FromColor(const DX::ColorType& c);
  // The four rows as given.
  static DrawColorSet Assign(const DX::Color4p& r0, const DX::Color4p& r1, const DX::Color4p& r2,
                             const DX::Color4p& r3);

  // The toolkit's standard sets (all callers pass alpha 1.0).
  static DrawColorSet MakeButtonStyle(float alpha);  // base, base, base, base x grey
  static DrawColorSet MakeFlat(float alpha);         // black x 3, light grey; alpha unused
  static DrawColorSet MakeRaisedStyle(float alpha);  // base, tinted light blue, tinted pink, grey
  static DrawColorSet MakeFrameStyle(float alpha);   // black, blue, red, light grey
  static DrawColorSet MakeTextStyle(float alpha);    // black, dark blue, dark red, light grey

  // "DrawColorSet" with children "Default", "Highlight", "Active",
  // "Invalid", each a colour row's tag renamed.
  static Core::zzz::Tag ToTag(const DrawColorSet& set);
  // Reads the children by position, not by name; stops at the first missing
  // one, leaving the remaining rows.
  static void FromTag(DrawColorSet& set, const Core::zzz::Tag& tag);

  DX::Color4p& operator[](int row) { return rows_[row]; }
  const DX::Color4p& operator[](int row) const { return rows_[row]; }
  const DX::Color4p& GetRow(int row) const { return rows_[row]; }

  friend bool operator==(const DrawColorSet& a, const DrawColorSet& b) {
    for (int i = 0; i < kRows; ++i)
      if (!(a.rows_[i].x == b.rows_[i].x && a.rows_[i].y == b.rows_[i].y && a.rows_[i].z == b.rows_[i].z &&
            a.rows_[i].w == b.rows_[i].w))
        return false;
    return true;
  }

 private:
  DX::Color4p rows_[kRows];
};

}  // namespace VTR::GUC
