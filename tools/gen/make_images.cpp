// make_images <image-folder>: writes every image Pelmora loads (board wood,
// grid, the 29 koma and the icon) below the folder. The build runs it; the
// output is the same byte for byte on every run (a fixed seed, no clock).
// The kanji come from IPA Mincho, found through fontconfig: without it the
// build stops here rather than ship pieces with no writing on them.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/gen/images.h"

namespace {

using namespace pel_images;
namespace fs = std::filesystem;

struct Image {
  int width = 0, height = 0, channels = 0;
  std::vector<std::uint8_t> pixels;

  Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<size_t>(w) * h * c, 0) {}
  std::uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
  const std::uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// SplitMix64: a tiny generator whose sequence is fixed by its seed on every
// platform (the standard distributions are not).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Uniform in [-1, 1].
  double Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }

 private:
  std::uint64_t state_;
};

std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)); }

// Light wood with horizontal grain: slow noise across the rows, a few sine
// bands, the bands bent a little along x, and a little fine noise.
Image MakeGrain() {
  constexpr double kPi = 3.14159265358979323846;
  constexpr int kKnotRows = 24;  // distance between the slow noise's knots
  Random random(0x5E1A0CA0FEull);
  std::vector<double> knots(kBoardHeight / kKnotRows + 3);
  for (double& k : knots) k = random.Next();

  Image image(kBoardWidth, kBoardHeight, 3);
  for (int y = 0; y < kBoardHeight; ++y) {
    for (int x = 0; x < kBoardWidth; ++x) {
      const double bent = y + 5.0 * std::sin(2 * kPi * x / 380.0 + 1.3) + 2.0 * std::sin(2 * kPi * x / 113.0);
      const double at = std::max(0.0, bent + 8.0) / kKnotRows;
      const int i = static_cast<int>(at);
      const double f = at - i, smooth = (1 - std::cos(f * kPi)) / 2;
      const double slow = knots[i] * (1 - smooth) + knots[i + 1] * smooth;
      const double bands = 0.35 * std::sin(2 * kPi * bent / 17.0) + 0.2 * std::sin(2 * kPi * bent / 6.3 + 0.7);
      const double t = std::clamp(0.5 * slow + bands + 0.08 * random.Next(), -1.0, 1.0);
      // At most 11 either side of the base, so that JPEG's small shifts
      // keep the wood well inside its bounds.
      std::uint8_t* p = image.At(x, y);
      p[0] = ToByte(kWoodBase.r + 9 * t);
      p[1] = ToByte(kWoodBase.g + 11 * t);
      p[2] = ToByte(kWoodBase.b + 11 * t);
    }
  }
  return image;
}

bool OnGridLine(int v, int first, int step, int last) {
  if (v == first - 1 || v == last + 1) return true;  // the border's outer pixel
  return v >= first && v <= last && (v - first) % step == 0;
}

Image MakeGrid() {
  Image image(kBoardWidth, kBoardHeight, 4);
  auto ink = [&](int x, int y) {
    std::uint8_t* p = image.At(x, y);
    p[0] = kGridInk.r, p[1] = kGridInk.g, p[2] = kGridInk.b, p[3] = 255;
  };
  static_assert(kGridBorderWidth == 2, "the border is one line plus one outer pixel");
  const int top = kGridTop - 1, bottom = kGridBottom + 1, left = kGridLeft - 1, right = kGridRight + 1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (OnGridLine(x, kGridLeft, kGridStepX, kGridRight) || OnGridLine(y, kGridTop, kGridStepY, kGridBottom)) {
        ink(x, y);
      }
    }
  }
  for (const Point& star : kStarPoints) {
    for (int dy = -kStarRadius; dy <= kStarRadius; ++dy) {
      for (int dx = -kStarRadius; dx <= kStarRadius; ++dx) {
        if (dx * dx + dy * dy <= kStarRadius * kStarRadius) ink(star.x + dx, star.y + dy);
      }
    }
  }
  return image;
}

// Distance from (x, y) to the pentagon's edge, positive inside. The
// pentagon is convex and its corners go clockwise on screen, so the nearest
// edge line gives the distance.
double InsideDistance(double x, double y) {
  double nearest = 1e9;
  for (size_t i = 0; i < kPentagon.size(); ++i) {
    const Point a = kPentagon[i], b = kPentagon[(i + 1) % kPentagon.size()];
    const double ex = b.x - a.x, ey = b.y - a.y, length = std::hypot(ex, ey);
    nearest = std::min(nearest, ((x - a.x) * -ey + (y - a.y) * ex) / length);
  }
  return nearest;
}

// The glyph font: IPA Mincho by family name, the first file in path order
// when fontconfig knows several (a symlink alias and the file itself).
class GlyphFont {
 public:
  GlyphFont() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) Fail("fontconfig could not load its configuration");
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kGlyphFamily));
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, fields);
    std::vector<std::pair<std::string, int>> files;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
      files.emplace_back(reinterpret_cast<const char*>(file), index);
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    if (files.empty()) {
      Fail(std::string("no font of the family ") + kGlyphFamily + " (install the Debian package " + kGlyphPackage +
           ")");
    }
    std::sort(files.begin(), files.end());
    path_ = files.front().first;

    if (FT_Init_FreeType(&library_) != 0) Fail("FreeType did not start");
    if (FT_New_Face(library_, path_.c_str(), files.front().second, &face_) != 0) Fail("cannot open " + path_);
    if (FT_Set_Pixel_Sizes(face_, 0, kGlyphPixelSize) != 0) Fail("no " + std::to_string(kGlyphPixelSize) + " px size");
  }
  ~GlyphFont() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  GlyphFont(const GlyphFont&) = delete;
  GlyphFont& operator=(const GlyphFont&) = delete;

  // Draws the character's antialiased coverage in `ink` onto the body of
  // `image`, its ink box centred on kGlyphCentre.
  void Draw(char32_t ch, Rgb ink, Image& image) const {
    const FT_UInt index = FT_Get_Char_Index(face_, ch);
    if (index == 0) Fail(path_ + " has no glyph for U+" + Hex(ch));
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
      Fail("cannot render U+" + Hex(ch));
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) Fail("U+" + Hex(ch) + " did not render to grey levels");
    const int width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
    const int left = kGlyphCentre.x - width / 2, top = kGlyphCentre.y - rows / 2;
    if (left < kGlyphBox[0] || top < kGlyphBox[1] || left + width > kGlyphBox[2] || top + rows > kGlyphBox[3])
      Fail("U+" + Hex(ch) + " does not fit the piece (" + std::to_string(width) + " x " + std::to_string(rows) + ")");
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        const int a = bitmap.buffer[y * bitmap.pitch + x];
        std::uint8_t* p = image.At(left + x, top + y);
        const Rgb blended{Mix(p[0], ink.r, a), Mix(p[1], ink.g, a), Mix(p[2], ink.b, a)};
        p[0] = blended.r, p[1] = blended.g, p[2] = blended.b;
      }
    }
  }

 private:
  static std::uint8_t Mix(int under, int over, int a) {
    return static_cast<std::uint8_t>((under * (255 - a) + over * a + 127) / 255);
  }
  static std::string Hex(char32_t ch) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(ch));
    return text;
  }

  std::string path_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// A first player's koma: the pentagon's edges smoothed by 4 x 4 samples per
// pixel, a 2 px outline inside the edge, the kanji on the body.
Image MakePiece(const GlyphFont& font, char32_t kanji, Rgb ink) {
  constexpr int kSamples = 4;
  Image image(kPieceWidth, kPieceHeight, 4);
  for (int y = 0; y < kPieceHeight; ++y) {
    for (int x = 0; x < kPieceWidth; ++x) {
      int body = 0, outline = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double d = InsideDistance(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          if (d < 0) continue;
          ++(d < kOutlineWidth ? outline : body);
        }
      }
      const int covered = body + outline;
      if (covered == 0) continue;
      std::uint8_t* p = image.At(x, y);
      auto mean = [&](int b, int o) {
        return static_cast<std::uint8_t>((b * body + o * outline + covered / 2) / covered);
      };
      p[0] = mean(kBodyColour.r, kOutlineColour.r);
      p[1] = mean(kBodyColour.g, kOutlineColour.g);
      p[2] = mean(kBodyColour.b, kOutlineColour.b);
      p[3] = static_cast<std::uint8_t>((255 * covered + kSamples * kSamples / 2) / (kSamples * kSamples));
    }
  }
  font.Draw(kanji, ink, image);
  return image;
}

// Half a turn, pixel for pixel: (x, y) -> (w - 1 - x, h - 1 - y).
Image Rotated180(const Image& image) {
  Image out(image.width, image.height, image.channels);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::copy_n(image.At(x, y), image.channels, out.At(image.width - 1 - x, image.height - 1 - y));
    }
  }
  return out;
}

Image MakeIcon(const Image& pawn) {
  static_assert(kPieceHeight == kIconSize && kPieceWidth <= kIconSize, "the pawn fills the icon's height");
  Image icon(kIconSize, kIconSize, 4);
  const int left = (kIconSize - kPieceWidth) / 2;
  for (int y = 0; y < kPieceHeight; ++y) std::copy_n(pawn.At(0, y), kPieceWidth * 4, icon.At(left, y));
  return icon;
}

void AppendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
  bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// Encodes, then replaces the file through a temporary one, so that a
// stopped build never leaves a half-written image newer than its generator.
void Write(const fs::path& path, const Image& image) {
  std::vector<std::uint8_t> bytes;
  const bool jpeg = path.extension() == ".jpg";
  const int ok = jpeg ? stbi_write_jpg_to_func(AppendBytes, &bytes, image.width, image.height, image.channels,
                                               image.pixels.data(), kJpegQuality)
                      : stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, image.channels,
                                               image.pixels.data(), image.width * image.channels);
  if (ok == 0 || bytes.empty()) Fail("cannot encode " + path.string());
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) Fail("cannot make the folder " + path.parent_path().string() + ": " + error.message());
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      fs::remove(temporary, error);
      Fail("cannot write " + temporary.string());
    }
  }
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    Fail("cannot replace " + path.string());
  }
}

std::string PieceFile(int code) {
  char name[32];
  std::snprintf(name, sizeof name, kPieceFileFormat, code);
  return name;
}

void MakeAll(const fs::path& folder) {
  const GlyphFont font;
  Write(folder / kGrainFile, MakeGrain());
  Write(folder / kGridFile, MakeGrid());
  Write(folder / PieceFile(0), Image(kPieceWidth, kPieceHeight, 4));
  for (int code = 1; code < 16; ++code) {
    if (!HasPieceFile(code)) continue;
    const Image first = MakePiece(font, kPieceKanji[code], IsPromotedCode(code) ? kPromotedInkColour : kInkColour);
    Write(folder / PieceFile(code), first);
    const int second = code + 16;
    Write(folder / PieceFile(second),
          Rotated180(second == kSecondKingCode ? MakePiece(font, kSecondKingKanji, kInkColour) : first));
    if (code == 1) Write(folder / kIconFile, MakeIcon(first));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_images <image-folder>\n");
    return 2;
  }
  try {
    MakeAll(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_images: %s\n", e.what());
    return 1;
  }
  return 0;
}
