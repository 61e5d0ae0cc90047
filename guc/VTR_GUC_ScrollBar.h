// A horizontal or vertical scroll bar: an arrow button at each end and a
// draggable thumb between them. The value is the start of the visible part
// and stays within [minimum, maximum - page]. Every SetValue reports to the
// owner chain with the value messages (ValueChanging, ValueChanged,
// ValueCommitted), also when the value did not change.
#pragma once

#include <memory>

#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Container.h"

namespace VTR::GUC {

class ScrollBar : public Container {
 public:
  // Arrows and thumb are 18 long; the bar is forced to 18 thick.
  static constexpr int kArrowSize = 18;
  static constexpr float kMinThumbLength = 5.0f;
  static constexpr int GetArrowSize() { return kArrowSize; }

  // Range, value and page 0, step 1, frame width 1; background and frame
  // drawn, no content.
  ScrollBar(const ComponentPtr& parent, const PointF& position, const PointF& size, bool vertical);
  // Copies the numbers and re-links the copied arrows and thumb.
  ScrollBar(const ScrollBar& source);
  ~ScrollBar() override;

  virtual float GetMin() const;
  virtual float GetMax() const;
  virtual float GetValue() const;
  virtual float GetPage() const;
  virtual float GetStep() const;
  // A minimum above the maximum lifts the maximum, and the reverse; the
  // value is clamped again; layout and redraw; no message.
  virtual void SetMin(float v);
  virtual void SetMax(float v);
  // snap: trunc(v / step) x step. Then clamped, laid out, the three value
  // messages sent and a redraw.
  virtual void SetValue(float v, bool snap);
  virtual void SetPage(float v);
  // Ignores a step of 1e-6 or less; no redraw.
  virtual void SetStep(float v);
  // All five at once, without a message.
  virtual void SetAll(float value, float minimum, float maximum, float step, float page);

  // Moves the value by that many steps (negative: towards the minimum),
  // snapped, as that many arrow clicks would.
  void StepBy(float steps);
  // A wheel turn of delta (WHEEL_DELTA a notch, positive away from the
  // user) moves the value back by stepsPerNotch steps a notch.
  void StepByWheel(int delta, float stepsPerNotch);

  bool IsVertical() const { return vertical_; }
  std::shared_ptr<UpDownButton> GetDecrementButton() const { return decrement_; }
  std::shared_ptr<UpDownButton> GetIncrementButton() const { return increment_; }
  std::shared_ptr<Button> GetThumb() const { return thumb_; }
  // The thumb in the bar's space: at least 5 long, 18 across, inset by the
  // frame width while the frame is drawn. With no room to move (range not
  // above the page) it fills the track.
  RectF GetThumbRect() const;
  // Places the arrows and the thumb.
  void Layout();

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawBackground(const RectF& rect) override;
  void DrawContent(const RectF& rect) override;
  // Forces the thickness to 18, lays out; on to the tree parent (1).
  EventResult OnResize(const ComponentPtr& source) override;
  // A press on the thumb captures it (consumed).
  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  // An arrow steps once, on release; the thumb's release ends the capture.
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  // A held thumb sets the value from the pointer.
  EventResult OnMouseMove(const ComponentPtr& source, float x, float y) override;

 private:
  float Clamped(float v) const;
  void SendValueMessages(double oldValue, double newValue);

  float minimum_ = 0;
  float maximum_ = 0;
  float value_ = 0;
  float page_ = 0;
  float step_ = 1.0f;
  bool vertical_ = false;
  PointF grab_{0, 0};
  std::shared_ptr<UpDownButton> decrement_;
  std::shared_ptr<UpDownButton> increment_;
  std::shared_ptr<Button> thumb_;
};

}  // namespace VTR::GUC
