// Test hooks of the platform layer. Product code never includes this file.
#pragma once

#include "platform/user.h"

#include <functional>
#include <string>
#include <vector>

namespace pel {

// Makes OpenClipboard fail (as when another program holds the clipboard).
void SetClipboardOpenFailure(bool fail);

// Sees every DefFrameProcW call: the frame, the client and the message.
void SetDefFrameProcHook(std::function<void(HWND frame, HWND client, UINT msg)> hook);

// An HDROP as SDL's dropped files make it, for WM_DROPFILES tests.
HDROP MakeDropForTest(const std::vector<std::wstring>& paths);

}  // namespace pel
