#include "engine/OVE_Params.h"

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

bool IsPlainName(std::string_view name) {
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  return name.find('\0') == std::string_view::npos;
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
    problem = "evaluation set name \"" + std::string(name) + "\" is not a plain file name";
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
    problem = "cannot read evaluation file eva/" + std::string(name) + ".ovep";
    return nullptr;
  }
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
