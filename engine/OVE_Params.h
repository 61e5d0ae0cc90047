#pragma once
// Where the engine finds its parameter files and how it reads them: the AI
// record named by AI_Name, the evaluation tables and one search record per
// search thread, all below the folder of the executable.

#include <memory>
#include <string>
#include <string_view>

#include "shogi/OV_AI_Param.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_SearchParamV2.h"

namespace OVE {

// The folder of the running executable, with its trailing separator.
std::wstring GetEngineFolder();

// A set name is a plain file name: no folder separator, no ".." and no
// control character, so no option or record can make the engine read
// outside its folders or put a line of its own into the dialogue.
bool IsPlainName(std::string_view name);

// The name as it may be shown in a line to the GUI: control characters
// become '?'.
std::string ShownName(std::string_view name);

// Depths a search file may ask for: the full-width depth, the quiescence
// depth and the step added per pass are each held to 0..kMaxSearchDepth,
// so that no file can make the search recurse past its stack or its
// 16-bit plies.
constexpr int kMaxSearchDepth = 64;
struct SearchDepths {
  int initial = 0;
  int quiescence = 0;
  int step = 0;
};
SearchDepths BoundDepths(const OV::SearchParamV2& rec);

// Deepest node below the root any search makes: a full pass reaches
// kMaxSearchDepth plus its quiescence plies, a descent is cut there.
constexpr int kMaxTreePlies = 3 * kMaxSearchDepth;
// Moves a position may come with: the plies of the tree below it must
// still fit the node's 16-bit ply.
constexpr int kMaxGamePlies = 32767 - 2 * kMaxTreePlies;

// folder + sub + "\" + name + "." + ext; empty when the name is not plain
// or cannot be converted.
std::wstring ParamPath(const std::wstring& folder, const wchar_t* sub, std::string_view name, const wchar_t* ext);

// The AI record the engine starts from: the signature and zeros.
OV::AI_Param StartAIParam();

// The set every kind falls back on.
constexpr std::string_view kDefaultSetName = "default";

// Reads folder\aip\<name>.ovai into rec; false (rec unchanged) when the
// name is not plain or the file is missing, unreadable, not exactly one
// record or holds values that are not finite; problem (when given) then
// names the file by its real path and says why.
bool ReadAIParam(OV::AI_Param& rec, const std::wstring& folder, std::string_view name, std::string* problem = nullptr);

// Reads folder\eva\<name>.ovep the same way; empty, with problem, when it
// is refused (weights not finite or beyond OV::kMaxParamWeight included).
std::shared_ptr<const OV::EvaluationParam3> ReadEvaluation(const std::wstring& folder, std::string_view name,
                                                           std::string& problem);

// Reads folder\sch\<name>.ovsp into rec (which holds the start values).
bool ReadSearchParam(OV::SearchParamV2& rec, const std::wstring& folder, std::string_view name,
                     std::string* problem = nullptr);

// The sets a search uses, never none: the named set, else the default set
// of that kind, else the values the record already holds (for evaluation
// tables the built-in defaults). Each file refused adds a line to problems
// naming it and saying what is used instead. An empty name asks for the
// default set without a complaint when it reads.
void ReadAIParamOrDefault(OV::AI_Param& rec, const std::wstring& folder, std::string_view name, std::string& problems);
std::shared_ptr<const OV::EvaluationParam3> ReadEvaluationOrDefault(const std::wstring& folder, std::string_view name,
                                                                    std::string& problems);
void ReadSearchParamOrDefault(OV::SearchParamV2& rec, const std::wstring& folder, std::string_view name,
                              std::string& problems);

// Number of search threads: max(1, min(requested, cap)) compared unsigned.
int SearchThreadCount(int requested, int cap);

}  // namespace OVE
