// Feeds arbitrary bytes as a parameter file to the readers of both ends:
// the first byte picks the kind (search, AI, evaluation), the rest is the
// file. Pelmora's loaders and tovik's readers, with what tovik makes of
// the values (set names, depths, weights), must hold for any file.

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/OVE_Params.h"
#include "shogi/OV_AI_Param.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_SearchParamV2.h"

namespace {

struct Folder {
  std::string narrow;
  std::wstring wide;
  Folder() {
    char dir[] = "/tmp/tovik_params_fuzz_XXXXXX";
    narrow = mkdtemp(dir) ? dir : "/tmp";
    for (const char* sub : {"/aip", "/eva", "/sch"}) mkdir((narrow + sub).c_str(), 0700);
    wide = std::wstring(narrow.begin(), narrow.end()) + L"/";
  }
};

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  if (size == 0) return 0;
  const int kind = data[0] % 3;
  ++data;
  --size;
  if (kind == 0) {
    WriteFile(folder.narrow + "/sch/f.ovsp", data, size);
    OV::SearchParamV2 rec;
    OV::SearchParamV2 mine;
    rec.Load((folder.wide + L"sch/f.ovsp").c_str());
    if (OVE::ReadSearchParam(mine, folder.wide, "f")) {
      const OVE::SearchDepths d = OVE::BoundDepths(mine);
      if (d.initial < 0 || d.initial > OVE::kMaxSearchDepth || d.quiescence < 0 ||
          d.quiescence > OVE::kMaxSearchDepth || d.step < 0 || d.step > OVE::kMaxSearchDepth)
        __builtin_trap();
    }
  } else if (kind == 1) {
    WriteFile(folder.narrow + "/aip/f.ovai", data, size);
    OV::AI_Param rec;
    rec.Load((folder.wide + L"aip/f.ovai").c_str());
    OV::AI_Param mine = OVE::StartAIParam();
    if (OVE::ReadAIParam(mine, folder.wide, "f")) {
      // Whatever names the file holds: no path outside the folders, and
      // nothing said about a name carries a line break.
      std::string_view names[1 + OV::AI_Param::kMaxThreads] = {mine.EvaluationName()};
      for (int i = 0; i < OV::AI_Param::kMaxThreads; ++i) names[1 + i] = mine.SearchName(i);
      for (std::string_view name : names) {
        const std::wstring path = OVE::ParamPath(folder.wide, L"sch", name, L"ovsp");
        // Inside the folder: the name part holds no separator and no "..".
        const std::wstring inside = folder.wide + L"sch\\";
        if (!path.empty()) {
          if (path.compare(0, inside.size(), inside) != 0) __builtin_trap();
          const std::wstring file = path.substr(inside.size(), path.size() - inside.size() - 5);  // less ".ovsp"
          if (file.find_first_of(L"/\\") != std::wstring::npos || file.find(L"..") != std::wstring::npos)
            __builtin_trap();
        }
        if (OVE::ShownName(name).find_first_of("\r\n") != std::string::npos) __builtin_trap();
        if (!path.empty() && path.find_first_of(L"\r\n") != std::wstring::npos) __builtin_trap();
      }
    }
  } else {
    WriteFile(folder.narrow + "/eva/f.ovep", data, size);
    std::string problem;
    auto tables = OVE::ReadEvaluation(folder.wide, "f", problem);
    if (tables) {
      if (problem.find_first_of("\r\n") != std::string::npos) __builtin_trap();
      for (float w : tables->handWeights[0])
        if (!std::isfinite(w)) __builtin_trap();
      const float* p = &tables->positionWeights[0][0][0][0][0];
      const size_t n = size < 144 ? 0 : (size - 144) / 4 + 1;
      for (size_t i = 0; i < n && i < sizeof tables->positionWeights / sizeof(float); ++i)
        if (!std::isfinite(p[i])) __builtin_trap();
    }
  }
  return 0;
}
