/*
 * Keeps a container's picture in a texture of its own and repaints it when the box is dirty;
 * otherwise Draw just puts the stored texture on the target. Damage gathers as rectangles or as
 * one whole-picture flag, and Draw uses it to choose between repainting parts under a scissor and
 * repainting everything. A resize leaves a pending mark, and the texture is made again when Draw
 * or GetTarget next needs it. The owner's content, if there is any, is painted before the
 * children.
 */
#include "guc/VTR_GUC_RenderBox.h"

#include <algorithm>
#include <exception>

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Exception.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_RenderOwner.h"
#include "guc/VTR_GUC_State.h"
#include "platform/kernel.h"

namespace VTR::GUC {

namespace {

// Counts repaints of the pictures of all boxes together; a Draw that reuses a texture does not add
// to it.
std::uint64_t g_renderCount = 0;

// Parts of a picture drawn apart; more are joined.
constexpr std::size_t kMaxPictureParts = 6;

// Rounds up to whole pixels: 100.2 gives 101 and 100.0 stays 100. A fraction of less than about
// 0.001 is dropped as float noise.
UINT TextureExtent(float v) { return static_cast<UINT>(static_cast<int>(v + 0.999f)); }

// Shared text and icons land in whatever target and scissor are set when they are flushed, so this
// runs before either changes.
void FlushShared() {
  PaintResources& res = GetPaintResources();
  if (res.fontManager) DX::FlushText(*res.fontManager);
  DX::FlushSprites(res.sprites, false);
}

}  // namespace

// One manager for all boxes, made at first use and kept apart from the icons' sprite batch.
std::shared_ptr<DX::SpriteDrawManager> GetRenderBoxSpriteManager() {
  static std::shared_ptr<DX::SpriteDrawManager> manager = Core::Factory<DX::SpriteDrawManager>::Create();
  return manager;
}

RenderBox::RenderBox(const ComponentPtr& parent, const PointF& position, const PointF& size)
    : Container(parent, position, size) {
  SetRenderBoxFlag(true);
  SetContained(true);
  layer_ = Core::Factory<Layer>::Create(GetSelf());
  try {
    // ResizeTexture refuses sizes that are not positive, so an empty box starts with a 1 pixel
    // side.
    ResizeTexture(size.x > 0 ? size.x : 1.0f, size.y > 0 ? size.y : 1.0f);
    // A size past the limit is reported by false, not by a throw, and for a first texture there is
    // no old one to fall back on.
    if (!target_)
      throw Core::Exception<std::exception>("The render box is larger than a texture can be.\n", "VTR_GUC_RenderBox",
                                            __LINE__);
  } catch (const DX::ExceptionHR&) {
    OutputDebugStringA(" - VTR::GUC::RenderBox::RenderBox()\n");
    throw;
  } catch (...) {
    OutputDebugStringA("Some errors occurred : - VTR::GUC::RenderBox::RenderBox()\n");
    throw;
  }
  SetDrawFlags(false, false, false);
  // Raised at the end, because OnResize ignores events below this level and so leaves a box under
  // construction alone.
  SetClassLevel(ClassLevel3);
}

RenderBox::RenderBox(const RenderBox& source) : Container(source), texturePending_(source.texturePending_) {
  if (source.target_) target_.emplace(*source.target_);
  // The container part has copied the children by now, so the layer is looked up among them;
  // keeping source.layer_ would tie this box to the other box's child.
  layer_ = FindCopiedChild<Layer>(*this, source.layer_);
  if (layer_) layer_->SetDefaultUserID();
}

RenderBox::~RenderBox() {
  // The layer goes first, then the texture, then the container part.
  layer_.reset();
  target_.reset();
}

bool RenderBox::ResizeTexture(float width, float height) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(width > 0) || !(height > 0)) return false;
  const UINT w = TextureExtent(width), h = TextureExtent(height);
  if (w > kMaxTextureSize || h > kMaxTextureSize) {
    Core::DebugPrintF("VTR::GUC::RenderBox: a %u x %u texture is past the limit of %u; the old one stays\n", w, h,
                      kMaxTextureSize);
    return false;
  }
  pictureKept_ = false;  // a new texture holds nothing yet
  DamageWholePicture();
  if (target_) {
    // Of that size already: drawn again whole, not made again.
    D3D11_TEXTURE2D_DESC d{};
    if (ID3D11Texture2D* texture = target_->GetTexture()) texture->GetDesc(&d);
    // Widths 100.2 and 100.7 both need 101 pixels, so small changes of size keep the texture.
    if (d.Width == w && d.Height == h) return true;
    return target_->Create(w, h, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_D24_UNORM_S8_UINT);
  }
  // The first texture: made in place, so a failure leaves no half-made one.
  target_.emplace(w, h, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_D24_UNORM_S8_UINT);
  return true;
}

bool RenderBox::BeginRender() {
  if (!target_) return false;
  target_->SetRenderTarget();
  // While parts are repainted a full clear would erase the picture outside them, and RenderParts
  // has already cleared the rectangles.
  if (drawingParts_) return true;
  const float clear[4] = {0, 0, 0, 0};
  target_->Clear(clear);
  target_->ClearDepthStencil(1.0f, 0);
  return true;
}

void RenderBox::AddPictureDamage(const RECT& rect) {
  if (!pictureWhole_) DX::MergeDamageRect(pictureDamage_, rect, kMaxPictureParts);
}

void RenderBox::DamageWholePicture() {
  pictureWhole_ = true;
  pictureDamage_.clear();
}

// An empty result means the whole picture. The damage list itself is left as it is; Draw clears it
// after painting.
std::vector<RECT> RenderBox::TakePictureDamage(const RenderOwner* owner, float width, float height) {
  // Redrawn itself (a scroll, its owner's look), a new texture, or nothing
  // known: the whole picture.
  if (pictureWhole_ || pictureDamage_.empty() || IsRedrawnItself()) return {};
  // Content that cannot be drawn in parts forces a full repaint.
  if (owner && owner->IsDrawContent() && !owner->DrawsContentInParts()) return {};
  const RECT texture{0, 0, static_cast<LONG>(TextureExtent(width)), static_cast<LONG>(TextureExtent(height))};
  std::vector<RECT> parts;
  // Works on copies. In a 100 x 50 texture the damage (90, 40, 120, 60) is cut to (90, 40, 100,
  // 50).
  for (RECT r : pictureDamage_) {
    r.left = std::max(r.left, texture.left);
    r.top = std::max(r.top, texture.top);
    r.right = std::min(r.right, texture.right);
    r.bottom = std::min(r.bottom, texture.bottom);
    if (r.right > r.left && r.bottom > r.top) parts.push_back(r);
  }
  // Damage wholly outside the texture: an empty part keeps the picture.
  if (parts.empty()) parts.push_back(RECT{0, 0, 0, 0});
  return parts;
}

bool RenderBox::RenderParts(const std::vector<RECT>& parts, RenderOwner* owner, float width, float height) {
  ID3D11DeviceContext* context = DX::GetDeviceContext().Get();
  if (!context || !target_) return false;
  // Bound first: the clears then join the draws in one pass.
  target_->SetRenderTarget();
  const float clear[4] = {0, 0, 0, 0};
  for (const RECT& r : parts)
    if (!DX::ClearTargetRect(target_->GetRenderTargetView(), r, clear)) return false;
  // If the depth cannot be reset by rectangle it is cleared as a whole; old depth values would
  // reject the new drawing.
  if (!DX::ResetDepthRects(parts)) target_->ClearDepthStencil(1.0f, 0);
  const ComponentPtr self = GetSelf();
  drawingParts_ = true;
  for (const RECT& r : parts) {
    // Skips the empty part that stands for damage outside the texture; the call still succeeds, so
    // the picture is kept.
    if (r.right <= r.left || r.bottom <= r.top) continue;
    partDrawn_ = r;
    const D3D11_RECT scissor = r;
    context->RSSetScissorRects(1, &scissor);
    DX::SetFrameClip(true);
    // The content is given the full picture size for each part, so its layout stays the same and
    // the scissor does the cutting.
    if (owner && owner->IsDrawContent()) owner->RenderContent(*this, RectF(0, 0, width, height), false);
    DrawChildren(self, PointF(0, 0));
    // Has to happen before the next part changes the scissor, or queued text and icons would be
    // cut to the wrong rectangle.
    FlushShared();
    DX::SetFrameClip(false);
  }
  drawingParts_ = false;
  return true;
}

DX::RenderTexture* RenderBox::GetTarget() {
  MakePendingTexture();
  // Points into the box, which keeps ownership; null when there is no texture.
  return target_ ? &*target_ : nullptr;
}

void RenderBox::MakePendingTexture() {
  if (!texturePending_) return;
  // Cleared before the attempt, so a size that fails is not tried again at every Draw but waits
  // for the next resize.
  texturePending_ = false;
  const PointF size = GetSize();
  try {
    ResizeTexture(size.x, size.y);
  } catch (const std::exception& e) {
    // Asked for while drawing or by event dispatch: the program goes on
    // with the old texture rather than end.
    Core::DebugPrintF("VTR::GUC::RenderBox: the texture cannot be made again at the new size (%s); the old one stays\n",
                      e.what());
  }
}

ComponentPtr RenderBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<RenderBox>(*this, parent, offset);
}

PointF RenderBox::Draw(const ComponentPtr& target, const PointF&) {
  // Comes before the damage is read, because a new texture marks the whole picture as damaged.
  MakePendingTexture();
  const std::shared_ptr<DX::SpriteDrawManager> sprites = GetRenderBoxSpriteManager();
  if (!sprites || !target_) return PointF(0, 0);
  const RectF rect = GetRect();
  const float w = rect.z - rect.x, h = rect.w - rect.y;
  if (IsDirty()) {
    // Text and icons queued so far belong to the outer target and must go out before the box's
    // texture is bound.
    FlushShared();
    {
      DX::RenderTargetScope scope(DX::GetDeviceContext().Get(), 1);
      const ComponentPtr self = GetSelf();
      const std::shared_ptr<RenderOwner> owner = GetRenderOwner(*this);
      // The inner layer draws nothing itself: with no other child and none
      // inside it, the picture is the owner's content alone.
      const ComponentPtr first = GetFirstChild();
      const bool children = first != layer_ || (first && first->GetNext()) || (layer_ && layer_->GetFirstChild());
      const std::vector<RECT> parts = TakePictureDamage(owner.get(), w, h);
      // Full repaint when no parts are known or painting them failed.
      if (parts.empty() || !RenderParts(parts, owner.get(), w, h)) {
        if (owner && owner->IsDrawContent()) {
          target_->SetRenderTarget();
          // Not cleared here; the owner is told whether the texture still holds nothing but its
          // own earlier content.
          owner->RenderContent(*this, RectF(0, 0, w, h), pictureKept_);
        } else {
          BeginRender();
        }
        DrawChildren(self, PointF(0, 0));
        FlushShared();
      }
      // With children the texture also holds their pixels, so it cannot count as the owner's
      // earlier content next time.
      pictureKept_ = owner && owner->IsDrawContent() && !children;
    }
    pictureDamage_.clear();
    pictureWhole_ = false;
    ++g_renderCount;
    ClearDirty();
  }
  PointF corners[2] = {PointF(rect.x, rect.y), PointF(rect.z, rect.w)};
  ConvertPoints(GetRelative(kRelationOwner), target, corners, 2);
  const float alpha = *GetDragAlpha();
  // The texture is rounded up, so the source rectangle uses the box's real size and leaves out the
  // spare fraction of a pixel.
  DX::DrawSpriteRect(*sprites, target_->GetShaderResourceView(), corners[0], RectF(0, 0, w, h), 0.0f,
                     DX::Color4p(DX::ColorType(1, 1, 1, alpha)), PointF(0, 0), PointF(1, 1), 0.0f);
  DX::FlushSprites(*sprites, false);
  return PointF(0, 0);
}

EventResult RenderBox::OnResize(const ComponentPtr& source) {
  if (source.get() == this && GetClassLevel() >= ClassLevel3) {
    // Just a mark, so several resizes between two draws cost one new texture.
    texturePending_ = true;
    Redraw();
  }
  return kEventToOwner;
}

std::uint64_t RenderBox::GetRenderCount() { return g_renderCount; }

}  // namespace VTR::GUC
