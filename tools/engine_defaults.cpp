// engine_defaults: writes the default parameter set of the engine from the
// records' defaults, so that a freshly built tovik plays at once.
//
//   engine_defaults FOLDER    writes FOLDER/aip/default.ovai,
//                             FOLDER/eva/default.ovep, FOLDER/sch/default.ovsp
//                             and FOLDER/sch/simulation.ovsp

#include <cstdio>
#include <memory>
#include <string>

#include "core/VTR_Core_Encoding.h"
#include "shogi/OV_AI_Param.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_SearchParamV2.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_defaults FOLDER\n");
    return 2;
  }
  std::wstring folder = VTR::Core::Utf8ToWide(argv[1]);
  if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';

  // The default AI: the first thread deepens the full-width search, every
  // further one runs simulations below the root moves. Full-width threads
  // all walk the same pass and mostly wait on each other's evaluations,
  // while simulations spread over the tree, so ThreadNum adds real search.
  OV::AI_Param ai;
  ai.threadCount = OV::AI_Param::kMaxThreads;
  ai.SetSearchName(0, "default");
  for (int i = 1; i < OV::AI_Param::kMaxThreads; ++i) ai.SetSearchName(i, "simulation");
  const auto eva = OV::EvaluationParam3::Create();
  const OV::SearchParamV2 sch;
  const OV::SearchParamV2 simulation(1);

  bool ok = true;
  ok = ai.Save((folder + L"aip/default.ovai").c_str()) && ok;
  ok = eva->Save((folder + L"eva/default.ovep").c_str()) && ok;
  ok = sch.Save((folder + L"sch/default.ovsp").c_str()) && ok;
  ok = simulation.Save((folder + L"sch/simulation.ovsp").c_str()) && ok;
  if (!ok) {
    std::fprintf(stderr, "engine_defaults: cannot write the parameter files under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
