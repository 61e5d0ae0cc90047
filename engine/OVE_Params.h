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

// Reads folder\aip\<name>.ovai into rec; false (rec unchanged) when the name
// is not plain or the file is missing, short of a body or foreign.
bool ReadAIParam(OV::AI_Param& rec, const std::wstring& folder, std::string_view name);

// Reads folder\eva\<name>.ovep over all-zero tables. Empty, with the
// problem in words, when it cannot be read. A weight that is not a finite
// number is taken as 0, and problem says how many were.
std::shared_ptr<const OV::EvaluationParam3> ReadEvaluation(const std::wstring& folder, std::string_view name,
                                                           std::string& problem);

// Reads folder\sch\<name>.ovsp into rec (which holds the start values).
bool ReadSearchParam(OV::SearchParamV2& rec, const std::wstring& folder, std::string_view name);

// Number of search threads: max(1, min(requested, cap)) compared unsigned.
int SearchThreadCount(int requested, int cap);

}  // namespace OVE
