/*
 * Holds the two installed handles; a getter gives out a shared copy, so what a caller fetched
 * outlives a later replacement or uninstall.
 */
#include "gui/game/OVV_ParameterSets.h"

#include <mutex>

namespace OVV {

namespace {

// Guards the handles only; calls on the objects behind them run outside this lock.
std::mutex gLock;
std::shared_ptr<EvaluationList_i> gEvaluationList;
std::shared_ptr<LearningSettings_i> gLearning;

}  // namespace

void SetEvaluationList(std::shared_ptr<EvaluationList_i> list) {
  std::lock_guard<std::mutex> guard(gLock);
  gEvaluationList = std::move(list);
}

std::shared_ptr<EvaluationList_i> GetEvaluationList() {
  std::lock_guard<std::mutex> guard(gLock);
  return gEvaluationList;
}

void SetLearningSettings(std::shared_ptr<LearningSettings_i> settings) {
  std::lock_guard<std::mutex> guard(gLock);
  gLearning = std::move(settings);
}

std::shared_ptr<LearningSettings_i> GetLearningSettings() {
  std::lock_guard<std::mutex> guard(gLock);
  return gLearning;
}

}  // namespace OVV
