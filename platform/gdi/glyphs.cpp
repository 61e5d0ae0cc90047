// Text metrics and glyph bitmaps of GDI fonts over FreeType: one sized face
// per font shape, kept for the life of the process (like the other
// registries of the layer).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/gdi.h"
#include "platform/gdi/internal.h"
#include "platform/kernel.h"

using pel::zzz_::FontFile;

namespace {

// A face opened at the size and style one LOGFONTW asks for.
struct SizedFace {
  // A FreeType handle with no destructor behind it: FaceFor closes it by hand when sizing fails,
  // and once the face is in the cache it stays open.
  FT_Face face = nullptr;
  // Pixels per em, kept fractional because a cell height seldom gives a whole em.
  double ppem = 0;
  TEXTMETRICW metrics{};
  bool bold = false;
  bool italic = false;
};

using FaceKey = std::tuple<std::wstring, LONG, bool, bool>;

// One lock covers the library, the map and the glyph slot inside each face, so a caller keeps it
// until it has finished reading what FaceFor returned.
struct FaceCache {
  std::mutex lock;  // FreeType's library and faces are not thread-safe
  FT_Library library = nullptr;
  // Entries are never erased and sit behind unique_ptr, so a returned SizedFace pointer stays
  // valid as the map grows.
  std::map<FaceKey, std::unique_ptr<SizedFace>> faces;
};

FaceCache& Cache() {
  static FaceCache* cache = [] {
    auto* c = new FaceCache;  // never destroyed, as the other registries
    // A null library marks the failed start; FaceFor then returns null on every call instead of
    // trying again.
    if (FT_Init_FreeType(&c->library) != 0) c->library = nullptr;
    return c;
  }();
  return *cache;
}

LOGFONTW DefaultFont() {
  LOGFONTW f{};
  f.lfHeight = 12;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(f.lfFaceName, L"ＭＳ ゴシック", LF_FACESIZE - 1);
  return f;
}

// The font selected into dc; false for a DC that does not exist.
bool SelectedFont(HDC dc, LOGFONTW* out) {
  // A failed font query means either a DC with no font selected or a handle that is no DC.
  // GetBkColor tells them apart, and only the first gets the default font.
  if (dc == nullptr) return false;
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  if (font == nullptr || GetObjectW(font, sizeof *out, out) != static_cast<int>(sizeof *out)) {
    if (GetBkColor(dc) == CLR_INVALID) return false;  // not a DC
    *out = DefaultFont();
  }
  return true;
}

LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

// Sizes the face as GDI does and fills its text metrics. Caller holds the lock.
bool SizeFace(SizedFace& s, const LOGFONTW& font) {
  FT_Face face = s.face;
  const double upem = face->units_per_EM;
  // FreeType gives the descender as a negative number, hence the sign change. These values stand
  // when the face has no OS/2 table or its Windows metrics add up to zero; without the table the
  // average width stays 0.
  double ascent = face->ascender, descent = -face->descender, avg = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascent = os2->usWinAscent;
      descent = os2->usWinDescent;
    }
    avg = os2->xAvgCharWidth;
  }
  // Both values are divisors below, and a face without scalable outlines has no units per em.
  if (upem <= 0 || ascent + descent <= 0) return false;
  const LONG height = font.lfHeight == 0 ? 12 : font.lfHeight;
  // With 2000 units per em, ascent 1800 and descent 600, height 12 gives 12 * 2000 / 2400 = 10
  // pixels per em, while height -12 gives 12.
  s.ppem = height > 0 ? height * upem / (ascent + descent) : -static_cast<double>(height);
  // At 72 dpi a point is a pixel, and FreeType takes the size in 1/64 units: 10 pixels per em is
  // passed as 640.
  if (FT_Set_Char_Size(face, 0, Round(s.ppem * 64), 72, 72) != 0) return false;

  TEXTMETRICW& tm = s.metrics;
  tm = TEXTMETRICW{};
  tm.tmAscent = Round(ascent * s.ppem / upem);
  // For a cell height the descent is the remainder, so that rounding cannot make tmHeight differ
  // from the request: ascent 9 leaves 3 of 12. For an em height both are rounded separately: 11 +
  // 4 = 15 for -12 in the same font.
  tm.tmDescent = height > 0 ? height - tm.tmAscent : Round(descent * s.ppem / upem);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - Round(s.ppem);
  tm.tmAveCharWidth = Round(avg * s.ppem / upem);
  tm.tmMaxCharWidth = Round((face->bbox.xMax - face->bbox.xMin) * s.ppem / upem);
  tm.tmWeight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x30FB;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font.lfItalic;
  tm.tmUnderlined = font.lfUnderline;
  tm.tmStruckOut = font.lfStrikeOut;
  // GDI's TMPF_FIXED_PITCH bit means "not fixed pitch".
  tm.tmPitchAndFamily =
      static_cast<BYTE>(TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = SHIFTJIS_CHARSET;
  // The limit must stay equal to the one in FaceFor's key, or a cached face would be drawn with
  // the wrong style.
  s.bold = tm.tmWeight >= 600;
  s.italic = font.lfItalic != 0;
  return true;
}

// The sized face of a LOGFONTW, opened on first use. Caller holds the lock.
SizedFace* FaceFor(const LOGFONTW& font) {
  FaceCache& c = Cache();
  if (c.library == nullptr) return nullptr;
  // The length is bounded because a name may fill the whole array without a terminator.
  const std::wstring name(font.lfFaceName, ::wcsnlen(font.lfFaceName, LF_FACESIZE));
  const FaceKey key{name, font.lfHeight, font.lfWeight >= 600, font.lfItalic != 0};
  auto it = c.faces.find(key);
  if (it != c.faces.end()) return it->second.get();

  const FontFile file = pel::zzz_::ResolveFace(name);
  auto sized = std::make_unique<SizedFace>();
  // Failures are not cached: the next call for the same font resolves and opens it again.
  if (file.path.empty() || FT_New_Face(c.library, file.path.c_str(), file.index, &sized->face) != 0) {
    OutputDebugStringA("gdi: no font file for the face\n");
    return nullptr;
  }
  if (!SizeFace(*sized, font)) {
    FT_Done_Face(sized->face);
    OutputDebugStringA("gdi: the font cannot be sized\n");
    return nullptr;
  }
  return c.faces.emplace(key, std::move(sized)).first->second.get();
}

// A FIXED is a whole part plus a fraction, so 1.0 is value 1 with fract 0; the match must be
// exact.
bool IsIdentity(const MAT2& m) {
  return m.eM11.value == 1 && m.eM11.fract == 0 && m.eM12.value == 0 && m.eM12.fract == 0 && m.eM21.value == 0 &&
         m.eM21.fract == 0 && m.eM22.value == 1 && m.eM22.fract == 0;
}

DWORD Fail(const char* why) {
  OutputDebugStringA(why);
  SetLastError(ERROR_INVALID_PARAMETER);
  return GDI_ERROR;
}

}  // namespace

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  LOGFONTW font;
  if (metrics == nullptr || !SelectedFont(dc, &font)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(Cache().lock);
  SizedFace* face = FaceFor(font);
  if (face == nullptr) return FALSE;
  *metrics = face->metrics;
  return TRUE;
}

DWORD GetGlyphOutlineW(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer,
                       const MAT2* matrix) {
  // Compared as a whole value, so a format with GGO_GLYPH_INDEX added is refused too, and ch is
  // always read as a character code.
  if (format != GGO_METRICS && format != GGO_GRAY8_BITMAP)
    return Fail("GetGlyphOutlineW: only GGO_METRICS and GGO_GRAY8_BITMAP are supported\n");
  if (matrix == nullptr || !IsIdentity(*matrix))
    return Fail("GetGlyphOutlineW: only the identity matrix is supported\n");
  if (metrics == nullptr) return Fail("GetGlyphOutlineW: no GLYPHMETRICS\n");
  LOGFONTW font;
  if (!SelectedFont(dc, &font)) return Fail("GetGlyphOutlineW: not a device context\n");

  // Held until the return: the bitmap read below lives in the face's single glyph slot, which the
  // next load overwrites.
  std::lock_guard<std::mutex> guard(Cache().lock);
  SizedFace* sized = FaceFor(font);
  if (sized == nullptr) return GDI_ERROR;
  FT_Face face = sized->face;
  // A missing character gives index 0: the face's own "missing" glyph, as
  // GDI without font linking. Hinted outlines; embedded bitmaps are not
  // what GDI uses for grey levels.
  if (FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
    return Fail("GetGlyphOutlineW: FreeType cannot load the glyph\n");
  // ResolveFace chooses a file by name alone, so weight and slant are made here, on the outline,
  // and therefore before rendering.
  if (sized->bold) FT_GlyphSlot_Embolden(face->glyph);
  if (sized->italic) FT_GlyphSlot_Oblique(face->glyph);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return Fail("GetGlyphOutlineW: FreeType cannot render the glyph\n");

  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  *metrics = GLYPHMETRICS{};
  // The advance is in 1/64 pixel; adding 32 rounds to the nearest: 672 (10.5 pixels) gives 704 >>
  // 6 = 11.
  metrics->gmCellIncX = static_cast<SHORT>((slot->advance.x + 32) >> 6);
  metrics->gmCellIncY = 0;
  metrics->gmptGlyphOrigin = POINT{slot->bitmap_left, slot->bitmap_top};
  if (bitmap.width == 0 || bitmap.rows == 0) {
    metrics->gmBlackBoxX = metrics->gmBlackBoxY = 1;  // a blank glyph
    return 0;
  }
  metrics->gmBlackBoxX = bitmap.width;
  metrics->gmBlackBoxY = bitmap.rows;
  if (format == GGO_METRICS) return 0;

  // Rows are rounded up to 4 bytes: width 9 takes 12, width 12 stays 12.
  const DWORD pitch = (bitmap.width + 3) & ~3u;
  const DWORD size = pitch * bitmap.rows;
  // The size query; the metrics are already filled in by now.
  if (buffer == nullptr || bufferSize == 0) return size;
  if (bufferSize < size) return Fail("GetGlyphOutlineW: the buffer is too small\n");
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
    return Fail("GetGlyphOutlineW: FreeType gave a pixel mode this layer does not read\n");
  auto* out = static_cast<BYTE*>(buffer);
  // Clears the padding bytes at the row ends, which the loop does not write.
  std::memset(out, 0, size);
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    // FreeType's row stride is separate from the output pitch and is signed, so the product is
    // computed signed.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (unsigned x = 0; x < bitmap.width; ++x) {
      // A monochrome row packs eight pixels per byte, highest bit first: x = 10 is bit 5 of byte
      // 1. Set bits become 255, so both modes share the scaling below.
      const unsigned v = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255;
      // Scales 0..255 to 0..64, rounding to the nearest: 255 gives 64, 128 gives 32, 1 gives 0.
      out[y * pitch + x] = static_cast<BYTE>((v * 64 + 127) / 255);
    }
  }
  return size;
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW f{};
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfEscapement = escapement;
  f.lfOrientation = orientation;
  f.lfWeight = weight;
  f.lfItalic = static_cast<BYTE>(italic != 0);
  f.lfUnderline = static_cast<BYTE>(underline != 0);
  f.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  f.lfCharSet = static_cast<BYTE>(charSet);
  f.lfOutPrecision = static_cast<BYTE>(outPrecision);
  f.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  f.lfQuality = static_cast<BYTE>(quality);
  f.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // The copy stops one short of the array, and the zeroed struct supplies the terminator; a longer
  // name is cut.
  if (face != nullptr) std::wcsncpy(f.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectW(&f);
}
