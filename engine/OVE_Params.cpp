#include "engine/OVE_Params.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_EngineText.h"
#include "platform/kernel.h"

namespace OVE {

std::wstring GetEngineFolder() {
  wchar_t buffer[1024] = {};
  GetModuleFileNameW(nullptr, buffer, 1024);
  return VTR::Core::GetFolderOfPath(buffer);
}

namespace {
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
}  // namespace

bool IsPlainName(std::string_view name) {
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  return std::none_of(name.begin(), name.end(), IsControl);
}

std::string ShownName(std::string_view name) {
  std::string shown(name);
  for (char& c : shown)
    if (IsControl(c)) c = '?';
  return shown;
}

SearchDepths BoundDepths(const OV::SearchParamV2& rec) {
  auto bound = [](int v) { return std::clamp(v, 0, kMaxSearchDepth); };
  return SearchDepths{bound(rec.initialDepth), bound(rec.quiescenceDepth), bound(rec.researchDepth)};
}

std::wstring ParamPath(const std::wstring& folder, const wchar_t* sub, std::string_view name, const wchar_t* ext) {
  if (!IsPlainName(name)) return std::wstring();
  std::wstring wide;
  if (!VTR::Core::DecodeText(VTR::Core::TextCode::Selected, name, wide)) return std::wstring();
  std::wstring path = folder;
  VTR::Core::AppendWide(path, sub);
  VTR::Core::AppendWide(path, L"\\");
  path += wide;
  VTR::Core::AppendWide(path, L".");
  VTR::Core::AppendWide(path, ext);
  return path;
}

OV::AI_Param StartAIParam() { return OV::AI_Param(0.0f, 0.0f, 0, 0, 0, "", 0); }

bool ReadAIParam(OV::AI_Param& rec, const std::wstring& folder, std::string_view name) {
  const std::wstring path = ParamPath(folder, L"aip", name, L"ovai");
  return !path.empty() && rec.Load(path.c_str());
}

std::shared_ptr<const OV::EvaluationParam3> ReadEvaluation(const std::wstring& folder, std::string_view name,
                                                           std::string& problem) {
  const std::wstring path = ParamPath(folder, L"eva", name, L"ovep");
  if (path.empty()) {
    problem = "evaluation set name \"" + ShownName(name) + "\" is not a plain file name";
    return nullptr;
  }
  std::shared_ptr<OV::EvaluationParam3> rec;
  try {
    rec = std::make_shared<OV::EvaluationParam3>();
  } catch (const std::bad_alloc&) {
    problem = "no memory for the evaluation tables";
    return nullptr;
  }
  // The engine starts from empty tables: a short file leaves zeros behind.
  std::memset(rec->handWeights, 0, sizeof rec->handWeights);
  std::memset(rec->positionWeights, 0, sizeof rec->positionWeights);
  if (!rec->Load(path.c_str())) {
    problem = "cannot read evaluation file eva/" + ShownName(name) + ".ovep";
    return nullptr;
  }
  // Learning writes these files and people edit them: a NaN or an infinity
  // would poison every sum it enters, so it counts as no weight at all.
  int64_t bad = 0;
  auto clean = [&bad](float* w, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (!std::isfinite(w[i])) {
        w[i] = 0.0f;
        ++bad;
      }
  };
  clean(&rec->handWeights[0][0], sizeof rec->handWeights / sizeof(float));
  clean(rec->Table(), sizeof rec->positionWeights / sizeof(float));
  if (bad > 0)
    problem = "evaluation file eva/" + ShownName(name) + ".ovep: " + std::to_string(bad) +
              " weights are not finite numbers and count as 0";
  return rec;
}

bool ReadSearchParam(OV::SearchParamV2& rec, const std::wstring& folder, std::string_view name) {
  const std::wstring path = ParamPath(folder, L"sch", name, L"ovsp");
  return !path.empty() && rec.Load(path.c_str());
}

int SearchThreadCount(int requested, int cap) {
  const unsigned n = static_cast<unsigned>(requested) < static_cast<unsigned>(cap) ? static_cast<unsigned>(requested)
                                                                                   : static_cast<unsigned>(cap);
  if (n < 1) return 1;
  return n > 16 ? 16 : static_cast<int>(n);
}

}  // namespace OVE
