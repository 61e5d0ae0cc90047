// All named sets of one kind: the sets by name, the current set that the
// editors work on, its name, and a backup that tells whether the current set
// was modified. One list per kind, each a process-wide singleton. Used on
// the GUI thread only (the game manager applies every move there too); a
// debug build stops on a call from another thread.
#pragma once

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Point.h"
#include "gui/params/OVV_ParameterManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OVV {

class ParameterListManager {
 public:
  using SetMap = std::map<std::string, std::shared_ptr<ParameterManager>>;

  virtual ~ParameterListManager() = default;
  // The kind's folder, with its trailing separator.
  virtual std::wstring GetFolder() const = 0;
  // The kind's file extension, without the dot.
  virtual const wchar_t* GetExtension() const = 0;
  // A new set of the kind holding its default values.
  virtual std::shared_ptr<ParameterManager> CreateParameter() const = 0;

  std::shared_ptr<ParameterManager> Find(const std::string& name) const;
  // A new set of defaults under the name, saved at once; empty when the
  // name is taken, has a file (one that did not load is never written
  // over) or is not a valid set name.
  std::shared_ptr<ParameterManager> Add(const std::string& name);
  // Loads the named set's file (into the existing set of that name, or a
  // new one that then joins the list); empty when it does not load or the
  // name is not a valid set name, and the list is unchanged.
  std::shared_ptr<ParameterManager> Load(const std::string& name);
  std::shared_ptr<ParameterManager> LoadByWideName(const std::wstring& name);
  // Removes the set and its file and clears the current set; the current
  // set's unsaved edits are saved first when another set is removed. False
  // when no set has the name.
  bool Delete(const std::string& name);
  // Forgets every set and every load failure; the current set, its name
  // and the backup stay.
  void Clear();

  // A set file that is there but did not load: its path and why.
  struct LoadFailure {
    std::wstring path;
    OV::ParamFileStatus status;
  };
  // The files that failed to load since the last Clear (a name without a
  // file is no failure).
  const std::vector<LoadFailure>& GetLoadFailures() const { return loadFailures_; }
  // Whether the named set has a file in the folder, loaded or not.
  bool HasFile(const std::string& name) const;
  // "default", or when a file of that name is there (one that did not
  // load, kept for the person), the first of "default_2", "default_3", ...
  // that has no file.
  std::string UnusedDefaultName() const;

  std::shared_ptr<ParameterManager> GetCurrent() const;
  std::string GetCurrentName() const;
  std::shared_ptr<ParameterManager> GetBackup();
  // Whether the current set differs from the backup.
  bool IsModified();
  // Writes a modified current set under the current name and makes the
  // backup equal to it; a failed write stays modified and is tried again
  // next time. True when the set was written.
  bool SaveIfModified();
  // Makes the named set current (the previous current set saved when
  // modified) and gives it. Empty when it is current already (nothing
  // done) or no set has the name (the current set, saved when modified,
  // is cleared; its name and the backup stay).
  std::shared_ptr<ParameterManager> Select(const std::string& name);
  std::shared_ptr<ParameterManager> SelectByWideName(const std::wstring& name);
  const SetMap& GetSets() const;

 protected:
  ParameterListManager() = default;
  // Stops a debug build when called off the thread of the main frame's window.
  static void CheckThread(const char* what);
  // The backup takes the current set's values: it is unmodified now.
  void RefreshBackup();
  // A new set read from the named set's file; empty when it does not load,
  // status saying why.
  virtual std::shared_ptr<ParameterManager> LoadNew(const std::string& name, OV::ParamFileStatus* status) const;

 private:
  // The named set's file in the kind's folder.
  std::wstring FileOf(const std::string& name) const;

  SetMap sets_;
  std::vector<LoadFailure> loadFailures_;
  std::shared_ptr<ParameterManager> current_;
  std::string currentName_;
  std::shared_ptr<ParameterManager> backup_;
};

class AIParamListManager : public ParameterListManager {
 public:
  static std::shared_ptr<AIParamListManager> GetInstance();
  std::wstring GetFolder() const override;
  const wchar_t* GetExtension() const override;
  // Thinking as the defaults of the AI record: evaluation set "default", one
  // thread, no search set names.
  std::shared_ptr<ParameterManager> CreateParameter() const override;
  std::shared_ptr<AI_ParamManager> FindAI(const std::string& name) const;

 private:
  friend class VTR::Core::Factory<AIParamListManager>;
  AIParamListManager() = default;
};

class SearchParamListManager : public ParameterListManager {
 public:
  static std::shared_ptr<SearchParamListManager> GetInstance();
  std::wstring GetFolder() const override;
  const wchar_t* GetExtension() const override;
  std::shared_ptr<ParameterManager> CreateParameter() const override;

 private:
  friend class VTR::Core::Factory<SearchParamListManager>;
  SearchParamListManager() = default;
};

// The evaluation sets, with the evaluation editor's selection and the
// learning values and counters of this run (none of them is stored).
class EvaluationEditManager : public ParameterListManager {
 public:
  static constexpr float kDefaultAppend = 0.5f;
  static constexpr float kDefaultMultiply = 1.001f;
  static constexpr float kDefaultDecay = 0.95f;

  static std::shared_ptr<EvaluationEditManager> GetInstance();
  std::wstring GetFolder() const override;
  const wchar_t* GetExtension() const override;
  std::shared_ptr<ParameterManager> CreateParameter() const override;
  std::shared_ptr<EvaluationParamManager> FindEvaluation(const std::string& name) const;
  std::shared_ptr<EvaluationParamManager> GetCurrentEvaluation() const;

  // 0 the editor shows values, 1 the user places the reference square.
  std::uint8_t GetEditMode() const { return editMode_; }
  void SetEditMode(std::uint8_t mode) { editMode_ = mode; }
  VTR::Core::Point2<std::int32_t> GetReferenceSquare() const { return referenceSquare_; }
  void SetReferenceSquare(VTR::Core::Point2<std::int32_t> square) { referenceSquare_ = square; }
  std::uint8_t GetPieceCode() const { return pieceCode_; }
  void SetPieceCode(std::uint8_t code) { pieceCode_ = code; }
  // (own side, enemy)
  VTR::Core::Point2<std::int16_t> GetAttackLevels() const { return attackLevels_; }
  void SetAttackLevels(VTR::Core::Point2<std::int16_t> levels) { attackLevels_ = levels; }

  std::int32_t GetGameCount() const { return games_; }
  std::int32_t GetFirstWins() const { return firstWins_; }
  std::int32_t GetSecondWins() const { return secondWins_; }
  std::int32_t GetDraws() const { return games_ - firstWins_ - secondWins_; }
  std::int32_t CountGame() { return ++games_; }
  std::int32_t CountFirstWin() { return ++firstWins_; }
  std::int32_t CountSecondWin() { return ++secondWins_; }

  // A value that is not finite is ignored: it would spread into every
  // weight the learning update touches.
  float GetLearningAppend() const { return append_; }
  void SetLearningAppend(float value);
  float GetLearningMultiply() const { return multiply_; }
  void SetLearningMultiply(float value);
  float GetLearningDecay() const { return decay_; }
  void SetLearningDecay(float value);

  // The learning update changed the named set. Such sets are written when
  // the learning loop ends (SaveLearned), not while it runs.
  void NoteLearned(const std::string& name);
  // Writes every set noted as learned that is still in the list under its
  // name; the backup follows when it is the current set. A set that fails
  // to write stays noted. The number of sets written.
  int SaveLearned();
  const std::set<std::string>& GetLearned() const { return learned_; }

 private:
  friend class VTR::Core::Factory<EvaluationEditManager>;
  EvaluationEditManager() = default;
  // Reads the file straight into a new record: its 13 MB of defaults would
  // only be overwritten.
  std::shared_ptr<ParameterManager> LoadNew(const std::string& name, OV::ParamFileStatus* status) const override;

  std::uint8_t editMode_ = 0;
  VTR::Core::Point2<std::int32_t> referenceSquare_{4, 8};
  std::uint8_t pieceCode_ = 1;
  VTR::Core::Point2<std::int16_t> attackLevels_{0, 0};
  std::int32_t games_ = 0;
  std::int32_t firstWins_ = 0;
  std::int32_t secondWins_ = 0;
  float append_ = kDefaultAppend;
  float multiply_ = kDefaultMultiply;
  float decay_ = kDefaultDecay;
  std::set<std::string> learned_;
};

}  // namespace OVV
