// The glyph atlas and text drawing: each character of one GDI font is
// rasterised once, on first use, into 512×512 texture pages; texts are laid
// out line by line and queued as one sprite per glyph into the manager's own
// sprite manager. The same layout answers caret queries and measures texts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/VTR_Core_Array.h"
#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_Point.h"
#include "dx/VTR_DX_Sprite.h"
#include "platform/gdi.h"

namespace VTR::DX {

class FontDrawManager {
 public:
  static constexpr int kPageSize = 512;
  static constexpr std::uint16_t kNotCached = 0xFFFF;
  static constexpr std::uint32_t kCodePoints = 0x110000;

  struct RectInfo {
    std::uint8_t page = 0;
    std::int8_t advance = 0;    // gmCellIncX
    std::int8_t originX = 0;    // gmptGlyphOrigin.x
    std::int8_t topOffset = 0;  // ascent - gmptGlyphOrigin.y
    RectF cell;                 // on the page, pixels
  };

  using Packed4 = std::array<std::uint32_t, 4>;  // RGBA8 per corner

  class TextInfo {
   public:
    TextInfo() = default;
    // A null text is an empty one; the per-character lists start empty.
    TextInfo(const wchar_t* text, const RectF& area, float depth, const Packed4& color, float angle,
             const Core::Point2<float>& pivot, int tag, std::uint32_t flags, const Core::Point2<float>& scale);

    void SetText(const wchar_t* text) { text_ = text != nullptr ? text : L""; }
    const std::wstring& GetText() const { return text_; }
    // Fills the colour list with the default colour up to the text's
    // length, then sets entry n when it lies inside.
    void SetCharColor(std::size_t n, const Packed4& color);
    const std::vector<Packed4>& GetCharColors() const { return colors_; }
    std::vector<float>& CharRotations() { return rotations_; }
    const std::vector<float>& GetCharRotations() const { return rotations_; }
    std::vector<Core::Point2<float>>& CharScales() { return scales_; }
    const std::vector<Core::Point2<float>>& GetCharScales() const { return scales_; }

    RectF area;
    float depth = 0;
    Packed4 color{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    float angle = 0;
    Core::Point2<float> pivot;
    int tag = -1;  // kept with the text for its owner
    // Bits 0-3: 2 right, 3 centre, else left; bits 4-7: 0x20 bottom,
    // 0x30 middle, else top.
    std::uint32_t flags = 0;
    Core::Point2<float> scale{1, 1};

   private:
    std::wstring text_;
    std::vector<float> rotations_;
    std::vector<Packed4> colors_;
    std::vector<Core::Point2<float>> scales_;
  };

  // Mode 0: point (x, y) to index; mode 1: index to point. The line height
  // is an output.
  struct CaretQuery {
    std::int32_t mode = 0;
    std::int32_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t lineHeight = 0;
  };

  // A memory DC or font that cannot be made throws the core exception.
  FontDrawManager(ID3D11DeviceContext* context, const wchar_t* face, int height, bool italic, bool underline,
                  bool strikeOut);
  FontDrawManager(ID3D11DeviceContext* context, const wchar_t* face, int height)
      : FontDrawManager(context, face, height, false, false, false) {}
  virtual ~FontDrawManager();
  FontDrawManager(const FontDrawManager&) = delete;
  FontDrawManager& operator=(const FontDrawManager&) = delete;

  bool IsGlyphCached(std::uint32_t codePoint) const;
  // Rasterises what the text needs; false without a font or for invalid
  // UTF-16 (the scan stops there).
  bool EnsureGlyphs(const wchar_t* text);
  // One glyph into the atlas; returns the new running row height.
  int RasterizeGlyph(std::uint32_t codePoint, const TEXTMETRICW& metrics, int rowHeight);

  void Draw(const TextInfo& info);
  static int CountLines(const wchar_t* text);
  static void SplitLines(const wchar_t* text, std::vector<const wchar_t*>& out);
  // Width (at most 32767) and height of the line from start; offset is its
  // unit offset in the whole text, for the per-character scales.
  std::pair<std::int16_t, std::int16_t> MeasureLine(const wchar_t* start, std::size_t offset,
                                                    const std::vector<Core::Point2<float>>* scales);
  // (widest line, sum of line heights).
  std::pair<std::int32_t, std::int32_t> Measure(const wchar_t* text,
                                                const std::vector<Core::Point2<float>>* scales = nullptr);
  std::pair<std::int32_t, std::int32_t> MeasureText(const wchar_t* text,
                                                    const std::vector<Core::Point2<float>>* scales = nullptr) {
    return Measure(text, scales);
  }
  void Locate(const TextInfo& info, CaretQuery& query);

  int GetFontHeight() const;
  SpriteDrawManager& GetSprites() { return *sprites_; }
  std::size_t GetPageCount() const { return pages_.size(); }
  ID3D11ShaderResourceView* GetPage(std::size_t i) const { return pages_[i].Get(); }
  const Core::Array::Dynamic<RectInfo>& GetRecords() const { return records_; }
  const RectInfo* FindGlyph(std::uint32_t codePoint) const;
  int GetRowHeight() const { return rowHeight_; }

 protected:
  // The glyph source and the page maker, replaceable to simulate failures.
  virtual DWORD FetchGlyph(std::uint32_t codePoint, GLYPHMETRICS* metrics, DWORD size, void* buffer);
  virtual bool NewPage();

 private:
  std::shared_ptr<SpriteDrawManager> sprites_;
  Core::ComPtr<ID3D11DeviceContext> context_;
  // The memory DC (compatible with the screen) and the font selected into
  // it, with what it replaced; GDI directly, as the windowing library sits
  // beside this one, not below it.
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ replaced_ = nullptr;
  std::vector<Core::ComPtr<ID3D11ShaderResourceView>> pages_;
  // Record index by code point, grown to the highest code point cached:
  // the whole range is 2 MB per manager, mostly never touched.
  std::vector<std::uint16_t> map_;
  Core::Array::Dynamic<RectInfo> records_;
  // Per manager: managers append glyphs at interleaved times, and another
  // manager's row must not decide where this one's next row starts.
  int rowHeight_ = 0;
};

void FlushText(FontDrawManager& manager);
// The form some callers use; the device is not needed.
void FlushText(FontDrawManager& manager, ID3D11Device* device);

}  // namespace VTR::DX
