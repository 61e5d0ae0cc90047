/*
 * Keeps a number and its text in step inside a text box. Typing and deleting edit the text first
 * and then read the value back from it, while SetValue and the sign keys set the value first and
 * write the text from it. Changes the owner must hear about go through StoreAndNotify, which sends
 * its messages in a fixed order around the assignment.
 */
#include "guc/VTR_GUC_NumBox.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <string>

#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_State.h"
#include "platform/crt.h"
#include "platform/user.h"

namespace VTR::GUC {

namespace {

// The value as the whole-number modes show it: truncated toward zero,
// saturated to the int range (NaN is 0).
int WholeNumber(double value) {
  // Tested first because NaN fails both comparisons below, and converting it or an out-of-range
  // double to int is undefined.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

// NaN counts as a change even against itself.
bool Differs(double a, double b) { return a != b || std::isnan(a) || std::isnan(b); }

}  // namespace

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

ComponentPtr NumBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<NumBox>(*this, parent, offset);
}

double NumBox::GetValue() const { return value_; }
double NumBox::GetMin() const { return min_; }
double NumBox::GetMax() const { return max_; }
int NumBox::GetMode() const { return mode_; }
void NumBox::SetDigits(int digits) { digits_ = digits; }

bool NumBox::FormatValue(double value, int mode, int digits, Core::String& out) {
  // Large enough for every double in "%lf" (309 digits and the decimals).
  wchar_t buffer[400];
  // Stays negative when formatting fails, and out is then left as it was.
  int n = -1;
  switch (mode) {
    case NumBoxDecimal:
      // A digits value of -1 gives the standard six decimals, so 1.5 shows as 1.500000. Other
      // values are held to 0 through 9: 12 is treated as 9.
      if (digits == -1) {
        n = swprintf(buffer, 400, L"%lf", value);
      } else {
        n = swprintf(buffer, 400, L"%.*f", std::clamp(digits, 0, 9), value);
      }
      break;
    case NumBoxInteger:
      n = swprintf(buffer, 400, L"%d", WholeNumber(value));
      break;
    case NumBoxHex:
      // Negative numbers appear in two's complement: -1 prints as ffffffff.
      n = swprintf(buffer, 400, L"%x", static_cast<unsigned>(WholeNumber(value)));
      break;
    default:
      return false;
  }
  if (n < 0) return false;
  out = Core::String(buffer);
  return true;
}

// ValueChanging goes out while GetValue still returns the old number; ValueChanged and
// ValueCommitted follow once it returns the new one. The messages carry addresses of locals, so a
// handler must copy the numbers rather than keep the pointers.
void NumBox::StoreAndNotify(double value) {
  const ComponentPtr self = GetSelf();
  double old = value_, now = value;
  BroadcastMessage(self, GucMessage::ValueChanging, 0, reinterpret_cast<LPARAM>(&old), kRelationOwner);
  value_ = value;
  BroadcastMessage(self, GucMessage::ValueChanged, reinterpret_cast<WPARAM>(&now), reinterpret_cast<LPARAM>(&old),
                   kRelationOwner);
  BroadcastMessage(self, GucMessage::ValueCommitted, reinterpret_cast<WPARAM>(&now), 0, kRelationOwner);
}

void NumBox::SetValue(double value, bool notify) {
  // The minimum wins when the bounds cross; NaN becomes the minimum.
  const double clamped = std::max(min_, std::min(value, max_));
  if (notify) {
    StoreAndNotify(clamped);
  } else {
    value_ = clamped;
  }
  Core::String text;
  // Formats value_ rather than the clamped number, so a value set by a handler during the
  // notification is the one shown.
  if (FormatValue(value_, mode_, digits_, text)) GetTextRef() = text;
  if (GetFocus().get() == this) {
    EditState& s = GetEditState();
    const int length = static_cast<int>(GetTextRef().Length());
    // The new text may be shorter than the old: with the caret at 7 and three characters left, it
    // moves to 2, and the selection collapses there.
    if (s.caretIndex >= length) {
      s.startIndex = s.caretIndex = std::max(0, length - 1);
      // Located again, so the caret is drawn where its index is.
      LocateCaretIndexAsBoth();
    }
  }
  Redraw();
}

// A value below the new minimum is raised to it without telling the owner.
void NumBox::SetMin(double minimum) {
  min_ = minimum;
  if (minimum > value_) SetValue(minimum, false);
  Redraw();
}

void NumBox::SetMax(double maximum) {
  max_ = maximum;
  if (maximum < value_) SetValue(maximum, false);
  Redraw();
}

void NumBox::SetMode(int mode) {
  mode_ = mode;
  Redraw();
}

EventResult NumBox::OnChar(const ComponentPtr& source, std::uint16_t character, LPARAM) {
  if (source.get() != this) return kEventConsumed;
  const double old = value_;
  double now = old;
  bool signKey = false;
  bool reread = false;
  if (character == L'+' || character == L'-') {
    // The sign keys are not inserted as text; they set the sign. From 5, minus gives -5, a second
    // minus changes nothing, and plus returns to 5.
    now = character == L'+' ? std::fabs(old) : -std::fabs(old);
    signKey = true;
  } else if (character >= L'0' && character <= L'9') {
    reread = InsertTyped(character);
  } else if (character == L'.') {
    // One point anywhere: none may remain once the selection it replaces
    // is gone.
    ClaimEditState();
    const EditState& s = GetEditState();
    // The caret may lie on either side of the selection start. With ".5" selected in "1.5" the
    // bounds are 1 and 3, leaving "1", so a new point is accepted.
    const int lo = std::min(s.startIndex, s.caretIndex), hi = std::max(s.startIndex, s.caretIndex);
    std::wstring rest(GetTextRef().View());
    rest.erase(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
    if (rest.find(L'.') == std::wstring::npos) reread = InsertTyped(character);
  } else {
    return kEventConsumed;
  }
  if (reread) {
    double parsed = 0;
    const std::wstring text(GetTextRef().View());
    // Text that does not parse keeps the old value. Typing a point after "1" still reads as 1, so
    // nothing is sent. The whole-number modes drop the fraction: 3.7 is stored as 3.
    if (swscanf(text.c_str(), L"%lf", &parsed) == 1) now = mode_ == NumBoxDecimal ? parsed : std::trunc(parsed);
  }
  if (!Differs(now, old)) return kEventConsumed;
  StoreAndNotify(now);
  // Typed digits leave the text as entered, so a half-finished "1.50" is not rewritten under the
  // user.
  if (signKey) {
    // The text shows the number the owner was told.
    Core::String text;
    if (FormatValue(value_, mode_, digits_, text)) {
      GetTextRef() = text;
      EditState& s = GetEditState();
      s.startIndex = s.caretIndex = static_cast<int>(text.Length());
      LocateCaretIndexAsBoth();
    }
  }
  Redraw();
  return kEventToOwner;
}

EventResult NumBox::OnKeyDown(const ComponentPtr& source, std::uint32_t key) {
  if (source.get() != this) return kEventConsumed;
  // The base class edits the text first; the value is then read from what remains.
  TextBox::OnKeyDown(source, key);
  if (key != VK_BACK && key != VK_DELETE) return kEventConsumed;
  // Deleting everything leaves the value at 0.
  double now = 0;
  const std::wstring text(GetTextRef().View());
  if (!text.empty()) {
    wchar_t* end = nullptr;
    // wcstod sets errno only on failure, so an older error has to be cleared first.
    errno = 0;
    const double parsed = std::wcstod(text.c_str(), &end);
    // A text that is no number (or none a double can hold) keeps the value.
    if (end == text.c_str() || (errno == ERANGE && std::isinf(parsed))) return kEventConsumed;
    now = mode_ == NumBoxDecimal ? parsed : std::trunc(parsed);
  }
  // Sent even when the number is unchanged, unlike in OnChar.
  StoreAndNotify(now);
  Redraw();
  return kEventToOwner;
}

}  // namespace VTR::GUC
