// A container that draws its children, and the content of the scrollable
// view that owns it, into an off-screen texture of its own, and puts that
// texture on screen as one sprite. The texture is drawn again only while the
// box is dirty; a frame otherwise costs one textured quad.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dx/VTR_DX_RenderTexture.h"
#include "dx/VTR_DX_Sprite.h"
#include "guc/VTR_GUC_Container.h"

namespace VTR::GUC {

class Layer;
class RenderOwner;

class RenderBox : public Container {
 public:
  // Render-box and contained flags on, nothing drawn of its own, an inner
  // Layer for the scrolled children, a texture of the size (a component not
  // above 0 taken as 1). Throws when the texture cannot be made; the box is
  // then not created.
  RenderBox(const ComponentPtr& parent, const PointF& position, const PointF& size);
  // Copies the texture (size, formats and contents) and re-links the copied
  // inner Layer.
  RenderBox(const RenderBox& source);
  ~RenderBox() override;

  // Makes the texture int(w + 0.999) x int(h + 0.999). Nothing for a size
  // not above 0; a size above the texture limit is refused (false, with a
  // debug line) and the old texture stays. Throws DX::ExceptionHR when the
  // creation fails (the old texture stays).
  virtual bool ResizeTexture(float width, float height);
  // Binds the texture as the render target and clears colour and depth
  // (only binds while the box draws parts of its kept picture again).
  virtual bool BeginRender();
  // The texture, made again first when the box was resized since; null
  // before the first successful resize.
  virtual DX::RenderTexture* GetTarget();
  virtual const std::shared_ptr<Layer>& GetLayer() const { return layer_; }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // Renders the subtree (and the owner's content) into the texture while
  // dirty, then draws the texture at the box's place with the drag alpha.
  PointF Draw(const ComponentPtr& target, const PointF& offset) override;
  // Resizes the texture to the new size when it is next drawn or asked
  // for (GetTarget); a failure keeps the old texture.
  EventResult OnResize(const ComponentPtr& source) override;

  // How often any box has rendered its texture (every box of the process).
  static std::uint64_t GetRenderCount();

  static constexpr std::uint32_t kMaxTextureSize = 16384;

  // Damage in the texture's space (right and bottom exclusive): the next
  // render clears and draws only these parts of the kept picture. Without
  // any, or after DamageWholePicture, a render draws the whole picture.
  void AddPictureDamage(const RECT& rect);
  void DamageWholePicture();
  // While parts of the picture are drawn: the part being drawn (texture
  // space); else null.
  const RECT* GetPartDrawn() const { return drawingParts_ ? &partDrawn_ : nullptr; }

 private:
  std::optional<DX::RenderTexture> target_;
  // Resized since the texture was made: a layout resizes a box several
  // times before its first frame, and every texture made costs its whole
  // size in memory the driver clears.
  bool texturePending_ = false;
  std::shared_ptr<Layer> layer_;
  // The texture holds the picture its owner's content left at the last
  // render, with no child drawn over it.
  bool pictureKept_ = false;
  std::vector<RECT> pictureDamage_;
  bool pictureWhole_ = true;
  // While parts are drawn: BeginRender keeps what lies outside them.
  bool drawingParts_ = false;
  RECT partDrawn_{};

  // Makes the texture at the box's size when a resize asked for it.
  void MakePendingTexture();
  // The parts the coming render draws; empty for the whole picture.
  std::vector<RECT> TakePictureDamage(const RenderOwner* owner, float width, float height);
  // Clears the parts and draws the owner's content and the children into
  // each, scissored to it. False (nothing drawn) when a part cannot be
  // cleared.
  bool RenderParts(const std::vector<RECT>& parts, RenderOwner* owner, float width, float height);
};

// The sprite batch that puts render-box textures on screen, kept apart from
// the toolkit's shared one so a box never flushes what others queued. Made
// on first use; empty when it cannot be made.
std::shared_ptr<DX::SpriteDrawManager> GetRenderBoxSpriteManager();

}  // namespace VTR::GUC
