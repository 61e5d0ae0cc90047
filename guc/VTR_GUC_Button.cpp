/*
 * Draws the clickable controls and keeps their state. The constructor fits a missing size to the
 * caption, mouse-up changes the state of the automatic kinds, and drawing turns look, hover and
 * press into a colour row or, for picture buttons, into a shape. A shape is a stack of layers that
 * refer to textures, rects and colours by position, so those have to be added before SetShape
 * looks them up. The close and arrow buttons build on the push kind and put icons in place of the
 * caption.
 */
#include "guc/VTR_GUC_Button.h"

#include <algorithm>
#include <cmath>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Sprite.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_State.h"
#include "win/VTR_WIN_Input.h"

namespace VTR::GUC {

namespace {

constexpr int kAlignButtonLabel = 0x11;  // what the Label part keeps
constexpr std::uint32_t kAlignMarkCaption = 0x31;

bool IsHovered(const Component* c) { return GetHoveredComponent().get() == c; }

ColorRow RowOf(std::uint32_t rrggbbaa) { return ColorRow(DX::ColorType(rrggbbaa)); }

}  // namespace

// --- Button --------------------------------------------------------------------------

Button::Button(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& caption,
               ButtonKind kind, const Core::String& hint)
    : Label(parent, position, size, caption, kAlignButtonLabel, hint), kind_(kind) {
  // Set before the fit below, because GetExtent adds the frame width to what it measures.
  SetFrameWidthRaw(1.0f);
  const bool push = kind == ButtonKind::Push;
  SetDrawFlags(push, push, true);
  SetClassLevel(ClassLevel4);
  // Each side that is zero or negative is fitted on its own: size (80, -1) keeps the width 80.
  // Button's own GetExtent runs here even while a derived class is being built, so an override
  // there has no effect on this fit.
  if (size.x <= 0 || size.y <= 0) {
    const PointF fitted = GetExtent(false) + PointF(2, 2);
    SetSize(PointF(size.x > 0 ? size.x : fitted.x, size.y > 0 ? size.y : fitted.y));
  }
}

Button::Button(const Button& source) : Label(source), kind_(source.kind_), state_(source.state_) {}
Button::~Button() = default;

ButtonKind Button::GetKind() const { return kind_; }
ButtonState Button::GetState() const { return state_; }
void Button::SetState(const ButtonState& state) { state_ = state; }

ColorSetPtr Button::GetDefaultColorBG() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeRaisedStyle(1.0f));
  return set;
}
ColorSetPtr Button::GetDefaultColorFrame() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeFrameStyle(1.0f));
  return set;
}
ColorSetPtr Button::GetDefaultColorText() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeTextStyle(1.0f));
  return set;
}

// Changes the text only: no new fit and no redraw happen here, so a caller that wants the change
// shown calls Redraw, as ActiveFormManager does.
void Button::SetText(const Core::String& text) { GetTextRef() = text; }

bool Button::IsMarkedKind() const {
  switch (kind_) {
    case ButtonKind::Check:
    case ButtonKind::Radio:
    case ButtonKind::AutoCheck:
    case ButtonKind::AutoRadio:
      return true;
    default:
      return false;
  }
}

RectF Button::GetCheckMarkRect() const {
  float s = 16.0f;
  // The mark's square leaves a tenth of s free on each side. Without a font, or with a low one, s
  // is 16 and the square runs from 1.6 to 14.4; a line height of 20 gives 2 to 18.
  if (const auto font = GetFont()) s = std::max(s, static_cast<float>(font->MeasureLine(L" ", 0, nullptr).second));
  return RectF(0.1f * s, 0.1f * s, 0.9f * s, 0.9f * s);
}

PointF Button::GetExtent(bool) {
  float w = 0, h = 0;
  const auto font = GetFont();
  if (font) {
    const Core::String& caption = const_cast<Button*>(this)->GetTextRef();
    const auto line = font->MeasureLine(caption.Length() > 0 ? caption.Data() : L"", 0, nullptr);
    w = line.first;
    h = line.second;
  }
  // Room for the mark is its right edge cut to whole units, plus 2. At the smallest mark that is
  // 14 + 2 = 16, so a caption 40 wide with a frame width of 1 comes to 57.
  if (IsMarkedKind()) w += std::trunc(GetCheckMarkRect().z) + 2;
  const float fw = GetFrameWidth();
  return PointF(w + fw, h + fw);
}

ComponentPtr Button::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<Button>(*this, parent, offset);
}

void Button::DrawBackground(const RectF& rect) { Component::DrawBackground(rect); }

// Look 0 follows the live state of the component; any other look fixes the row whatever the mouse
// does.
int Button::GetLookRowIndex() const {
  switch (state_.GetLook()) {
    case 0:
      return GetStateRowIndex();
    case 2:
      return DrawColorSet::Active;
    case 3:
      return DrawColorSet::Highlight;
    case 4:
      return DrawColorSet::Invalid;
    default:
      return DrawColorSet::Default;
  }
}

void Button::DrawContent(const RectF& rect) {
  const ColorSetPtr& textSet = GetColorTextRef();
  if (!textSet) return;
  const ColorRow& row = (*textSet)[GetLookRowIndex()];
  const auto font = GetFont();
  const Core::String& caption = GetTextRef();
  const wchar_t* text = caption.Length() > 0 ? caption.Data() : L"";
  float w = 0, h = 0;
  if (font) {
    const auto line = font->MeasureLine(text, 0, nullptr);
    w = line.first;
    h = line.second;
  }

  if (kind_ == ButtonKind::Push) {
    // One quarter turn is half of pi. The text turns about its own measured middle, which is why w
    // and h are taken beforehand.
    const float rotation = 3.141592f * static_cast<float>(state_.GetQuarterTurns()) * 0.5f;
    DrawText(rect, text, row, rotation, PointF(w / 2, h / 2), kAlignCentre, font);
    return;
  }

  const float height = rect.w - rect.y;
  const RectF m0 = GetCheckMarkRect();
  const RectF m(m0.x + rect.x, m0.y + rect.y, m0.z + rect.x, m0.w + rect.y);
  const bool checked = GetState().IsChecked();
  if (kind_ == ButtonKind::Check || kind_ == ButtonKind::AutoCheck) {
    DrawText(RectF(rect.x, rect.y, rect.x + height, rect.w), L"\u25A1", row, 0, PointF(0, 0), kAlignCentre, font);
    if (checked) {
      const float scale = (m.w - m.y) / 48.0f;
      DrawIcon(PointF(rect.x, rect.y), 3, row, PointF(scale, scale), 0);
    }
  } else if (kind_ == ButtonKind::Radio || kind_ == ButtonKind::AutoRadio) {
    const PointF centre((m.x + m.z) / 2, (m.y + m.w) / 2);
    const DX::ColorType c0 = row.x;
    // The radii follow the row height, while the centre comes from the mark's square: a height of
    // 20 gives a ring of 6.4 and, when checked, a dot of 3.2 with an inner circle of 3.04.
    DrawCircle(centre, 0.32f * height, c0, false);
    if (checked) {
      DrawCircle(centre, 0.16f * height, c0, false);
      DrawCircle(centre, 0.152f * height, c0, true);
    }
  }
  DrawText(RectF(rect.x + std::trunc(m.z - m.x) + 5, rect.y, rect.z, rect.w), text, row, 0, PointF(0, 0),
           kAlignMarkCaption, font);
}

EventResult Button::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  Label::OnMouseUp(source, x, y, button);
  if (source.get() != this) return kEventToOwner;
  // Only the two automatic kinds change state on a click. Check and Radio leave it as it is, so
  // their state changes only when other code calls SetState.
  if (kind_ == ButtonKind::AutoCheck) {
    ButtonState s = GetState();
    s.SetChecked(!s.IsChecked());
    SetState(s);
  } else if (kind_ == ButtonKind::AutoRadio) {
    // A snapshot: a sibling's SetState may not touch the list, but stay safe.
    std::vector<ComponentPtr> siblings;
    if (const ComponentPtr parent = GetParent()) {
      for (ComponentPtr c = parent->GetFirstChild(); c; c = c->GetNext()) siblings.push_back(c);
    }
    // The group is made of the children of one parent, so independent radio groups need separate
    // parents. This button is left out and set after the loop, so it ends up checked even without
    // a parent or siblings.
    for (const ComponentPtr& c : siblings) {
      if (c.get() == this) continue;
      if (auto* b = dynamic_cast<Button*>(c.get())) b->SetState(ButtonState(false));
    }
    SetState(ButtonState(true));
  }
  Redraw();
  return kEventToOwner;
}

// --- ButtonImage ---------------------------------------------------------------------

ButtonImage::ButtonImage(const ComponentPtr& parent, const PointF& position, const PointF& size,
                         const TextureView& image, const Core::String& hint)
    : Button(parent, position, size, Core::String(), ButtonKind::Push, hint) {
  SetClassLevel(ClassLevel5);
  // Gives the picture key 0 but makes no rect and no shape. Nothing is drawn until AddTextureRect,
  // SetShape and SetShapeKeys have supplied them.
  AddTexture(0, image);
}

ButtonImage::ButtonImage(const ButtonImage& source)
    : Button(source),
      textures_(source.textures_),
      rects_(source.rects_),
      colors_(source.colors_),
      shapes_(source.shapes_),
      scale_(source.scale_) {
  std::copy(std::begin(source.shapeKeys_), std::end(source.shapeKeys_), std::begin(shapeKeys_));
}

ButtonImage::~ButtonImage() = default;

namespace {

// Turns a key into the position a layer stores in one byte. A key that is not found, or a position
// that reaches kAbsent, becomes kAbsent, so no position is ever cut to a wrong smaller one.
template <class Array>
std::uint8_t IndexByte(const Array& array, int key) {
  const std::int64_t i = array.IndexOfKey(key);
  return (i < 0 || i >= ButtonImage::kAbsent) ? ButtonImage::kAbsent : static_cast<std::uint8_t>(i);
}

template <class Array, class V>
bool AddKeyed(Array& array, int key, const V& value) {
  if (array.IndexOfKey(key) >= 0) return false;
  // The element type is taken from At(0) inside decltype, which is not evaluated, so this works on
  // an empty array too.
  array.Add(typename std::remove_reference_t<decltype(*array.At(0))>(key, value));
  return true;
}

// Positions at or past the count are refused, touching nothing.
template <class Array>
bool RemoveAtPosition(Array& array, int index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= array.Count()) return false;
  return array.RemoveAt(static_cast<std::uint64_t>(index));
}

// Replaces the value in place. The position stays the same, so shapes that refer to it show the
// new value without another SetShape.
template <class Array, class V>
bool SetKeyed(Array& array, int key, const V& value) {
  auto* slot = array.Find(key);
  if (slot == nullptr) return false;
  *slot = value;
  return true;
}

}  // namespace

int ButtonImage::SetShape(int key, const std::vector<LayerKeys>& layers) {
  return SetShape(key, layers.data(), static_cast<int>(layers.size()));
}

int ButtonImage::SetShape(int key, const LayerKeys* layers, int count) {
  std::vector<Layer>& shape = shapes_[key];
  // An earlier shape under this key is replaced as a whole. Null layers or a count of 0 or less
  // leave it empty, yet count is still returned as given. A layer whose key is unknown is stored
  // all the same, with kAbsent in that field.
  shape.clear();
  for (int i = 0; i < count && layers != nullptr; ++i) {
    Layer layer;
    layer.texture = IndexByte(textures_, layers[i].textureKey);
    layer.rect = IndexByte(rects_, layers[i].rectKey);
    layer.color = IndexByte(colors_, layers[i].colorKey);
    shape.push_back(layer);
  }
  return count;
}

void ButtonImage::SetShapeKeys(int normal, int highlight, int active, int invalid) {
  shapeKeys_[0] = normal;
  shapeKeys_[1] = highlight;
  shapeKeys_[2] = active;
  shapeKeys_[3] = invalid;
}

bool ButtonImage::AddTexture(int key, const TextureView& texture) { return AddKeyed(textures_, key, texture); }
// Takes a position, not the key that AddTexture was given. Shapes keep the positions they took
// earlier, so SetShape has to run again for them to follow the changed array.
bool ButtonImage::RemoveTexture(int index) { return RemoveAtPosition(textures_, index); }
bool ButtonImage::GetTexture(int key, TextureView& out) const {
  const TextureView* found = textures_.Find(key);
  if (found == nullptr) return false;
  out = *found;
  return true;
}
bool ButtonImage::AddTextureRect(int key, const RectF& rect) { return AddKeyed(rects_, key, rect); }
bool ButtonImage::RemoveTextureRect(int index) { return RemoveAtPosition(rects_, index); }
bool ButtonImage::SetTextureRect(int key, const RectF& rect) { return SetKeyed(rects_, key, rect); }
bool ButtonImage::AddColor(int key, const DX::ColorType& color) { return AddKeyed(colors_, key, color); }
bool ButtonImage::RemoveColor(int index) { return RemoveAtPosition(colors_, index); }
bool ButtonImage::SetColor(int key, const DX::ColorType& color) { return SetKeyed(colors_, key, color); }
void ButtonImage::SetImageScale(const PointF& scale) { scale_ = scale; }
PointF ButtonImage::GetImageScale() const { return scale_; }

ComponentPtr ButtonImage::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ButtonImage>(*this, parent, offset);
}

void ButtonImage::DrawBackground(const RectF&) {}
void ButtonImage::DrawFrame(const RectF&) {}

int ButtonImage::GetShownShapeKey() const {
  switch (GetState().GetLook()) {
    case 0:
      // Disabled comes first, so hover and press do not show on a disabled button. The press is
      // read from the mouse itself: a left button pressed elsewhere and held while the cursor
      // moves here also gives the active shape.
      if (!IsEnabled()) return shapeKeys_[3];
      if (!IsHovered(this)) return shapeKeys_[0];
      return WIN::Input::IsLeftButtonDown() ? shapeKeys_[2] : shapeKeys_[1];
    case 2:
      return shapeKeys_[1];
    case 3:
      return shapeKeys_[2];
    case 4:
      return shapeKeys_[3];
    default:
      return shapeKeys_[0];
  }
}

std::size_t ButtonImage::GetShapeLayerCount(int key) const {
  const auto it = shapes_.find(key);
  return it == shapes_.end() ? 0 : it->second.size();
}

void ButtonImage::DrawContent(const RectF& rect) {
  PaintResources& res = GetPaintResources();
  if (res.device == nullptr) return;
  const auto it = shapes_.find(GetShownShapeKey());
  if (it == shapes_.end()) return;
  const float f = GetFrameWidth();
  const float width = rect.z - rect.x;
  const float height = rect.w - rect.y;
  for (const Layer& layer : it->second) {
    // Indexes taken earlier may have outlived a removal: never read past the
    // arrays.
    if (layer.texture >= textures_.Count() || layer.rect >= rects_.Count()) continue;
    // Without a colour of its own a layer is tinted white, which leaves the texture's colours as
    // they are.
    DX::ColorType color(1.0f, 1.0f, 1.0f, 1.0f);
    if (layer.color < colors_.Count()) color = *colors_.ValueAt(static_cast<int>(layer.color));
    color.w = std::clamp(color.w * res.dragAlpha, 0.0f, 1.0f);
    const RectF& source = *rects_.ValueAt(static_cast<int>(layer.rect));
    const float rw = source.z - source.x;
    const float rh = source.w - source.y;
    // Centres the scaled picture: width 40, a rect 24 wide and scale 1 give an offset of 8, plus
    // f. For a mirrored rect rw is -24 and the offset becomes 32, the right edge of the same area,
    // from which the quad reaches back to 8.
    const PointF position(rect.x + f + (width - rw * scale_.x) / 2, rect.y + f + (height - rh * scale_.y) / 2);
    const TextureView& texture = *textures_.ValueAt(static_cast<int>(layer.texture));
    // A rect given right to left (or bottom to top) mirrors the picture: the
    // sprite batch samples the rect as ordered and spans the quad by the
    // signed size, which would flip twice. Sample it ordered and let the sign
    // fall on the scale, so the quad reaches back from the position alone.
    const RectF ordered(std::min(source.x, source.z), std::min(source.y, source.w), std::max(source.x, source.z),
                        std::max(source.y, source.w));
    const PointF scale(rw < 0 ? -scale_.x : scale_.x, rh < 0 ? -scale_.y : scale_.y);
    DX::DrawSpriteRect(res.sprites, texture.Get(), position, ordered, 0.0f, DX::Color4p(color), PointF(0, 0), scale,
                       0.0f);
  }
  DX::FlushSprites(res.sprites, false);
}

EventResult ButtonImage::OnMouseUp(const ComponentPtr& source, float, float, int&) {
  // Button's handler is not called, so no state changes here. A redraw is needed only when the
  // look follows the mouse and a highlight shape has been set.
  if (source.get() == this && GetState().GetLook() == 0 && shapeKeys_[1] >= 0) Redraw();
  return kEventToOwner;
}

// --- CloseButton ---------------------------------------------------------------------

CloseButton::CloseButton(const ComponentPtr& parent, const PointF& position)
    : Button(parent, position, PointF(16, 16), Core::String(), ButtonKind::Push) {
  SetExcludeFromExtent(true);
}

CloseButton::CloseButton(const CloseButton& source) : Button(source) {}
CloseButton::~CloseButton() = default;

ComponentPtr CloseButton::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<CloseButton>(*this, parent, offset);
}

void CloseButton::DrawBackground(const RectF&) {}
void CloseButton::DrawFrame(const RectF&) {}

void CloseButton::DrawContent(const RectF& rect) {
  std::uint32_t disc = 0xFF0000FFu;
  // The mouse button matters only while the cursor is over this component; held down elsewhere, it
  // leaves the disc in its resting colour.
  if (IsHovered(this)) disc = WIN::Input::IsLeftButtonDown() ? 0xFFFF00FFu : 0x008000FFu;
  const PointF at(rect.x, rect.y);
  DrawIcon(at, 0, RowOf(disc), PointF(0.25f, 0.25f), 0);
  DrawIcon(at, 2, RowOf(0x000000FFu), PointF(0.25f, 0.25f), 0);
}

// --- UpDownButton --------------------------------------------------------------------

UpDownButton::UpDownButton(const ComponentPtr& parent, ArrowDirection direction)
    : Button(parent, PointF(0, 0), PointF(-1, -1), Core::String(), ButtonKind::Push), direction_(direction) {}

UpDownButton::UpDownButton(const UpDownButton& source) : Button(source), direction_(source.direction_) {}
UpDownButton::~UpDownButton() = default;

ComponentPtr UpDownButton::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<UpDownButton>(*this, parent, offset);
}

void UpDownButton::DrawContent(const RectF& rect) {
  static constexpr int kTurns[4] = {3, 1, 0, 2};  // left, right, up, down
  const int d = static_cast<int>(direction_);
  // A direction outside the four draws nothing, since it would read past the table.
  if (d < 0 || d > 3) return;
  const ColorRow row = RowOf(IsHovered(this) ? 0x0000FFFFu : 0x000000FFu);
  // Taking 13 off the sum of the edges before halving centres an icon of that size: edges at 10
  // and 31 put it at 14.
  DrawIcon(PointF((rect.x + rect.z - 13) / 2, (rect.y + rect.w - 13) / 2), 4, row, PointF(0.25f, 0.25f), kTurns[d]);
}

}  // namespace VTR::GUC
