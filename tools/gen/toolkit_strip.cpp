// Draws the toolkit's image strip: 16 cells of 64 x 64 stacked from the top
// (64 x 1024, RGBA8, straight alpha). Every texel is white with the shape's
// coverage as alpha, so linear filtering never pulls in a dark fringe.
// Shapes are analytic and supersampled 8 x 8 per pixel; each is centred on
// the cell centre (32, 32), about which icons are turned, and keeps two
// clear pixels to the cell's edges (the sampler wraps), except the arch
// halves of cells 5 and 6, which reach the left, right and bottom edges so
// that two of them meet.
//
// Usage: toolkit_strip <out.png> <out.cpp>
// Writes the PNG and a C++ source embedding its bytes. The output is the
// same on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb_image_write.h>

namespace {

constexpr int kCell = 64;
constexpr int kCells = 16;
constexpr int kSamples = 8;

// Coverage of a point of the cell (0..1).
using Shape = std::function<double(double x, double y)>;

double Dist(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// Distance from (x, y) to the segment a-b.
double SegmentDist(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return Dist(x, y, ax + t * dx, ay + t * dy);
}

bool InTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
  auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  const double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// The arch: full width, flat bottom, straight sides up to y = top, a
// half-ellipse above that reaching up to crown.
bool InArch(double x, double y, double left, double right, double bottom, double top, double crown) {
  if (x < left || x > right || y > bottom) return false;
  if (y >= top) return true;
  const double cx = (left + right) / 2, a = (right - left) / 2, b = top - crown;
  const double u = (x - cx) / a, v = (y - top) / b;
  return u * u + v * v <= 1;
}

bool InRoundedSquare(double x, double y, double lo, double hi, double radius) {
  if (x < lo || x > hi || y < lo || y > hi) return false;
  const double cx = x < lo + radius ? lo + radius : (x > hi - radius ? hi - radius : x);
  const double cy = y < lo + radius ? lo + radius : (y > hi - radius ? hi - radius : y);
  return Dist(x, y, cx, cy) <= radius;
}

double Flag(bool b) { return b ? 1.0 : 0.0; }

std::vector<Shape> Shapes() {
  std::vector<Shape> s(kCells, [](double, double) { return 0.0; });
  // 0: a soft dot, solid to radius 24, fading out at 30.
  s[0] = [](double x, double y) {
    const double d = Dist(x, y, 32, 32);
    return d <= 24 ? 1.0 : (d >= 30 ? 0.0 : (30 - d) / 6);
  };
  // 1: a crescent: a disc less the same disc moved up and right.
  s[1] = [](double x, double y) { return 0.6 * Flag(Dist(x, y, 32, 32) <= 28 && Dist(x, y, 40, 24) > 28); };
  // 2: a cross of two round-capped bars 10 wide.
  s[2] = [](double x, double y) {
    return Flag(SegmentDist(x, y, 14, 14, 50, 50) <= 5 || SegmentDist(x, y, 50, 14, 14, 50) <= 5);
  };
  // 3: a check mark, a stroke 9 wide with round joins.
  s[3] = [](double x, double y) {
    return Flag(SegmentDist(x, y, 12, 34, 26, 48) <= 4.5 || SegmentDist(x, y, 26, 48, 52, 16) <= 4.5);
  };
  // 4: an upward triangle.
  s[4] = [](double x, double y) { return Flag(InTriangle(x, y, 32, 10, 56, 54, 8, 54)); };
  // 5: the arch, filled.
  s[5] = [](double x, double y) { return Flag(InArch(x, y, 0, 64, 64, 24, 2)); };
  // 6: its outline, 4 wide inside the shape, closed along the bottom.
  s[6] = [](double x, double y) { return Flag(InArch(x, y, 0, 64, 64, 24, 2) && !InArch(x, y, 4, 60, 60, 24, 6)); };
  // 7: a plus of bars 10 wide and 44 long.
  s[7] = [](double x, double y) {
    const double dx = std::fabs(x - 32), dy = std::fabs(y - 32);
    return Flag((dx <= 5 && dy <= 22) || (dy <= 5 && dx <= 22));
  };
  // 8: a minus, the plus's horizontal bar.
  s[8] = [](double x, double y) { return Flag(std::fabs(y - 32) <= 5 && std::fabs(x - 32) <= 22); };
  // 9: the outline of a square with round corners, stroke 4.
  s[9] = [](double x, double y) { return Flag(InRoundedSquare(x, y, 6, 58, 10) && !InRoundedSquare(x, y, 10, 54, 6)); };
  return s;  // 10-15 stay empty
}

std::vector<std::uint8_t> Render() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kCell) * kCell * kCells * 4);
  const std::vector<Shape> shapes = Shapes();
  for (int cell = 0; cell < kCells; ++cell) {
    for (int j = 0; j < kCell; ++j) {
      for (int i = 0; i < kCell; ++i) {
        double sum = 0;
        for (int t = 0; t < kSamples; ++t)
          for (int u = 0; u < kSamples; ++u) sum += shapes[cell](i + (u + 0.5) / kSamples, j + (t + 0.5) / kSamples);
        const double cover = sum / (kSamples * kSamples);
        std::uint8_t* texel = &rgba[((static_cast<std::size_t>(cell) * kCell + j) * kCell + i) * 4];
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = static_cast<std::uint8_t>(std::lround(cover * 255));
      }
    }
  }
  return rgba;
}

void CollectBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

bool WriteFile(const char* path, const std::string& text) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <out.png> <out.cpp>\n", argv[0]);
    return 2;
  }
  const std::vector<std::uint8_t> rgba = Render();
  std::vector<std::uint8_t> png;
  stbi_write_png_compression_level = 9;
  if (!stbi_write_png_to_func(CollectBytes, &png, kCell, kCell * kCells, 4, rgba.data(), kCell * 4)) {
    std::fprintf(stderr, "toolkit_strip: PNG encoding failed\n");
    return 1;
  }

  std::string source =
      "// Generated at build time by tools/gen/toolkit_strip.cpp: the toolkit's image strip as PNG bytes.\n"
      "#include \"guc/VTR_GUC_Paint.h\"\n\n"
      "namespace VTR::GUC {\n\nnamespace {\nconst std::uint8_t kImageStrip[] = {";
  for (std::size_t i = 0; i < png.size(); ++i) {
    if (i % 16 == 0) source += "\n   ";
    char byte[8];
    std::snprintf(byte, sizeof byte, " %u,", static_cast<unsigned>(png[i]));
    source += byte;
  }
  source +=
      "\n};\n}  // namespace\n\n"
      "const std::uint8_t* GetImageStripBytes() { return kImageStrip; }\n"
      "std::size_t GetImageStripSize() { return sizeof kImageStrip; }\n\n"
      "}  // namespace VTR::GUC\n";

  if (!WriteFile(argv[1], std::string(png.begin(), png.end())) || !WriteFile(argv[2], source)) {
    std::fprintf(stderr, "toolkit_strip: cannot write %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
