/*
 * Turns text into textured sprites: GDI renders each character once as a grey bitmap, which is
 * packed into texture pages and afterwards looked up by code point. Drawing, measuring and caret
 * queries call EnsureGlyphs first, then split the text at line feeds and walk it unit by unit,
 * passing over whatever has no glyph. Each new cell is placed from the last record and the running
 * row height, so records must stay in the order they were added. Drawing only queues sprites;
 * FlushText hands them on. The bitmap and staging buffers are shared by all managers, so only one
 * glyph may be rasterised at a time.
 */
#include "dx/VTR_DX_Font.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Graphics.h"
#include "platform/user.h"

namespace VTR::DX {

namespace {

// The code point at p and its UTF-16 unit count; 0 units when p starts an
// invalid sequence (a lone surrogate).
int Decode(const wchar_t* p, std::uint32_t* cp) {
  // Where wchar_t is wider than 16 bits, a value above 0xFFFF is no UTF-16 unit and counts as
  // invalid.
  const auto u = static_cast<std::uint32_t>(p[0]);
  if (u > 0xFFFF) return 0;
  if (u < 0xD800 || u > 0xDFFF) {
    *cp = u;
    return 1;
  }
  // Reading p[1] needs terminated text: after a trailing high surrogate it is the terminator,
  // which is outside the low range and so gives 0. D83D DE00 becomes 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600.
  const auto low = static_cast<std::uint32_t>(p[1]);
  if (u <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
    *cp = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    return 2;
  }
  return 0;
}

// GetGlyphOutlineW requires a matrix. Each FIXED is {fraction, integer}, so {0, 1} is 1.0.
const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Process-wide, as the glyph rasteriser's buffers: the grey bitmap and one
// page's worth of RGBA rows.
std::vector<std::uint8_t>& Scratch() {
  static std::vector<std::uint8_t> scratch;
  return scratch;
}
std::vector<std::uint32_t>& Staging() {
  // Rows are always kPageSize pixels apart whatever the glyph's width, which lets the upload use
  // one fixed pitch and leaves room for the largest glyph accepted, 512×512.
  static std::vector<std::uint32_t> staging(static_cast<std::size_t>(FontDrawManager::kPageSize) *
                                            FontDrawManager::kPageSize);
  return staging;
}

// Guards the narrowing casts into RectInfo, whose advance and offsets are 8-bit: -128 to 127.
bool FitsInt8(long v) { return v >= SCHAR_MIN && v <= SCHAR_MAX; }

}  // namespace

// --- TextInfo -------------------------------------------------------------------

FontDrawManager::TextInfo::TextInfo(const wchar_t* text, const RectF& area0, float depth0, const Packed4& color0,
                                    float angle0, const Core::Point2<float>& pivot0, int tag0, std::uint32_t flags0,
                                    const Core::Point2<float>& scale0)
    : area(area0),
      depth(depth0),
      color(color0),
      angle(angle0),
      pivot(pivot0),
      tag(tag0),
      flags(flags0),
      scale(scale0),
      text_(text != nullptr ? text : L"") {}

void FontDrawManager::TextInfo::SetCharColor(std::size_t n, const Packed4& c) {
  // Entries filled here keep the default colour of that moment; a later change of color does not
  // reach them. The list grows but is not cut when the text gets shorter.
  if (colors_.size() < text_.size()) colors_.resize(text_.size(), color);
  if (n < colors_.size()) colors_[n] = c;
}

// --- the manager -----------------------------------------------------------------

FontDrawManager::FontDrawManager(ID3D11DeviceContext* context, const wchar_t* face, int height, bool italic,
                                 bool underline, bool strikeOut)
    : context_(context), records_(64) {
  // The screen DC only serves as the model for the memory DC and is given back at once.
  HDC screen = GetDC(nullptr);
  dc_ = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (dc_ == nullptr) throw Core::Exception<std::exception>("デバイスコンテキスト作成失敗\n", "VTR_DX_Font", __LINE__);
  font_ = CreateFontW(height, 0, 0, 0, FW_NORMAL, italic, underline, strikeOut, DEFAULT_CHARSET, 0, 0, 0, 0, face);
  if (font_ == nullptr) {
    // The destructor does not run when a constructor throws, so the DC has to be deleted here.
    DeleteDC(dc_);
    throw Core::Exception<std::exception>("フォント作成失敗\n", "VTR_DX_Font", __LINE__);
  }
  // The previous object is kept because GDI wants it selected back before the DC and the font are
  // deleted.
  replaced_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font_));
  sprites_ = Core::Factory<SpriteDrawManager>::Create();
}

FontDrawManager::~FontDrawManager() {
  // Order matters: a font still selected into a DC must not be deleted, so the old object goes
  // back first.
  if (replaced_ != nullptr) SelectObject(dc_, replaced_);
  DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
  DeleteDC(dc_);
}

int FontDrawManager::GetFontHeight() const {
  // This is the height requested from CreateFontW, not one measured from the font. Line heights in
  // measuring, drawing and caret queries are all based on it.
  LOGFONTW lf{};
  return font_ != nullptr && GetObjectW(reinterpret_cast<HGDIOBJ>(font_), sizeof lf, &lf) != 0 ? lf.lfHeight : 0;
}

bool FontDrawManager::IsGlyphCached(std::uint32_t codePoint) const {
  // The map reaches only as far as the highest code point cached, so the size test must come
  // before the index.
  return codePoint < map_.size() && map_[codePoint] != kNotCached;
}

const FontDrawManager::RectInfo* FontDrawManager::FindGlyph(std::uint32_t codePoint) const {
  if (!IsGlyphCached(codePoint)) return nullptr;
  return records_.At(map_[codePoint]);
}

DWORD FontDrawManager::FetchGlyph(std::uint32_t codePoint, GLYPHMETRICS* metrics, DWORD size, void* buffer) {
  // Called twice per glyph: with no buffer it returns the byte count needed, with one it fills in
  // grey levels 0 to 64. GDI_ERROR marks failure in both cases.
  return GetGlyphOutlineW(dc_, codePoint, GGO_GRAY8_BITMAP, metrics, size, buffer, &kIdentity);
}

bool FontDrawManager::NewPage() {
  ID3D11Device* device = GetDevice().Get();
  if (device == nullptr) return false;
  D3D11_TEXTURE2D_DESC d{
      kPageSize, kPageSize, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE,
      0,         0};
  Core::ComPtr<ID3D11Texture2D> texture;
  if (FAILED(device->CreateTexture2D(&d, nullptr, texture.ReleaseAndGetAddressOf()))) return false;
  Core::ComPtr<ID3D11ShaderResourceView> view;
  if (FAILED(device->CreateShaderResourceView(texture.Get(), nullptr, view.ReleaseAndGetAddressOf()))) return false;
  // Added only once texture and view both exist, so a failure leaves the page list unchanged. The
  // view keeps its texture alive, so the texture pointer itself need not be stored.
  pages_.push_back(view);
  return true;
}

bool FontDrawManager::EnsureGlyphs(const wchar_t* text) {
  if (font_ == nullptr || text == nullptr) return false;
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc_, &tm)) return false;
  for (const wchar_t* p = text; *p != 0;) {
    std::uint32_t cp = 0;
    const int units = Decode(p, &cp);
    if (units == 0) return false;
    // A line feed only ends a line and gets no glyph. The row height is carried from call to call;
    // the -1 left by a failed first page is harmless, as the next glyph takes the larger of it and
    // its own height.
    if (cp != 0x0A) rowHeight_ = RasterizeGlyph(cp, tm, rowHeight_);
    p += units;
  }
  return true;
}

int FontDrawManager::RasterizeGlyph(std::uint32_t c, const TEXTMETRICW& tm, int rowHeight) {
  if (c >= kCodePoints || IsGlyphCached(c)) return rowHeight;
  const std::uint64_t k = records_.Count();
  // Index 0xFFFF means "not cached", so the last usable record index is 65534.
  if (k >= kNotCached) {
    Core::DebugPrintF("VTR::DX::FontDrawManager: the atlas holds its most glyphs; U+%04X not drawn\n", c);
    return rowHeight;
  }
  GLYPHMETRICS gm{};
  const DWORD size = FetchGlyph(c, &gm, 0, nullptr);
  if (size == GDI_ERROR) return rowHeight;  // tried again next time; the row stays as it is
  // GDI pads each row of the grey bitmap to 4 bytes, so the padded width is also the row pitch
  // used when copying: a black box 13 wide gives w = 16.
  const int w = static_cast<int>((gm.gmBlackBoxX + 3) & ~3u);
  const int h = static_cast<int>(gm.gmBlackBoxY);
  // Distance from the top of the line down to the glyph's first row: ascent 26 with an origin 20
  // above the baseline gives 6.
  const long top = static_cast<long>(tm.tmAscent) - gm.gmptGlyphOrigin.y;
  // A glyph the page or the record cannot hold exactly is refused, not
  // written past the page or laid out wrongly.
  if (w > kPageSize || h > kPageSize || !FitsInt8(gm.gmCellIncX) || !FitsInt8(gm.gmptGlyphOrigin.x) || !FitsInt8(top)) {
    Core::DebugPrintF("VTR::DX::FontDrawManager: U+%04X (%dx%d, advance %d) does not fit the atlas\n", c, w, h,
                      gm.gmCellIncX);
    return rowHeight;
  }
  std::vector<std::uint8_t>& scratch = Scratch();
  // A glyph without pixels, such as a space, reports size 0. The buffer is then zeroed, since it
  // may still hold an earlier glyph, and the cell comes out transparent.
  if (size > 0) {
    if (scratch.size() < size) scratch.resize(size);
    if (FetchGlyph(c, &gm, size, scratch.data()) == GDI_ERROR) return rowHeight;
  } else {
    scratch.assign(static_cast<std::size_t>(w) * h * 4, 0);
  }

  int r = std::max(rowHeight, h);
  RectInfo rec;
  rec.advance = static_cast<std::int8_t>(gm.gmCellIncX);
  rec.originX = static_cast<std::int8_t>(gm.gmptGlyphOrigin.x);
  rec.topOffset = static_cast<std::int8_t>(top);
  if (k == 0 || pages_.empty()) {
    if (pages_.empty() && !NewPage()) return -1;
    rec.page = static_cast<std::uint8_t>(pages_.size() - 1);
    rec.cell = RectF(0, 0, static_cast<float>(w), static_cast<float>(h));
  } else {
    // The last record marks how far the page is filled. The next cell starts one pixel to its
    // right: after a cell ending at x = 16, a glyph 16 wide takes 17 to 33.
    const RectInfo& prev = *records_.Last();
    const int x0 = static_cast<int>(prev.cell.z) + 1;
    const int y0 = static_cast<int>(prev.cell.y);
    rec.page = static_cast<std::uint8_t>(pages_.size() - 1);
    if (x0 + w <= kPageSize) {
      rec.cell =
          RectF(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x0 + w), static_cast<float>(y0 + h));
    } else if (y0 + r + h <= kPageSize) {
      // Starts a new row below the tallest glyph so far; r already includes this one. With y0 =
      // 40, r = 30 and h = 20 the cell spans 70 to 90, and the new row's height restarts at 20.
      rec.cell = RectF(0, static_cast<float>(y0 + r), static_cast<float>(w), static_cast<float>(y0 + r + h));
      r = h;
    } else {
      // A failed page (or a 257th, which the 8-bit page index cannot name)
      // records nothing: the glyph is tried again next time.
      if (pages_.size() > UINT8_MAX || !NewPage()) {
        Core::DebugPrintF("VTR::DX::FontDrawManager: no new atlas page for U+%04X\n", c);
        return rowHeight;
      }
      rec.page = static_cast<std::uint8_t>(pages_.size() - 1);
      rec.cell = RectF(0, 0, static_cast<float>(w), static_cast<float>(h));
    }
  }
  // k was read as the count before this call, so it is the index of the record added here. Nothing
  // may be added in between.
  records_.Add(rec);
  if (c >= map_.size()) map_.resize(c + 1, kNotCached);
  map_[c] = static_cast<std::uint16_t>(k);

  // Grey 0..64 to white with alpha, only the glyph's cell uploaded.
  std::vector<std::uint32_t>& staging = Staging();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Scales 0..64 to 0..255: 64 gives 255, 32 gives 127. Alpha lands in the top byte, the
      // fourth in memory for R8G8B8A8.
      const std::uint32_t alpha = (static_cast<std::uint32_t>(scratch[y * w + x]) * 255) >> 6;
      staging[static_cast<std::size_t>(y) * kPageSize + x] = 0x00FFFFFFu | (alpha << 24);
    }
  }
  Core::ComPtr<ID3D11Resource> page;
  pages_[rec.page]->GetResource(page.ReleaseAndGetAddressOf());
  // A context given to the constructor takes precedence over the process-wide one.
  ID3D11DeviceContext* context = context_ ? context_.Get() : GetDeviceContext().Get();
  if (page && context != nullptr && w > 0 && h > 0) {
    // Right and bottom of the box are exclusive, as are the cell's z and w, so neighbouring cells
    // stay untouched.
    const D3D11_BOX box{static_cast<UINT>(rec.cell.x), static_cast<UINT>(rec.cell.y), 0,
                        static_cast<UINT>(rec.cell.z), static_cast<UINT>(rec.cell.w), 1};
    context->UpdateSubresource(page.Get(), 0, &box, staging.data(), kPageSize * 4, kPageSize * kPageSize * 4);
  }
  return r;
}

// --- layout -------------------------------------------------------------------------

int FontDrawManager::CountLines(const wchar_t* text) {
  // Text without a line feed, even a null one, counts as one line; "a\n" counts as two.
  int n = 1;
  for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) n += *p == L'\n';
  return n;
}

void FontDrawManager::SplitLines(const wchar_t* text, std::vector<const wchar_t*>& out) {
  out.clear();
  if (text == nullptr) text = L"";
  // The result holds every line start plus the terminator, so line i runs from out[i] to out[i +
  // 1] and there is one line fewer than entries: "ab\nc" gives offsets 0, 3, 4. The entries point
  // into the text, which must outlive them.
  out.push_back(text);
  const wchar_t* p = text;
  for (; *p != 0; ++p)
    if (*p == L'\n') out.push_back(p + 1);
  out.push_back(p);
}

std::pair<std::int16_t, std::int16_t> FontDrawManager::MeasureLine(const wchar_t* start, std::size_t offset,
                                                                   const std::vector<Core::Point2<float>>* scales) {
  const int f = GetFontHeight();
  // Scans from this line to the end of the text. An invalid unit in an earlier line therefore does
  // not keep this line's glyphs from being made.
  EnsureGlyphs(start);
  const bool scaled = scales != nullptr && !scales->empty();
  long width = 0;
  int height = 0;
  for (const wchar_t* p = start; *p != 0 && *p != L'\n';) {
    std::uint32_t cp = 0;
    const int units = Decode(p, &cp);
    const RectInfo* rec = units != 0 ? FindGlyph(cp) : nullptr;
    const std::size_t n = offset + static_cast<std::size_t>(p - start);
    // An invalid unit is stepped over singly, so the loop always moves on and later characters
    // still count.
    p += units != 0 ? units : 1;
    if (rec == nullptr) continue;
    if (scaled && n < scales->size()) {
      const Core::Point2<float>& s = (*scales)[n];
      // Rounds up to whole pixels, as Draw does for its pen: advance 7 at scale 1.5 is 10.5 and
      // counts as 11, while an exact 12 stays 12.
      width += static_cast<long>(rec->advance * s.x + 0.99999f);
      height = std::max(height, static_cast<int>(f * s.y + 0.99999f));
    } else {
      width += rec->advance;
      height = std::max(height, f);
    }
  }
  // A very long line would wrap negative in 16 bits.
  width = std::clamp(width, 0L, 32767L);
  return {static_cast<std::int16_t>(width), static_cast<std::int16_t>(std::min(height, 32767))};
}

std::pair<std::int32_t, std::int32_t> FontDrawManager::Measure(const wchar_t* text,
                                                               const std::vector<Core::Point2<float>>* scales) {
  std::vector<const wchar_t*> lines;
  SplitLines(text, lines);
  std::int32_t width = 0, height = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto [w, h] = MeasureLine(lines[i], static_cast<std::size_t>(lines[i] - lines[0]), scales);
    width = std::max<std::int32_t>(width, w);
    height += h;
  }
  return {width, height};
}

void FontDrawManager::Draw(const TextInfo& info) {
  const wchar_t* text = info.GetText().c_str();
  const float W = info.area.z - info.area.x, H = info.area.w - info.area.y;
  EnsureGlyphs(text);
  std::vector<const wchar_t*> lines;
  SplitLines(text, lines);
  const std::size_t lineCount = lines.size() - 1;
  std::vector<std::pair<std::int16_t, std::int16_t>> sizes(lineCount);
  float total = 0;
  for (std::size_t i = 0; i < lineCount; ++i) {
    sizes[i] = MeasureLine(lines[i], static_cast<std::size_t>(lines[i] - text), &info.GetCharScales());
    total += sizes[i].second;
  }
  float V = 0;
  // Centring is cut to a whole pixel: H = 100 and a total of 33 give 33, not 33.5. Text taller
  // than the area gets a negative offset.
  if ((info.flags & 0xF0) == 0x30) V = static_cast<float>(static_cast<int>((H - total) / 2));
  if ((info.flags & 0xF0) == 0x20) V = H - total;

  Core::Matrix3 base;
  // The pivot is relative to the area's corner: it is moved to the origin, the text is turned
  // about it, then both go to their place in the area.
  base.Translate(-info.pivot.x, -info.pivot.y)
      .Rotate(info.angle)
      .Translate(info.pivot.x + info.area.x, info.pivot.y + info.area.y);

  const auto& rotations = info.GetCharRotations();
  const auto& colors = info.GetCharColors();
  const auto& scales = info.GetCharScales();
  const Color4p fallback = Color4p::FromRGBA8(info.color.data());
  float lineTop = 0;
  for (std::size_t j = 0; j < lineCount; ++j) {
    const float wj = sizes[j].first, hj = sizes[j].second;
    float X = 0;
    if ((info.flags & 0x0F) == 3) X = (W - wj) / 2;
    if ((info.flags & 0x0F) == 2) X = W - wj;
    int pen = 0;
    for (const wchar_t* p = lines[j]; p != lines[j + 1] && *p != 0;) {
      std::uint32_t cp = 0;
      const int units = Decode(p, &cp);
      const RectInfo* rec = units != 0 ? FindGlyph(cp) : nullptr;
      const std::size_t n = static_cast<std::size_t>(p - text);
      p += units != 0 ? units : 1;
      if (rec == nullptr) continue;
      // A per-character scale replaces the text's own scale; the two are not multiplied.
      const Core::Point2<float> s = n < scales.size() ? scales[n] : info.scale;
      // A colour list shorter than the text (the text grew) leaves the
      // remaining characters in the default colour.
      const Color4p color = n < colors.size() ? Color4p::FromRGBA8(colors[n].data()) : fallback;
      // An invisible character queues no sprite but still moves the pen below, so hiding one does
      // not shift its neighbours.
      if (color.IsVisible()) {
        const float a = rec->advance;
        Core::Matrix3 m;
        // The unit quad grows to the cell's size and moves by the glyph's offsets before the
        // character scale, so the offsets scale along with it.
        m.Scale(rec->cell.Width(), rec->cell.Height()).Translate(rec->originX, rec->topOffset).Scale(s);
        // Turns the character about the middle of its advance and of the line height, not about
        // its own cell.
        if (n < rotations.size()) m.Translate(-a / 2, -hj / 2).Rotate(rotations[n]).Translate(a / 2, hj / 2);
        m.Translate(static_cast<float>(pen), lineTop);
        m *= base;
        // The alignment shift follows the rotation, so it runs along the screen's axes rather than
        // the turned text's.
        m.Translate(X, V);
        DrawSpriteMatrix(*sprites_, pages_[rec->page].Get(), m, rec->cell, info.depth, color, &info.area);
      }
      pen += static_cast<int>(rec->advance * s.x + 0.999999f);
    }
    lineTop += hj;
  }
}

void FontDrawManager::Locate(const TextInfo& info, CaretQuery& q) {
  const std::wstring& text = info.GetText();
  const int f = GetFontHeight();
  const float W = info.area.z - info.area.x, H = info.area.w - info.area.y;
  EnsureGlyphs(text.c_str());
  std::vector<const wchar_t*> lines;
  SplitLines(text.c_str(), lines);
  const std::size_t len = text.size(), lineCount = lines.size() - 1;

  // One position per unit and one past the end. A surrogate pair's advance
  // goes to its high unit, as Draw places it.
  std::vector<Core::Point2<int>> pos(len + 1);
  for (std::size_t i = 0; i < lineCount; ++i) {
    const std::size_t first = static_cast<std::size_t>(lines[i] - text.c_str());
    // Index of the line's own line feed, or the end of the text for the last line. In "ab\nc" the
    // lines cover 0 to 2 and 3 to 4, so each position is set exactly once.
    const std::size_t last = i + 1 < lineCount ? static_cast<std::size_t>(lines[i + 1] - text.c_str()) - 1 : len;
    int pen = 0;
    for (std::size_t n = first; n <= last; ++n) {
      pos[n] = Core::Point2<int>(pen, static_cast<int>(i) * f);
      // The end of the text has a position but no character to decode.
      if (n == len) break;
      std::uint32_t cp = 0;
      const int units = Decode(text.c_str() + n, &cp);
      if (units != 0) {
        if (const RectInfo* rec = FindGlyph(cp)) pen += rec->advance;
      }
    }
    // The line's width: its line feed's x, or for the last line its end,
    // so that centred carets sit where Draw puts the glyphs.
    const int d = pos[last].x;
    int shift = 0;
    if ((info.flags & 0x0F) == 3) shift = static_cast<int>((W - d) / 2);
    if ((info.flags & 0x0F) == 2) shift = static_cast<int>(W - d);
    for (std::size_t n = first; n <= last; ++n) pos[n].x += shift;
  }
  int V = 0;
  if ((info.flags & 0xF0) == 0x30) V = static_cast<int>((H - static_cast<float>(f) * lineCount) / 2);
  if ((info.flags & 0xF0) == 0x20) V = static_cast<int>(H - static_cast<float>(f) * lineCount);
  for (auto& p : pos) p.y += V;
  q.lineHeight = f;

  const int left = static_cast<int>(info.area.x), top = static_cast<int>(info.area.y);
  if (q.mode == 0) {
    // x and y are both input and output, so the point is saved before they are overwritten.
    const int px = q.x, py = q.y;
    q.index = 0;
    q.x = left;
    q.y = top;
    // A point at or left of 0 yields index 0 at the area's corner, without any alignment shift.
    if (px <= 0) return;
    for (std::size_t n = 0; n <= len; ++n) {
      int l = static_cast<int>(info.area.x + pos[n].x);
      int r = static_cast<int>(info.area.x + (n < len ? pos[n + 1].x : W));
      const int t = static_cast<int>(info.area.y + pos[n].y), b = t + f;
      q.index = static_cast<std::int32_t>(n);
      q.x = l;
      q.y = t;
      // Moves the hit range half a character left, so a point past a character's middle picks the
      // next index. A character from 100 to 110 gives back = 6 and the range 94 to 104; x = 105
      // falls to its successor.
      const int back = (r - l) / 2 + 1;
      l -= back;
      r -= back;
      if (l <= px && px <= r && t <= py && py <= b) return;
    }
    // With no hit, the query keeps the values of the last pass, the end of the text.
    return;
  }
  // A stale index (the text changed since) is clamped to the text.
  const std::size_t index = static_cast<std::size_t>(std::clamp<std::int64_t>(q.index, 0, len));
  q.index = static_cast<std::int32_t>(index);
  q.x = left + pos[index].x;
  q.y = top + pos[index].y;
}

void FlushText(FontDrawManager& manager) { FlushSprites(manager.GetSprites(), false); }
void FlushText(FontDrawManager& manager, ID3D11Device*) { FlushText(manager); }

}  // namespace VTR::DX
