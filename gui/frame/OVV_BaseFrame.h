// The frame base shared by the main window and the sub windows: the window
// class registered once, one Direct3D device per process, the shared font,
// the two toolkit layers (0 the views, 1 the toolbar and dialogs) and the
// list of the views attached to this frame.
#pragma once

#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_Point.h"
#include "guc/VTR_GUC_Frame.h"
#include "platform/d3d11.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VTR::DX {
class FontDrawManager;
class Graphics;
}  // namespace VTR::DX

namespace OVV {

class BasicWindow;

class BaseFrame : public VTR::GUC::FrameEvent {
 public:
  explicit BaseFrame(std::shared_ptr<VTR::DX::Graphics> graphics);
  ~BaseFrame() override;

  // Registers the frame class once, makes the device once, then the
  // window (no parent, default position and size). False with the failed
  // step kept for the start failure line.
  bool OnInitialize() override;
  // The Direct3D side, the shared font, two layers, one size pass.
  std::int64_t OnCreate() override;
  // Every user message goes on to the parent window (the main window); the
  // main frame has its own dispatcher.
  std::int64_t OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The toolkit's paint; then, when PEL_LAYOUT_DUMP names a file, the
  // layout of the visible components goes there if it changed.
  std::int64_t OnPaint() override;
  // The game views read the game as they are drawn: brought up to date
  // first, what changed on them is part of this frame's damage.
  void OnCollectDamage() override;

  // One line per visible component of this frame: the frame's UserID, the
  // component's user id, class, caption or label text and its rectangle in
  // client coordinates, separated by tabs.
  std::string LayoutText();

  // The window-creation operation of every frame: a hidden overlapped
  // Direct3D window.
  virtual bool CreateFrameWindow(HWND parent, VTR::Core::Point2<int> position, VTR::Core::Point2<int> size);

  // False when the view is already here; otherwise appends it, puts it into
  // layer 0's main area and makes this its frame window.
  bool AttachView(const std::shared_ptr<BasicWindow>& view);
  // False when the view is not here; otherwise takes it out of its parent
  // and out of the list.
  bool DetachView(const std::shared_ptr<BasicWindow>& view);
  const std::vector<std::shared_ptr<BasicWindow>>& GetViews() const { return views; }

  // The font every frame's layers draw with ("ＭＳ Ｐゴシック", 14), made on
  // first use once the device exists; ReleaseSharedFont lets it go before
  // the device does.
  static std::shared_ptr<VTR::DX::FontDrawManager> GetSharedFont();
  static void ReleaseSharedFont();

  // Takes the component tree apart (views, toolbar, dialogs) before the
  // device goes; the frame draws nothing afterwards.
  void ReleaseLayers();

 protected:
  std::vector<std::shared_ptr<BasicWindow>> views;

 private:
  std::string lastLayout_;
};

// Loads a PNG or JPEG file into a texture of the device (RGBA8, one level,
// straight alpha) and its shader-resource view. Any failure gives false.
bool LoadTexture(const std::wstring& path, VTR::Core::ComPtr<ID3D11ShaderResourceView>& texture);

}  // namespace OVV
