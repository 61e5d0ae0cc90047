// Small text helpers of the engine's build: the folder of a path, narrow
// names to wide paths, and appending to wide text.
#pragma once

#include <string>

namespace VTR::Core {

// The path up to and including its last separator ("\" or, as this
// platform's module path uses it, "/"); empty when there is none.
std::wstring GetFolderOfPath(const std::wstring& path);

// Converts a NUL-terminated narrow text of the current code page. A text the
// code page cannot express throws Exception<std::exception> carrying the
// error number as its code. A null text gives an empty string.
std::wstring NarrowToWide(const char* text);

// Appends text, growing s; a null text appends nothing.
void AppendWide(std::wstring& s, const wchar_t* text);

}  // namespace VTR::Core
