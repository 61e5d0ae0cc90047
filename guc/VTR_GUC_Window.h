// The movable, resizable window drawn inside a frame: a scrollable view with
// a caption bar that shows a title and a close button. Its frame tells which
// window is on top, held or about to be resized; it is dragged by its
// caption and border and resized by its edges.
#pragma once

#include <memory>

#include "core/VTR_Core_String.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_RenderOwner.h"

namespace VTR::GUC {

class CloseButton;

// Edge marks: the edges under the mouse, ready for resizing.
enum WindowEdge : int {
  kEdgeTop = 1,
  kEdgeBottom = 2,
  kEdgeLeft = 4,
  kEdgeRight = 8,
};

class Window : public RenderOwner {
 public:
  // A content box below the caption, a close button in the top-right corner,
  // then one layout. Throws when the content's texture cannot be made.
  Window(const ComponentPtr& parent, const PointF& position, const PointF& size);
  // Re-links the copied close button (with a fresh default user id).
  Window(const Window& source);
  ~Window() override;

  // One set shared by every window: light grey, light yellow at 0.65, light
  // blue, grey.
  ColorSetPtr GetDefaultColorBG() override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // Highlight while held, Active when on top of its siblings, else Default.
  void DrawBackground(const RectF& rect) override;
  // Whether the next draw fills the background with opaque colour (a held
  // window is see-through): nothing drawn before shows through it. The
  // frame, when drawn, is opaque in every colour it takes.
  bool HasOpaqueBackground() const;
  // Grey, orange while held, blue on top; with edge marks red on the marked
  // sides and black on the others. Then the caption.
  void DrawFrame(const RectF& rect) override;
  // Light grey; the view's drawing does not call it.
  void DrawContent(const RectF& rect) override;

  EventResult OnResize(const ComponentPtr& source) override;
  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseMove(const ComponentPtr& source, float x, float y) override;
  EventResult OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) override;

  // The caption bar: the colour at the top, darker towards the bottom.
  virtual void DrawWindowFrame(const RectF& rect, const DX::ColorType& color);
  // Nothing for an empty title.
  virtual void DrawTitle(const RectF& rect, const DX::ColorType& color, int alignment);
  // Hides the window; result 2.
  virtual EventResult OnCloseButton(const ComponentPtr& source);
  // The caption bar, faded while another window is held, and the title.
  virtual void DrawWindow(const RectF& captionRect);
  virtual void SetTitle(const Core::String& title);
  // True: the edges are never marked and the mouse never resizes.
  virtual void SetOptionFlag(bool fixedSize);
  virtual Core::String* TitleField();
  virtual Core::String GetTitle() const;
  virtual bool GetOptionFlag() const;

  // Below the caption, inside the frame, in the window's own space.
  RectF GetClientRect() const;
  RectF GetClientRect(const RectF& rect) const;
  // Places the content box at client (its current rect when null), the close
  // button in the top-right corner, then the view (with content when given).
  void Relayout(const RectF* client, const RectF* content);
  using RenderOwner::Relayout;

  int GetEdgeMarks() const { return edgeMarks_; }
  const std::shared_ptr<CloseButton>& GetCloseButton() const { return close_; }

  static constexpr int kMinimumSize = 20;

 private:
  // The background colour row: held, topmost or neither.
  int BackgroundRow() const;
  bool IsTopmost() const { return !GetNext(); }
  bool IsHeld() const;

  Core::String title_;
  int edgeMarks_ = 0;
  bool fixedSize_ = false;
  int titleAlign_ = 17;
  PointF press_{0, 0};
  std::shared_ptr<CloseButton> close_;
};

}  // namespace VTR::GUC
