#include "gui/editors/OVV_ParameterListComp.h"

#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Dialog.h"
#include "guc/VTR_GUC_ListBox.h"
#include "gui/params/OVV_ParameterListManager.h"

namespace OVV {

ParameterListComp::ParameterListComp(const ComponentPtr& parent, const PointF& position, const PointF& size,
                                     std::shared_ptr<ParameterListManager> manager)
    : Group(parent, position, size, L"パラメタリスト"), manager_(std::move(manager)) {}

ParameterListComp::~ParameterListComp() = default;

int ParameterListComp::Rescan() { return 0; }

bool ParameterListComp::AddFileEntry(const std::wstring& path) { return false; }

void ParameterListComp::AddParameter(const std::wstring& name) {}

bool ParameterListComp::SelectIndex(std::size_t index) { return false; }

bool ParameterListComp::SelectName(const std::string& name) { return false; }

void ParameterListComp::OnAddButton() {}

void ParameterListComp::OnDeleteButton() {}

ParameterListComp::EventResult ParameterListComp::On_Click(const ComponentPtr& source, float x, float y, int& button) {
  return VTR::GUC::kEventToOwner;
}

ParameterListComp::EventResult ParameterListComp::On_Resize(const ComponentPtr& source) {
  return Group::OnResize(source);
}

ParameterListComp::EventResult ParameterListComp::On_Notify(const ComponentPtr& source, std::uint32_t message,
                                                            WPARAM wParam, LPARAM lParam) {
  return Group::OnMessage(source, message, wParam, lParam);
}

ParameterListComp::EventResult ParameterListComp::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  return On_Click(source, x, y, button);
}

ParameterListComp::EventResult ParameterListComp::OnResize(const ComponentPtr& source) { return On_Resize(source); }

ParameterListComp::EventResult ParameterListComp::OnMessage(const ComponentPtr& source, std::uint32_t message,
                                                            WPARAM wParam, LPARAM lParam) {
  return On_Notify(source, message, wParam, lParam);
}

std::wstring ParameterListComp::NameFromPath(const std::wstring& path) { return {}; }

std::wstring ParameterListComp::RowText(const ComponentPtr& row) { return {}; }

}  // namespace OVV
