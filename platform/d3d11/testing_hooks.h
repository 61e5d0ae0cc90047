// What Present shows, kept for tests (see platform/testing.h).
#pragma once

#include "platform/win32_types.h"

#include <cstdint>
#include <vector>

namespace pel::d3d11 {

bool KeepPresentedFrames();
void StorePresentedFrame(HWND window, std::vector<std::uint32_t> pixels, UINT width, UINT height);

}  // namespace pel::d3d11
