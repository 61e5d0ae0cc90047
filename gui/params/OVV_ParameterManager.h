// One named parameter set: a record of one of the three parameter-file kinds
// and how to load, save, delete and compare it under a name. A set does not
// know its name; every operation is given it. Its file is the kind's folder
// under the game's root + name + "." + the kind's extension.
#pragma once

#include "shogi/OV_AI_Param.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_SearchParamV2.h"

#include <memory>
#include <string>
#include <string_view>

namespace OVV {

// A name that can be a set's file name and be listed again: valid UTF-8, 1
// to 63 bytes (the AI record's name fields hold 63 and a NUL), no "/", "\",
// "." or control character. Names from dialogs and files are checked with
// this before they become paths.
bool IsValidSetName(std::string_view name);

// The folder of a kind: the game's root + "engine\" + sub ("aip\", "eva\"
// or "sch\"). A root without a trailing separator gets one.
std::wstring ParameterFolder(const wchar_t* sub);

// Why a parameter file was refused, in words for the person.
std::wstring ParamFileProblemForPerson(const OV::ParamFileStatus& status);

class ParameterManager {
 public:
  virtual ~ParameterManager() = default;
  // Reads the set's file into the record; false (record unchanged) when the
  // file is missing, foreign, not exactly one record or holds unusable
  // values, or the name is not a valid set name; status (when given) says
  // why.
  virtual bool Load(const std::string& name, OV::ParamFileStatus* status = nullptr) = 0;
  // The set's file; empty for a name that is not a valid set name.
  virtual std::wstring FileOf(const std::string& name) const = 0;
  // Writes the record to the set's file (atomically); false on failure.
  virtual bool Save(const std::string& name) const = 0;
  // Removes the set's file; a failure is ignored.
  virtual void Delete(const std::string& name) = 0;
  // True when other is a set of the same kind with equal values.
  virtual bool IsEqual(const ParameterManager& other) const = 0;
  // Copies the record of a set of the same kind (the backup of a list).
  virtual void CopyFrom(const ParameterManager& other) = 0;
  // A new set holding a copy of this record (no defaults made first).
  virtual std::shared_ptr<ParameterManager> Clone() const = 0;

 protected:
  ParameterManager() = default;
  // The set's file; empty for a name that is not a valid set name.
  static std::wstring FilePath(const wchar_t* folder, const std::string& name, const wchar_t* extension);
  static void RemoveFile(const std::wstring& path);
};

class AI_ParamManager : public ParameterManager {
 public:
  static constexpr const wchar_t* kFolder = L"aip\\";
  static constexpr const wchar_t* kExtension = L"ovai";

  bool Load(const std::string& name, OV::ParamFileStatus* status = nullptr) override;
  std::wstring FileOf(const std::string& name) const override { return FilePath(kFolder, name, kExtension); }
  bool Save(const std::string& name) const override;
  void Delete(const std::string& name) override;
  // Signatures, the two floats (NaN never equal), the ints, the evaluation
  // name and the search names of the threads this set uses.
  bool IsEqual(const ParameterManager& other) const override;
  void CopyFrom(const ParameterManager& other) override;
  std::shared_ptr<ParameterManager> Clone() const override;

  OV::AI_Param& Record() { return record_; }
  const OV::AI_Param& Record() const { return record_; }

 private:
  OV::AI_Param record_;
};

class EvaluationParamManager : public ParameterManager {
 public:
  static constexpr const wchar_t* kFolder = L"eva\\";
  static constexpr const wchar_t* kExtension = L"ovep";

  // The 13 MB record lives on the heap.
  EvaluationParamManager() : record_(OV::EvaluationParam3::Create()) {}
  explicit EvaluationParamManager(std::unique_ptr<OV::EvaluationParam3> record) : record_(std::move(record)) {}
  // A new set read from the named set's file; empty when it does not load.
  static std::shared_ptr<EvaluationParamManager> LoadNew(const std::string& name, OV::ParamFileStatus* status);

  bool Load(const std::string& name, OV::ParamFileStatus* status = nullptr) override;
  std::wstring FileOf(const std::string& name) const override { return FilePath(kFolder, name, kExtension); }
  bool Save(const std::string& name) const override;
  void Delete(const std::string& name) override;
  // The whole record bytewise.
  bool IsEqual(const ParameterManager& other) const override;
  void CopyFrom(const ParameterManager& other) override;
  std::shared_ptr<ParameterManager> Clone() const override;

  OV::EvaluationParam3& Record() { return *record_; }
  const OV::EvaluationParam3& Record() const { return *record_; }

 private:
  std::unique_ptr<OV::EvaluationParam3> record_;
};

class SearchParamManager : public ParameterManager {
 public:
  static constexpr const wchar_t* kFolder = L"sch\\";
  static constexpr const wchar_t* kExtension = L"ovsp";

  bool Load(const std::string& name, OV::ParamFileStatus* status = nullptr) override;
  std::wstring FileOf(const std::string& name) const override { return FilePath(kFolder, name, kExtension); }
  bool Save(const std::string& name) const override;
  void Delete(const std::string& name) override;
  // Signature, mode, the two doubles (NaN never equal) and the three depths.
  bool IsEqual(const ParameterManager& other) const override;
  void CopyFrom(const ParameterManager& other) override;
  std::shared_ptr<ParameterManager> Clone() const override;

  OV::SearchParamV2& Record() { return record_; }
  const OV::SearchParamV2& Record() const { return record_; }

 private:
  OV::SearchParamV2 record_;
};

}  // namespace OVV
