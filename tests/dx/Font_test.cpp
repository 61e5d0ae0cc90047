// The glyph atlas and text drawing: placement in rows and pages (two
// managers in turn, failed glyphs and pages), layout of lines, alignment,
// colours and caret queries, and "将棋" drawn off-screen with the exact
// coverage of the GDI layer.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "SpriteTestTarget.h"
#include "dx/VTR_DX_Font.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace VTR::DX {
namespace {

using Packed4 = FontDrawManager::Packed4;
constexpr Packed4 kWhite{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

// Glyphs of chosen sizes instead of a font's: black box w×h, ascent-aligned
// origin, the given advance; full coverage. Chosen characters and pages can
// be made to fail.
class FakeGlyphs : public FontDrawManager {
 public:
  struct Shape {
    int w, h, advance;
  };
  FakeGlyphs() : FontDrawManager(GetDeviceContext().Get(), L"ＭＳ ゴシック", 20) {}
  std::map<std::uint32_t, Shape> shapes;
  std::set<std::uint32_t> failing;
  bool pagesFail = false;
  int fetches = 0;

 protected:
  DWORD FetchGlyph(std::uint32_t c, GLYPHMETRICS* gm, DWORD size, void* buffer) override {
    ++fetches;
    if (failing.count(c) != 0) return GDI_ERROR;
    const auto it = shapes.find(c);
    const Shape s = it != shapes.end() ? it->second : Shape{8, 10, 10};
    const DWORD pitch = (s.w + 3) & ~3u;
    *gm = GLYPHMETRICS{static_cast<UINT>(s.w), static_cast<UINT>(s.h), POINT{0, 17}, static_cast<SHORT>(s.advance), 0};
    if (buffer != nullptr) std::memset(buffer, 64, std::min<DWORD>(size, pitch * s.h));
    return pitch * s.h;
  }
  bool NewPage() override { return !pagesFail && FontDrawManager::NewPage(); }
};

class FontTest : public dxtest::TargetTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dxtest::MakeDevice());
    SpriteDrawManager().Flush(false);  // the process-wide pipeline, before the count
    TargetTest::SetUp();
    MakeTarget(200, 120);
  }
  // The queued quads of a manager, as pixel rectangles of the viewport.
  std::vector<RectF> Queued(FontDrawManager& m) {
    std::vector<RectF> out;
    for (const auto& list : m.GetSprites().GetEntity().lists) {
      for (const auto& q : list.quads) {
        auto px = [&](const SpriteVertex& v) {
          return Core::Point2<float>((v.x + 1) * width_ / 2.0f, (1 - v.y) * height_ / 2.0f);
        };
        const auto a = px(q.corner[0]), b = px(q.corner[3]);
        out.emplace_back(a.x, a.y, b.x, b.y);
      }
    }
    return out;
  }
  FontDrawManager::TextInfo Text(const wchar_t* text, std::uint32_t flags = 0) {
    return FontDrawManager::TextInfo(text, RectF(0, 0, 200, 120), 0, kWhite, 0, {0, 0}, -1, flags, {1, 1});
  }
};

// No two cells of one page share a texel; every cell lies on its page.
void ExpectNoOverlap(const FontDrawManager& m, const char* who) {
  const auto& r = m.GetRecords();
  for (std::uint64_t i = 0; i < r.Count(); ++i) {
    const RectF a = r.At(i)->cell;
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.z <= 512 && a.w <= 512) << who << " cell " << i;
    EXPECT_LT(r.At(i)->page, m.GetPageCount()) << who;
    for (std::uint64_t j = 0; j < i; ++j) {
      const RectF b = r.At(j)->cell;
      if (r.At(i)->page != r.At(j)->page) continue;
      const bool apart = a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y;
      EXPECT_TRUE(apart) << who << ": cells " << j << " and " << i << " overlap";
    }
  }
}

TEST_F(FontTest, AtlasRowsPagesAndManagersInTurn) {
  // Rows wrap at the running row height; pages at (0, 0) on a new page.
  FakeGlyphs m;
  m.shapes[L'T'] = {100, 120, 100};  // the tallest of its row
  std::wstring text = L"T";
  for (wchar_t c = 0x4E00; c < 0x4E00 + 60; ++c) {
    m.shapes[c] = {100, 100, 100};
    text += c;
  }
  ASSERT_TRUE(m.EnsureGlyphs(text.c_str()));
  const auto& r = m.GetRecords();
  ASSERT_EQ(61u, r.Count());
  // Five of 100 (+1 gap) fit in 512: the sixth opens row 2 at the row's
  // tallest height, 120.
  EXPECT_EQ(RectF(404, 0, 504, 100), r.At(4)->cell);
  EXPECT_EQ(RectF(0, 120, 100, 220), r.At(5)->cell);
  EXPECT_EQ(RectF(0, 220, 100, 320), r.At(10)->cell) << "then 100 for rows of 100";
  // Rows at 0, 120, 220, 320: a fifth row would end at 520; page 2.
  EXPECT_EQ(1, r.At(24)->page);
  EXPECT_EQ(RectF(0, 0, 100, 100), r.At(20)->cell);
  EXPECT_EQ(1, r.At(20)->page);
  EXPECT_EQ(3u, m.GetPageCount());
  ExpectNoOverlap(m, "one manager");

  // Two real fonts rasterising in turn keep their own rows.
  FontDrawManager small(GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 12),
      large(GetDeviceContext().Get(), L"ＭＳ 明朝", 60);
  for (wchar_t c = 0x4E00; c < 0x4E00 + 90; ++c) {
    const wchar_t one[2] = {c, 0};
    ASSERT_TRUE(large.EnsureGlyphs(one));
    ASSERT_TRUE(small.EnsureGlyphs(one));
  }
  ExpectNoOverlap(small, "small font");
  ExpectNoOverlap(large, "large font");
  EXPECT_LT(small.GetRowHeight(), 16);
}

TEST_F(FontTest, FailedGlyphKeepsTheRowAndFailedPageRecordsNothing) {
  FakeGlyphs m;
  m.shapes[L'T'] = {100, 200, 100};
  m.failing.insert(L'x');
  ASSERT_TRUE(m.EnsureGlyphs(L"TAx"));
  EXPECT_FALSE(m.IsGlyphCached(L'x'));
  EXPECT_EQ(200, m.GetRowHeight()) << "a failed glyph must not reset the row";
  TEXTMETRICW tm{};
  EXPECT_EQ(200, m.RasterizeGlyph(L'x', tm, 200));
  // Filling the row: the wrap lands below the tall glyph, not inside it.
  for (wchar_t c = L'a'; c <= L'z'; ++c) m.shapes[c] = {100, 10, 100};
  ASSERT_TRUE(m.EnsureGlyphs(L"abcd"));
  EXPECT_EQ(200.0f, m.FindGlyph(L'd')->cell.y);
  ExpectNoOverlap(m, "after a failed glyph");
  m.failing.clear();
  ASSERT_TRUE(m.EnsureGlyphs(L"x"));
  EXPECT_TRUE(m.IsGlyphCached(L'x')) << "tried again on the next use";

  // A page that cannot be made: nothing recorded, the glyph stays uncached.
  FakeGlyphs full;
  full.shapes[L'B'] = {500, 500, 100};
  full.shapes[L'C'] = {100, 100, 100};
  ASSERT_TRUE(full.EnsureGlyphs(L"B"));
  full.pagesFail = true;
  ASSERT_TRUE(full.EnsureGlyphs(L"C"));
  EXPECT_FALSE(full.IsGlyphCached(L'C'));
  EXPECT_EQ(1u, full.GetRecords().Count());
  EXPECT_EQ(1u, full.GetPageCount());
  full.Draw(Text(L"BC"));  // draws B only, never an index past the pages
  EXPECT_EQ(1u, Queued(full).size());
  full.GetSprites().Flush(false);

  // Glyphs the page or the 8-bit fields cannot hold are refused.
  FakeGlyphs big;
  big.shapes[L'W'] = {600, 10, 100};
  big.shapes[L'A'] = {10, 10, 200};
  pel::DebugCapture capture;
  ASSERT_TRUE(big.EnsureGlyphs(L"WA"));
  EXPECT_FALSE(big.IsGlyphCached(L'W'));
  EXPECT_FALSE(big.IsGlyphCached(L'A'));
  EXPECT_EQ(2u, capture.Texts().size());
}

TEST_F(FontTest, DrawingTwiceRasterisesOnce) {
  FakeGlyphs m;
  m.Draw(Text(L"AB"));
  const int fetches = m.fetches;
  m.Draw(Text(L"AB"));
  EXPECT_EQ(fetches, m.fetches);
  EXPECT_EQ(2u, m.GetRecords().Count());
  EXPECT_EQ(4u, Queued(m).size());
  FlushText(m, nullptr);
}

TEST_F(FontTest, GlyphsKeepTheirRecordsAsHigherCodePointsAreCached) {
  // Low, the highest there is (U+10FFFF), then between: each finds its own
  // record whatever was cached after it.
  FakeGlyphs m;
  ASSERT_TRUE(m.EnsureGlyphs(L"A"));
  ASSERT_TRUE(m.EnsureGlyphs(L"\xDBFF\xDFFF"));
  ASSERT_TRUE(m.EnsureGlyphs(L"\x4E00"));
  const auto& r = m.GetRecords();
  ASSERT_EQ(3u, r.Count());
  EXPECT_EQ(r.At(0), m.FindGlyph(L'A'));
  EXPECT_EQ(r.At(1), m.FindGlyph(0x10FFFF));
  EXPECT_EQ(r.At(2), m.FindGlyph(0x4E00));
  for (std::uint32_t never : {0x42u, 0x4DFFu, 0x10FFFEu, 0x110000u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(m.IsGlyphCached(never)) << std::hex << never;
    EXPECT_EQ(nullptr, m.FindGlyph(never)) << std::hex << never;
  }
  // Past the code range nothing is rasterised.
  const int fetches = m.fetches;
  TEXTMETRICW tm{};
  EXPECT_EQ(7, m.RasterizeGlyph(0x110000, tm, 7));
  EXPECT_EQ(fetches, m.fetches);
}
TEST_F(FontTest, LinesAlignmentColoursAndCarets) {
  FakeGlyphs m;  // every glyph 8×10 on a cell of 8 (rounded up), advance 10
  const int f = m.GetFontHeight();
  ASSERT_EQ(20, f);

  // "A\n\nB": three lines; the empty one has height 0 in Draw, f in Locate.
  EXPECT_EQ(3, FontDrawManager::CountLines(L"A\n\nB"));
  auto info = Text(L"A\n\nB");
  m.Draw(info);
  auto quads = Queued(m);
  ASSERT_EQ(2u, quads.size());
  EXPECT_FLOAT_EQ(quads[0].y + f, quads[1].y) << "B directly under A";
  FontDrawManager::CaretQuery q{1, 3, 0, 0, 0};
  m.Locate(info, q);
  EXPECT_EQ(2 * f, q.y);
  EXPECT_EQ(f, q.lineHeight);
  m.GetSprites().Flush(false);

  // A line of 101 px centred in 200 is offset by 49.5.
  m.shapes[L'w'] = {8, 10, 91};
  m.Draw(Text(L"wA", 3));
  quads = Queued(m);
  ASSERT_EQ(2u, quads.size());
  EXPECT_FLOAT_EQ(49.5f, quads[0].x);
  m.GetSprites().Flush(false);

  // A character with all-zero alpha advances the pen and draws nothing; a
  // colour list shorter than the text leaves the rest in the default colour.
  auto coloured = Text(L"ABC");
  coloured.SetCharColor(1, Packed4{0, 0, 0, 0});
  coloured.SetCharColor(0, Packed4{0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu});
  coloured.SetText(L"ABCDE");
  m.Draw(coloured);
  quads = Queued(m);
  ASSERT_EQ(4u, quads.size());
  EXPECT_FLOAT_EQ(20.0f, quads[1].x) << "C after the invisible B";
  const auto& list = *m.GetSprites().GetEntity().lists.At(0);
  EXPECT_EQ(ColorType(1, 0, 0, 1), list.quads[0].corner[0].color);
  EXPECT_EQ(ColorType(1, 1, 1, 1), list.quads[3].corner[0].color) << "E, past the colour list";
  m.GetSprites().Flush(false);

  // Carets: the right half of a character gives the next index; x <= 0
  // gives 0; a stale index is clamped to the text.
  const auto line = Text(L"ABC");
  struct Case {
    int mode, index, x, y;
    int wantIndex, wantX;
  } cases[] = {{0, 0, 17, 5, 2, 20},                                               // right half of B
               {0, 0, 12, 5, 1, 10},                                               // left half of B
               {0, 0, 0, 5, 0, 0},   {0, 0, -5, 5, 0, 0},  {0, 0, 500, 5, 3, 30},  // beyond every cell: the end
               {1, 2, 0, 0, 2, 20},  {1, 99, 0, 0, 3, 30}, {1, -4, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    FontDrawManager::CaretQuery cq{c.mode, c.index, c.x, c.y, 0};
    m.Locate(line, cq);
    EXPECT_EQ(c.wantIndex, cq.index) << c.mode << " " << c.index << " " << c.x;
    EXPECT_EQ(c.wantX, cq.x) << c.mode << " " << c.index << " " << c.x;
  }
  // Widths: the widest line and the sum of heights.
  EXPECT_EQ(std::make_pair(30, 2 * f), m.Measure(L"ABC\nA"));
}

// "将棋" white on black: inside each glyph's cell the pixels equal the GDI
// layer's coverage × 255 >> 6 exactly; around them, black.
TEST_F(FontTest, ShogiDrawnWithExactCoverage) {
  FontDrawManager m(GetDeviceContext().Get(), L"ＭＳ ゴシック", 20);
  m.Draw(FontDrawManager::TextInfo(L"将棋", RectF(10, 10, 200, 120), 0, kWhite, 0, {0, 0}, -1, 0, {1, 1}));
  FlushText(m);
  const auto px = Pixels();
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontW(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"ＭＳ ゴシック");
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  std::vector<bool> covered(px.size(), false);
  int pen = 10, inked = 0;
  for (UINT ch : {0x5C06u, 0x68CBu}) {
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineW(dc, ch, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
    std::vector<BYTE> bits(size);
    ASSERT_EQ(size, GetGlyphOutlineW(dc, ch, GGO_GRAY8_BITMAP, &gm, size, bits.data(), &identity));
    const int pitch = static_cast<int>((gm.gmBlackBoxX + 3) & ~3u);
    const int left = pen + gm.gmptGlyphOrigin.x, top = 10 + tm.tmAscent - gm.gmptGlyphOrigin.y;
    for (int y = 0; y < static_cast<int>(gm.gmBlackBoxY); ++y) {
      for (int x = 0; x < static_cast<int>(gm.gmBlackBoxX); ++x) {
        const int expected = (bits[y * pitch + x] * 255) >> 6;
        const std::uint32_t got = At(px, left + x, top + y);
        covered[(top + y) * width_ + left + x] = true;
        ASSERT_EQ(expected, dxtest::Channel(got, 0)) << std::hex << ch << std::dec << " at " << x << "," << y;
        inked += expected > 0;
      }
    }
    pen += gm.gmCellIncX;
  }
  EXPECT_GT(inked, 100);
  for (std::size_t i = 0; i < px.size(); ++i) {
    if (!covered[i])
      ASSERT_EQ(0xFF000000u, px[i] | 0xFF000000u) << "outside the glyphs at " << i % width_ << "," << i / width_;
  }
  DeleteDC(dc);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

}  // namespace
}  // namespace VTR::DX
