// The scrollable view: a render box shown through a view rectangle, with a
// horizontal and a vertical scroll bar that appear only when the content is
// larger than the view. Scrolled children go into the box's inner layer
// (GetContentTarget), which sits at minus the scroll values; a component made
// with the view itself as parent stays unscrolled, like the bars.
#pragma once

#include <memory>

#include "guc/VTR_GUC_Container.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_ScrollBar.h"

namespace VTR::GUC {

class Layer;

class RenderOwner : public Container {
 public:
  // The content box at contentPosition with contentSize, then the two bars
  // (laid out at once for a 1 x 1 content); frame drawn, class level 3.
  // Throws when the content's texture cannot be made.
  RenderOwner(const ComponentPtr& parent, const PointF& position, const PointF& size, const PointF& contentPosition,
              const PointF& contentSize);
  // Re-links the copied content box and bars (with fresh default user ids)
  // and copies view and content size.
  RenderOwner(const RenderOwner& source);
  // Releases the vertical bar, the horizontal bar, then the content box.
  ~RenderOwner() override;

  virtual std::shared_ptr<ScrollBar> GetHorizontalScrollBar() const;
  virtual std::shared_ptr<ScrollBar> GetVerticalScrollBar() const;
  virtual std::shared_ptr<RenderBox> GetContentContainer() const;
  // The parent of scrolled children; empty without content.
  virtual std::shared_ptr<Layer> GetContentTarget() const;
  // The content box's texture; null without content.
  virtual DX::RenderTexture* GetContentTargetField() const;
  // SetContentSize with the stored content size.
  virtual void Relayout();
  // The content at minus the scroll values, viewed through the own rect
  // inset by the frame width.
  virtual void SetContentSize(const PointF& size);
  virtual void SetContentRect(const RectF& content);
  virtual void SetView(const RectF& view, const PointF& contentSize);
  // Shows each bar that the content needs (a bar's room can make the other
  // one necessary), sets their ranges and pages, places the content box in
  // what is left of the view and its layer at minus the scroll values.
  virtual void SetViewAndContent(const RectF& view, const RectF& content);

  PointF GetContentSize() const { return contentSize_; }
  RectF GetView() const { return view_; }

  // Renders the content into the content box's texture, which is bound as
  // the target: by default the box clears it and DrawContent draws all of
  // it. kept: the texture still holds exactly what the previous call left
  // in it (same texture, nothing else drawn into it), so a view may bring
  // that picture up to date for less.
  virtual void RenderContent(RenderBox& box, const RectF& rect, bool kept);
  // Whether RenderContent may be called once per damaged part of the kept
  // picture, scissored to it, with the box clearing only those parts.
  virtual bool DrawsContentInParts() const { return true; }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // Background and frame, then the children (the content box marked dirty
  // while the view is); the view's own content is drawn by the box.
  PointF Draw(const ComponentPtr& target, const PointF& offset) override;
  EventResult OnResize(const ComponentPtr& source) override;
  // A changed value (a bar, or a value control inside) re-applies the
  // scroll; the message passes on.
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

  // The bars' thickness: 17 asked, widened to 18 by the bar itself.
  static constexpr float kBarThickness = 17.0f;

 private:
  void PlaceContentLayer();

  std::shared_ptr<RenderBox> content_;
  RectF view_;
  PointF contentSize_{1, 1};
  std::shared_ptr<ScrollBar> horizontal_;
  std::shared_ptr<ScrollBar> vertical_;
};

// The component itself when it is a scrollable view, else its nearest tree
// ancestor that is one; empty when none is.
std::shared_ptr<RenderOwner> GetRenderOwner(const Component& component);
inline std::shared_ptr<RenderOwner> GetRenderOwner(const ComponentPtr& component) {
  return component ? GetRenderOwner(*component) : nullptr;
}

}  // namespace VTR::GUC
