/*
 * Turns a set name into a file path below the executable's folder, loads the record from it, and
 * reports trouble as lines of text. The three kinds of set share one path: ParamPath builds the
 * file name, ReadSet loads it and words a refusal, and ReadSetOrDefault adds the fallback to the
 * default set and then to the values the record already holds. Problem lines gather in a string
 * the caller owns, so several reads can add to the same report. Depths and thread counts are
 * brought into range here as well.
 */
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
// The cast matters where char is signed: a byte such as 0xE3 would read as -29 and pass for a
// control character, spoiling multi-byte names.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
}  // namespace

// Tests the raw bytes, before any decoding, so a multi-byte character containing the byte 0x5C is
// refused too. Two dots are refused anywhere, even in "a..b". An empty name passes.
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

// Out-of-range values are clamped rather than refused: -3 becomes 0 and 100 becomes 64. The
// record's researchDepth becomes the step per pass.
SearchDepths BoundDepths(const OV::SearchParamV2& rec) {
  auto bound = [](int v) { return std::clamp(v, 0, kMaxSearchDepth); };
  return SearchDepths{bound(rec.initialDepth), bound(rec.quiescenceDepth), bound(rec.researchDepth)};
}

// No separator is put between folder and sub, so folder must end with one: "C:\e\" with "aip",
// "default" and "ovai" gives "C:\e\aip\default.ovai".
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

namespace {

// The path as the system names the file, as the GUI may show it in a line:
// UTF-8, control characters '?'.
std::string ShownPath(const std::wstring& path) {
  std::string native;
  if (!pel::PathToNative(path.c_str(), native)) native = VTR::Core::WideToUtf8(path);
  return ShownName(native);
}

// Reads one set; false with problem saying which file and why.
template <class Record>
bool ReadSet(Record& rec, const std::wstring& folder, const wchar_t* sub, const wchar_t* ext, const char* what,
             std::string_view name, std::string* problem) {
  // An empty path is ParamPath's refusal, so it is reported as a bad name and no file is opened.
  const std::wstring path = ParamPath(folder, sub, name, ext);
  if (path.empty()) {
    if (problem) *problem = std::string(what) + " set name \"" + ShownName(name) + "\" is not a plain file name";
    return false;
  }
  OV::ParamFileStatus status;
  if (rec.Load(path.c_str(), &status)) return true;
  if (problem) *problem = std::string(what) + " file " + ShownPath(path) + " " + OV::ParamFileProblemText(status);
  return false;
}

// Both strings are wrapped in newlines so that only a whole line counts as a repeat; a line that
// is merely part of a longer one is still added.
void AddProblem(std::string& problems, const std::string& line) {
  // Threads sharing one missing set say it once.
  if (("\n" + problems + "\n").find("\n" + line + "\n") != std::string::npos) return;
  if (!problems.empty()) problems += '\n';
  problems += line;
}

// Reads the named set, else the default set, else keeps the built-in
// values rec holds; each refusal is a line of problems.
template <class Record>
void ReadSetOrDefault(Record& rec, const std::wstring& folder, const wchar_t* sub, const wchar_t* ext, const char* what,
                      std::string_view name, std::string& problems) {
  std::string problem;
  if (!name.empty()) {
    if (ReadSet(rec, folder, sub, ext, what, name, &problem)) return;
    // The default set itself was refused, so falling back would only read the same file again.
    if (name == kDefaultSetName) {
      AddProblem(problems, problem + "; built-in values used");
      return;
    }
  }
  const std::wstring fallback = ParamPath(folder, sub, kDefaultSetName, ext);
  // No problem text is requested here: the lines below combine the first refusal with the
  // fallback's path. With an empty name, problem is still empty and nothing is reported.
  if (ReadSet(rec, folder, sub, ext, what, kDefaultSetName, nullptr)) {
    if (!name.empty()) AddProblem(problems, problem + "; " + ShownPath(fallback) + " used");
    return;
  }
  // No name at all is no fault; a named set that is missing is.
  if (!name.empty())
    AddProblem(problems, problem + "; " + ShownPath(fallback) + " unreadable too, built-in values used");
}

}  // namespace

bool ReadAIParam(OV::AI_Param& rec, const std::wstring& folder, std::string_view name, std::string* problem) {
  return ReadSet(rec, folder, L"aip", L"ovai", "AI", name, problem);
}

void ReadAIParamOrDefault(OV::AI_Param& rec, const std::wstring& folder, std::string_view name, std::string& problems) {
  ReadSetOrDefault(rec, folder, L"aip", L"ovai", "AI", name, problems);
}

// Unlike ReadEvaluationOrDefault, a refused file gives null here, never built-in tables.
std::shared_ptr<const OV::EvaluationParam3> ReadEvaluation(const std::wstring& folder, std::string_view name,
                                                           std::string& problem) {
  std::shared_ptr<OV::EvaluationParam3> rec;
  try {
    rec = std::make_shared<OV::EvaluationParam3>();
  } catch (const std::bad_alloc&) {
    problem = "no memory for the evaluation tables";
    return nullptr;
  }
  if (!ReadSet(*rec, folder, L"eva", L"ovep", "evaluation", name, &problem)) return nullptr;
  return rec;
}

// Null only when the tables cannot be allocated; a refused file still yields a usable record.
// Because an empty name is replaced by the default name, an unreadable default set is reported
// here, while the other two kinds stay silent about it.
std::shared_ptr<const OV::EvaluationParam3> ReadEvaluationOrDefault(const std::wstring& folder, std::string_view name,
                                                                    std::string& problems) {
  std::shared_ptr<OV::EvaluationParam3> rec;
  try {
    rec = std::make_shared<OV::EvaluationParam3>();
  } catch (const std::bad_alloc&) {
    AddProblem(problems, "no memory for the evaluation tables");
    return nullptr;
  }
  // An unnamed evaluation set is the default one.
  ReadSetOrDefault(*rec, folder, L"eva", L"ovep", "evaluation", name.empty() ? kDefaultSetName : name, problems);
  return rec;
}

bool ReadSearchParam(OV::SearchParamV2& rec, const std::wstring& folder, std::string_view name, std::string* problem) {
  return ReadSet(rec, folder, L"sch", L"ovsp", "search", name, problem);
}

void ReadSearchParamOrDefault(OV::SearchParamV2& rec, const std::wstring& folder, std::string_view name,
                              std::string& problems) {
  ReadSetOrDefault(rec, folder, L"sch", L"ovsp", "search", name, problems);
}

// A negative request turns into a huge unsigned number and so means "as many as cap allows": (-1,
// 8) gives 8. The result is then held to 1..16, so (0, 8) gives 1 and (40, 32) gives 16.
int SearchThreadCount(int requested, int cap) {
  const unsigned n = static_cast<unsigned>(requested) < static_cast<unsigned>(cap) ? static_cast<unsigned>(requested)
                                                                                   : static_cast<unsigned>(cap);
  if (n < 1) return 1;
  return n > 16 ? 16 : static_cast<int>(n);
}

}  // namespace OVE
