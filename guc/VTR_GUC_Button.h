// Buttons: the clickable Label (push button, check box, radio button), a
// button drawn from textured layers, the round close cross of a window's
// caption and the arrow buttons of a scroll bar. A button never calls back:
// its click climbs to the owner as a mouse-up with the button as source.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/VTR_Core_Array.h"
#include "core/VTR_Core_ComPtr.h"
#include "guc/VTR_GUC_Label.h"
#include "platform/d3d11.h"

namespace VTR::GUC {

// Fixed at construction. Any other value draws its caption after the place
// of a mark without drawing one, and clicks like Push.
enum class ButtonKind : std::int32_t {
  Push = 0,
  Check = 1,
  Radio = 2,
  AutoCheck = 4,
  AutoRadio = 5,
};

// The look, checked flag and caption rotation of a button in one word:
// bits 0-7 the forced look (0 automatic, 1 Default, 2 Active, 3 Highlight,
// 4 Invalid), bit 8 checked, bit 9 a reserved flag set by default, bits
// 11-12 quarter turns of a push button's caption.
struct ButtonState {
  static constexpr std::uint32_t kDefault = 0x200;
  static constexpr std::uint32_t kCheckedBit = 0x100;

  ButtonState() = default;
  // Every field at its default, checked as given.
  explicit ButtonState(bool checked) : word(kDefault | (checked ? kCheckedBit : 0)) {}
  static ButtonState FromWord(std::uint32_t w) {
    ButtonState s;
    s.word = w;
    return s;
  }

  int GetLook() const { return static_cast<int>(word & 0xFF); }
  void SetLook(int look) { word = (word & ~0xFFu) | (static_cast<std::uint32_t>(look) & 0xFF); }
  bool IsChecked() const { return (word & kCheckedBit) != 0; }
  void SetChecked(bool on) { word = on ? (word | kCheckedBit) : (word & ~kCheckedBit); }
  int GetQuarterTurns() const { return static_cast<int>((word >> 11) & 3); }
  void SetQuarterTurns(int turns) { word = (word & ~(3u << 11)) | ((static_cast<std::uint32_t>(turns) & 3) << 11); }

  std::uint32_t word = kDefault;
};

// Where an UpDownButton's arrow points.
enum class ArrowDirection : std::int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };

class Button : public Label {
 public:
  // Caption aligned top-left (17), frame width 1. Background and frame are
  // drawn only for Push. A size component not above 0 is fitted (the extent
  // plus 2); a positive one stays.
  Button(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& caption,
         ButtonKind kind = ButtonKind::Push, const Core::String& hint = {});
  Button(const Button& source);
  ~Button() override;

  virtual ButtonKind GetKind() const;
  virtual ButtonState GetState() const;
  // Stores the word; no redraw.
  virtual void SetState(const ButtonState& state);

  ColorSetPtr GetDefaultColorBG() override;
  ColorSetPtr GetDefaultColorFrame() override;
  ColorSetPtr GetDefaultColorText() override;
  // A plain assignment: no comparison, no redraw.
  void SetText(const Core::String& text) override;
  // The caption as one line, widened by the mark for marked kinds, plus the
  // frame width.
  PointF GetExtent(bool includeHidden) override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawBackground(const RectF& rect) override;
  void DrawContent(const RectF& rect) override;
  // Kind 4 toggles, kind 5 checks this one and unchecks its sibling Buttons;
  // then a redraw. The click goes on to the owner (2).
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;

  // The check-mark square relative to the content's top-left: side 0.8 s
  // centred in s x s, s = max(16, the height of one blank).
  RectF GetCheckMarkRect() const;
  bool IsMarkedKind() const;

 protected:
  // The text row index for the look: the state row rule when automatic.
  int GetLookRowIndex() const;

 private:
  ButtonKind kind_ = ButtonKind::Push;
  ButtonState state_;
};

// A push button drawn from layers of textures, chosen by its look. No
// background, frame or caption of its own.
class ButtonImage : public Button {
 public:
  using TextureView = Core::ComPtr<ID3D11ShaderResourceView>;
  static constexpr std::uint8_t kAbsent = 255;

  // Indexes into the texture, rect and colour arrays, taken when the shape
  // was set (later additions or removals do not update them).
  struct Layer {
    std::uint8_t texture = kAbsent;
    std::uint8_t rect = kAbsent;
    std::uint8_t color = kAbsent;
  };
  // One layer of a shape by keys.
  struct LayerKeys {
    int textureKey = -1;
    int rectKey = -1;
    int colorKey = -1;
  };

  ButtonImage(const ComponentPtr& parent, const PointF& position, const PointF& size, const TextureView& image,
              const Core::String& hint = {});
  ButtonImage(const ButtonImage& source);
  ~ButtonImage() override;

  // Replaces the layers of shape key; returns the count.
  virtual int SetShape(int key, const std::vector<LayerKeys>& layers);
  virtual int SetShape(int key, const LayerKeys* layers, int count);
  virtual void SetShapeKeys(int normal, int highlight, int active, int invalid);
  // The Add operations append unless the key is present already (false).
  // The Remove operations take a position; one past the end is refused.
  // Get and Set change nothing for an absent key (false).
  virtual bool AddTexture(int key, const TextureView& texture);
  virtual bool RemoveTexture(int index);
  virtual bool GetTexture(int key, TextureView& out) const;
  virtual bool AddTextureRect(int key, const RectF& rect);
  virtual bool RemoveTextureRect(int index);
  virtual bool SetTextureRect(int key, const RectF& rect);
  virtual bool AddColor(int key, const DX::ColorType& color);
  virtual bool RemoveColor(int index);
  virtual bool SetColor(int key, const DX::ColorType& color);
  virtual void SetImageScale(const PointF& scale);
  virtual PointF GetImageScale() const;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawBackground(const RectF& rect) override;
  void DrawFrame(const RectF& rect) override;
  void DrawContent(const RectF& rect) override;
  // Redraws on its own click when a highlight shape exists; never changes
  // the state.
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;

  // The shape key the current look shows (forced looks 2 Highlight, 3
  // Active, 4 Invalid: the reverse of Button's 2 and 3).
  int GetShownShapeKey() const;
  std::size_t GetShapeLayerCount(int key) const;

 private:
  Core::Array::Dynamic<Core::KeyPair<int, TextureView>> textures_;
  Core::Array::Dynamic<Core::KeyPair<int, RectF>> rects_;
  Core::Array::Dynamic<Core::KeyPair<int, DX::ColorType>> colors_;
  std::map<int, std::vector<Layer>> shapes_;
  int shapeKeys_[4] = {-1, -1, -1, -1};
  PointF scale_{1.0f, 1.0f};
};

// The 16 x 16 round cross of a window's caption; not counted in its
// parent's extent. Red, green when hovered, yellow while pressed.
class CloseButton : public Button {
 public:
  CloseButton(const ComponentPtr& parent, const PointF& position);
  CloseButton(const CloseButton& source);
  ~CloseButton() override;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawBackground(const RectF& rect) override;
  void DrawFrame(const RectF& rect) override;
  void DrawContent(const RectF& rect) override;
};

// An arrow button at one end of a scroll bar (the bar places it). Blue when
// hovered, black otherwise; an unknown direction draws no arrow.
class UpDownButton : public Button {
 public:
  UpDownButton(const ComponentPtr& parent, ArrowDirection direction);
  UpDownButton(const UpDownButton& source);
  ~UpDownButton() override;

  ArrowDirection GetDirection() const { return direction_; }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawContent(const RectF& rect) override;

 private:
  ArrowDirection direction_ = ArrowDirection::Up;
};

}  // namespace VTR::GUC
