// The settings files sysdata.dat (board size, learning values, registered
// engines, toolbar state) and windata.dat (main window, sub windows, views).
// Both are UTF-8 whatever the process code page, written through a checked
// temporary file and read with a size cap.
#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_FileStream.h"
#include "core/VTR_Core_Tag.h"
#include "guc/VTR_GUC_Menu.h"
#include "gui/frame/OVV_ChildFrame.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/frame/OVV_SettingsFile.h"
#include "gui/frame/OVV_Toolbar.h"
#include "gui/game/OVV_EngineProcessUSI.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/views/OVV_BasicWindow.h"
#include "platform/crt.h"
#include "platform/dialogs.h"
#include "platform/kernel.h"
#include "platform/user.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace OVV {

namespace {

using VTR::Core::zzz::Tag;

constexpr wchar_t kSysDataFile[] = L"sysdata.dat";
constexpr wchar_t kWinDataFile[] = L"windata.dat";
constexpr const char* kSizeModeNames[] = {"Large", "Middle", "Small"};
// Every attribute of a window or a view.
constexpr std::int64_t kAllWindowSettings = -1;
constexpr std::uint32_t kAllViewAttributes = 0xFFFFFFFFu;

std::string ToUtf8(const VTR::Core::String& text) {
  return text.Data() != nullptr ? pel::Utf16ToUtf8(text.Data()) : std::string();
}

// The value of a tag's entry as a finite number; false otherwise.
bool FiniteValue(const Tag& tag, double& out) {
  double value = 0.0;
  if (!Tag::TextToDouble(FirstValueText(tag), value) || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// The number values of a tag, all of them finite; false when one is not.
bool FiniteValues(const Tag& tag, std::vector<double>& out) {
  out.clear();
  for (const Tag::Ptr& value : tag.Children()) {
    double v = 0.0;
    if (value->HasChildren() || !Tag::TextToDouble(value->GetName(), v) || !std::isfinite(v)) return false;
    out.push_back(v);
  }
  return true;
}

// The child of that name; null when there is none.
Tag::Ptr ChildNamed(const Tag& tag, const char* name) {
  for (const Tag::Ptr& child : tag.Children())
    if (child->GetName() == name) return child;
  return nullptr;
}

BOOL NoteWorkArea(HMONITOR monitor, HDC, RECT*, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) != FALSE) reinterpret_cast<std::vector<RECT>*>(data)->push_back(info.rcWork);
  return TRUE;
}

// A frame window's stored rectangle made safe before it reaches the window:
// a size the monitors and the swap chain can hold; where it was when wholly
// on the monitors, else with its frame onto the one MonitorFromRect chooses
// for it (the one it overlaps most, else the primary). A rectangle that is
// not four numbers is dropped.
void MakeFrameRectSane(Tag& info, HWND window) {
  const Tag::Ptr rect = ChildNamed(info, "Rect");
  if (!rect) return;
  std::vector<double> v;
  if (!FiniteValues(*rect, v) || v.size() != 4) {
    VTR::Core::DebugOutput("settings : a window rectangle that is not four numbers is ignored\n");
    rect->SetName("RectIgnored");
    return;
  }
  const auto edge = [](double x) { return static_cast<LONG>(std::fmax(std::fmin(x, 1e9), -1e9)); };
  RECT sane = SizedFrameRect(RECT{edge(v[0]), edge(v[1]), edge(v[2]), edge(v[3])});
  std::vector<RECT> workAreas;
  EnumDisplayMonitors(nullptr, nullptr, &NoteWorkArea, reinterpret_cast<LPARAM>(&workAreas));
  MONITORINFO onto{};
  onto.cbSize = sizeof onto;
  if (!OnMonitors(sane, workAreas) &&
      GetMonitorInfoW(MonitorFromRect(&sane, MONITOR_DEFAULTTOPRIMARY), &onto) != FALSE) {
    // Asked only now: a window manager may take a while to tell it.
    RECT frame{};
    if (!pel::GetFrameExtents(window, &frame)) frame = RECT{};
    sane = FrameRectOnArea(sane, frame, onto.rcWork);
  }
  const LONG edges[4] = {sane.left, sane.top, sane.right, sane.bottom};
  int i = 0;
  for (const Tag::Ptr& value : rect->Children()) value->SetName(std::to_string(edges[i++]));
}

// A view's record is used only when its rectangle and frame width are.
bool ViewRecordIsSane(const Tag& info) {
  std::vector<double> v;
  if (const Tag::Ptr rect = ChildNamed(info, "Rect")) {
    if (!FiniteValues(*rect, v) || v.size() != 4 || !IsSaneViewRect(v[0], v[1], v[2], v[3])) return false;
  }
  if (const Tag::Ptr width = ChildNamed(info, "FrameWidth")) {
    if (!FiniteValues(*width, v) || v.size() != 1 || !IsSaneFrameWidth(v[0])) return false;
  }
  return true;
}

// The view-support flag that a toolbar entry shows; null for other entries.
std::uint8_t* ViewSupportFlagOf(const std::string& userId) {
  ViewSupportFlags& flags = GameManager::GetInstance()->GetViewSupportFlags();
  if (userId == GetMessageIdName(MID_ViewSupport_ShowMoveTarget)) return &flags.showMoveTarget;
  if (userId == GetMessageIdName(MID_ViewSupport_ShowHit_SelfToEnemy)) return &flags.showHitSelfToEnemy;
  if (userId == GetMessageIdName(MID_ViewSupport_ShowHit_EnemyToSelf)) return &flags.showHitEnemyToSelf;
  return nullptr;
}

// One entry of a "Menu" tag applied to its item.
void ApplyMenuEntry(VTR::GUC::ActiveMenu& item, const Tag& entry) {
  const std::string& key = entry.GetName();
  const std::string value = FirstValueText(entry);
  const bool on = value == "true";
  if (key == "Text") {
    item.GetCaptionRef() = VTR::Core::String(pel::Utf8ToUtf16(value).c_str());
  } else if (key == "Enable") {
    item.SetEnable(on);
  } else if (key == "Visible") {
    item.SetVisible(on);
  } else if (key == "Expand") {
    item.SetPinned(on ? 1 : 0);
  } else if (key == "Check") {
    item.SetCheck(on ? 1 : 0);
    if (std::uint8_t* flag = ViewSupportFlagOf(item.GetUserID())) *flag = on ? 1 : 0;
  } else if (key == "Select") {
    item.SetSelect(on ? 1 : 0);
  }
}

// An engine read from the file: its entry stays, empty, when the engine
// does not answer now.
void RegisterEnginePath(const std::string& path) {
  if (!path.empty()) GameManager::GetInstance()->GetEngineList()[path];
}

// Runs a registered engine once, to learn its name and options; it quits
// when released.
void CheckRegisteredEngine(const std::string& path) {
  if (path.empty()) return;
  if (!GameManager::GetInstance()->RegisterEngine(path))
    VTR::Core::DebugPrintF("settings : engine did not load: %s\n", path.c_str());
}

}  // namespace

// ---- learning keys ---------------------------------------------------------------------------

void MainFrame::SetLearningKeys(std::shared_ptr<LearningKeys_i> keys) {
  if (keys) {
    learningKeysHolder_.HandOver(*keys);
  } else if (learningKeys_) {
    // The leaving owner's values stay, so a later save still writes them.
    learningKeysHolder_.SetAppendValue(learningKeys_->GetAppendValue());
    learningKeysHolder_.SetMultiplyValue(learningKeys_->GetMultiplyValue());
    learningKeysHolder_.SetDecayValue(learningKeys_->GetDecayValue());
    learningKeysHolder_.SetSaveRecordCheck(learningKeys_->IsSaveRecordChecked());
  }
  learningKeys_ = std::move(keys);
}

LearningKeys_i& MainFrame::GetLearningKeys() {
  if (learningKeys_) return *learningKeys_;
  return learningKeysHolder_;
}

std::shared_ptr<VTR::GUC::ActiveMenu> MainFrame::ToolbarMenu() const { return toolbar; }

// ---- writing -------------------------------------------------------------------------------

void MainFrame::SetSettingsFileWriter(SettingsFileWriter writer) { settingsFileWriter_ = std::move(writer); }

int MainFrame::SaveSettingsFile(const wchar_t* fileName, const std::string& text, SettingsFileFate& fate) {
  const std::wstring path = GameManager::GetInstance()->GetRootDirectory() + fileName;
  const std::string name = pel::Utf16ToUtf8(fileName);
  if (fate == SettingsFileFate::kKeep) {
    VTR::Core::DebugPrintF("settings : %s could not be read at start: left as it is, not replaced\n", name.c_str());
    return 0;
  }
  if (fate == SettingsFileFate::kReplaceKeepingBad) {
    // The damaged file as it is now, beside the new one; the newest only.
    std::string damaged;
    const std::wstring bad = path + L".bad";
    const SettingsFileState state = ReadSettingsFileState(path, damaged);
    if (state == SettingsFileState::kRead || state == SettingsFileState::kTooLarge) {
      // Copied, so that the file stays whole until the new one replaces
      // it; one too large to hold in memory is moved aside instead.
      const bool kept =
          state == SettingsFileState::kRead
              ? VTR::Core::SaveFileReplacing(bad.c_str(), damaged.data(), damaged.size(), false)
              : MoveFileExW(path.c_str(), bad.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      if (!kept) {
        VTR::Core::DebugPrintF("settings : %s.bad could not be written: the damaged %s is not replaced\n", name.c_str(),
                               name.c_str());
        return 0;
      }
      VTR::Core::DebugPrintF("settings : the damaged %s is kept as %s.bad\n", name.c_str(), name.c_str());
    } else if (state != SettingsFileState::kMissing) {
      VTR::Core::DebugPrintF("settings : the damaged %s cannot be read now: not replaced\n", name.c_str());
      return 0;
    }
    fate = SettingsFileFate::kReplace;
  }
  std::wstring message;
  for (;;) {
    const bool written = settingsFileWriter_ ? settingsFileWriter_(path, text) : WriteSettingsFile(path, text);
    if (written) return 1;
    if (message.empty())
      message = std::wstring(L"設定ファイルのオープンに失敗しました。(") + fileName +
                L")\nファイルを開いている場合は閉じて再試行してみてください。";
    VTR::Core::DebugPrintF("settings : writing %s failed\n", pel::Utf16ToUtf8(fileName).c_str());
    switch (MessageBoxW(GetHWnd(), message.c_str(), L"エラー", MB_ABORTRETRYIGNORE)) {
      case IDRETRY:
        continue;
      case IDIGNORE:
        return 0;
      default:
        return -1;
    }
  }
}

int MainFrame::SaveSysData() { return SaveSettingsFile(kSysDataFile, SysDataText(), sysDataFate_); }
int MainFrame::SaveWinData() { return SaveSettingsFile(kWinDataFile, WinDataText(), winDataFate_); }

std::string MainFrame::SysDataText() {
  const auto gm = GameManager::GetInstance();
  std::string text;
  const std::uint8_t mode = gm->GetBoardSizeMode();
  if (mode < 3) text += Tag("SizeMode", kSizeModeNames[mode]).ToString();

  LearningKeys_i& keys = GetLearningKeys();
  const auto real = [&text](const char* key, double value) {
    if (std::isfinite(value)) text += Tag(key, value).ToString();
  };
  real("LearningAppend", keys.GetAppendValue());
  real("LearningMultiply", keys.GetMultiplyValue());
  real("LearningDecay", keys.GetDecayValue());
  text += Tag("kwLearningSaveRecord", keys.IsSaveRecordChecked()).ToString();

  for (const auto& [path, entry] : gm->GetEngineList()) {
    if (path.empty() || !IsStorableValue(path)) {
      VTR::Core::DebugPrintF("settings : engine path not stored (quote or line break): %s\n", path.c_str());
      continue;
    }
    text += Tag("EnginePath", path).ToString();
  }

  if (const std::shared_ptr<VTR::GUC::ActiveMenu> menu = ToolbarMenu()) {
    Tag holder("Holder");
    if (const Tag::Ptr tag = SaveMenuTag(menu, holder)) text += tag->ToString();
  }
  return text;
}

Tag::Ptr MainFrame::SaveMenuTag(const std::shared_ptr<VTR::GUC::ActiveMenu>& item, Tag& parent) {
  if (!item) return nullptr;
  const Tag::Ptr tag = Tag::CreateChild(parent, "Menu");
  tag->AddChild(Tag("UID", item->GetUserID()));
  const std::string caption = ToUtf8(item->GetCaption());
  if (!caption.empty()) {
    if (IsStorableValue(caption))
      tag->AddChild(Tag("Text", caption));
    else
      VTR::Core::DebugPrintF("settings : caption of %s not stored (quote or line break)\n", item->GetUserID().c_str());
  }
  if (item->IsEnabled()) tag->AddChild(Tag("Enable", true));
  tag->AddChild(Tag("Visible", item->IsVisible()));
  if (item->IsPinned() != 0) tag->AddChild(Tag("Expand", true));
  if (item->IsChecked()) tag->AddChild(Tag("Check", true));
  if (item->IsSelected()) tag->AddChild(Tag("Select", true));
  // The entries in the order they were added, each with its own entries
  // below it. Not along the sibling links: opening a menu, or hiding the
  // separator, raises the entry to the end of its siblings.
  for (const std::shared_ptr<VTR::GUC::ActiveMenu>& sub : item->GetItems()) SaveMenuTag(sub, *tag);
  return tag;
}

std::string MainFrame::WinDataText() {
  std::string text;
  Tag main("MainFrameInfo");
  SaveSettings(main, kAllWindowSettings);
  text += main.ToString();
  for (const std::shared_ptr<ChildFrame>& sub : subWindows) {
    if (!sub) continue;
    Tag info("SubWindowInfo");
    sub->SaveSettings(info, kAllWindowSettings);
    text += info.ToString();
  }
  const auto addViews = [&text](const BaseFrame& frame) {
    for (const std::shared_ptr<BasicWindow>& view : frame.GetViews()) {
      if (!view) continue;
      Tag info("ChildWindowInfo");
      view->SaveToTag(info, kAllViewAttributes);
      text += info.ToString();
    }
  };
  addViews(*this);
  for (const std::shared_ptr<ChildFrame>& sub : subWindows)
    if (sub) addViews(*sub);
  return text;
}

// ---- reading -------------------------------------------------------------------------------

std::vector<Tag::Ptr> MainFrame::ReadSettingsTags(const wchar_t* fileName, SettingsFileFate& fate) {
  const std::string name = pel::Utf16ToUtf8(fileName);
  std::string text;
  switch (ReadSettingsFileState(GameManager::GetInstance()->GetRootDirectory() + fileName, text)) {
    case SettingsFileState::kMissing:
      fate = SettingsFileFate::kReplace;
      return {};
    case SettingsFileState::kUnreadable:
      // The person's settings are still in it: never written over.
      VTR::Core::DebugPrintF(
          "settings : %s cannot be read: its settings are not applied, and it will not be "
          "replaced at close\n",
          name.c_str());
      fate = SettingsFileFate::kKeep;
      return {};
    case SettingsFileState::kTooLarge:
      fate = SettingsFileFate::kReplaceKeepingBad;
      return {};
    case SettingsFileState::kRead:
      break;
  }
  std::size_t stoppedAt = 0;
  std::vector<Tag::Ptr> tags = Tag::ParseReadable(text, stoppedAt);
  // Every record is written with its braces: a text that does not end with
  // one was cut inside a record's name, which reads as a tag of no value.
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  const bool cutInName = stoppedAt == text.size() && last != std::string::npos && text[last] != '}';
  if (cutInName) stoppedAt = text.find_last_of(" \t\r\n{},;", last) + 1;  // where that name begins
  if (stoppedAt == text.size() && !cutInName) {
    fate = SettingsFileFate::kReplace;
    return tags;
  }
  VTR::Core::DebugPrintF(
      "settings : %s is damaged at byte %llu of %llu: the %llu records before it are applied, "
      "the rest is skipped; it is kept as %s.bad at close\n",
      name.c_str(), static_cast<unsigned long long>(stoppedAt), static_cast<unsigned long long>(text.size()),
      static_cast<unsigned long long>(tags.size() - (cutInName ? 1 : 0)), name.c_str());
  fate = SettingsFileFate::kReplaceKeepingBad;
  return tags;
}

void MainFrame::LoadSysData() {
  const std::vector<Tag::Ptr> tags = ReadSettingsTags(kSysDataFile, sysDataFate_);
  // The engines are checked only once everything the file holds is in
  // place, each of them registered: the check serves the window, and a
  // close meanwhile writes what was read, the engines not yet checked too.
  for (const Tag::Ptr& tag : tags) LoadSysDataTag(*tag);
  if (const std::shared_ptr<VTR::GUC::ActiveMenu> menu = ToolbarMenu()) menu->Layout();
  // The restored enabled flags are those of the last game, not of this start.
  UpdateMenuState();
  for (const Tag::Ptr& tag : tags) {
    if (tag->GetName() != "EnginePath") continue;
    // A check serves the window meanwhile: after a close there is nothing
    // left to serve, and every engine is already kept as registered.
    if (closing_) {
      VTR::Core::DebugPrintF("settings : closed: engine not checked: %s\n", FirstValueText(*tag).c_str());
      continue;
    }
    CheckRegisteredEngine(FirstValueText(*tag));
  }
}

void MainFrame::LoadWinData() {
  const std::vector<Tag::Ptr> tags = ReadSettingsTags(kWinDataFile, winDataFate_);
  for (const Tag::Ptr& tag : tags) LoadWinDataTag(*tag);
  // The stored title may carry the hints of a game that is not running.
  if (!tags.empty()) UpdateTitle();
}

void MainFrame::LoadSysDataTag(const Tag& tag) {
  const std::string& key = tag.GetName();
  const std::string value = FirstValueText(tag);
  double real = 0.0;
  if (key == "SizeMode") {
    for (int mode = 0; mode < 3; ++mode)
      if (value == kSizeModeNames[mode]) SetBoardSize(mode);
  } else if (key == "LearningAppend") {
    if (FiniteValue(tag, real)) GetLearningKeys().SetAppendValue(real);
  } else if (key == "LearningMultiply") {
    if (FiniteValue(tag, real)) GetLearningKeys().SetMultiplyValue(real);
  } else if (key == "LearningDecay") {
    if (FiniteValue(tag, real)) GetLearningKeys().SetDecayValue(real);
  } else if (key == "kwLearningSaveRecord") {
    GetLearningKeys().SetSaveRecordCheck(value == "true");
  } else if (key == "EnginePath") {
    // Checked by LoadSysData once every record is in place.
    RegisterEnginePath(value);
  } else if (key == "Menu") {
    LoadMenuTag(tag.GetFirstChild());
  }
}

void MainFrame::LoadMenuTag(const Tag::Ptr& first) {
  if (const std::shared_ptr<VTR::GUC::ActiveMenu> menu = ToolbarMenu()) LoadMenuTag(*menu, first);
}

void MainFrame::LoadMenuTag(VTR::GUC::ActiveMenu& root, const Tag::Ptr& first) {
  std::shared_ptr<VTR::GUC::ActiveMenu> current;
  for (Tag::Ptr tag = first; tag; tag = tag->GetNext()) {
    const std::string& key = tag->GetName();
    if (key == "Menu") {
      if (current) current->Layout();
      LoadMenuTag(root, tag->GetFirstChild());
    } else if (key == "UID") {
      const std::string userId = FirstValueText(*tag);
      current = userId.empty() ? nullptr : root.FindByUserID(userId);
    } else if (current) {
      ApplyMenuEntry(*current, *tag);
    }
  }
  if (current) current->Layout();
}

void MainFrame::LoadWinDataTag(Tag& tag) {
  const std::string& key = tag.GetName();
  const Tag::Ptr first = tag.GetFirstChild();
  if (key == "MainFrameInfo") {
    MakeFrameRectSane(tag, GetHwnd());
    LoadSettings(tag, kAllWindowSettings);
  } else if (key == "SubWindowInfo") {
    const std::string name = first && first->GetName() == "UserID" ? FirstValueText(*first) : std::string();
    std::shared_ptr<ChildFrame> sub;
    for (const std::shared_ptr<ChildFrame>& open : subWindows)
      if (open && !name.empty() && open.get() == FindFrame(name)) sub = open;
    if (!sub) sub = AddSubWindow(name);
    if (!sub) {
      VTR::Core::DebugPrintF("settings : sub window record skipped: %s\n", name.c_str());
      return;
    }
    MakeFrameRectSane(tag, sub->GetHwnd());
    sub->LoadSettings(tag, kAllWindowSettings);
  } else if (key == "ChildWindowInfo") {
    if (!first || first->GetName() != "UserID" || !first->HasChildren()) return;
    const std::shared_ptr<BasicWindow> view = FindView(FirstValueText(*first));
    if (!view) return;
    if (!ViewRecordIsSane(tag)) {
      VTR::Core::DebugPrintF("settings : view record with an unusable rectangle skipped: %s\n",
                             view->GetUserID().c_str());
      return;
    }
    view->LoadFromTag(tag, kAllViewAttributes);
  }
}

}  // namespace OVV
