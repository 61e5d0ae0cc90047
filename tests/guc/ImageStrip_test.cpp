// The toolkit's image strip: drawn by a build-time generator, embedded, and
// decoded on the device. The generator must give the same bytes every run.
#include <gtest/gtest.h>

#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PaintTestTarget.h"

extern char** environ;

namespace {

using VTR::GUC::GetImageStripBytes;
using VTR::GUC::GetImageStripSize;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Gives the generator's exit code, or -1 when it could not be spawned or was ended by a signal.
// The path is used as it stands, with no PATH search, and the child inherits this process's
// environment.
int RunGenerator(const std::string& png, const std::string& cpp) {
  const char* argv[] = {PEL_TOOLKIT_STRIP, png.c_str(), cpp.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ImageStrip, TheGeneratorGivesTheSameBytesEveryRun) {
  char dir[] = "/tmp/pel_strip_XXXXXX";
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string base(dir);
  ASSERT_EQ(0, RunGenerator(base + "/a.png", base + "/a.cpp"));
  ASSERT_EQ(0, RunGenerator(base + "/b.png", base + "/b.cpp"));
  const auto a = ReadAll(base + "/a.png");
  // Without this check two missing files would compare as equal.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, ReadAll(base + "/b.png"));
  EXPECT_EQ(ReadAll(base + "/a.cpp"), ReadAll(base + "/b.cpp"));
  // And the program carries exactly these bytes.
  EXPECT_EQ(a, std::vector<std::uint8_t>(GetImageStripBytes(), GetImageStripBytes() + GetImageStripSize()));
  // rmdir removes only an empty directory, so the four outputs go first.
  for (const char* f : {"/a.png", "/a.cpp", "/b.png", "/b.cpp"}) std::remove((base + f).c_str());
  rmdir(dir);
}

TEST(ImageStrip, SixteenCellsOfWhiteShapesWithClearMargins) {
  int w = 0, h = 0, n = 0;
  // The last argument forces four channels in the decoded data, while n reports what the PNG
  // itself holds; expecting 4 there proves the file has its own alpha.
  stbi_uc* data = stbi_load_from_memory(GetImageStripBytes(), static_cast<int>(GetImageStripSize()), &w, &h, &n, 4);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(64, w);
  EXPECT_EQ(1024, h);
  EXPECT_EQ(4, n);
  // Cells are stacked downwards, 64 rows each, with four bytes per texel. Cell 5 at (32, 32) is
  // row 352, so its offset is (352 * 64 + 32) * 4 = 90240.
  auto texel = [&](int cell, int x, int y) { return data + ((cell * 64 + y) * 64 + x) * 4; };
  for (int cell = 0; cell < 16; ++cell) {
    int coverage = 0, notWhite = 0, edgeRows = 0, topRows = 0, sides = 0, bottom = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const stbi_uc* t = texel(cell, x, y);
        // Counted before the alpha test, so fully transparent texels must be white too.
        notWhite += t[0] != 255 || t[1] != 255 || t[2] != 255;
        if (t[3] == 0) continue;
        ++coverage;
        // The margin is two texels wide: 0 and 1, 62 and 63.
        const bool margin = x < 2 || x > 61 || y < 2 || y > 61;
        edgeRows += margin;
        topRows += y < 2;
        sides += x == 0 || x == 63;
        bottom += y == 63;
      }
    EXPECT_EQ(0, notWhite) << "cell " << cell;
    // Cells 10 to 15 are unused and must be wholly transparent.
    if (cell >= 10) {
      EXPECT_EQ(0, coverage) << "cell " << cell;
    } else if (cell == 5 || cell == 6) {
      // The arch halves reach the left, right and bottom edges; not the top.
      EXPECT_EQ(0, topRows) << "cell " << cell;
      EXPECT_GT(sides, 40) << "cell " << cell;
      // All 64 texels of the bottom row have some alpha, so the shape meets that edge without a
      // gap.
      EXPECT_EQ(64, bottom) << "cell " << cell;
    } else {
      EXPECT_GT(coverage, 100) << "cell " << cell;
      EXPECT_EQ(0, edgeRows) << "cell " << cell;
    }
  }
  // The soft dot is solid in the middle and fades out towards radius 30.
  EXPECT_EQ(255, texel(0, 32, 32)[3]);
  // Row 59 lies 27 texels below the middle, inside the radius of 30, where alpha must be partial:
  // neither solid nor gone.
  const int fading = texel(0, 32 + 27, 32)[3];
  EXPECT_GT(fading, 40);
  EXPECT_LT(fading, 200);
  stbi_image_free(data);
}

class ImageStripDevice : public guctest::PaintTest {};

TEST_F(ImageStripDevice, LoadsOnceADeviceExistsAndMatchesTheImage) {
  // Resources without a device make the load fail and leave the strip null.
  VTR::GUC::PaintResources none;
  EXPECT_FALSE(VTR::GUC::LoadImageStrip(none));
  EXPECT_FALSE(none.imageStrip);

  ASSERT_TRUE(VTR::GUC::EnsureRenderResources(*res_));
  ASSERT_TRUE(res_->imageStrip);
  // A plain pointer kept only for comparison; res_ holds the reference. A second load that built a
  // new view would change it.
  ID3D11ShaderResourceView* first = res_->imageStrip.Get();
  EXPECT_TRUE(VTR::GUC::LoadImageStrip(*res_));
  EXPECT_EQ(first, res_->imageStrip.Get());  // loaded once

  // The view hands out only the base resource, so the texture interface has to be queried from it
  // before its description and texels can be read.
  VTR::Core::ComPtr<ID3D11Resource> resource;
  res_->imageStrip->GetResource(resource.ReleaseAndGetAddressOf());
  VTR::Core::ComPtr<ID3D11Texture2D> texture;
  ASSERT_EQ(S_OK,
            resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(texture.ReleaseAndGetAddressOf())));
  D3D11_TEXTURE2D_DESC d{};
  texture->GetDesc(&d);
  EXPECT_EQ(64u, d.Width);
  EXPECT_EQ(1024u, d.Height);
  EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, d.Format);
  EXPECT_EQ(1u, d.MipLevels);
  const auto texels = ReadPixels(texture.Get());
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load_from_memory(GetImageStripBytes(), static_cast<int>(GetImageStripSize()), &w, &h, &n, 4);
  ASSERT_NE(nullptr, data);
  // Sizes are compared first so that memcmp stays within both buffers: 64 * 1024 texels, 262144
  // bytes on each side.
  ASSERT_EQ(texels.size() * 4, static_cast<std::size_t>(w * h * 4));
  EXPECT_EQ(0, std::memcmp(texels.data(), data, texels.size() * 4));  // straight alpha, unchanged
  stbi_image_free(data);
}

}  // namespace
