// Test hooks of the platform layer. Product code never includes this file.
#pragma once

#include "platform/user.h"

#include <cstdint>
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

// --- Direct3D (platform/d3d11) ---------------------------------------------

// COM objects of the Direct3D layer alive now (devices, resources, views,
// states, swap chains, factories, adapters).
long D3DLiveObjects();
// Uploads of dynamic buffers so far (one per Unmap).
long D3DBufferUploads();
// GL errors the driver reported so far (each also written as a debug line).
long D3DGlErrors();

// While on, every draw call on an immediate context is recorded: indexed or
// not, its vertex or index count, and the view in pixel-stage slot t0
// (compared by address only). Off clears the record.
struct D3DDrawRecord {
  bool indexed;
  UINT count;
  const void* texture0;
};
void D3DRecordDraws(bool on);
std::vector<D3DDrawRecord> D3DRecordedDraws();

// While on, every IDXGISwapChain::Present keeps a copy of what it put on its
// window; off drops the copies.
void D3DKeepPresentedFrames(bool on);
// The last frame presented to a window: RGBA8 pixels (red in the low byte),
// rows top first. False when none was kept.
bool D3DPresentedFrame(HWND window, std::vector<std::uint32_t>* pixels, UINT* width, UINT* height);

}  // namespace pel
