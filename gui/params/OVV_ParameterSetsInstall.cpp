/*
 * Adapts the parameter list singletons to the interfaces the game side uses. Evaluation sets leave
 * here as pointers to their bare records, with ownership still tied to the whole set. Learning
 * values and counters are forwarded to the evaluation list on each call, while side, AI names and
 * record saving come from a replaceable choices object. An AI set leads to its evaluation set in
 * two lookups by name, and a miss in either gives null.
 */
#include "gui/params/OVV_ParameterSetsInstall.h"

#include "gui/params/OVV_ParameterListManager.h"

namespace OVV {

namespace {

// The set's record, sharing the set's ownership.
std::shared_ptr<OV::EvaluationParam3> RecordOf(const std::shared_ptr<EvaluationParamManager>& set) {
  if (!set) return nullptr;
  // The aliasing constructor points at the record but counts references on the set, so a caller
  // holding only the record keeps its set from being destroyed.
  return std::shared_ptr<OV::EvaluationParam3>(set, &set->Record());
}

}  // namespace

std::shared_ptr<OV::EvaluationParam3> EvaluationListOfSets::Select(const std::string& name) {
  // A null result or a set of another kind becomes null in the cast, and RecordOf passes that null
  // on.
  return RecordOf(
      std::dynamic_pointer_cast<EvaluationParamManager>(EvaluationEditManager::GetInstance()->Select(name)));
}

std::shared_ptr<OV::EvaluationParam3> EvaluationListOfSets::GetCurrent() const {
  return RecordOf(EvaluationEditManager::GetInstance()->GetCurrentEvaluation());
}

LearningSettingsOfSets::LearningSettingsOfSets(std::shared_ptr<LearningChoices_i> choices) {
  SetChoices(std::move(choices));
}

void LearningSettingsOfSets::SetChoices(std::shared_ptr<LearningChoices_i> choices) {
  // Null is replaced by the defaults, so choices_ is never null after construction and the getters
  // can use it unchecked.
  choices_ = choices ? std::move(choices) : std::make_shared<DefaultLearningChoices>();
}

float LearningSettingsOfSets::GetLearningAppend() const {
  return EvaluationEditManager::GetInstance()->GetLearningAppend();
}
float LearningSettingsOfSets::GetLearningMultiply() const {
  return EvaluationEditManager::GetInstance()->GetLearningMultiply();
}
float LearningSettingsOfSets::GetLearningDecay() const {
  return EvaluationEditManager::GetInstance()->GetLearningDecay();
}
int LearningSettingsOfSets::GetLearningSide() const { return choices_->GetLearningSide(); }
std::string LearningSettingsOfSets::GetAIName(int side) const { return choices_->GetAIName(side); }
bool LearningSettingsOfSets::SavesRecords() const { return choices_->IsSaveRecordChecked(); }

std::string LearningSettingsOfSets::EvaluationNameOf(const std::string& aiName) {
  const auto ai = AIParamListManager::GetInstance()->FindAI(aiName);
  // An unknown AI set and one with an empty evaluation name both give an empty string, and both
  // callers stop on it.
  return ai ? std::string(ai->Record().EvaluationName()) : std::string();
}

std::shared_ptr<OV::EvaluationParam3> LearningSettingsOfSets::EvaluationOfAI(const std::string& aiName) {
  const std::string name = EvaluationNameOf(aiName);
  if (name.empty()) return nullptr;
  return RecordOf(EvaluationEditManager::GetInstance()->FindEvaluation(name));
}

void LearningSettingsOfSets::CountGame(int winner) {
  const auto list = EvaluationEditManager::GetInstance();
  list->CountGame();
  // Any winner value other than 0 or 1 raises just the game count, so the two win counts need not
  // add up to the games.
  if (winner == 0) list->CountFirstWin();
  if (winner == 1) list->CountSecondWin();
}

void LearningSettingsOfSets::NoteLearned(const std::string& aiName) {
  const std::string name = EvaluationNameOf(aiName);
  if (!name.empty()) EvaluationEditManager::GetInstance()->NoteLearned(name);
}

void LearningSettingsOfSets::SaveLearned() { EvaluationEditManager::GetInstance()->SaveLearned(); }

std::shared_ptr<LearningSettingsOfSets> InstallParameterSets(std::shared_ptr<LearningChoices_i> choices) {
  SetEvaluationList(std::make_shared<EvaluationListOfSets>());
  auto settings = std::make_shared<LearningSettingsOfSets>(std::move(choices));
  SetLearningSettings(settings);
  // This is the same object the game side was given, so a later SetChoices on it takes effect
  // there without installing again.
  return settings;
}

}  // namespace OVV
