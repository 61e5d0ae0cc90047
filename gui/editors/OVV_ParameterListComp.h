// The panel through which the user sees, adds, deletes and picks the named
// parameter sets of one kind: a titled group ("パラメタリスト") with the
// buttons "追加" and "削除" above a list box holding one row per set. Every
// parameter editor places one over its kind's list manager. Picking a row
// makes that set current and sends Msg_UpdateParam up the owner chain, so
// the editor shows the new set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "guc/VTR_GUC_Label.h"

namespace VTR::GUC {
class Button;
class ListBox;
class MessageDialog;
}  // namespace VTR::GUC

namespace OVV {

class ParameterListManager;

class ParameterListComp : public VTR::GUC::Group {
 public:
  using ComponentPtr = VTR::GUC::ComponentPtr;
  using EventResult = VTR::GUC::EventResult;
  using PointF = VTR::GUC::PointF;

  static constexpr float kListHeight = 200.0f;
  static constexpr float kButtonWidth = 50.0f;
  static constexpr float kGap = 4.0f;

  // Builds the buttons and the list (fitted with a margin of 4), then
  // rescans the manager's folder. When no set loaded, "default" is created
  // (saved at once) and made current, so edits always have a set to go to.
  ParameterListComp(const ComponentPtr& parent, const PointF& position, const PointF& size,
                    std::shared_ptr<ParameterListManager> manager);
  ~ParameterListComp() override;

  VTR_DECLARE_GET_SELF(ParameterListComp)

  // Refills the list and the manager from the manager's folder, in listing
  // order (unsorted), then selects "default" when it loaded. The number of
  // folder entries that gave a set. Entries ending in ".tmp" (left by an
  // interrupted save) are skipped.
  int Rescan();
  // Loads the set a folder entry names (the file name up to its first dot)
  // and appends a row for it; false when it does not load.
  bool AddFileEntry(const std::wstring& path);
  // When no set in the folder loaded: the default set under a name no file
  // has (the person's files stay as they are), made current, and one
  // message box naming the files that did not load and why.
  void AddDefaultSet();
  // Creates a set of that name (empty: the name dialog's text), saved at
  // once, and appends and highlights its row. The current set stays. An
  // empty or taken name adds nothing, silently.
  void AddParameter(const std::wstring& name);
  // Makes the set of row index current and highlights the row; false when
  // there is no such row, or its set is current already or unknown.
  bool SelectIndex(std::size_t index);
  // SelectIndex of the first row whose text is the name (UTF-8).
  bool SelectName(const std::string& name);
  // Shows the name dialog (made on first use, then reused with its last
  // text), centred over the panel.
  void OnAddButton();
  // After an OK/Cancel confirmation: deletes the first selected set that is
  // neither "default" nor unnamed (its file too), removes every selected
  // row, then selects row 0.
  void OnDeleteButton();

  // The event handlers: button releases (the two buttons and the name
  // dialog's OK / Cancel), own resize, and the list's selection message.
  EventResult On_Click(const ComponentPtr& source, float x, float y, int& button);
  EventResult On_Resize(const ComponentPtr& source);
  EventResult On_Notify(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam);

  // The toolkit's entry points, routed to the handlers above.
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnResize(const ComponentPtr& source) override;
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

  const std::shared_ptr<VTR::GUC::Button>& GetAddButton() const { return addButton_; }
  const std::shared_ptr<VTR::GUC::Button>& GetDeleteButton() const { return deleteButton_; }
  const std::shared_ptr<VTR::GUC::ListBox>& GetListBox() const { return list_; }
  // Empty until "追加" is first pressed.
  const std::shared_ptr<VTR::GUC::MessageDialog>& GetNameDialog() const { return nameDialog_; }
  const std::shared_ptr<ParameterListManager>& GetManager() const { return manager_; }

  // The set name a folder entry gives: the file name (after the last '/' or
  // '\') up to its first dot; empty when it has no dot.
  static std::wstring NameFromPath(const std::wstring& path);
  // The text of a list row; empty for a row that is no text row.
  static std::wstring RowText(const ComponentPtr& row);

 private:
  // Centres the name dialog over the panel.
  void CenterDialog();

  std::shared_ptr<VTR::GUC::Button> addButton_;
  std::shared_ptr<VTR::GUC::Button> deleteButton_;
  std::shared_ptr<VTR::GUC::ListBox> list_;
  std::shared_ptr<VTR::GUC::MessageDialog> nameDialog_;
  std::shared_ptr<ParameterListManager> manager_;
};

}  // namespace OVV
