// GDI text over FreeType: metrics and grey bitmaps compared with FreeType
// itself on the font file each Windows face name should reach, heights as
// GDI defines them, and the refusals.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

// Renders the same character twice, once through the GDI calls and once with FreeType directly on
// the font file, and compares box, origin, advance and every byte of the bitmap. FontDc supplies
// the GDI side and Reference the FreeType side; both must be given the same height and matching
// fonts. ExpectSameGlyph does the comparison, and the tests vary face, height and character around
// it. The font paths are fixed, so the IPA fonts have to be installed there.
const char* const kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char* const kPGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
const char* const kMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

// Each entry is a fixed-point number written as fraction, then whole part, so {0, 1} is 1.0.
const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// FreeType alone, sized from a GDI cell height (positive) or em (negative).
class Reference {
 public:
  // Keep the height's sign: 12 means a cell of 12 pixels and -20 an em of 20.
  Reference(const char* path, int height) {
    EXPECT_EQ(0, FT_Init_FreeType(&library_));
    EXPECT_EQ(0, FT_New_Face(library_, path, 0, &face_)) << path;
    if (face_ == nullptr) return;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    winAscent_ = os2->usWinAscent;
    // A cell spans the font's Windows ascent plus descent, which is more than one em here, so the
    // em comes out smaller than the cell: height 12 gives about 11.16. A negative height is the em
    // already.
    ppem = height > 0 ? height * double(face_->units_per_EM) / (os2->usWinAscent + os2->usWinDescent) : -height;
    // The size is in 64ths of a point, and at 72 dpi a point is a pixel: an em of 20 becomes 1280.
    // This keeps fractional sizes that whole pixels would lose.
    FT_Set_Char_Size(face_, 0, std::lround(ppem * 64), 72, 72);
  }
  ~Reference() {
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  // The slot belongs to the face and is overwritten by the next call, so finish with one glyph
  // before rendering another.
  FT_GlyphSlot Render(FT_ULong ch) {
    // A character the font lacks has index 0 and loads glyph 0. Embedded bitmaps are skipped so
    // that the outline is what gets rendered.
    EXPECT_EQ(0, FT_Load_Glyph(face_, FT_Get_Char_Index(face_, ch), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP));
    EXPECT_EQ(0, FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL));
    return face_->glyph;
  }
  long Ascent() const { return std::lround(winAscent_ * ppem / face_->units_per_EM); }
  double ppem = 0;

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  double winAscent_ = 0;
};

// A memory DC with a font of that face and height selected.
class FontDc {
 public:
  FontDc(const wchar_t* face, int height) {
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font_));
  }
  ~FontDc() {
    // The DC goes first, because a font must not be deleted while it is selected into one.
    DeleteDC(dc_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
  }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HFONT font_;
};

// The layer's bitmap, checked against FreeType's for the same character.
void ExpectSameGlyph(HDC dc, Reference& ref, UINT ch) {
  SCOPED_TRACE(testing::Message() << "U+" << std::hex << ch);
  GLYPHMETRICS gm{};
  // With no buffer the call fills in the metrics and returns the number of bytes the bitmap needs.
  const DWORD size = GetGlyphOutlineW(dc, ch, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity);
  ASSERT_NE(GDI_ERROR, size);
  FT_GlyphSlot slot = ref.Render(ch);
  EXPECT_EQ(slot->bitmap.width, gm.gmBlackBoxX);
  EXPECT_EQ(slot->bitmap.rows, gm.gmBlackBoxY);
  EXPECT_EQ(slot->bitmap_left, gm.gmptGlyphOrigin.x);
  EXPECT_EQ(slot->bitmap_top, gm.gmptGlyphOrigin.y);
  // The advance is in 64ths of a pixel; adding 32 before the shift rounds to nearest, so 714
  // (11.16 pixels) becomes 11.
  EXPECT_EQ((slot->advance.x + 32) >> 6, gm.gmCellIncX);
  // GDI rows are padded to four bytes: a box 10 wide has rows of 12.
  const DWORD pitch = (gm.gmBlackBoxX + 3) & ~3u;
  ASSERT_EQ(pitch * gm.gmBlackBoxY, size);
  // The extra bytes hold a marker, so a write just past the reported size can be seen.
  std::vector<BYTE> bits(size + 8, 0xEE);
  ASSERT_EQ(size, GetGlyphOutlineW(dc, ch, GGO_GRAY8_BITMAP, &gm, size, bits.data(), &kIdentity));
  EXPECT_EQ(0xEE, bits[size]) << "wrote past the size it gave";
  int inked = 0;
  for (UINT y = 0; y < gm.gmBlackBoxY; ++y) {
    for (UINT x = 0; x < pitch; ++x) {
      const BYTE got = bits[y * pitch + x];
      // Padding columns must be zero. FreeType's rows have their own pitch, so each bitmap is
      // indexed with its own.
      const unsigned v = x < gm.gmBlackBoxX ? slot->bitmap.buffer[y * slot->bitmap.pitch + x] : 0;
      // Maps 256 grey levels to GDI's 65: 0 stays 0, 128 becomes 32 and 255 becomes 64.
      ASSERT_EQ((v * 64 + 127) / 255, got) << x << "," << y;
      ASSERT_LE(got, 64);
      inked += got > 0;
    }
  }
  // Two blank bitmaps would agree on everything above, so some ink is required.
  EXPECT_GT(inked, 0);
}

TEST(GdiGlyphs, IpaGothicAtCellHeight12MatchesFreeType) {
  FontDc font(L"ＭＳ ゴシック", 12);
  Reference ref(kGothic, 12);
  EXPECT_NEAR(11.16, ref.ppem, 0.01);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(font.dc(), &tm));
  EXPECT_EQ(12, tm.tmHeight) << "a positive height is the cell";
  EXPECT_EQ(ref.Ascent(), tm.tmAscent);
  // Ascent and descent must add up to the cell exactly, so the descent is what remains after
  // rounding the ascent.
  EXPECT_EQ(12 - ref.Ascent(), tm.tmDescent);
  for (UINT ch : {UINT('A'), UINT('g'), 0x5C06u /* 将 */, 0x68CBu /* 棋 */, 0x3042u /* あ */})
    ExpectSameGlyph(font.dc(), ref, ch);
}

// Each name the program uses reaches its IPA font; fontconfig alone would
// give a font without Japanese.
TEST(GdiGlyphs, WindowsFaceNamesReachTheIpaFonts) {
  // Full-width, half-width and English spellings are listed separately, since each is a different
  // string to look up.
  struct Case {
    const wchar_t* face;
    const char* file;
  } cases[] = {{L"ＭＳ ゴシック", kGothic}, {L"MS Gothic", kGothic}, {L"ＭＳ Ｐゴシック", kPGothic},
               {L"MS Pゴシック", kPGothic}, {L"ＭＳ 明朝", kMincho}, {L"MS Mincho", kMincho}};
  for (const Case& c : cases) {
    SCOPED_TRACE(pel::Utf16ToUtf8(c.face));
    FontDc font(c.face, 20);
    Reference ref(c.file, 20);
    ExpectSameGlyph(font.dc(), ref, 'i');     // proportional and fixed differ here
    ExpectSameGlyph(font.dc(), ref, 0x9F8D);  // 龍: Gothic and Mincho differ
  }
  // Any other face still has Japanese glyphs.
  FontDc other(L"Arial", 20);
  GLYPHMETRICS gm{};
  EXPECT_NE(GDI_ERROR, GetGlyphOutlineW(other.dc(), 0x5C06, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity));
  EXPECT_GT(gm.gmBlackBoxX, 10u);
}

TEST(GdiGlyphs, NegativeHeightIsTheEm) {
  FontDc font(L"ＭＳ ゴシック", -20);
  Reference ref(kGothic, -20);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(font.dc(), &tm));
  EXPECT_EQ(ref.Ascent(), tm.tmAscent);
  // With the em at 20 the cell has to be taller, the reverse of the positive case.
  EXPECT_GT(tm.tmHeight, 20);
  ExpectSameGlyph(font.dc(), ref, 0x5C06);
}

TEST(GdiGlyphs, BlankMissingAndOutsideTheBmp) {
  FontDc font(L"ＭＳ ゴシック", 20);
  GLYPHMETRICS gm{};
  EXPECT_EQ(0u, GetGlyphOutlineW(font.dc(), ' ', GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity));
  // A space needs no bitmap bytes, yet its box is reported as 1 by 1 and it still advances.
  EXPECT_EQ(1u, gm.gmBlackBoxX);
  EXPECT_EQ(1u, gm.gmBlackBoxY);
  EXPECT_GT(gm.gmCellIncX, 0);
  // A character the face lacks draws the face's glyph 0 (not nothing).
  Reference ref(kGothic, 20);
  // The code point is passed as one value, not as a surrogate pair. Reference falls back to glyph
  // 0 as well, so the two bitmaps can be compared.
  ExpectSameGlyph(font.dc(), ref, 0x10FFFD);
  EXPECT_EQ(0u, GetGlyphOutlineW(font.dc(), 'A', GGO_METRICS, &gm, 0, nullptr, &kIdentity));
  // A metrics request returns 0 on success. gm still held the space's width of 1, so a larger
  // value shows that it was filled again.
  EXPECT_GT(gm.gmBlackBoxX, 1u);
}

TEST(GdiGlyphs, UnsupportedRequestsFailLoudly) {
  FontDc font(L"ＭＳ ゴシック", 12);
  pel::DebugCapture capture;
  GLYPHMETRICS gm{};
  BYTE small[4];
  const MAT2 twice{{0, 2}, {0, 0}, {0, 0}, {0, 2}};
  // Each row departs from a valid request in one respect; the last offers 4 bytes for a bitmap
  // that needs more.
  struct Case {
    UINT format;
    const MAT2* matrix;
    DWORD size;
    void* buffer;
  } cases[] = {{GGO_BITMAP, &kIdentity, 0, nullptr},
               {GGO_NATIVE, &kIdentity, 0, nullptr},
               {GGO_GRAY4_BITMAP, &kIdentity, 0, nullptr},
               {GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX, &kIdentity, 0, nullptr},
               {GGO_GRAY8_BITMAP, &twice, 0, nullptr},
               {GGO_GRAY8_BITMAP, nullptr, 0, nullptr},
               {GGO_GRAY8_BITMAP, &kIdentity, sizeof small, small}};
  for (const Case& c : cases) {
    // Cleared for each row, so the count below shows exactly one message per refusal.
    capture.Clear();
    EXPECT_EQ(GDI_ERROR, GetGlyphOutlineW(font.dc(), 0x5C06, c.format, &gm, c.size, c.buffer, c.matrix)) << c.format;
    EXPECT_EQ(1u, capture.Texts().size()) << c.format;
  }
  EXPECT_EQ(GDI_ERROR, GetGlyphOutlineW(nullptr, 'A', GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity));
  TEXTMETRICW tm;
  EXPECT_FALSE(GetTextMetricsW(reinterpret_cast<HDC>(0x12345), &tm));
}

}  // namespace
