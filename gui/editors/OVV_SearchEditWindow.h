// The search-parameter editor: the fields of the current search set beside
// the list of search sets. Picking a set, or any change in the fields, shows
// the whole set again; hiding and showing check the view menu's entry.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/views/OVV_BasicWindow.h"

namespace OVV {

class ParameterListComp;
class SearchPropatyForm;

class SearchEditWindow : public BasicWindow {
 public:
  // The form at (4, 4), the list of search sets right of it, the window
  // fitted to both; the form shows the set the list made current.
  SearchEditWindow(const ComponentPtr& owner, const PointF& position, const PointF& size);
  ~SearchEditWindow() override;

  // A list selection or Msg_UpdateParam shows the current set again; then
  // the basic window's handling.
  EventResult On_Notify(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam);
  // The form's bottom and the list's right and bottom follow the window.
  EventResult On_Resize(const ComponentPtr& source);
  // Tells the main frame (Msg_CheckMenu) so that the view menu's entry
  // follows the window's visibility.
  EventResult On_VisibleChanged(const ComponentPtr& source, bool visible);

  EventResult On_Message(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
  EventResult On_Size(const ComponentPtr& source) override;
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;
  // The search sets do not change with the game.
  void FollowGame() override {}

  const std::shared_ptr<SearchPropatyForm>& GetForm() const { return form_; }
  const std::shared_ptr<ParameterListComp>& GetList() const { return list_; }

 private:
  std::shared_ptr<SearchPropatyForm> form_;
  std::shared_ptr<ParameterListComp> list_;
};

}  // namespace OVV
