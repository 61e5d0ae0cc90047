// Static text (Label), the base of every text-bearing control, and a
// container drawn as a titled frame (Group).
#pragma once

#include <memory>

#include "core/VTR_Core_String.h"
#include "guc/VTR_GUC_Container.h"

namespace VTR::DX {
class FontDrawManager;
}

namespace VTR::GUC {

// Alignment flags of the font manager: low nibble 2 right, 3 centred, else
// left; high nibble 0x20 bottom, 0x30 centred, else top.
inline constexpr int kAlignLeftMiddle = 0x31;  // labels, text boxes, list rows
inline constexpr int kAlignCentre = 0x33;      // button captions
inline constexpr int kAlignLeftTop = 0x11;

class Label : public Container {
 public:
  // A size component not above 0 fits the label to its text (margin 2, 2).
  // The font is the shared one; background and frame off, content on.
  Label(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& text,
        int align = kAlignLeftMiddle, const Core::String& hint = {});
  Label(const Label& source);
  ~Label() override;

  // Copies and redraws only when the text changes.
  virtual void SetText(const Core::String& text);
  virtual void SetFont(const std::shared_ptr<DX::FontDrawManager>& font);
  virtual Core::String& GetTextRef();
  virtual Core::String GetText() const;
  virtual std::shared_ptr<DX::FontDrawManager> GetFont() const;
  virtual void SetAlign(int align);
  int GetAlign() const { return align_; }

  // The measured text (widest line, summed line heights) + (2, 1) + the
  // frame width on both axes.
  PointF GetExtent(bool includeHidden) override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawContent(const RectF& rect) override;

 private:
  Core::String text_;
  int align_ = kAlignLeftMiddle;
  std::shared_ptr<DX::FontDrawManager> font_;
};

class Group : public Container {
 public:
  // Frame drawn (the titled line), background and content not.
  Group(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& title);
  Group(const Group& source);
  ~Group() override;

  // No redraw: the owner redraws when it wants the title shown.
  virtual void SetTitle(const Core::String& title);
  const Core::String& GetTitle() const { return title_; }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // The title at (left + 8, top + 3), then a one-pixel black line strip
  // around the rect leaving a gap for the title.
  void DrawFrame(const RectF& rect) override;

 private:
  Core::String title_;
};

}  // namespace VTR::GUC
