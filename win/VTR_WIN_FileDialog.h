// The open and save file dialogs as the program asks for them: a path
// buffer of the caller's, a filter of description and pattern pairs.
#pragma once

#include "platform/win32_types.h"

#include <cstddef>

namespace VTR::WIN {

// filter: pairs of NUL-ended wide texts, ended by an empty text. Non-zero
// when a file was chosen (its full path NUL-ended in path), 0 when the user
// cancelled. The open dialog accepts only an existing file.
int OpenFileDialog(HWND owner, wchar_t* path, std::size_t capacity, const wchar_t* filter);
// The same for saving; an existing file is overwritten only after asking.
int SaveFileDialog(HWND owner, wchar_t* path, std::size_t capacity, const wchar_t* filter);

}  // namespace VTR::WIN
