// Hooks for tests only: they capture what the platform would show or write
// (debugger output, message boxes, file dialogs), wait on the message queue
// with a bound, and count live objects to find leaks. Product code never
// includes this header; it calls the Win32 and CRT names of the faces.
#pragma once

#include "platform/dialogs.h"
#include "platform/user.h"
#include "platform/win32_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pel {

// --- debugger output ---------------------------------------------------------

// Receives each debugger-output text whole (UTF-8 for wide texts).
// Called under the output lock: a sink must not write debugger output itself.
using DebugSink = std::function<void(std::string_view text)>;

// Installs a sink (an empty one removes it); returns the previous sink.
DebugSink SetDebugSink(DebugSink sink);

// Whether texts are copied to stderr (PEL_DEBUG_OUTPUT=1, read once); tests
// may switch it.
bool DebugToStderr();
void SetDebugToStderr(bool on);

// Captures every debugger-output text for its lifetime, restoring the
// previous sink afterwards.
class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  std::vector<std::string> Texts() const;
  std::string Joined() const;
  void Clear();

 private:
  struct State;
  State* state_;
  DebugSink previous_;
};

// --- message boxes and file dialogs ------------------------------------------

// Answers a message box: the return value of MessageBoxW.
using MessageBoxResponder =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;
// Answers a file dialog: true with the path to return, false to cancel.
// ofn.nFilterIndex holds the filter the dialog opens on (1-based); the
// responder sets it to the filter the person chose.
using FileDialogResponder = std::function<bool(bool save, OPENFILENAMEW& ofn, std::wstring& path)>;

// Installs a responder (empty: the default answers); returns the previous one.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);
FileDialogResponder SetFileDialogResponder(FileDialogResponder responder);

// --- message queue -------------------------------------------------------------

// Waits at most the given time for a message for GetMessageW; true when one
// is there (tests drive loops with a bound this way).
bool WaitMessageFor(DWORD milliseconds);

// --- user layer ----------------------------------------------------------------

// Makes OpenClipboard fail (as when another program holds the clipboard).
void SetClipboardOpenFailure(bool fail);
// Sees every DefFrameProcW call: the frame, the client and the message.
void SetDefFrameProcHook(std::function<void(HWND frame, HWND client, UINT msg)> hook);
// An HDROP as SDL's dropped files make it, for WM_DROPFILES tests.
HDROP MakeDropForTest(const std::vector<std::wstring>& paths);
// The last composition window placed by ImmSetCompositionWindow: its
// context's window and the text input rectangle handed to SDL, in the client
// coordinates of that window's top-level window (no input method runs under
// Xvfb or off-screen to show it). False before the first.
bool LastCompositionRect(HWND* window, RECT* rect);

// What the layer does when Xlib reports the display lost (pel::
// SetDisplayLostHook): for death tests of that end.
[[noreturn]] void EndForLostDisplay();

// --- flushes to disk ---------------------------------------------------------

// One flush to disk: _commit of a file, or the folder sync that
// MoveFileExW makes with MOVEFILE_WRITE_THROUGH. The path is the OS's
// (UTF-8; for a file, as the descriptor names it).
struct FlushCall {
  bool folder;
  std::string path;
};
// Sees every flush before it is made; false makes that flush fail (EIO)
// without making it. An empty hook removes it; returns the previous one.
using FlushHook = std::function<bool(const FlushCall& call)>;
FlushHook SetFlushHook(FlushHook hook);

// --- descriptors -------------------------------------------------------------

// A pipe handle over a descriptor the caller keeps owning (a test's own pipe
// end handed to code that reads or writes handles); CloseHandle leaves the
// descriptor open.
HANDLE HandleFromDescriptor(int fd);

// --- leak counts ---------------------------------------------------------------

// Number of live windows.
std::size_t LiveWindowCount();

// Number of open kernel handles.
std::size_t OpenHandleCount();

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

// The next count texture creations fail with E_OUTOFMEMORY and a debug line,
// as a driver out of memory would (0 ends it).
void D3DFailTextureCreations(int count);

// While on, every IDXGISwapChain::Present keeps a copy of what it put on its
// window; off drops the copies.
void D3DKeepPresentedFrames(bool on);
// The last frame presented to a window: RGBA8 pixels (red in the low byte),
// rows top first. False when none was kept.
bool D3DPresentedFrame(HWND window, std::vector<std::uint32_t>* pixels, UINT* width, UINT* height);

}  // namespace pel
