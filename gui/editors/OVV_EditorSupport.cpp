#include "gui/editors/OVV_EditorSupport.h"

#include <cmath>
#include <limits>

#include "core/VTR_Core_Encoding.h"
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
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  if (value <= kLowest) return std::numeric_limits<std::int32_t>::min();
  if (value >= kHighest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

void FillSetNames(VTR::GUC::ActiveSelector& selector, const ParameterListManager& list, const std::string& name) {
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

void FitWindowToContent(BasicWindow& window, float margin, bool includeHidden) {
  const auto content = window.GetContentTarget();
  if (!content) return;
  const VTR::GUC::PointF extent = content->GetExtent(includeHidden);
  const float fw = window.GetFrameWidth();
  window.SetSize(
      VTR::GUC::PointF(extent.x + margin + 2 * fw, extent.y + margin + 2 * fw + VTR::GUC::GetCaptionHeight()));
}

}  // namespace OVV
