// The named parameter sets as the game side looks them up. The lists and
// the learning form that own them come with the editors; until they are
// installed here every lookup finds nothing and the game runs without them.
#pragma once

#include "shogi/OV_EvaluationParam3.h"

#include <memory>
#include <string>

namespace OVV {

// One list of named sets of a kind (one file per set).
template <class Record>
class ParameterList_i {
 public:
  virtual ~ParameterList_i() = default;
  // Makes the named set current (the previous one saved when modified) and
  // gives it; empty when no set has that name or it is current already.
  virtual std::shared_ptr<Record> Select(const std::string& name) = 0;
  // The current set; empty until one is selected.
  virtual std::shared_ptr<Record> GetCurrent() const = 0;
};

using EvaluationList_i = ParameterList_i<OV::EvaluationParam3>;

// What the end of a learning game reads and counts: the evaluation
// editor's learning values and tallies, and the learning form's choices.
class LearningSettings_i {
 public:
  virtual ~LearningSettings_i() = default;
  virtual float GetLearningAppend() const = 0;    // A
  virtual float GetLearningMultiply() const = 0;  // M
  virtual float GetLearningDecay() const = 0;
  // 1 first player, 2 second player, 3 both.
  virtual int GetLearningSide() const = 0;
  // The AI set chosen for a side.
  virtual std::string GetAIName(int side) const = 0;
  // The evaluation set that an AI set names; empty when there is none.
  virtual std::shared_ptr<OV::EvaluationParam3> EvaluationOfAI(const std::string& aiName) = 0;
  // The form's save-record box.
  virtual bool SavesRecords() const = 0;
  // One finished learning game; winner 0 or 1 counts a win for that side.
  virtual void CountGame(int winner) = 0;
  // The learning update changed the evaluation set of this AI set.
  virtual void NoteLearned(const std::string& aiName) { (void)aiName; }
  // The learning loop ended: the sets it changed are written now.
  virtual void SaveLearned() {}
};

// Installed by the editors; empty handles uninstall.
void SetEvaluationList(std::shared_ptr<EvaluationList_i> list);
std::shared_ptr<EvaluationList_i> GetEvaluationList();
void SetLearningSettings(std::shared_ptr<LearningSettings_i> settings);
std::shared_ptr<LearningSettings_i> GetLearningSettings();

}  // namespace OVV
