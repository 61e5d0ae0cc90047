/*
 * Joins the search form and the list of search sets in one window and keeps them in agreement. The
 * two children do not know each other: the list changes the current set, the form edits it, and
 * their messages reach On_Notify, which has the form read the set again. The overrides merely
 * forward to the On_ methods, which do the work and then hand over to BasicWindow.
 */
#include "gui/editors/OVV_SearchEditWindow.h"

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/editors/OVV_EditorSupport.h"
#include "gui/editors/OVV_ParameterListComp.h"
#include "gui/editors/OVV_SearchPropatyForm.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/params/OVV_ParameterListManager.h"

namespace OVV {

namespace {
constexpr float kMargin = kEditorMargin;
}

SearchEditWindow::SearchEditWindow(const ComponentPtr& owner, const PointF& position, const PointF& size)
    : BasicWindow(owner, position, size) {
  const ComponentPtr content = GetContentTarget();
  form_ = VTR::Core::Factory<SearchPropatyForm>::Create(content, PointF(kMargin, kMargin), PointF(-1, -1));
  // The list is placed from the form's right edge, so the form has to be made first.
  list_ = VTR::Core::Factory<ParameterListComp>::Create(content, PointF(form_->GetRect().z + kMargin, kMargin),
                                                        PointF(150, 200), SearchParamListManager::GetInstance());
  FitWindowToContent(*this, kMargin, true);
  SetTitle(L"探索パラメタ");
  // The list has made a set current by now: show it, not the boxes' first
  // values.
  form_->Refresh();
}

SearchEditWindow::~SearchEditWindow() = default;

SearchEditWindow::EventResult SearchEditWindow::On_Notify(const ComponentPtr& source, std::uint32_t message,
                                                          WPARAM wParam, LPARAM lParam) {
  // The form_ test covers messages that arrive before the constructor has made the form. Refresh
  // sets its boxes without value messages, so answering Msg_UpdateParam does not start another
  // round.
  if ((message == VTR::GUC::GucMessage::ListSelectionChanged || message == Msg_UpdateParam) && form_) form_->Refresh();
  // The BasicWindow:: qualifier is essential: a plain On_Message would call the override below,
  // which leads straight back here without end.
  return BasicWindow::On_Message(source, message, wParam, lParam);
}

SearchEditWindow::EventResult SearchEditWindow::On_Message(const ComponentPtr& source, std::uint32_t message,
                                                           WPARAM wParam, LPARAM lParam) {
  return On_Notify(source, message, wParam, lParam);
}

SearchEditWindow::EventResult SearchEditWindow::On_Resize(const ComponentPtr& source) {
  const EventResult result = BasicWindow::On_Size(source);
  // Resizes of other components are passed on but do not stretch anything, and both children must
  // exist first.
  if (source.get() == this && form_ && list_) StretchFormAndList(*this, *form_, *list_);
  return result;
}

SearchEditWindow::EventResult SearchEditWindow::On_Size(const ComponentPtr& source) { return On_Resize(source); }

SearchEditWindow::EventResult SearchEditWindow::On_VisibleChanged(const ComponentPtr& source, bool visible) {
  // Carries the menu entry's id and 1 for shown or 0 for hidden, for this window alone.
  if (source.get() == this) PostToWindow(Msg_CheckMenu, MID_View_Window_Search, visible ? 1 : 0);
  return BasicWindow::OnVisibleChanged(source, visible);
}

SearchEditWindow::EventResult SearchEditWindow::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  return On_VisibleChanged(source, visible);
}

}  // namespace OVV
