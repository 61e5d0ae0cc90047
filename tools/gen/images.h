#pragma once
// The images Pelmora loads, as the build makes them: file names, sizes, the
// shapes' constants and the probe points the tests look at. Shared by the
// generator (make_images.cpp) and its tests, so both read one set of numbers.

#include <array>
#include <cstdint>

namespace pel_images {

struct Rgb {
  std::uint8_t r, g, b;
};
struct Point {
  int x, y;
};

// Paths below the program's image folder ("<root>/image/").
inline constexpr const char* kGrainFile = "board/grain.jpg";
inline constexpr const char* kGridFile = "board/grid.png";
inline constexpr const char* kIconFile = "icon.png";
inline constexpr const char* kPieceFileFormat = "koma/P%02d.png";  // piece code 0-31
inline constexpr int kJpegQuality = 90;

// Board wood and grid: one 600 x 640 picture each.
inline constexpr int kBoardWidth = 600, kBoardHeight = 640;

// The wood stays inside these bounds (JPEG included), so that a probe tells
// wood from a piece's body by blue alone: wood <= 135, body >= 200.
inline constexpr Rgb kWoodBase{224, 186, 120};
inline constexpr Rgb kWoodMin{200, 160, 95}, kWoodMax{240, 200, 135};

// Grid lines x = kGridLeft + kGridStepX * k, y = kGridTop + kGridStepY * k,
// k = 0..9. The outer border is 2 px wide, growing outwards (x = 29 and 30 on
// the left, 570 and 571 on the right); inner lines are 1 px.
inline constexpr int kGridLeft = 30, kGridTop = 30, kGridStepX = 60, kGridStepY = 64, kGridLines = 10;
inline constexpr int kGridRight = kGridLeft + kGridStepX * (kGridLines - 1);  // 570
inline constexpr int kGridBottom = kGridTop + kGridStepY * (kGridLines - 1);  // 606
inline constexpr int kGridBorderWidth = 2;
inline constexpr Rgb kGridInk{30, 20, 10};
inline constexpr int kStarRadius = 3;
inline constexpr std::array<Point, 4> kStarPoints{{{210, 222}, {390, 222}, {210, 414}, {390, 414}}};

// One koma cell: 60 x 64, the first player's piece pointing up.
inline constexpr int kPieceWidth = 60, kPieceHeight = 64;
inline constexpr std::array<Point, 5> kPentagon{{{30, 4}, {50, 16}, {55, 60}, {5, 60}, {10, 16}}};
inline constexpr double kOutlineWidth = 2.0;
inline constexpr Rgb kBodyColour{250, 240, 215};
inline constexpr Rgb kOutlineColour{60, 40, 20};
inline constexpr Rgb kInkColour{0, 0, 0};
inline constexpr Rgb kPromotedInkColour{200, 0, 0};
inline constexpr int kGlyphPixelSize = 34;
inline constexpr Point kGlyphCentre{30, 36};
// Every glyph pixel lies inside this box (left, top, right, bottom exclusive).
inline constexpr int kGlyphBox[4] = {10, 17, 50, 56};

// Probe points of a first player's piece; a second player's piece is the
// same turned half a circle, so its probe is SecondPlayerProbe(p).
inline constexpr Point kBodyProbe{10, 56};  // ivory body
inline constexpr Point kCornerProbe{2, 2};  // transparent: the wood shows
inline constexpr Point kTipProbe{30, 7};    // body, just under the tip
constexpr Point SecondPlayerProbe(Point p) { return {kPieceWidth - 1 - p.x, kPieceHeight - 1 - p.y}; }

// The icon: the first player's pawn, centred in 64 x 64.
inline constexpr int kIconSize = 64;

// Piece codes 1-15 are the first player's, 17-31 the second's (code + 16);
// 8, 16 and 24 hold no piece and have no file; 0 (the empty square) is a
// fully transparent picture.
constexpr bool HasPieceFile(int code) { return code >= 0 && code < 32 && code != 8 && code != 16 && code != 24; }
constexpr bool IsPromotedCode(int code) { return (code & 15) >= 9 && (code & 15) <= 14; }

// The kanji of each first-player code 1-15 (UTF-32), and the second player's
// king, which is written 王 where the first player's is 玉.
inline constexpr char32_t kPieceKanji[16] = {0, U'歩', U'香', U'桂', U'銀', U'金', U'角', U'飛',
                                             0, U'と', U'杏', U'圭', U'全', U'馬', U'龍', U'玉'};
inline constexpr char32_t kSecondKingKanji = U'王';
inline constexpr int kSecondKingCode = 31;

// The font the kanji are drawn with, looked up by family through fontconfig.
inline constexpr const char* kGlyphFamily = "IPAMincho";
inline constexpr const char* kGlyphPackage = "fonts-ipafont-mincho";

}  // namespace pel_images
