// The parameter benchmarks' scratch root: a folder of its own (named by the
// benchmark and the process) with a current "default" set of each kind
// (evaluation, search, AI); the lists are emptied and the folder removed at
// the end.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"

namespace parambench {

struct Root {
  std::filesystem::path dir;
  explicit Root(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / ("pel_bench_" + name + "_" + std::to_string(getpid()))) {
    OVV::GameManager::GetInstance()->SetRootDirectory(dir.wstring() + L"/");
    for (OVV::ParameterListManager* list : Lists()) {
      list->Add("default");
      list->Select("default");
    }
  }
  ~Root() {
    for (OVV::ParameterListManager* list : Lists()) list->Clear();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static std::vector<OVV::ParameterListManager*> Lists() {
    return {OVV::EvaluationEditManager::GetInstance().get(), OVV::SearchParamListManager::GetInstance().get(),
            OVV::AIParamListManager::GetInstance().get()};
  }
};

}  // namespace parambench
