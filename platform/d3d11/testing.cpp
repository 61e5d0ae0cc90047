/*
 * Holds one mutex-guarded store of presented frames, draw calls and pending texture failures. The
 * functions in pel::d3d11 feed or consume it from the rendering side; those in pel let tests
 * switch it and read copies. RecordDraw checks its own switch, but StorePresentedFrame does not,
 * so its caller must ask KeepPresentedFrames first.
 */
#include "platform/testing.h"

#include "platform/d3d11/internal.h"
#include "platform/d3d11/testing_hooks.h"

#include <map>
#include <mutex>

namespace pel::d3d11 {

namespace {

struct Frame {
  std::vector<std::uint32_t> pixels;
  UINT width = 0;
  UINT height = 0;
};

struct Frames {
  std::mutex lock;
  bool keep = false;
  std::map<HWND, Frame> byWindow;
  bool recordDraws = false;
  std::vector<D3DDrawRecord> draws;
  int textureFailures = 0;
};

// Never deleted, so calls made during static destruction still find it.
Frames& F() {
  static Frames* f = new Frames;
  return *f;
}

}  // namespace

bool KeepPresentedFrames() {
  std::lock_guard<std::mutex> guard(F().lock);
  return F().keep;
}

void StorePresentedFrame(HWND window, std::vector<std::uint32_t> pixels, UINT width, UINT height) {
  std::lock_guard<std::mutex> guard(F().lock);
  // Replaces the window's earlier frame, so only the latest is held.
  F().byWindow[window] = Frame{std::move(pixels), width, height};
}

void RecordDraw(bool indexed, UINT count, const void* texture0) {
  std::lock_guard<std::mutex> guard(F().lock);
  if (F().recordDraws) F().draws.push_back(D3DDrawRecord{indexed, count, texture0});
}

// After D3DFailTextureCreations(2), two calls return true and the third returns false.
bool TakeTextureFailure() {
  std::lock_guard<std::mutex> guard(F().lock);
  if (F().textureFailures <= 0) return false;
  --F().textureFailures;
  return true;
}

}  // namespace pel::d3d11

namespace pel {

long D3DLiveObjects() { return d3d11::LiveObjects().load(); }
long D3DBufferUploads() { return d3d11::BufferUploads().load(); }
long D3DGlErrors() { return d3d11::GlErrors().load(); }

void D3DFailTextureCreations(int count) {
  std::lock_guard<std::mutex> guard(d3d11::F().lock);
  d3d11::F().textureFailures = count > 0 ? count : 0;
}

void D3DRecordDraws(bool on) {
  auto& f = d3d11::F();
  std::lock_guard<std::mutex> guard(f.lock);
  f.recordDraws = on;
  // Switching off clears the list as well, so tests must read it first.
  f.draws.clear();
}

std::vector<D3DDrawRecord> D3DRecordedDraws() {
  auto& f = d3d11::F();
  std::lock_guard<std::mutex> guard(f.lock);
  return f.draws;
}

void D3DKeepPresentedFrames(bool on) {
  auto& f = d3d11::F();
  std::lock_guard<std::mutex> guard(f.lock);
  f.keep = on;
  if (!on) f.byWindow.clear();
}

bool D3DPresentedFrame(HWND window, std::vector<std::uint32_t>* pixels, UINT* width, UINT* height) {
  auto& f = d3d11::F();
  std::lock_guard<std::mutex> guard(f.lock);
  auto it = f.byWindow.find(window);
  if (it == f.byWindow.end()) return false;
  // Null pointers are skipped; when no frame is found, nothing is written.
  if (pixels) *pixels = it->second.pixels;
  if (width) *width = it->second.width;
  if (height) *height = it->second.height;
  return true;
}

}  // namespace pel
