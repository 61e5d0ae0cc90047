// Captioned controls: a caption Label beside one control, kept aligned when
// made and when widened. Forms and editors build their fields from these.
//
// The control's position at construction says where it goes, read once when
// the factory has finished the object:
//   x >= 0 and y >= 0  caption at (0, 0), control at (x, 0)
//   x < 0              control below the caption, at (0, caption bottom + 2)
//   x >= 0 and y < 0   control at (0, 0), caption right of it
#pragma once

#include <cmath>
#include <memory>

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Point.h"
#include "core/VTR_Core_String.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_NumBox.h"
#include "guc/VTR_GUC_TextBox.h"

namespace VTR::GUC {

template <class T>
class CaptionItem : public Container {
 public:
  // Made at the use-default size; the caption fits its text at (0, 0).
  // Nothing of its own is drawn. The subclass makes the item.
  CaptionItem(const ComponentPtr& parent, const PointF& position, const Core::String& caption)
      : Container(parent, position, PointF(-1, -1)) {
    caption_ = Core::Factory<Label>::Create(GetSelf(), PointF(0, 0), PointF(-1, -1), caption, kAlignLeftMiddle);
    SetDrawFlags(false, false, false);
  }
  // The container part copies the children; caption and item are found
  // among the copies and get fresh default user ids.
  CaptionItem(const CaptionItem& source) : Container(source), arranged_(source.arranged_) {
    caption_ = FindCopiedChild<Label>(*this, source.caption_);
    item_ = CloneItem(source.item_);
    if (caption_) caption_->SetDefaultUserID();
    if (item_) item_->SetDefaultUserID();
  }
  ~CaptionItem() override = default;

  std::shared_ptr<Label> GetCaption() const { return caption_; }
  std::shared_ptr<T> GetItem() const { return item_; }

  // The caption takes the text and fits it (margin 2, 2); the item's own
  // size stays.
  virtual void SetCaption(const Core::String& text) {
    if (!caption_) return;
    caption_->SetText(text);
    caption_->FitToContent(PointF(2, 2), false);
  }

  // The copy of the source's item in this (copied) subtree: the first
  // component with its user id, as T; empty when there is none.
  std::shared_ptr<T> CloneItem(const ComponentPtr& sourceItem) const {
    return std::dynamic_pointer_cast<T>(FindByUserID(sourceItem));
  }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override {
    return CloneAs<CaptionItem<T>>(*this, parent, offset);
  }

  // Arranges caption and item by the item's position (once: a copy keeps
  // the arrangement it was copied with), then fits the children.
  bool OnCreate() override {
    if (!Container::OnCreate()) return false;
    if (!arranged_) Arrange();
    arranged_ = true;
    FitToContent(PointF(0, 0), false);
    return true;
  }

  // Widening moves only the right edge of the right-hand child.
  EventResult OnResize(const ComponentPtr& source) override {
    if (source.get() != this || GetClassLevel() < ClassLevel3) return kEventToOwner;
    const ComponentPtr right = RightHandChild();
    if (right) {
      RectF r = right->GetRect();
      r.z = GetSize().x;
      right->SetRect(r, 4);
    }
    return kEventToOwner;
  }

 protected:
  // The item when its left edge is at or right of the caption's, else the
  // caption.
  ComponentPtr RightHandChild() const {
    if (!item_) return caption_;
    if (!caption_) return item_;
    return item_->GetPosition().x >= caption_->GetPosition().x ? ComponentPtr(item_) : ComponentPtr(caption_);
  }

  void SetItem(const std::shared_ptr<T>& item) { item_ = item; }

  std::shared_ptr<Label> caption_;
  std::shared_ptr<T> item_;

 private:
  void Arrange() {
    if (!item_) return;
    const PointF p = item_->GetPosition();
    const float w = std::fabs(item_->GetSize().x);
    if (p.x < 0) {
      const float captionBottom = caption_ ? caption_->GetRect().w : 0.0f;
      item_->SetPosition(PointF(0, captionBottom + 2));
    } else if (p.y < 0) {
      item_->SetPosition(PointF(0, 0));
      if (caption_) caption_->SetPosition(PointF(w, 0));
    } else {
      item_->SetPosition(PointF(p.x, 0));
    }
  }

  bool arranged_ = false;
};

// A caption beside a number box. The box's value notifications reach the
// owner with this CaptionNumBox as source and its address in lParam.
class CaptionNumBox : public CaptionItem<NumBox> {
 public:
  struct Param {
    ComponentPtr parent;
    PointF position;
    Core::String caption;
    float captionWidth = 0;  // the caption column; negative: the box below
    float boxWidth = 0;      // negative: the caption right of the box
    double minimum = 0;
    double maximum = 0;
    double value = 0;
    int mode = 2;       // as NumBox: 1 decimal, 2 integer, 3 hexadecimal
    Core::String hint;  // the caption's hint text
  };

  explicit CaptionNumBox(const Param& param);
  CaptionNumBox(const ComponentPtr& parent, const PointF& position, const Core::String& caption, float captionWidth,
                float boxWidth, double minimum, double maximum, double value, int mode, const Core::String& hint = {});
  CaptionNumBox(const CaptionNumBox& source);
  ~CaptionNumBox() override;

  virtual std::shared_ptr<NumBox> GetNumBox() const;
  virtual void SetValue(double value, bool notify);
  // 0 without a box.
  virtual double GetValue() const;
  virtual void SetMin(double minimum);
  virtual void SetMax(double maximum);

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // Arranges, then class level 4 and a second fit.
  bool OnCreate() override;
  // Relays the box's value messages as its own; consumes every message.
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
};

// A caption beside a one-line text box. The box's messages climb with the
// box as source.
class CaptionTextBox : public CaptionItem<TextBox> {
 public:
  struct Param {
    ComponentPtr parent;
    PointF position;
    Core::String caption;
    float captionWidth = 0;  // negative: the box below the caption
    float boxWidth = 0;
    Core::String text;
  };

  explicit CaptionTextBox(const Param& param);
  CaptionTextBox(const ComponentPtr& parent, const PointF& position, const Core::String& caption,
                 const Core::String& text, float captionWidth, float boxWidth);
  CaptionTextBox(const CaptionTextBox& source);
  ~CaptionTextBox() override;

  virtual std::shared_ptr<TextBox> GetTextBox() const;
  // Empty without a box.
  virtual Core::String GetText() const;
  // The box's own text; only valid while the box lives (throws without one).
  virtual Core::String& GetTextRef();
  virtual void SetText(const Core::String& text);

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  bool OnCreate() override;
};

// A caption beside a framed message Label of height 21. A message width
// not above 0 fits the message to its text.
class CaptionMessage : public CaptionItem<Label> {
 public:
  CaptionMessage(const ComponentPtr& parent, const PointF& position, const Core::String& caption,
                 const Core::String& message, float captionWidth, float messageWidth);
  CaptionMessage(const CaptionMessage& source);
  ~CaptionMessage() override;

  std::shared_ptr<Label> GetMessage() const { return GetItem(); }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // The rule of every captioned control, then the message's right edge to
  // the new width.
  EventResult OnResize(const ComponentPtr& source) override;
};

}  // namespace VTR::GUC
