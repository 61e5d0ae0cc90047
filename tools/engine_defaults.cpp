// engine_defaults: writes the default parameter set of the engine from the
// records' defaults, so that a freshly built tovik plays at once.
//
//   engine_defaults FOLDER    writes FOLDER/aip/default.ovai,
//                             FOLDER/eva/default.ovep, FOLDER/sch/default.ovsp

#include <cstdio>
#include <memory>
#include <string>

#include "core/VTR_Core_EngineText.h"
#include "shogi/OV_AI_Param.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_SearchParamV2.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: engine_defaults FOLDER\n");
        return 2;
    }
    std::wstring folder = VTR::Core::NarrowToWide(argv[1]);
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';

    // The default AI uses the default evaluation and the default search set
    // on every thread, so that ThreadNum alone decides how many search.
    OV::AI_Param ai;
    ai.threadCount = OV::AI_Param::kMaxThreads;
    for (int i = 0; i < OV::AI_Param::kMaxThreads; ++i)
        ai.SetSearchName(i, "default");
    const auto eva = OV::EvaluationParam3::Create();
    const OV::SearchParamV2 sch;

    bool ok = true;
    ok = ai.Save((folder + L"aip/default.ovai").c_str()) && ok;
    ok = eva->Save((folder + L"eva/default.ovep").c_str()) && ok;
    ok = sch.Save((folder + L"sch/default.ovsp").c_str()) && ok;
    if (!ok) {
        std::fprintf(stderr, "engine_defaults: cannot write the parameter files under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
