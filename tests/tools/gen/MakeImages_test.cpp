// The image generator, run into scratch folders: the files it writes, their
// sizes and formats, the shapes at the probe points, the second player's
// pieces turned exactly, the grid's lines, the wood's colours, and the same
// bytes on a second run.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/gen/images.h"

namespace {

using namespace pel_images;
namespace fs = std::filesystem;

struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

void PrintTo(const Rgba& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }

struct Picture {
  int width = 0, height = 0, fileChannels = 0;
  std::vector<unsigned char> rgba;  // always decoded to four channels

  Rgba At(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  Rgba At(Point p) const { return At(p.x, p.y); }
};

Picture Load(const fs::path& path) {
  Picture picture;
  unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &picture.fileChannels, 4);
  if (data == nullptr) {
    ADD_FAILURE() << "cannot decode " << path << ": " << stbi_failure_reason();
    return picture;
  }
  picture.rgba.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 4);
  stbi_image_free(data);
  return picture;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string PieceFile(int code) {
  char name[32];
  std::snprintf(name, sizeof name, kPieceFileFormat, code);
  return name;
}

std::set<std::string> ExpectedFiles() {
  std::set<std::string> files{kGrainFile, kGridFile, kIconFile};
  for (int code = 0; code < 32; ++code) {
    if (HasPieceFile(code)) files.insert(PieceFile(code));
  }
  return files;
}

std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).generic_string());
  }
  return files;
}

fs::path MakeScratch() {
  std::string pattern = (fs::temp_directory_path() / "pel_images_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// Runs the generator with `environment` (NAME=value ..., may be empty) and
// returns its exit status; its error output lands in `errors`.
int RunGenerator(const fs::path& folder, const std::string& environment, std::string* errors = nullptr) {
  const fs::path log = folder.parent_path() / (folder.filename().string() + ".err");
  const std::string command =
      "env " + environment + " '" + PEL_MAKE_IMAGES + "' '" + folder.string() + "' 2>'" + log.string() + "'";
  const int status = std::system(command.c_str());
  if (errors != nullptr) *errors = Bytes(log);
  fs::remove(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MakeImages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = MakeScratch();
    std::string errors;
    ASSERT_EQ(RunGenerator(root_ / "image", "", &errors), 0) << errors;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static fs::path Folder() { return root_ / "image"; }
  static Picture Piece(int code) { return Load(Folder() / PieceFile(code)); }

  static inline fs::path root_;
};

TEST_F(MakeImages, WritesEveryFileItsLoaderAsksForAndNoOther) { EXPECT_EQ(FilesBelow(Folder()), ExpectedFiles()); }

TEST_F(MakeImages, SizesAndFormats) {
  struct Case {
    std::string file;
    int width, height, channels;
  };
  std::vector<Case> cases{{kGrainFile, kBoardWidth, kBoardHeight, 3},
                          {kGridFile, kBoardWidth, kBoardHeight, 4},
                          {kIconFile, kIconSize, kIconSize, 4}};
  for (int code = 0; code < 32; ++code) {
    if (HasPieceFile(code)) cases.push_back({PieceFile(code), kPieceWidth, kPieceHeight, 4});
  }
  for (const Case& c : cases) {
    const std::string bytes = Bytes(Folder() / c.file);
    const bool jpeg = c.file.ends_with(".jpg");
    // Content, not just the name: the JPEG and PNG signatures.
    EXPECT_EQ(bytes.substr(0, jpeg ? 3 : 8), jpeg ? std::string("\xFF\xD8\xFF") : std::string("\x89PNG\r\n\x1A\n"))
        << c.file;
    const Picture p = Load(Folder() / c.file);
    EXPECT_EQ(p.width, c.width) << c.file;
    EXPECT_EQ(p.height, c.height) << c.file;
    EXPECT_EQ(p.fileChannels, c.channels) << c.file;
  }
}

TEST_F(MakeImages, EmptySquareIsFullyTransparent) {
  const Picture empty = Piece(0);
  for (int y = 0; y < empty.height; ++y) {
    for (int x = 0; x < empty.width; ++x) ASSERT_EQ(empty.At(x, y).a, 0) << x << ", " << y;
  }
}

TEST_F(MakeImages, ProbePointsOfEveryPiece) {
  const Rgba body{kBodyColour.r, kBodyColour.g, kBodyColour.b, 255};
  for (int code = 1; code < 32; ++code) {
    if (!HasPieceFile(code)) continue;
    const Picture piece = Piece(code);
    const bool second = code > 16;
    auto probe = [&](Point p) { return piece.At(second ? SecondPlayerProbe(p) : p); };
    EXPECT_EQ(probe(kBodyProbe), body) << "body of P" << code;
    EXPECT_EQ(probe(kTipProbe), body) << "tip of P" << code;
    EXPECT_EQ(probe(kCornerProbe).a, 0) << "corner of P" << code;
    // The tip points away from its owner: the other end of the cell is
    // transparent at the tip's column.
    EXPECT_EQ(piece.At(kTipProbe.x, second ? 1 : kPieceHeight - 2).a, 0) << "P" << code;
    EXPECT_EQ(piece.At(kTipProbe.x, second ? kPieceHeight - 2 : 1).a, 0) << "P" << code;
    EXPECT_EQ(piece.At(kTipProbe.x, second ? kPieceHeight - 1 - 5 : 5).a, 255) << "tip of P" << code;
  }
}

// The kanji: present, distinct, in black or (promoted pieces) in red.
TEST_F(MakeImages, EachPieceCarriesItsOwnKanjiInItsColour) {
  std::set<std::vector<unsigned char>> seen;
  for (int code = 1; code < 16; ++code) {
    if (!HasPieceFile(code)) continue;
    const Picture piece = Piece(code);
    int dark = 0, red = 0;
    for (int y = kGlyphBox[1]; y < kGlyphBox[3]; ++y) {
      for (int x = kGlyphBox[0]; x < kGlyphBox[2]; ++x) {
        const Rgba c = piece.At(x, y);
        if (c.r < 60 && c.g < 60 && c.b < 60) ++dark;
        if (c.r > 150 && c.g < 60 && c.b < 60) ++red;
      }
    }
    const bool promoted = IsPromotedCode(code);
    EXPECT_GT(promoted ? red : dark, 40) << "P" << code << " has too little ink";
    EXPECT_EQ(promoted ? dark : red, 0) << "P" << code << " has ink of the other colour";
    // Outside the glyph box only body, outline and transparency.
    for (int y = 0; y < kPieceHeight; ++y) {
      for (int x = 0; x < kPieceWidth; ++x) {
        if (x >= kGlyphBox[0] && x < kGlyphBox[2] && y >= kGlyphBox[1] && y < kGlyphBox[3]) continue;
        const Rgba c = piece.At(x, y);
        ASSERT_TRUE(c.a == 0 || c.b <= kBodyColour.b) << "P" << code << " at " << x << ", " << y;
      }
    }
    EXPECT_TRUE(seen.insert(piece.rgba).second) << "P" << code << " repeats another piece";
  }
}

// A second player's piece is the first player's turned half a circle, pixel
// for pixel; the second player's king alone has another kanji (王 for 玉),
// so it matches the first player's king everywhere but the writing.
TEST_F(MakeImages, SecondPlayerPiecesAreTheFirstPlayersTurned) {
  for (int code = 1; code < 16; ++code) {
    if (!HasPieceFile(code)) continue;
    const Picture first = Piece(code), second = Piece(code + 16);
    int differing = 0;
    for (int y = 0; y < kPieceHeight; ++y) {
      for (int x = 0; x < kPieceWidth; ++x) {
        const Rgba turned = second.At(kPieceWidth - 1 - x, kPieceHeight - 1 - y);
        if (code + 16 != kSecondKingCode) {
          ASSERT_EQ(turned, first.At(x, y)) << "P" << code + 16 << " at " << x << ", " << y;
        } else if (!(turned == first.At(x, y))) {
          ++differing;
          EXPECT_TRUE(x >= kGlyphBox[0] && x < kGlyphBox[2] && y >= kGlyphBox[1] && y < kGlyphBox[3])
              << "the kings differ outside the writing at " << x << ", " << y;
        }
      }
    }
    if (code + 16 == kSecondKingCode) {
      EXPECT_GT(differing, 20) << "王 and 玉 look the same";
    }
  }
}

TEST_F(MakeImages, IconIsTheFirstPlayersPawn) {
  const Picture icon = Load(Folder() / kIconFile), pawn = Piece(1);
  const int left = (kIconSize - kPieceWidth) / 2;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const bool inside = x >= left && x < left + kPieceWidth;
      const Rgba want = inside ? pawn.At(x - left, y) : Rgba{0, 0, 0, 0};
      ASSERT_EQ(icon.At(x, y), want) << x << ", " << y;
    }
  }
}

// Every pixel of the grid: dark and opaque on a line or star point, fully
// transparent everywhere else.
TEST_F(MakeImages, GridInkOnlyOnTheLinesAndStarPoints) {
  const Picture grid = Load(Folder() / kGridFile);
  auto lineAt = [](int v, int first, int step) {
    const int last = first + step * (kGridLines - 1);
    if (v == first - 1 || v == last + 1) return true;
    return v >= first && v <= last && (v - first) % step == 0;
  };
  auto within = [](int v, int first, int last) { return v >= first - 1 && v <= last + 1; };
  int inked = 0;
  for (int y = 0; y < kBoardHeight; ++y) {
    for (int x = 0; x < kBoardWidth; ++x) {
      bool line = within(x, kGridLeft, kGridRight) && within(y, kGridTop, kGridBottom) &&
                  (lineAt(x, kGridLeft, kGridStepX) || lineAt(y, kGridTop, kGridStepY));
      for (const Point& s : kStarPoints) {
        line = line || (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y) <= kStarRadius * kStarRadius;
      }
      const Rgba c = grid.At(x, y);
      if (line) {
        ASSERT_EQ(c, (Rgba{kGridInk.r, kGridInk.g, kGridInk.b, 255})) << x << ", " << y;
        ++inked;
      } else {
        ASSERT_EQ(c.a, 0) << x << ", " << y;
      }
    }
  }
  // The fixed points the board's drawing relies on, spelled out.
  for (int k = 0; k < kGridLines; ++k) {
    EXPECT_EQ(grid.At(30 + 60 * k, 100).a, 255) << "vertical line " << k;
    EXPECT_EQ(grid.At(100, 30 + 64 * k).a, 255) << "horizontal line " << k;
  }
  EXPECT_EQ(grid.At(29, 300).a, 255);   // the border is 2 px wide
  EXPECT_EQ(grid.At(31, 300).a, 0);     // the inner side of the border
  EXPECT_EQ(grid.At(91, 300).a, 0);     // inner lines are 1 px
  EXPECT_EQ(grid.At(300, 10).a, 0);     // nothing outside the border
  EXPECT_EQ(grid.At(210, 225).a, 255);  // a star point's rim
  EXPECT_GT(inked, 10000);
}

TEST_F(MakeImages, WoodStaysInItsRangeAndHasGrain) {
  const Picture wood = Load(Folder() / kGrainFile);
  double rowMeanSpread = 0;
  std::vector<double> rowMeans(kBoardHeight, 0.0);
  for (int y = 0; y < kBoardHeight; ++y) {
    for (int x = 0; x < kBoardWidth; ++x) {
      const Rgba c = wood.At(x, y);
      ASSERT_TRUE(c.r >= kWoodMin.r && c.r <= kWoodMax.r && c.g >= kWoodMin.g && c.g <= kWoodMax.g &&
                  c.b >= kWoodMin.b && c.b <= kWoodMax.b)
          << "wood (" << c.r << ", " << c.g << ", " << c.b << ") at " << x << ", " << y;
      ASSERT_EQ(c.a, 255);
      rowMeans[y] += c.g;
    }
    rowMeans[y] /= kBoardWidth;
  }
  // Grain runs across: the rows differ from each other.
  const auto [low, high] = std::minmax_element(rowMeans.begin(), rowMeans.end());
  rowMeanSpread = *high - *low;
  EXPECT_GT(rowMeanSpread, 6.0);
}

TEST_F(MakeImages, SecondRunGivesTheSameBytes) {
  const fs::path again = MakeScratch();
  std::string errors;
  ASSERT_EQ(RunGenerator(again / "image", "", &errors), 0) << errors;
  for (const std::string& file : ExpectedFiles()) {
    EXPECT_TRUE(Bytes(Folder() / file) == Bytes(again / "image" / file)) << file << " differs between two runs";
  }
  // Over existing files too (the build reruns it in place).
  ASSERT_EQ(RunGenerator(again / "image", "", &errors), 0) << errors;
  EXPECT_EQ(FilesBelow(again / "image"), ExpectedFiles());
  EXPECT_TRUE(Bytes(Folder() / kGrainFile) == Bytes(again / "image" / kGrainFile));
  fs::remove_all(again);
}

// The images the build itself made are the generator's.
TEST_F(MakeImages, BuildFolderHoldsTheSameImages) {
  const fs::path built = fs::path(PEL_BUILD_DIR) / "image";
  if (!fs::exists(built / kGridFile)) GTEST_SKIP() << "the build has not made its images";
  for (const std::string& file : ExpectedFiles()) {
    EXPECT_TRUE(Bytes(Folder() / file) == Bytes(built / file)) << file;
  }
}

TEST(MakeImagesFailure, WithoutTheMinchoFontTheBuildStopsAndWritesNothing) {
  const fs::path scratch = MakeScratch();
  // A fontconfig setup with no font folders at all.
  std::ofstream(scratch / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                                        << (scratch / "cache").string() << "</cachedir></fontconfig>\n";
  std::string errors;
  EXPECT_EQ(RunGenerator(scratch / "image", "FONTCONFIG_FILE='" + (scratch / "fonts.conf").string() + "'", &errors), 1);
  EXPECT_NE(errors.find(kGlyphPackage), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(scratch / "image"));
  fs::remove_all(scratch);
}

TEST(MakeImagesFailure, UnwritableFolderIsAnError) {
  const fs::path scratch = MakeScratch();
  std::ofstream(scratch / "image") << "a file where the folder should be";
  std::string errors;
  EXPECT_EQ(RunGenerator(scratch / "image", "", &errors), 1);
  EXPECT_NE(errors.find("make_images: "), std::string::npos) << errors;
  EXPECT_EQ(Bytes(scratch / "image"), "a file where the folder should be");
  fs::remove_all(scratch);
}

}  // namespace
