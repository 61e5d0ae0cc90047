/*
 * Carries values, set names and sizes between the editors' controls, the parameter records and the
 * windows. The functions keep no state and work on what they are handed. Set names are UTF-8 in
 * the lists and wide text in the selectors, and are converted here in both directions. Rectangles
 * hold left, top, right and bottom in x, y, z and w, which the layout functions rely on.
 */
#include "gui/editors/OVV_EditorSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Selector.h"
#include "guc/VTR_GUC_State.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/views/OVV_BasicWindow.h"

namespace OVV {

namespace {
VTR::Core::String WideName(const std::string& name) {
  const std::wstring wide = VTR::Core::Utf8ToWide(name);
  return VTR::Core::String(std::wstring_view(wide));
}
}  // namespace

std::int32_t TruncateToInt(double value) {
  // NaN fails both range comparisons below and would reach the cast, whose result is then
  // undefined.
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  // A double holds both int limits exactly, so these comparisons are exact: 3e9 gives 2147483647,
  // while 2.9 gives 2 and -2.9 gives -2.
  if (value <= kLowest) return std::numeric_limits<std::int32_t>::min();
  if (value >= kHighest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

void FillSetNames(VTR::GUC::ActiveSelector& selector, const ParameterListManager& list, const std::string& name) {
  // Clearing first keeps a repeated fill from doubling the entries.
  selector.Clear();
  for (const auto& entry : list.GetSets()) selector.AddItem(WideName(entry.first));
  ChooseSetName(selector, name);
}

void ChooseSetName(VTR::GUC::ActiveSelector& selector, const std::string& name) {
  // Adding entries chooses the first one; a name no entry has shows none.
  if (!selector.SelectText(WideName(name))) selector.SetSelected(-1);
}

std::string ChosenSetName(const VTR::GUC::ActiveSelector& selector) {
  return VTR::Core::WideToUtf8(selector.SelectedText().View());
}

VTR::GUC::PointF RowBelow(const VTR::GUC::ComponentPtr& above) {
  // A control whose bottom is at 24 puts the next row at (4, 28); without one the row starts at
  // (4, 4).
  return VTR::GUC::PointF(kEditorMargin, (above ? above->GetRect().w : 0.0f) + kEditorMargin);
}

std::shared_ptr<VTR::GUC::CaptionNumBox> AddNumberRow(VTR::GUC::CaptionNumBox::Param& row,
                                                      const VTR::GUC::ComponentPtr& above, const wchar_t* caption,
                                                      double minimum, double maximum, double value,
                                                      const wchar_t* hint) {
  // The position is read from the row above now, so that row must already have its final place and
  // height.
  row.position = RowBelow(above);
  row.caption = caption;
  row.minimum = minimum;
  row.maximum = maximum;
  row.value = value;
  row.hint = hint;
  return VTR::Core::Factory<VTR::GUC::CaptionNumBox>::Create(row);
}

void StretchFormAndList(BasicWindow& window, VTR::GUC::Component& form, VTR::GUC::Component& list) {
  const auto container = window.GetContentContainer();
  if (!container) return;
  const VTR::GUC::PointF size = container->GetSize();
  // With the form's top at 4 and rows 200 high, a content height of 300 gives a bottom of 296, but
  // 150 gives 208 rather than 146, so no row is cut off.
  const float formBottom = std::max(size.y - kEditorMargin, form.GetRect().y + form.GetExtent(false).y + kEditorMargin);
  form.SetRect(VTR::GUC::RectF(0, 0, 0, formBottom), 8);
  list.SetRect(VTR::GUC::RectF(0, 0, size.x - kEditorMargin, size.y - kEditorMargin), 4 | 8);
}

bool LiesIn(const VTR::GUC::Component* c, const VTR::GUC::Component* area) {
  VTR::GUC::ComponentPtr keep;
  while (c != nullptr) {
    if (c == area) return true;
    // The parent is held by an owning pointer while the walk stands on it, since c alone would not
    // keep it alive. A null c or a null area yields false.
    keep = c->GetRelative(1);
    c = keep.get();
  }
  return false;
}

double ValueChangeOf(WPARAM wParam, LPARAM lParam) {
  // Both parameters must point to live doubles: 1.26 and 1.25 give a change of 0.01.
  return *reinterpret_cast<const double*>(wParam) - *reinterpret_cast<const double*>(lParam);
}

void FitWindowToContent(BasicWindow& window, float margin, bool includeHidden) {
  const auto content = window.GetContentTarget();
  if (!content) return;
  const VTR::GUC::PointF extent = content->GetExtent(includeHidden);
  const float fw = window.GetFrameWidth();
  // An extent of 400 by 300 with margin 4 and frame width 2 gives 408 by 308 plus the caption
  // height.
  window.SetSize(
      VTR::GUC::PointF(extent.x + margin + 2 * fw, extent.y + margin + 2 * fw + VTR::GUC::GetCaptionHeight()));
}

}  // namespace OVV
