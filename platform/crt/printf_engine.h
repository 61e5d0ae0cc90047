// The printf engine for formats that mix text widths: "%ls" / "%S" in a
// narrow format, "%s" / "%S" in a wide one. glibc cannot convert such text
// through the selected code page, so these formats are formatted here one
// directive at a time.
#pragma once

#include <cstdarg>
#include <string>

namespace pel::zzz_ {

// Whether the format holds a text or character directive of the other width.
bool HasCrossWidth(const char* format);
bool HasCrossWidth(const wchar_t* format);

// Formats the whole result into out; text of the other width is converted
// through the selected code page (UTF-8 in the start-up "C" state). 0, or -1
// with an empty out for a bad format ("%n" included) or text that cannot be
// converted.
int FormatCrossWidth(const char* format, va_list args, std::string& out);
int FormatCrossWidth(const wchar_t* format, va_list args, std::wstring& out);

}  // namespace pel::zzz_
