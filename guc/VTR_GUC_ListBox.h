// The scrollable list: rows stacked one pixel apart in the scrolled content
// of a RenderOwner, each with a selected flag. A plain click selects one row
// and tells the owner (ListSelectionChanged); Ctrl-click toggles a row; Up
// and Down move a single selection; the wheel scrolls. Rows are usually
// ListLabels made from a text, but any component can be a row.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_RenderOwner.h"

namespace VTR::GUC {

// A list row made from a text: its background shows whether it is selected
// (the draw-frame flag, which the list sets for selected rows).
class ListLabel : public Label {
 public:
  // Background and content drawn, no frame (until selected).
  ListLabel(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& text,
            int align = kAlignLeftMiddle);
  ListLabel(const ListLabel& source);
  ~ListLabel() override;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // Invalid when disabled; a selected row Active while the left button is
  // held, else Highlight; an unselected row Default.
  void DrawBackground(const RectF& rect) override;
  EventResult OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) override;
};

class ListBox : public RenderOwner {
 public:
  // "No entry": larger than any count, so it compares as past the end.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  struct Entry {
    ComponentPtr component;
    bool selected = false;
  };

  // No rows, no selection; background, frame and content drawn; class
  // level 4.
  ListBox(const ComponentPtr& parent, const PointF& position, const PointF& size);
  // The copied rows become the entries, in the source's order, unselected.
  ListBox(const ListBox& source);
  ~ListBox() override;

  ColorSetPtr GetDefaultColorBG() override;
  ColorSetPtr GetDefaultColorFrame() override;
  ColorSetPtr GetDefaultColorText() override;

  // Makes component a row at index (npos, or an index past the end,
  // appends), as child and event owner of the content. Empty (and nothing
  // added) for an empty component.
  virtual ComponentPtr Insert(const ComponentPtr& component, std::size_t index = npos, bool relayout = true);
  // A ListLabel fitted to text (alignment 0x31), inserted as Insert does.
  virtual std::shared_ptr<ListLabel> Add(const Core::String& text, std::size_t index = npos, bool relayout = true);
  // The row of the first selected entry; empty when none.
  virtual ComponentPtr GetCurrent() const;
  virtual std::vector<ComponentPtr> GetSelectedItems() const;
  // Empties out first; the number of selected rows.
  virtual std::size_t GetSelectedItems(std::vector<ComponentPtr>& out) const;
  virtual ComponentPtr GetItem(std::size_t index) const;
  virtual std::size_t GetCount() const;
  // npos when the component is no row of this list.
  virtual std::size_t IndexOf(const ComponentPtr& component) const;
  // Selects the row and tells the owner (ListSelectionChanged, wParam the
  // index). Other rows are cleared unless Ctrl is held. No redraw.
  virtual bool Select(const ComponentPtr& component);
  // Selects only that row (an index out of range clears the selection and
  // gives false), scrolls it into view and redraws; tells nobody.
  virtual bool SelectIndex(std::size_t index);
  virtual bool ToggleItem(const ComponentPtr& component);
  virtual bool ToggleIndex(std::size_t index);
  // Removes every row and lays out.
  virtual void Clear();
  virtual bool Remove(const ComponentPtr& component);
  // Takes the row out of the list and the tree; no layout (call Layout).
  virtual bool RemoveAt(std::size_t index);
  virtual bool RemoveSelected();
  // The row exchanges its place in the tree with other; the entries stay.
  virtual bool SwapItem(const ComponentPtr& component, const ComponentPtr& other);
  virtual bool SwapAt(std::size_t index, const ComponentPtr& other);
  // Rows one pixel apart, each at least as wide as the view; the content
  // sized to them (scroll bars as needed).
  virtual void Layout();

  // The lowest and highest selected index (npos: none).
  std::size_t GetFirstSelected() const { return first_; }
  std::size_t GetLastSelected() const { return last_; }
  bool IsSelectedAt(std::size_t index) const { return index < entries_.size() && entries_[index].selected; }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseWheel(const ComponentPtr& source, int keys, int delta) override;
  EventResult OnKeyDown(const ComponentPtr& source, std::uint32_t key) override;
  EventResult OnResize(const ComponentPtr& source) override;

 protected:
  // Keeps first and last bounding the selection after the entry at index
  // became selected or unselected.
  void UpdateRange(std::size_t index, bool selected);

 private:
  void SetEntrySelected(Entry& entry, bool selected);
  // The view's inset: the frame width while the frame is drawn.
  float ViewInset() const;
  // The direct child of the content that source is, or lies in; empty when
  // source is not inside the content.
  ComponentPtr RowOf(const ComponentPtr& source) const;
  bool IsStrictlyInside(const ComponentPtr& source) const;

  std::size_t first_ = npos;
  std::size_t last_ = npos;
  std::vector<Entry> entries_;
};

}  // namespace VTR::GUC
