// Small text helpers of the engine's build: the folder of a path and
// appending to wide text.
#pragma once

#include <string>

namespace VTR::Core {

// The path up to and including its last separator ("\" or, as this
// platform's module path uses it, "/"); empty when there is none.
std::wstring GetFolderOfPath(const std::wstring& path);

// Appends text, growing s; a null text appends nothing.
void AppendWide(std::wstring& s, const wchar_t* text);

}  // namespace VTR::Core
