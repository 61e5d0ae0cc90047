// The parameter lists as the game side sees them: the evaluation list that
// the game manager selects from, and the learning settings that the end of a
// learning game reads (the learning values and counters of the evaluation
// list, the AI and evaluation sets by name, and the learning form's choices).
#pragma once

#include "gui/game/OVV_ParameterSets.h"

#include <memory>
#include <string>

namespace OVV {

// What the learning settings form chooses.
class LearningChoices_i {
 public:
  virtual ~LearningChoices_i() = default;
  // 1 first player, 2 second player, 3 both.
  virtual int GetLearningSide() const = 0;
  // The AI set chosen for a side (0 first player, 1 second).
  virtual std::string GetAIName(int side) const = 0;
  // The form's "棋譜保存" box.
  virtual bool IsSaveRecordChecked() const = 0;
};

// The form's state before the person has chosen anything: both sides, no AI
// set, records saved.
class DefaultLearningChoices : public LearningChoices_i {
 public:
  int GetLearningSide() const override { return 3; }
  std::string GetAIName(int) const override { return {}; }
  bool IsSaveRecordChecked() const override { return true; }
};

// The evaluation list, handing out each set's record (the pointer keeps
// the set alive).
class EvaluationListOfSets : public EvaluationList_i {
 public:
  std::shared_ptr<OV::EvaluationParam3> Select(const std::string& name) override;
  std::shared_ptr<OV::EvaluationParam3> GetCurrent() const override;
};

class LearningSettingsOfSets : public LearningSettings_i {
 public:
  // No choices: the defaults.
  explicit LearningSettingsOfSets(std::shared_ptr<LearningChoices_i> choices = nullptr);
  // The learning form installs itself here.
  void SetChoices(std::shared_ptr<LearningChoices_i> choices);

  float GetLearningAppend() const override;
  float GetLearningMultiply() const override;
  float GetLearningDecay() const override;
  int GetLearningSide() const override;
  std::string GetAIName(int side) const override;
  // The AI set's evaluation set, both looked up by name (nothing is added).
  std::shared_ptr<OV::EvaluationParam3> EvaluationOfAI(const std::string& aiName) override;
  bool SavesRecords() const override;
  void CountGame(int winner) override;
  void NoteLearned(const std::string& aiName) override;
  void SaveLearned() override;

 private:
  // The evaluation set name that an AI set names; empty when there is no
  // such AI set.
  static std::string EvaluationNameOf(const std::string& aiName);

  std::shared_ptr<LearningChoices_i> choices_;
};

// Installs both into the game side; the learning choices default until the
// form replaces them. Returns the learning settings, for the form.
std::shared_ptr<LearningSettingsOfSets> InstallParameterSets(std::shared_ptr<LearningChoices_i> choices = nullptr);

}  // namespace OVV
