#include "guc/VTR_GUC_NumBox.h"

#include "guc/VTR_GUC_Clone.h"

namespace VTR::GUC {

NumBox::NumBox(const ComponentPtr& parent, const PointF& position, const PointF& size)
    : TextBox(parent, position, size, Core::String(L"0")) {
  SetClassLevel(ClassLevel5);
}
NumBox::NumBox(const NumBox& source)
    : TextBox(source),
      value_(source.value_),
      min_(source.min_),
      max_(source.max_),
      mode_(source.mode_),
      digits_(source.digits_) {}
NumBox::~NumBox() = default;

double NumBox::GetValue() const { return value_; }
double NumBox::GetMin() const { return min_; }
double NumBox::GetMax() const { return max_; }
int NumBox::GetMode() const { return mode_; }
void NumBox::SetDigits(int digits) { digits_ = digits; }
void NumBox::SetValue(double value, bool) { value_ = value; }
void NumBox::SetMin(double minimum) { min_ = minimum; }
void NumBox::SetMax(double maximum) { max_ = maximum; }
void NumBox::SetMode(int mode) { mode_ = mode; }
bool NumBox::FormatValue(double, int, int, Core::String&) { return false; }
ComponentPtr NumBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<NumBox>(*this, parent, offset);
}
EventResult NumBox::OnKeyDown(const ComponentPtr& source, std::uint32_t key) { return TextBox::OnKeyDown(source, key); }
EventResult NumBox::OnChar(const ComponentPtr& source, std::uint16_t c, LPARAM l) {
  return TextBox::OnChar(source, c, l);
}
void NumBox::StoreAndNotify(double value) { value_ = value; }

}  // namespace VTR::GUC
