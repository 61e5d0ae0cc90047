// What Present shows, kept for tests (see platform/testing.h).
#pragma once

#include "platform/win32_types.h"

#include <cstdint>
#include <vector>

namespace pel::d3d11 {

bool KeepPresentedFrames();
void StorePresentedFrame(HWND window, std::vector<std::uint32_t> pixels, UINT width, UINT height);
// Adds a draw call to the record while tests have it on.
void RecordDraw(bool indexed, UINT count, const void* texture0);
// True (and counted down) while tests ask texture creations to fail.
bool TakeTextureFailure();

}  // namespace pel::d3d11
