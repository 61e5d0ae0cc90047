/*
 * Handles named parameter sets of three kinds: checks a name, turns it into a path under the
 * game's root, then loads, saves, deletes, compares or copies the record behind it. Each kind
 * passes its own folder and extension to FilePath, which answers a refused name with an empty
 * path. The helpers that take that path test for emptiness before they touch the disk, so a bad
 * name ends as an ordinary failure. Comparing and copying go through a base reference, and a set
 * of another kind counts as unequal and is not copied.
 */
#include "gui/params/OVV_ParameterManager.h"

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Exception.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/kernel.h"

#include <cerrno>
#include <cstring>

namespace OVV {

bool IsValidSetName(std::string_view name) {
  // The limit counts bytes, not characters. A kana takes three bytes in UTF-8, so 21 of them (63
  // bytes) fit and 22 (66 bytes) do not.
  if (name.empty() || name.size() > static_cast<std::size_t>(OV::AI_Param::kNameSize - 1)) return false;
  // Only a name that converts both ways unchanged names its own file.
  if (VTR::Core::WideToUtf8(VTR::Core::Utf8ToWide(name)) != name) return false;
  for (const char ch : name) {
    // Without the cast, a signed char would make every byte from 0x80 up negative, hence below
    // 0x20, and all Japanese names would be refused. Bytes of multi-byte UTF-8 characters are 0x80
    // or higher, so none can be mistaken for a separator or a dot.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '.') return false;
  }
  return true;
}

std::wstring ParameterFolder(const wchar_t* sub) {
  std::wstring folder = GameManager::GetInstance()->GetRootDirectory();
  // An empty root gets no separator, which keeps the result a relative path. A root of "D:/game"
  // with sub "aip\" gives "D:/game/engine\aip\".
  if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  return folder + L"engine\\" + sub;
}

std::wstring ParamFileProblemForPerson(const OV::ParamFileStatus& status) {
  // Built for every fault, but only the two wrong-length messages append it.
  const std::wstring sizes =
      L"（" + std::to_wstring(status.size) + L" バイト、正しくは " + std::to_wstring(status.expected) + L" バイト）";
  switch (status.fault) {
    case OV::ParamFileFault::kNone:
      return L"読み込めました";
    case OV::ParamFileFault::kCannotOpen:
      // The error field holds an errno value. NoFile reports ENOENT, so a refused set name reads
      // here as a missing file.
      if (status.error == EACCES || status.error == EPERM) return L"ファイルを開く権限がありません";
      if (status.error == ENOENT) return L"ファイルがありません";
      return L"ファイルを開けません";
    case OV::ParamFileFault::kNotASet:
      return L"この種類のパラメタファイルではありません";
    case OV::ParamFileFault::kShort:
      return L"ファイルが途中で切れています" + sizes;
    case OV::ParamFileFault::kLong:
      return L"ファイルが長すぎます" + sizes;
    case OV::ParamFileFault::kNotFinite:
      return L"数値でない値が含まれています";
    case OV::ParamFileFault::kOutOfRange:
      return L"大きすぎる値が含まれています";
  }
  // Reached for a fault value that none of the cases names, such as a number cast to the enum.
  return L"読み込めません";
}

std::wstring ParameterManager::FilePath(const wchar_t* folder, const std::string& name, const wchar_t* extension) {
  // The check comes before any path is built, so a name like "..\x" cannot lead out of the kind's
  // folder.
  if (!IsValidSetName(name)) {
    VTR::Core::DebugPrintF("ParameterManager : refused set name \"%s\"\n", name.c_str());
    return {};
  }
  // Set names are UTF-8, as the file names and the engine take them.
  return ParameterFolder(folder) + VTR::Core::Utf8ToWide(name) + L"." + extension;
}

void ParameterManager::RemoveFile(const std::wstring& path) {
  // An empty path stands for a refused name, which FilePath has already logged.
  if (path.empty()) return;
  // A set that cannot be removed is forgotten all the same.
  if (_wremove(path.c_str()) != 0)
    VTR::Core::DebugOutput((L"ParameterManager : could not remove " + path + L"\n").c_str());
}

namespace {

// A refused set name names no file.
bool NoFile(const std::wstring& path, OV::ParamFileStatus* status) {
  if (!path.empty()) return false;
  // Callers that show the reason need a filled status here too, because the record's own Load,
  // which would fill it, is not reached.
  if (status) *status = OV::ParamFileStatus{OV::ParamFileFault::kCannotOpen, ENOENT, 0, 0};
  return true;
}

template <class Record>
bool LoadRecord(Record& record, const std::wstring& path, OV::ParamFileStatus* status) {
  // The short circuit matters: with an empty path NoFile returns true and the record's Load is not
  // called.
  return !NoFile(path, status) && record.Load(path.c_str(), status);
}

template <class Record>
bool SaveRecord(const Record& record, const std::wstring& path) {
  // No message here, since FilePath has logged the refused name. The output below is for a write
  // that failed.
  if (path.empty()) return false;
  if (record.Save(path.c_str())) return true;
  VTR::Core::DebugOutput((L"ParameterManager : could not save " + path + L"\n").c_str());
  return false;
}

// Taking string views makes == compare the characters, even for arguments that are plain char
// pointers.
bool SameName(std::string_view a, std::string_view b) { return a == b; }

}  // namespace

// ---- AI sets

bool AI_ParamManager::Load(const std::string& name, OV::ParamFileStatus* status) {
  return LoadRecord(record_, FilePath(kFolder, name, kExtension), status);
}
bool AI_ParamManager::Save(const std::string& name) const {
  return SaveRecord(record_, FilePath(kFolder, name, kExtension));
}
void AI_ParamManager::Delete(const std::string& name) { RemoveFile(FilePath(kFolder, name, kExtension)); }

bool AI_ParamManager::IsEqual(const ParameterManager& other) const {
  // The pointer form of dynamic_cast yields null for another kind instead of throwing, which the
  // next line turns into "not equal".
  const auto* o = dynamic_cast<const AI_ParamManager*>(&other);
  if (o == nullptr) return false;
  const OV::AI_Param& a = record_;
  const OV::AI_Param& b = o->record_;
  if (std::memcmp(a.signature, b.signature, sizeof a.signature) != 0) return false;
  // A NaN equals nothing, so a set that holds one differs even from its own copy.
  if (!(a.selectMargin == b.selectMargin) || !(a.selectWeight == b.selectWeight)) return false;
  if (a.selectMaxCount != b.selectMaxCount || a.maxSimulations != b.maxSimulations || a.maxThinkMs != b.maxThinkMs ||
      a.threadCount != b.threadCount)
    return false;
  if (!SameName(a.EvaluationName(), b.EvaluationName())) return false;
  // Only the threads this set uses; a count from a damaged file is bounded.
  const int threads = a.threadCount < 0                           ? 0
                      : a.threadCount > OV::AI_Param::kMaxThreads ? OV::AI_Param::kMaxThreads
                                                                  : a.threadCount;
  // The thread counts were found equal above, so a bound taken from a serves both records. With a
  // count of 2, names 0 and 1 are compared and a difference in name 2 is ignored.
  for (int t = 0; t < threads; ++t)
    if (!SameName(a.SearchName(t), b.SearchName(t))) return false;
  return true;
}

void AI_ParamManager::CopyFrom(const ParameterManager& other) {
  if (const auto* o = dynamic_cast<const AI_ParamManager*>(&other)) record_ = o->record_;
}

std::shared_ptr<ParameterManager> AI_ParamManager::Clone() const { return std::make_shared<AI_ParamManager>(*this); }

// ---- evaluation sets

bool EvaluationParamManager::Load(const std::string& name, OV::ParamFileStatus* status) {
  return LoadRecord(*record_, FilePath(kFolder, name, kExtension), status);
}

std::shared_ptr<EvaluationParamManager> EvaluationParamManager::LoadNew(const std::string& name,
                                                                        OV::ParamFileStatus* status) {
  // Static, so no set exists yet. The manager is made only around a record that loaded, which
  // avoids creating a default record of this size just to overwrite it.
  const std::wstring path = FilePath(kFolder, name, kExtension);
  if (NoFile(path, status)) return nullptr;
  std::unique_ptr<OV::EvaluationParam3> record = OV::EvaluationParam3::LoadNew(path.c_str(), status);
  return record ? std::make_shared<EvaluationParamManager>(std::move(record)) : nullptr;
}

bool EvaluationParamManager::Save(const std::string& name) const {
  return SaveRecord(*record_, FilePath(kFolder, name, kExtension));
}
void EvaluationParamManager::Delete(const std::string& name) { RemoveFile(FilePath(kFolder, name, kExtension)); }

bool EvaluationParamManager::IsEqual(const ParameterManager& other) const {
  const auto* o = dynamic_cast<const EvaluationParamManager*>(&other);
  // Compares bits, not values: two NaNs with the same bits are equal here, while 0.0 and -0.0
  // differ, the reverse of the field comparisons in the other two kinds.
  return o != nullptr && std::memcmp(record_.get(), o->record_.get(), sizeof(OV::EvaluationParam3)) == 0;
}

void EvaluationParamManager::CopyFrom(const ParameterManager& other) {
  const auto* o = dynamic_cast<const EvaluationParamManager*>(&other);
  // Copies into the existing record instead of swapping the pointer, so references obtained from
  // Record() stay valid and see the new values. The self test is needed because memcpy must not be
  // given overlapping memory.
  if (o != nullptr && o != this) std::memcpy(record_.get(), o->record_.get(), sizeof(OV::EvaluationParam3));
}

std::shared_ptr<ParameterManager> EvaluationParamManager::Clone() const {
  // The unique_ptr member rules out copying *this as the other kinds do, so the record is cloned
  // and the new set takes ownership of the clone.
  return std::make_shared<EvaluationParamManager>(record_->Clone());
}

// ---- search sets

bool SearchParamManager::Load(const std::string& name, OV::ParamFileStatus* status) {
  return LoadRecord(record_, FilePath(kFolder, name, kExtension), status);
}
bool SearchParamManager::Save(const std::string& name) const {
  return SaveRecord(record_, FilePath(kFolder, name, kExtension));
}
void SearchParamManager::Delete(const std::string& name) { RemoveFile(FilePath(kFolder, name, kExtension)); }

bool SearchParamManager::IsEqual(const ParameterManager& other) const {
  const auto* o = dynamic_cast<const SearchParamManager*>(&other);
  if (o == nullptr) return false;
  const OV::SearchParamV2& a = record_;
  const OV::SearchParamV2& b = o->record_;
  // Field by field, so padding bytes between members cannot make two equal sets differ.
  return std::memcmp(a.signature, b.signature, sizeof a.signature) == 0 && a.searchMode == b.searchMode &&
         a.weightCoefficient == b.weightCoefficient && a.priorityCorrection == b.priorityCorrection &&
         a.initialDepth == b.initialDepth && a.quiescenceDepth == b.quiescenceDepth &&
         a.researchDepth == b.researchDepth;
}

void SearchParamManager::CopyFrom(const ParameterManager& other) {
  if (const auto* o = dynamic_cast<const SearchParamManager*>(&other)) record_ = o->record_;
}

std::shared_ptr<ParameterManager> SearchParamManager::Clone() const {
  return std::make_shared<SearchParamManager>(*this);
}

}  // namespace OVV
