/*
 * Runs the engine registration dialog over the GameManager's engine map. The list is a plain copy
 * of the map's names in map order, and the row number is the only link back to an engine, so each
 * successful add or removal refills the rows. Button clicks arrive through OnMouseUp, which calls
 * AddEngine or DeleteSelected. Closing posts the update message, lets the base class close the
 * window, then detaches the backdrop and the dialog from their layer.
 */
#include "gui/dialogs/OVV_EngineSetupDialog.h"

#include <filesystem>
#include <vector>

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_EngineProcessUSI.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/crt.h"
#include "win/VTR_WIN_FileDialog.h"

namespace OVV {

using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;

namespace {

constexpr std::size_t kPathCapacity = 1024;

ComponentPtr MasterLayerOf(const ComponentPtr& parent) {
  return parent ? std::static_pointer_cast<VTR::GUC::Component>(parent->GetMasterLayer()) : nullptr;
}

}  // namespace

EngineSetupDialog::EngineSetupDialog(const ComponentPtr& parent)
    : DialogWindow(MasterLayerOf(parent), L"エンジン登録", nullptr,
                   VTR::GUC::kDialogAdd | VTR::GUC::kDialogDelete | VTR::GUC::kDialogJapanese) {
  SetUserID("EngineSetupDialog");
  list_ = VTR::Core::Factory<VTR::GUC::ListBox>::Create(GetContentTarget(), PointF(5, 5), PointF(200, 200));
  if (list_) list_->SetUserID("EngineList");
  SetContent(list_);
  FillRows();
  Layout(1, 5);
  CenterOver(nullptr);
  if (const ComponentPtr backdrop = GetBackdrop()) backdrop->BringToFront(false);
  BringToFront(false);
}

EngineSetupDialog::~EngineSetupDialog() = default;

const wchar_t* EngineSetupDialog::FileFilter() {
  // Pairs of NUL-ended texts, ended by an empty one.
  return L"実行ファイル\0*\0All Files(*.*)\0*\0";
}

// Rebuilds the list from scratch, which keeps row i on map position i; DeleteSelected depends on
// that.
void EngineSetupDialog::FillRows() {
  if (!list_) return;
  list_->Clear();
  for (const auto& [path, entry] : GameManager::GetInstance()->GetEngineList())
    list_->Add(VTR::Core::String(pel::Utf8ToUtf16(entry.name)), VTR::GUC::ListBox::npos, false);
  list_->Layout();
  list_->Redraw();
}

bool EngineSetupDialog::AddEngine(const std::string& path) {
  // An empty path is refused before it is normalised. The normalising below is purely textual:
  // "/opt/./x/../usi" becomes "/opt/usi", while symbolic links are not followed.
  if (path.empty()) return false;
  // One key per executable, however the path was spelt.
  const std::string key = std::filesystem::path(path).lexically_normal().string();
  bool added = false;
  {
    // Dropped at once: the engine gets "quit" and is waited for.
    const std::shared_ptr<EngineProcessUSI> engine = GameManager::GetInstance()->RegisterEngine(key);
    added = engine != nullptr;
  }
  // The rows change only on success, after the engine pointer above has been let go.
  if (added) FillRows();
  return added;
}

bool EngineSetupDialog::DeleteSelected() {
  if (!list_) return false;
  const ComponentPtr current = list_->GetCurrent();
  if (!current) return false;
  // The index is taken from the list as last filled and passed on as a map position, so the map
  // must not have changed since FillRows.
  const std::size_t index = list_->IndexOf(current);
  if (index == VTR::GUC::ListBox::npos) return false;
  if (!GameManager::GetInstance()->RemoveEngineAt(index)) return false;
  FillRows();
  return true;
}

EventResult EngineSetupDialog::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  // The null test matters: a missing button is null too, and a null source would otherwise match
  // it.
  if (source && source == GetAddButton()) {
    std::vector<wchar_t> path(kPathCapacity, L'\0');
    const HWND owner = MainFrame::GetInstance()->GetHWnd();
    // A result of 0 means no file was chosen, and nothing is registered.
    if (VTR::WIN::OpenFileDialog(owner, path.data(), path.size(), FileFilter()) != 0)
      AddEngine(pel::Utf16ToUtf8(path.data()));
  } else if (source && source == GetDeleteButton()) {
    DeleteSelected();
  }
  return Window::OnMouseUp(source, x, y, button);
}

EventResult EngineSetupDialog::OnCloseButton(const ComponentPtr& source) {
  if (source.get() != this) return Window::OnCloseButton(source);
  // A second close request still reaches the base class but posts no second message.
  if (!closed_) {
    closed_ = true;
    PostToWindow(Msg_UpdateEngineList, 0, 0);
  }
  // Held until this handler is done, whoever called it.
  const ComponentPtr self = GetSelf();
  const EventResult result = Window::OnCloseButton(source);
  // Nobody else holds the dialog: out of the layer (and its backdrop, which
  // it holds in turn), it and its texture go once the closing event is
  // handled.
  if (const ComponentPtr backdrop = GetBackdrop()) {
    backdrop->Detach(false);
    Detach(false);
  }
  return result;
}

}  // namespace OVV
