/*
 * Keeps named parameter sets in memory and in step with their files. The base class does the work
 * on the map, the current set and the backup, while the derived lists supply folder, extension and
 * the type of a new set. Select makes a listed set current and copies it to the backup; from then
 * on a difference between the two means unsaved edits, which SaveIfModified writes under the
 * current name. Select and Delete call it before they let go of a current set that is not itself
 * being deleted. The evaluation list also remembers which sets learning changed and writes them
 * together.
 */
#include "gui/params/OVV_ParameterListManager.h"

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Exception.h"
#include "gui/game/OVV_GameNotifier.h"
#include "platform/kernel.h"
#include "platform/user.h"

#include <cassert>
#include <cerrno>
#include <cmath>

namespace OVV {

// Compares the caller with the thread that owns the notifier's window; while there is no window,
// nothing is checked. With asserts compiled out, a wrong call is only logged and then goes on.
void ParameterListManager::CheckThread(const char* what) {
  const HWND window = GameNotify().Window();
  if (window == nullptr || GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) return;
  VTR::Core::DebugPrintF("ParameterListManager : %s called off the GUI thread\n", what);
  assert(!"parameter lists are used on the GUI thread only");
}

std::shared_ptr<ParameterManager> ParameterListManager::Find(const std::string& name) const {
  const auto it = sets_.find(name);
  return it != sets_.end() ? it->second : nullptr;
}

namespace {

// Names become part of a path in FileOf, so Add, Load and Delete pass through here before they
// touch a file.
bool CheckName(const std::string& name, const char* what) {
  if (IsValidSetName(name)) return true;
  VTR::Core::DebugPrintF("ParameterListManager : %s refused the set name \"%s\"\n", what, name.c_str());
  return false;
}

}  // namespace

std::shared_ptr<ParameterManager> ParameterListManager::Add(const std::string& name) {
  CheckThread("Add");
  if (!CheckName(name, "Add") || sets_.count(name) != 0) return nullptr;
  if (HasFile(name)) {
    VTR::Core::DebugPrintF("ParameterListManager : Add keeps the existing file of \"%s\"\n", name.c_str());
    return nullptr;
  }
  auto set = CreateParameter();
  sets_.emplace(name, set);
  // A set that cannot be written stays listed; the next save tries again.
  set->Save(name);
  return set;
}

std::shared_ptr<ParameterManager> ParameterListManager::Load(const std::string& name) {
  CheckThread("Load");
  if (!CheckName(name, "Load")) return nullptr;
  auto set = Find(name);
  OV::ParamFileStatus status;
  // A listed set reads the file into itself, so those who hold it see the new values. An unlisted
  // name gets a new object, which joins the map below only once it has loaded.
  if (set ? !set->Load(name, &status) : !(set = LoadNew(name, &status))) {
    // A name with no file behind it is not a damaged set.
    if (!(status.fault == OV::ParamFileFault::kCannotOpen && status.error == ENOENT))
      loadFailures_.push_back(LoadFailure{FileOf(name), status});
    return nullptr;
  }
  sets_[name] = set;
  return set;
}

std::shared_ptr<ParameterManager> ParameterListManager::LoadNew(const std::string& name,
                                                                OV::ParamFileStatus* status) const {
  auto set = CreateParameter();
  return set->Load(name, status) ? set : nullptr;
}

std::shared_ptr<ParameterManager> ParameterListManager::LoadByWideName(const std::wstring& name) {
  return Load(VTR::Core::WideToUtf8(name));
}

bool ParameterListManager::Delete(const std::string& name) {
  CheckThread("Delete");
  if (!CheckName(name, "Delete")) return false;
  const auto it = sets_.find(name);
  if (it == sets_.end()) return false;
  // The current set's edits would be lost with it otherwise.
  if (it->second != current_) SaveIfModified();
  // The set's file goes first, as the iterator is no longer valid after the erase.
  it->second->Delete(name);
  sets_.erase(it);
  // The current set is cleared whichever set was removed. Its name stays, but without a current
  // set IsModified is false and nothing is written under it.
  current_.reset();
  return true;
}

void ParameterListManager::Clear() {
  CheckThread("Clear");
  // The current set is held by its own handle, so it lives on and can still be saved after it has
  // left the map.
  sets_.clear();
  loadFailures_.clear();
}

std::wstring ParameterListManager::FileOf(const std::string& name) const {
  return GetFolder() + VTR::Core::Utf8ToWide(name) + L"." + GetExtension();
}

bool ParameterListManager::HasFile(const std::string& name) const {
  if (!IsValidSetName(name)) return false;
  return GetFileAttributesW(FileOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Asks the folder, not the map: with files for "default" and "default_2" the answer is
// "default_3".
std::string ParameterListManager::UnusedDefaultName() const {
  const std::string base = "default";
  if (!HasFile(base)) return base;
  for (int n = 2;; ++n) {
    const std::string name = base + "_" + std::to_string(n);
    if (!HasFile(name)) return name;
  }
}

std::shared_ptr<ParameterManager> ParameterListManager::GetCurrent() const { return current_; }
std::string ParameterListManager::GetCurrentName() const { return currentName_; }

std::shared_ptr<ParameterManager> ParameterListManager::GetBackup() {
  if (!backup_) backup_ = CreateParameter();
  return backup_;
}

bool ParameterListManager::IsModified() {
  CheckThread("IsModified");
  // The test for a current set comes first, so that GetBackup does not build a set of defaults
  // just to answer no. Select refreshes the backup whenever it sets a current set, so the
  // comparison is with the values last selected or saved.
  return current_ && !current_->IsEqual(*GetBackup());
}

// After the first time the same backup object is refilled, so a handle from GetBackup keeps
// following it.
void ParameterListManager::RefreshBackup() {
  if (!current_) return;
  // The first backup is a copy of what was loaded: the kind's defaults
  // (13 MB for an evaluation set) would only be overwritten.
  if (backup_)
    backup_->CopyFrom(*current_);
  else
    backup_ = current_->Clone();
}

bool ParameterListManager::SaveIfModified() {
  // False also covers the case of nothing to write, so it does not by itself mean a failed save.
  if (!IsModified() || currentName_.empty()) return false;
  if (!current_->Save(currentName_)) return false;
  // Written: unmodified until the next edit, so it is not written again.
  RefreshBackup();
  return true;
}

std::shared_ptr<ParameterManager> ParameterListManager::Select(const std::string& name) {
  CheckThread("Select");
  const auto found = Find(name);
  // Empty here means "already current", not "unknown"; GetCurrent tells the two apart.
  if (found && found == current_) return nullptr;
  // The edits of the set that stops being current are kept.
  SaveIfModified();
  if (!found) {
    current_.reset();
    return nullptr;
  }
  // The name changes only after SaveIfModified above, which writes under currentName_: the other
  // way round, the old set's edits would land in the new set's file.
  currentName_ = name;
  current_ = found;
  RefreshBackup();
  return found;
}

std::shared_ptr<ParameterManager> ParameterListManager::SelectByWideName(const std::wstring& name) {
  return Select(VTR::Core::WideToUtf8(name));
}

const ParameterListManager::SetMap& ParameterListManager::GetSets() const { return sets_; }

// ---- AI sets

std::shared_ptr<AIParamListManager> AIParamListManager::GetInstance() {
  // Built on the first call and kept until the program ends; the constructor is private, so
  // Factory is a friend of the class.
  static const std::shared_ptr<AIParamListManager> instance = VTR::Core::Factory<AIParamListManager>::Create();
  return instance;
}

std::wstring AIParamListManager::GetFolder() const { return ParameterFolder(AI_ParamManager::kFolder); }
const wchar_t* AIParamListManager::GetExtension() const { return AI_ParamManager::kExtension; }

std::shared_ptr<ParameterManager> AIParamListManager::CreateParameter() const {
  return std::make_shared<AI_ParamManager>();
}

std::shared_ptr<AI_ParamManager> AIParamListManager::FindAI(const std::string& name) const {
  // The sets in this list come from CreateParameter above, so the cast is empty only when the name
  // is not listed.
  return std::dynamic_pointer_cast<AI_ParamManager>(Find(name));
}

// ---- search sets

std::shared_ptr<SearchParamListManager> SearchParamListManager::GetInstance() {
  static const std::shared_ptr<SearchParamListManager> instance = VTR::Core::Factory<SearchParamListManager>::Create();
  return instance;
}

std::wstring SearchParamListManager::GetFolder() const { return ParameterFolder(SearchParamManager::kFolder); }
const wchar_t* SearchParamListManager::GetExtension() const { return SearchParamManager::kExtension; }

std::shared_ptr<ParameterManager> SearchParamListManager::CreateParameter() const {
  return std::make_shared<SearchParamManager>();
}

// ---- evaluation sets

std::shared_ptr<EvaluationEditManager> EvaluationEditManager::GetInstance() {
  static const std::shared_ptr<EvaluationEditManager> instance = VTR::Core::Factory<EvaluationEditManager>::Create();
  return instance;
}

std::wstring EvaluationEditManager::GetFolder() const { return ParameterFolder(EvaluationParamManager::kFolder); }
const wchar_t* EvaluationEditManager::GetExtension() const { return EvaluationParamManager::kExtension; }

std::shared_ptr<ParameterManager> EvaluationEditManager::CreateParameter() const {
  return std::make_shared<EvaluationParamManager>();
}

// Load comes here only for a name not yet in the list; a listed set is read again through its own
// Load.
std::shared_ptr<ParameterManager> EvaluationEditManager::LoadNew(const std::string& name,
                                                                 OV::ParamFileStatus* status) const {
  return EvaluationParamManager::LoadNew(name, status);
}

std::shared_ptr<EvaluationParamManager> EvaluationEditManager::FindEvaluation(const std::string& name) const {
  return std::dynamic_pointer_cast<EvaluationParamManager>(Find(name));
}

std::shared_ptr<EvaluationParamManager> EvaluationEditManager::GetCurrentEvaluation() const {
  return std::dynamic_pointer_cast<EvaluationParamManager>(GetCurrent());
}

void EvaluationEditManager::SetLearningAppend(float value) {
  // Only NaN and the infinities are refused and leave the old value; zero and negative numbers are
  // taken.
  if (std::isfinite(value)) append_ = value;
}
void EvaluationEditManager::SetLearningMultiply(float value) {
  if (std::isfinite(value)) multiply_ = value;
}
void EvaluationEditManager::SetLearningDecay(float value) {
  if (std::isfinite(value)) decay_ = value;
}

void EvaluationEditManager::NoteLearned(const std::string& name) {
  CheckThread("NoteLearned");
  // A name noted after many games is held once, so it costs one write at the end.
  if (!name.empty()) learned_.insert(name);
}

// With a, b and c noted, where b cannot be written and c has left the list, the result is 1 and
// only b stays noted.
int EvaluationEditManager::SaveLearned() {
  CheckThread("SaveLearned");
  int written = 0;
  for (auto it = learned_.begin(); it != learned_.end();) {
    const auto set = Find(*it);
    if (set && !set->Save(*it)) {
      ++it;  // tried again at the next end of learning
      continue;
    }
    if (set) {
      ++written;
      // Without this the learned weights would still differ from the backup and the next
      // SaveIfModified would write them again.
      if (set == GetCurrent() && GetCurrentName() == *it) RefreshBackup();
    }
    // Reached by written sets and by names no longer listed; erase gives the next position, so
    // only the failure branch advances the iterator itself.
    it = learned_.erase(it);
  }
  return written;
}

}  // namespace OVV
