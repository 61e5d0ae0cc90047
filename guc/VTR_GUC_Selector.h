// The drop-down selector: a box showing the current choice with a down
// arrow. A click, or resting the cursor on it for 500 ms, opens its list (a
// pop-up page over the selector, the current row level with it); a left
// click on a row makes it the choice, closes the list and tells the owner
// (SelectorChanged, wParam the index, the selector as source). A
// CaptionSelector pairs a caption with one and forwards its operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guc/VTR_GUC_ActiveForm.h"
#include "guc/VTR_GUC_Caption.h"

namespace VTR::GUC {

class ScrollBar;

// The list of a selector: the items and the choice live here.
class ActiveSelectorList : public ActiveForm {
 public:
  // Hidden; choice and hovered row 0, no items, no scroll bar.
  explicit ActiveSelectorList(const ComponentPtr& parent);
  ActiveSelectorList(const ActiveSelectorList& source);
  ~ActiveSelectorList() override;

  ColorSetPtr GetDefaultColorBG() override;
  ColorSetPtr GetDefaultColorFrame() override;
  ColorSetPtr GetDefaultColorText() override;

  // Appends and sizes the list: at least 80 and the selector wide, each
  // text + 21; past 20 rows a scroll bar and the height of 20 rows. A list
  // without a choice then chooses the first item.
  void AddItem(const Core::String& text);
  // Out of range: nothing. A choice past the end becomes -1. No resizing.
  void RemoveAt(int index);
  // No items, no choice, no scroll bar. No resizing.
  void Clear();
  // -1 keeps no choice; anything else out of range takes the last item.
  void SetSelected(int index);
  int GetSelected() const;
  int Count() const;
  Core::String SelectedText() const;
  // "" out of range.
  Core::String ItemText(int index) const;
  int GetHovered() const { return hovered_; }
  std::shared_ptr<ScrollBar> GetScrollBar() const { return scrollBar_.lock(); }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // The page's background with the hovered row lit.
  void DrawBackground(const RectF& rect) override;
  // The visible rows' texts, the chosen one marked.
  void DrawContent(const RectF& rect) override;
  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseMove(const ComponentPtr& source, float x, float y) override;
  EventResult OnResize(const ComponentPtr& source) override;
  // Shown: placed over the selector, fitted vertically into the client
  // area, FormOpened to the selector. Hidden: FormClosed.
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;

 private:
  // The first visible item (the scroll bar's value), 0 without a bar.
  int FirstVisible() const;
  int VisibleRows() const;

  int selected_ = 0;
  int hovered_ = 0;
  std::vector<Core::String> items_;
  std::weak_ptr<ScrollBar> scrollBar_;
};

class ActiveSelector : public ActiveManageComponent {
 public:
  // (width x 20), frame width 1; makes its list at once.
  ActiveSelector(const ComponentPtr& parent, const PointF& position, float width);
  // A list of its own with the source's items and choice.
  ActiveSelector(const ActiveSelector& source);
  ~ActiveSelector() override;

  // Background raised, frame style, flat text; shared with the list.
  static const ColorSetPtr& DefaultBackground();
  static const ColorSetPtr& DefaultFrame();
  static const ColorSetPtr& DefaultText();
  ColorSetPtr GetDefaultColorBG() override;
  ColorSetPtr GetDefaultColorFrame() override;
  ColorSetPtr GetDefaultColorText() override;

  // Without a list: nothing, 0, false or "".
  virtual void AddItem(const Core::String& text);
  virtual void RemoveAt(int index);
  virtual void Clear();
  virtual void SetSelected(int index);
  // The first item with exactly that text becomes the choice; false (and
  // the choice kept) when none has it.
  virtual bool SelectText(const Core::String& text);
  virtual int Count() const;
  virtual int GetSelected() const;
  virtual Core::String SelectedText() const;
  virtual Core::String ItemText(int index) const;

  std::shared_ptr<ActiveSelectorList> GetList() const;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // The chosen text and the down arrow.
  void DrawContent(const RectF& rect) override;
  // Any button on the selector opens the list at its computed width.
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  // Starts (enter) and stops (leave) the 500 ms hover opening.
  EventResult OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) override;
  // The hover opening: the list exactly as wide as the selector.
  EventResult OnTimer(int index) override;
  // SelectorChanged from the list is passed on with the selector as source.
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
};

// A caption and a selector. A caption width below 0 puts the selector below
// the caption; otherwise the selector starts at that x on the caption's
// line. The selector width must be positive.
class CaptionSelector : public CaptionItem<ActiveSelector> {
 public:
  // hint: the caption's hint text.
  CaptionSelector(const ComponentPtr& parent, const PointF& position, const Core::String& caption, float captionWidth,
                  float selectorWidth, const Core::String& hint = {});
  CaptionSelector(const CaptionSelector& source);
  ~CaptionSelector() override;

  std::shared_ptr<ActiveSelector> GetSelector() const { return GetItem(); }

  // The selector's operations; without a selector nothing, 0, false or "",
  // and GetSelected -1.
  virtual void AddItem(const Core::String& text);
  virtual void RemoveAt(int index);
  virtual void Clear();
  virtual void SetSelected(int index);
  virtual bool SelectText(const Core::String& text);
  virtual int Count() const;
  virtual int GetSelected() const;
  virtual Core::String SelectedText() const;
  virtual Core::String ItemText(int index) const;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // Arranged as every captioned control, then class level 4.
  bool OnCreate() override;
  // The selector reaches to the new width, then the captioned rule.
  EventResult OnResize(const ComponentPtr& source) override;
};

}  // namespace VTR::GUC
