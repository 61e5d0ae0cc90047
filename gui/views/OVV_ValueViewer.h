// The evaluation view: one horizontal bar per score series, series i being
// score entry i of both players (the search score and the static score as
// the main frame sets them up). Each bar shows the first player's value at
// the right, the second player's at the left, and between them a
// two-coloured bar whose split follows the values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/VTR_Core_Color.h"
#include "guc/VTR_GUC_Component.h"
#include "gui/views/OVV_BasicWindow.h"

namespace VTR::DX {
class FontDrawManager;
}

namespace OVV {

class ValueViewer : public BasicWindow {
 public:
  struct ColorPair {
    VTR::DX::ColorType first;
    VTR::DX::ColorType second;
  };
  using ColorPairs = std::array<ColorPair, 4>;

  // At (0, 0), 200 x 200, titled "評価値ビューワ", with one bar per series.
  // The pairs are kept; the bars take their colours from the series.
  ValueViewer(const ComponentPtr& owner, const ColorPairs& pairs);
  ~ValueViewer() override;

  // One bar per series both players hold (at most 4), stacked from the top
  // 4 apart, as wide as the content.
  void BuildBars();
  // The static score t to both players (negated for the second), the search
  // score s only when it belongs to the engine that has just searched.
  void SetScores(float search, float stat);
  // "%f": six decimals.
  static std::wstring FormatValue(float value);

  // Every bar's right edge follows the visible width of the content.
  EventResult On_Size(const ComponentPtr& source) override;
  // Own show or hide: Msg_CheckMenu for MID_View_Window_Values.
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;

  std::uint64_t GetBarCount() const { return barCount_; }
  const ColorPairs& GetColorPairs() const { return pairs_; }

 private:
  std::uint64_t barCount_ = 0;
  ColorPairs pairs_;
};

class ScoreBar : public VTR::GUC::Component {
 public:
  using ComponentPtr = VTR::GUC::ComponentPtr;
  using EventResult = VTR::GUC::EventResult;
  using PointF = VTR::GUC::PointF;
  using RectF = VTR::GUC::RectF;

  static constexpr float kMargin = 4.0f;
  static constexpr float kBandHeight = 20.0f;
  static constexpr float kBarHeight = 20.0f;
  static constexpr float kHeight = 40.0f + 2 * kMargin;

  // At position, width x 48; makes the bar font on first use.
  ScoreBar(const ComponentPtr& parent, std::int64_t series, const VTR::DX::ColorType& first,
           const VTR::DX::ColorType& second, const PointF& position, float width);
  ~ScoreBar() override;

  // The frame (red for the selected series when there are several), the
  // title band and the series names.
  void DrawFrame(const RectF& rect) override;
  // The split bar and both values; a series with an empty range asks for
  // the title to be redrawn instead (Msg_UpdateTitle).
  void DrawContent(const RectF& rect) override;
  // A press selects this bar's series.
  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;

  // The text in the bar font with a one-pixel outline in the opposite
  // colour; nothing without the font.
  void DrawOutlinedText(const RectF& area, const std::wstring& text, const VTR::DX::ColorType& colour,
                        std::uint32_t alignment, bool flush);

  // The share of the bar in the first colour: each value negated, clamped
  // to its range and placed in it (with a sliver of 0.0001 of the range, so
  // neither part vanishes), then first / (first + second). A value that is
  // not a number counts as 0. Ranges must not be empty.
  static float SplitRatio(float value0, float low0, float high0, float value1, float low1, float high1);

  // The process-wide bar font ("MS Pゴシック", 16), made once a device
  // exists; ReleaseFont lets it go before the device does.
  static std::shared_ptr<VTR::DX::FontDrawManager> GetFont();
  static void ReleaseFont();
  // The series whose bar was pressed last (0 at start).
  static std::int64_t GetSelectedSeries();
  static void SetSelectedSeries(std::int64_t series);

  std::int64_t GetSeries() const { return series_; }
  const VTR::DX::ColorType& GetFirstColor() const { return first_; }
  const VTR::DX::ColorType& GetSecondColor() const { return second_; }

 private:
  std::int64_t series_ = 0;
  VTR::DX::ColorType first_;
  VTR::DX::ColorType second_;
};

}  // namespace OVV
