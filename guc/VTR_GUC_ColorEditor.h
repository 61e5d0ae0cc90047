// Editors of one RGBA colour: a channel as a number box beside a slider
// (ColorScrollBox), and a titled group of the four channels with colour
// swatches (ColorSetupBox). Changes climb to the owner as value messages.
#pragma once

#include <array>
#include <memory>

#include "core/VTR_Core_String.h"
#include "guc/VTR_GUC_Label.h"

namespace VTR::GUC {

class CaptionNumBox;
class ScrollBar;

class ColorScrollBox : public Container {
 public:
  // value: the channel as a fraction 0..1, shown as 0..100.
  ColorScrollBox(const ComponentPtr& parent, const PointF& position, const Core::String& caption, double value);
  ColorScrollBox(const ColorScrollBox& source);
  ~ColorScrollBox() override;

  std::shared_ptr<CaptionNumBox> GetNumBox() const { return numBox_; }
  std::shared_ptr<ScrollBar> GetSlider() const { return slider_; }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // Keeps number box and slider in step; every change climbs on (2).
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::shared_ptr<CaptionNumBox> numBox_;
  std::shared_ptr<ScrollBar> slider_;
};

class ColorSetupBox : public Group {
 public:
  enum Channel { Red = 0, Green = 1, Blue = 2, Alpha = 3 };

  // colour: r, g, b, a in 0..1.
  ColorSetupBox(const ComponentPtr& parent, const Core::String& title, const PointF& position,
                const std::array<float, 4>& colour);
  ColorSetupBox(const ColorSetupBox& source);
  ~ColorSetupBox() override;

  // The channel's slider value x 0.01; 0 once its box is gone.
  double GetRed() const;
  double GetGreen() const;
  double GetBlue() const;
  double GetAlpha() const;
  double GetChannel(int channel) const;
  std::shared_ptr<ColorScrollBox> GetBox(int channel) const;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // A swatch left of each channel: R, G and B alone, and the whole colour
  // over a checker for A.
  void DrawContent(const RectF& rect) override;

 private:
  std::array<std::weak_ptr<ColorScrollBox>, 4> boxes_;
};

}  // namespace VTR::GUC
