// A two-part value adjuster: one half raises the value by a step, the other
// lowers it. It can be dragged (the value follows the mouse while the cursor
// is hidden and held at the press point) and turned with the wheel. It keeps
// its own value and reports changes with the value messages; it never calls
// its user.
#pragma once

#include <cstdint>

#include "guc/VTR_GUC_Container.h"

namespace VTR::GUC {

class ScrollButton : public Container {
 public:
  // Style bits: halves side by side (first = left) instead of stacked
  // (first = top); a drag follows the horizontal movement.
  static constexpr int kStyleSideBySide = 1;
  static constexpr int kStyleHorizontalDrag = 2;
  // Half states.
  enum HalfState : std::int16_t { Normal = 0, Hover = 1, Pressed = 2, Dimmed = 3 };
  // The press position outside a drag.
  static constexpr int kNoDrag = 0x40000000;

  struct Param {
    ComponentPtr parent;
    PointF position;
    double minimum = 0;
    double maximum = 0;
    double value = 0;
    double step = 1;
    int style = 0;
    PointF halfSize;  // width and height of one half
  };

  // The value is clamped into the range; the size is two halves.
  explicit ScrollButton(const Param& param);
  // Any non-zero style becomes 1 (side by side).
  ScrollButton(const ComponentPtr& parent, const PointF& position, double minimum, double maximum, double value,
               double step, int style, const PointF& halfSize);
  ScrollButton(const ScrollButton& source);
  ~ScrollButton() override;

  // The setters only store: no clamp, no message, no redraw.
  virtual void SetStep(double v);
  virtual void SetMin(double v);
  virtual void SetMax(double v);
  virtual void SetValue(double v);
  virtual double GetStep() const;
  virtual double GetMin() const;
  virtual double GetMax() const;
  virtual double GetValue() const;
  virtual int GetStyle() const;
  // True unless the press position is the no-drag marker (so also before
  // the first press).
  virtual bool IsDragging() const;

  // 0 first half (top or left), 1 second.
  int GetHalfState(int half) const { return half == 0 ? first_ : second_; }
  // The colour row of a half in that state.
  ColorRow GetHalfColor(int state) const;
  // Whether the last press hid the cursor and the release has not shown it.
  bool IsCursorHidden() const { return cursorHidden_; }

  ColorSetPtr GetDefaultColorBG() override;
  ColorSetPtr GetDefaultColorFrame() override;
  ColorSetPtr GetDefaultColorText() override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawFrame(const RectF& rect) override;
  void DrawContent(const RectF& rect) override;

  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseMove(const ComponentPtr& source, float x, float y) override;
  EventResult OnMouseWheel(const ComponentPtr& source, int keys, int delta) override;
  EventResult OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) override;

 private:
  double Clamped(double v) const;
  bool IsHovered() const;
  void DimAtLimits();
  void Send(std::uint32_t message, const double* wValue, const double* lValue);

  std::int16_t first_ = Normal;
  std::int16_t second_ = Normal;
  double minimum_ = 0;
  double maximum_ = 0;
  double value_ = 0;
  double step_ = 1;
  Core::Point2<int> press_{0, 0};
  int style_ = 0;
  bool cursorHidden_ = false;
};

}  // namespace VTR::GUC
