/*
 * Keeps a list box of names and a parameter list manager working together, with the row text as
 * the link between them: a row index is turned into its name, and the manager looks the set up by
 * that name. Construction scans the manager's folder and adds a row for each file that loads,
 * falling back to a new default set when none does. A pick in the list comes in as a message, goes
 * through SelectIndex to the manager, and is announced to the owners only if the current set
 * really changed. Adding goes through a name dialog that is created once and whose button releases
 * return to this panel.
 */
#include "gui/editors/OVV_ParameterListComp.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Dialog.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_State.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "platform/dialogs.h"
#include "platform/kernel.h"
#include "win/VTR_WIN_Utility.h"

namespace OVV {

namespace {

using VTR::Core::Factory;
using VTR::GUC::RectF;

// Compared with row texts by exact match, so a set whose name merely starts this way is not
// covered.
constexpr wchar_t kDefaultName[] = L"default";

bool EndsWith(std::wstring_view text, std::wstring_view tail) {
  // The length test must come first: the sizes are unsigned, so a text shorter than the tail would
  // wrap the subtraction and make substr throw.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

ParameterListComp::ParameterListComp(const ComponentPtr& parent, const PointF& position, const PointF& size,
                                     std::shared_ptr<ParameterListManager> manager)
    : Group(parent, position, size, L"パラメタリスト"), manager_(std::move(manager)) {
  const float unit = VTR::GUC::GetUnitHeight();
  const ComponentPtr self = GetSelf();
  // Positions build on the rectangles of the controls already made, where z is the right edge and
  // w the bottom. Add spans x 4 to 54, delete 58 to 108, and the list takes 108 - 4 = 104 as its
  // width to end flush with delete.
  addButton_ = Factory<VTR::GUC::Button>::Create(self, PointF(kGap, unit + kGap), PointF(kButtonWidth, unit), L"追加");
  const RectF add = addButton_->GetRect();
  deleteButton_ =
      Factory<VTR::GUC::Button>::Create(self, PointF(add.z + kGap, add.y), PointF(kButtonWidth, unit), L"削除");
  const RectF del = deleteButton_->GetRect();
  list_ = Factory<VTR::GUC::ListBox>::Create(self, PointF(add.x, add.w + kGap), PointF(del.z - add.x, kListHeight));
  FitToContent(PointF(kGap, kGap), false);

  // Zero covers both an empty folder and one whose files all failed to load; AddDefaultSet tells
  // the two apart by the manager's failure list.
  if (Rescan() == 0) AddDefaultSet();
}

void ParameterListComp::AddDefaultSet() {
  if (!manager_) return;
  // Copied before the manager is changed below, so the report shows what the scan left behind.
  const std::vector<ParameterListManager::LoadFailure> failures = manager_->GetLoadFailures();
  const std::string name = manager_->UnusedDefaultName();
  AddParameter(VTR::Core::Utf8ToWide(name));
  // A first start would otherwise leave no set current, and every edit
  // made before the user picks a row would go nowhere.
  SelectName(name);
  // With no failures this is a plain first start, and no message appears.
  if (failures.empty()) return;
  std::wstring text = L"次のパラメタファイルを読み込めませんでした。ファイルは変更せずに残してあります。\n";
  for (const ParameterListManager::LoadFailure& failure : failures) {
    // The path as the system names the file.
    std::string native;
    // Falls back to the stored path when the conversion to the system's form fails, so each
    // failure still gets its line.
    const std::wstring shown =
        pel::PathToNative(failure.path.c_str(), native) ? VTR::Core::Utf8ToWide(native) : failure.path;
    text += L"\n" + shown + L"\n    " + ParamFileProblemForPerson(failure.status);
  }
  text += L"\n\n既定のパラメタを「" + VTR::Core::Utf8ToWide(name) + L"」として作成しました。";
  VTR::GUC::FrameEvent* frame = GetFrameWindow();
  // Blocks until the user closes the box. Without a frame window it is shown with no owner.
  MessageBoxW(frame ? frame->GetHwnd() : nullptr, text.c_str(), L"パラメタ読み込みエラー", MB_OK | MB_ICONWARNING);
}

ParameterListComp::~ParameterListComp() = default;

std::wstring ParameterListComp::NameFromPath(const std::wstring& path) {
  // The folder part is cut off first, so dots in folder names do not matter: "a.b/fast.v2.dat"
  // gives "fast". A name that begins with a dot gives an empty string, like one without a dot.
  const std::size_t slash = path.find_last_of(L"/\\");
  const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.find(L'.');
  return dot == std::wstring::npos ? std::wstring() : file.substr(0, dot);
}

std::wstring ParameterListComp::RowText(const ComponentPtr& row) {
  // A null row also casts to null and gives an empty text, so callers may pass on the result of
  // GetItem unchecked.
  const auto label = std::dynamic_pointer_cast<VTR::GUC::Label>(row);
  return label ? label->GetText().Str() : std::wstring();
}

int ParameterListComp::Rescan() {
  if (!manager_ || !list_) return 0;
  // The reload below would replace the current set by its file's contents.
  manager_->SaveIfModified();
  VTR::WIN::DirectoryInfo folder(manager_->GetFolder().c_str());
  // Rows and sets are cleared together, since a row finds its set by name alone.
  list_->Clear();
  manager_->Clear();
  int loaded = 0;
  for (std::shared_ptr<VTR::WIN::FileInfo> entry = folder.GetFirst(); entry; entry = entry->GetNext()) {
    const std::wstring path = entry->GetPath().Str();
    // An interrupted atomic save leaves "<name>.<ext>.tmp" beside the set.
    if (EndsWith(path, L".tmp")) continue;
    if (AddFileEntry(path)) ++loaded;
  }
  // Done once after the loop, as the rows were added without being laid out one by one.
  list_->Layout();
  SelectName("default");
  return loaded;
}

bool ParameterListComp::AddFileEntry(const std::wstring& path) {
  if (!manager_ || !list_) return false;
  const std::wstring name = NameFromPath(path);
  // Loading comes before adding the row, so a file that does not load leaves no row that names a
  // missing set.
  if (!manager_->LoadByWideName(name)) return false;
  list_->Add(name.c_str(), VTR::GUC::ListBox::npos, false);
  return true;
}

void ParameterListComp::AddParameter(const std::wstring& name) {
  if (!manager_ || !list_) return;
  std::wstring wanted = name;
  // On_Click passes an empty name on purpose to have the dialog's text used here. Before the
  // dialog exists, an empty name simply ends the call.
  if (wanted.empty() && nameDialog_) wanted = nameDialog_->GetText().Str();
  if (wanted.empty()) return;
  // The manager decides first, so a refused name does not produce a second row with the same text.
  if (!manager_->Add(VTR::Core::WideToUtf8(wanted))) return;
  list_->Add(wanted.c_str(), VTR::GUC::ListBox::npos, true);
  // This is the list box's own SelectIndex, which highlights the appended last row, not the method
  // of this class that also makes a set current.
  list_->SelectIndex(list_->GetCount() - 1);
}

bool ParameterListComp::SelectIndex(std::size_t index) {
  if (!manager_ || !list_) return false;
  const ComponentPtr row = list_->GetItem(index);
  if (!row) return false;
  // False for a set that is already current, so a repeated selection message for the same row ends
  // here and On_Notify sends no further update.
  if (!manager_->SelectByWideName(RowText(row))) return false;
  list_->SelectIndex(index);
  return true;
}

bool ParameterListComp::SelectName(const std::string& name) {
  if (!list_) return false;
  const std::wstring wide = VTR::Core::Utf8ToWide(name);
  for (std::size_t i = 0; i < list_->GetCount(); ++i)
    if (RowText(list_->GetItem(i)) == wide) return SelectIndex(i);
  return false;
}

void ParameterListComp::OnAddButton() {
  if (!nameDialog_) {
    const std::shared_ptr<VTR::GUC::MasterLayer> layer = GetMasterLayer();
    // Leaving here keeps nameDialog_ empty, so the next press tries to create it again.
    if (!layer) return;
    nameDialog_ = Factory<VTR::GUC::MessageDialog>::Create(
        layer, L"パラメタ追加", L"パラメタの名前を指定してください。", L"",
        VTR::GUC::kDialogOk | VTR::GUC::kDialogCancel | VTR::GUC::kDialogJapanese);
    if (!nameDialog_) return;
  } else {
    nameDialog_->SetVisible(true);
  }
  // The dialog's button releases climb to On_Click.
  nameDialog_->Attach(GetSelf(), VTR::GUC::kRelationOwner);
  // Repeated on each opening, because the panel may have moved or changed size since the last one.
  CenterDialog();
}

void ParameterListComp::CenterDialog() {
  // The dialog is drawn and hit in its tree parent's space (its backdrop),
  // not in the space of this panel, which became its event owner.
  const ComponentPtr backdrop = nameDialog_->GetParent();
  if (!backdrop) return;
  const RectF r = GetRect();
  PointF corners[2] = {PointF(r.x, r.y), PointF(r.z, r.w)};
  // GetRect is in the space of the panel's parent, so the conversion starts from there and not
  // from the panel itself.
  VTR::GUC::ConvertPoints(GetParent(), backdrop, corners, 2);
  const PointF size = nameDialog_->GetSize();
  // Half the sum of the corners less the dialog's size, cut to whole units. Converted corners x
  // 100 and 300 with a dialog width of 151 give (400 - 151) / 2 = 124.5, so 124.
  nameDialog_->SetPosition(PointF(std::trunc((corners[0].x + corners[1].x - size.x) / 2),
                                  std::trunc((corners[0].y + corners[1].y - size.y) / 2)));
}

void ParameterListComp::OnDeleteButton() {
  if (!manager_ || !list_) return;
  VTR::GUC::FrameEvent* frame = GetFrameWindow();
  const HWND owner = frame ? frame->GetHwnd() : nullptr;
  if (MessageBoxW(owner, L"ローカルのファイルも削除されます。\n本当に削除してよろしいですか？", L"削除確認",
                  MB_OKCANCEL) == IDCANCEL)
    return;
  // Read after the confirmation has closed, so this is the selection as it stands at that moment.
  const std::vector<ComponentPtr> selected = list_->GetSelectedItems();
  if (selected.empty()) return;
  // One set at most: "default" is what the game falls back on, and an
  // unnamed row has no file of its own.
  for (const ComponentPtr& row : selected) {
    const std::wstring text = RowText(row);
    if (text.empty() || text == kDefaultName) continue;
    manager_->Delete(VTR::Core::WideToUtf8(text));
    break;
  }
  list_->RemoveSelected();
  list_->Layout();
  // The deleted set may have been the current one, so the first remaining row is chosen. With no
  // rows left this does nothing.
  SelectIndex(0);
}

ParameterListComp::EventResult ParameterListComp::On_Click(const ComponentPtr& source, float x, float y, int& button) {
  if (source) {
    if (source == addButton_) {
      OnAddButton();
    } else if (source == deleteButton_) {
      OnDeleteButton();
    } else if (nameDialog_ && source == nameDialog_->GetOkButton()) {
      // The empty name makes AddParameter read the dialog's text. The dialog is hidden afterwards
      // even if the name was empty or taken.
      AddParameter(std::wstring());
      nameDialog_->SetVisible(false);
    } else if (nameDialog_ && source == nameDialog_->GetCancelButton()) {
      nameDialog_->SetVisible(false);
    }
  }
  return VTR::GUC::kEventToOwner;
}

ParameterListComp::EventResult ParameterListComp::On_Resize(const ComponentPtr& source) {
  const EventResult result = Group::OnResize(source);
  // Resizes of the children come through here too and must not start another layout. The null
  // tests cover a resize that arrives before the constructor has made the controls.
  if (source.get() != this || !addButton_ || !deleteButton_ || !list_) return result;
  const PointF size = GetSize();
  RectF add = addButton_->GetRect();
  add.x = kGap;
  // Both buttons get the same width with one gap between them. At a width of 112, add spans 4 to
  // 54 and delete 58 to 108, the same places the constructor gave them.
  add.z = (size.x - kGap) / 2;
  addButton_->SetRect(add, 1 | 4);
  RectF del = deleteButton_->GetRect();
  del.x = addButton_->GetRect().z + kGap;
  del.z = size.x - kGap;
  deleteButton_->SetRect(del, 1 | 4);
  RectF box = list_->GetRect();
  box.x = addButton_->GetRect().x;
  box.y = deleteButton_->GetRect().w + kGap;
  box.z = deleteButton_->GetRect().z;
  box.w = size.y - kGap;
  // The mask 15 sets all four edges, so the list also takes up the height, while the buttons above
  // change only left and right.
  list_->SetRect(box, 15);
  return result;
}

ParameterListComp::EventResult ParameterListComp::On_Notify(const ComponentPtr& source, std::uint32_t message,
                                                            WPARAM wParam, LPARAM lParam) {
  if (message == VTR::GUC::GucMessage::ListSelectionChanged && source && source == list_) {
    // wParam carries the picked row's index. The broadcast depends on the result, so owners are
    // not told to reload a set they already show.
    if (SelectIndex(static_cast<std::size_t>(wParam)))
      BroadcastMessage(GetSelf(), Msg_UpdateParam, 0, 0, VTR::GUC::kRelationOwner);
  }
  // Qualified because OnMessage is overridden to route here; an unqualified call would loop.
  return Group::OnMessage(source, message, wParam, lParam);
}

ParameterListComp::EventResult ParameterListComp::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  // Unlike the resize and message handlers, On_Click does not call the Group version; it passes
  // the event on to the owner through its return value.
  return On_Click(source, x, y, button);
}

ParameterListComp::EventResult ParameterListComp::OnResize(const ComponentPtr& source) { return On_Resize(source); }

ParameterListComp::EventResult ParameterListComp::OnMessage(const ComponentPtr& source, std::uint32_t message,
                                                            WPARAM wParam, LPARAM lParam) {
  return On_Notify(source, message, wParam, lParam);
}

}  // namespace OVV
