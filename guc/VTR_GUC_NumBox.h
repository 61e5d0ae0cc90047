// A text box that holds a number: a value with a minimum and a maximum,
// shown in one of three modes. Typing re-reads the text and tells the event
// owner through the value notifications (36865 changing, 36866 changed,
// 36867 committed, always the three together).
#pragma once

#include <cstdint>

#include "guc/VTR_GUC_TextBox.h"

namespace VTR::GUC {

// Display modes: 1 "%lf" (or that many decimals), 2 the whole number, 3
// hexadecimal of the whole number.
enum NumBoxMode : int { NumBoxDecimal = 1, NumBoxInteger = 2, NumBoxHex = 3 };

class NumBox : public TextBox {
 public:
  // The text "0"; value, minimum and maximum 0 (so SetValue clamps to 0
  // until the range is set), mode 2, digits -1. Class level 5.
  NumBox(const ComponentPtr& parent, const PointF& position, const PointF& size);
  NumBox(const NumBox& source);
  ~NumBox() override;

  virtual double GetValue() const;
  virtual double GetMin() const;
  virtual double GetMax() const;
  virtual int GetMode() const;
  // Decimals shown in mode 1 (-1: "%lf"); the text changes at the next
  // SetValue.
  virtual void SetDigits(int digits);
  // Clamps (the minimum wins when the bounds cross), stores, rewrites the
  // text; with notify the three value messages.
  virtual void SetValue(double value, bool notify);
  // Pull the value into the new bound silently.
  virtual void SetMin(double minimum);
  virtual void SetMax(double maximum);
  // Stores the mode and redraws; the text changes at the next SetValue.
  virtual void SetMode(int mode);
  int GetDigits() const { return digits_; }

  // The text SetValue writes for value (mode and digits as given); an
  // unknown mode gives no text (false).
  static bool FormatValue(double value, int mode, int digits, Core::String& out);

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  EventResult OnKeyDown(const ComponentPtr& source, std::uint32_t key) override;
  EventResult OnChar(const ComponentPtr& source, std::uint16_t character, LPARAM lParam) override;

 private:
  // The three value messages around storing value (unclamped).
  void StoreAndNotify(double value);

  double value_ = 0;
  double min_ = 0;
  double max_ = 0;
  int mode_ = NumBoxInteger;
  int digits_ = -1;
};

}  // namespace VTR::GUC
