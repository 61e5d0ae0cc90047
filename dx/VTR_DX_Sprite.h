// Sprite batching: textured quads queued in any order during a frame,
// grouped by texture and drawn with one indexed draw per texture through
// one process-wide pipeline; and the four-corner colour every drawing call
// takes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/VTR_Core_Array.h"
#include "core/VTR_Core_Color.h"
#include "core/VTR_Core_Point.h"
#include "core/VTR_Core_Tag.h"
#include "dx/VTR_DX_Buffer.h"
#include "platform/d3d11.h"

namespace VTR::DX {

// Corners top-left, top-right, bottom-left, bottom-right.
struct Color4p : Core::Point4<ColorType> {
  Color4p() = default;
  Color4p(const Color4p&) = default;
  Color4p& operator=(const Color4p&) = default;
  explicit Color4p(const ColorType& all) : Point4(all) {}
  explicit Color4p(float all) : Point4(all) {}
  Color4p(const ColorType& tl, const ColorType& tr, const ColorType& bl, const ColorType& br)
      : Point4(tl, tr, bl, br) {}

  // Corner k from packed value k (red in the low byte), each byte / 255.
  static Color4p FromRGBA8(const std::uint32_t packed[4]);
  // Each component × 255 truncated and clamped to 0..255 (NaN gives 0).
  void ToRGBA8(std::uint32_t packed[4]) const;
  // Any corner's alpha above 0.
  bool IsVisible() const { return x.w > 0 || y.w > 0 || z.w > 0 || w.w > 0; }

  // "Color4p" with four "Color" children r g b a, in corner order.
  Core::zzz::Tag ToTag() const;
  // Child k fills corner k; a child with fewer than four values leaves the
  // rest of its corner, missing children leave their corners, extra
  // children are ignored.
  void FromTag(const Core::zzz::Tag& tag);

  friend Color4p operator*(const Color4p& a, const Color4p& b) {
    return Color4p(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
  }
};

using RectF = Core::Point4<float>;  // left, top, right, bottom

class SpriteDrawManager {
 public:
  class Entity {
   public:
    struct Quad {
      SpriteVertex corner[4];  // top-left, top-right, bottom-left, bottom-right
    };
    static_assert(sizeof(Quad) == 160);

    // The quads of one texture; holds one reference on the view.
    class DrawTexSprList {
     public:
      DrawTexSprList() = default;
      // Reads the view's texture size; throws for a view that is not of a
      // 2D texture.
      explicit DrawTexSprList(ID3D11ShaderResourceView* view);
      DrawTexSprList(const DrawTexSprList& other);
      DrawTexSprList& operator=(const DrawTexSprList& other);
      ~DrawTexSprList();

      ID3D11ShaderResourceView* texture = nullptr;
      float width = 0, height = 0;
      std::vector<Quad> quads;
    };

    Entity();

    Core::Array::Dynamic<DrawTexSprList> lists;
    // The vertex buffer of the last flushed list. One frame flushes lists of
    // very different sizes (a page of glyphs, one render-box quad): each size
    // class (powers of two quads) keeps a buffer of its own, made once, so no
    // flush remakes a buffer and none uploads more than twice its quads.
    std::shared_ptr<Buffer::zzz_::DynamicEX_Bind<1>> vertices;
    std::vector<std::shared_ptr<Buffer::zzz_::DynamicEX_Bind<1>>> vertexClasses;
    // Only grows: a smaller list draws a prefix of the same indices.
    std::shared_ptr<Buffer::zzz_::DynamicEX_Bind<2>> indices;
  };

  SpriteDrawManager();

  // Queues one quad: the unit square through matrix (in pixels of the
  // current viewport), texels source of the view. A quad wholly outside
  // clip is dropped (exact for unrotated quads only).
  void Draw(ID3D11ShaderResourceView* view, const Core::Matrix3& matrix, const RectF& source, float depth,
            const Color4p& colors, const RectF* clip = nullptr);
  // Draws every list (in queue order, or reversed with its quads reversed
  // too) and empties them.
  void Flush(bool backToFront);

  const Entity& GetEntity() const { return *entity_; }

 private:
  std::shared_ptr<Entity> entity_;
};

// The sprite matrix: scale to the source size, rotate by angle about the
// pivot, scale, then move the top-left corner to (x, y).
Core::Matrix3 MakeSpriteMatrix(float x, float y, float sourceWidth, float sourceHeight, float pivotX, float pivotY,
                               float scaleX, float scaleY, float angle);

void DrawSprite(SpriteDrawManager& manager, ID3D11ShaderResourceView* view, float x, float y, float sourceLeft,
                float sourceTop, float sourceWidth, float sourceHeight, float depth, const Color4p& colors,
                float pivotX, float pivotY, float scaleX, float scaleY, float angle, const RectF* clip = nullptr);
void DrawSpriteRect(SpriteDrawManager& manager, ID3D11ShaderResourceView* view, const Core::Point2<float>& position,
                    const RectF& source, float depth, const Color4p& colors, const Core::Point2<float>& pivot,
                    const Core::Point2<float>& scale, float angle, const RectF* clip = nullptr);
void DrawSpriteMatrix(SpriteDrawManager& manager, ID3D11ShaderResourceView* view, const Core::Matrix3& matrix,
                      const RectF& source, float depth, const Color4p& colors, const RectF* clip = nullptr);
void FlushSprites(SpriteDrawManager& manager, bool backToFront);

// How often the process-wide sprite pipeline was built (0 or 1; tests).
int GetSpritePipelineBuildCount();

}  // namespace VTR::DX
