// The engine registration dialog "エンジン登録": the registered USI engines by
// name, "追加" to register an executable chosen in the file dialog, "削除" to
// remove the selected one. A new one is made each time it is opened; closing
// tells the main frame (Msg_UpdateEngineList) and lets the dialog go.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "guc/VTR_GUC_Dialog.h"

namespace VTR::GUC {
class ListBox;
}

namespace OVV {

class EngineSetupDialog : public VTR::GUC::DialogWindow {
 public:
  // Under the master layer of parent, centred over the frame, on top.
  explicit EngineSetupDialog(const VTR::GUC::ComponentPtr& parent);
  ~EngineSetupDialog() override;

  // The file filter of the ADD button's dialog: every file is offered, as
  // executables have no extension here.
  static const wchar_t* FileFilter();

  // Registers the engine at path (UTF-8), as ADD does once a file is
  // chosen; the rows follow the engine map. False when it did not answer.
  bool AddEngine(const std::string& path);
  // Removes the engine of the selected row, as DELETE does; false when no
  // row is selected or nothing was removed.
  bool DeleteSelected();

  VTR::GUC::EventResult OnMouseUp(const VTR::GUC::ComponentPtr& source, float x, float y, int& button) override;
  // Its own close: Msg_UpdateEngineList, hidden, then out of its layer.
  VTR::GUC::EventResult OnCloseButton(const VTR::GUC::ComponentPtr& source) override;

  const std::shared_ptr<VTR::GUC::ListBox>& GetList() const { return list_; }

 private:
  // Row i = the engine at position i of the engine map.
  void FillRows();

  std::shared_ptr<VTR::GUC::ListBox> list_;
  bool closed_ = false;
};

}  // namespace OVV
