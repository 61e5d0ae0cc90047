/*
 * Keeps a vertical list of selectable rows inside a scrolled view. The rows are children of the
 * content layer, while entries_ holds them in list order with a selected flag each, and first_ and
 * last_ track the selected range. The mouse handler maps an event to its row and the key handler
 * steps from first_; both change the flags through the selection methods, which mirror each flag
 * in the row's frame switch so that the row paints itself highlighted. Layout stacks the rows and
 * sets the view and content sizes; after a removal, or an insert without relayout, the old
 * positions stay until it runs.
 */
#include "guc/VTR_GUC_ListBox.h"

#include <algorithm>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"
#include "win/VTR_WIN_Input.h"

namespace VTR::GUC {

namespace {

// Black, black, white and light grey shaded from the top-left corner down
// (grey 1.0, 0.9, 0.8, 0.9 in corner order): the list's frame and text.
DrawColorSet MakeListLineStyle() {
  const DX::Color4p shade(DX::ColorType(1.0f, 1.0f, 1.0f, 1.0f), DX::ColorType(0.9f, 0.9f, 0.9f, 1.0f),
                          DX::ColorType(0.8f, 0.8f, 0.8f, 1.0f), DX::ColorType(0.9f, 0.9f, 0.9f, 1.0f));
  return DrawColorSet::Assign(NamedRow::Black * shade, NamedRow::Black * shade, NamedRow::White * shade,
                              NamedRow::LightGray * shade);
}

}  // namespace

// --- ListLabel -------------------------------------------------------------------------

ListLabel::ListLabel(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& text,
                     int align)
    : Label(parent, position, size, text, align) {
  SetDrawFlags(true, false, true);
}

ListLabel::ListLabel(const ListLabel& source) : Label(source) {}
ListLabel::~ListLabel() = default;

ComponentPtr ListLabel::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ListLabel>(*this, parent, offset);
}

void ListLabel::DrawBackground(const RectF& rect) {
  const ColorSetPtr& bg = GetColorBGRef();
  if (!bg) return;
  // The frame switch stands for "selected" here, as the list sets it: a selected row uses Active
  // while the left button is down and Highlight otherwise. Disabled wins over both.
  int row = DrawColorSet::Default;
  if (!IsEnabled()) {
    row = DrawColorSet::Invalid;
  } else if (IsDrawFrame()) {
    row = WIN::Input::IsLeftButtonDown() ? DrawColorSet::Active : DrawColorSet::Highlight;
  }
  FillRectGradient(rect, (*bg)[row]);
}

EventResult ListLabel::OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) {
  if (source.get() == this) Redraw();
  return Label::OnMouseEnter(source, other);
}

EventResult ListLabel::OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) {
  if (source.get() == this) Redraw();
  return Label::OnMouseLeave(source, other);
}

// --- ListBox ---------------------------------------------------------------------------

ListBox::ListBox(const ComponentPtr& parent, const PointF& position, const PointF& size)
    : RenderOwner(parent, position, size, PointF(2, 2),
                  PointF(std::max(1.0f, size.x - 4.0f), std::max(1.0f, size.y - 4.0f))) {
  // The view passed to the base starts 2 pixels in from the edges: a 100 by 60 list gets 96 by 56.
  // The lower bound of 1 keeps a tiny list from asking for a zero or negative size.
  SetDrawFlags(true, true, true);
  SetClassLevel(ClassLevel4);
}

ListBox::ListBox(const ListBox& source) : RenderOwner(source) {
  for (const Entry& e : source.entries_) {
    // The source row is the key for finding its copy in this tree; a row without a copy is left
    // out. The copies start unselected, whatever the source's flags.
    ComponentPtr copy = FindByUserID(e.component);
    if (!copy) continue;
    copy->SetDrawFrame(false);
    entries_.push_back(Entry{std::move(copy), false});
  }
}

ListBox::~ListBox() = default;

ColorSetPtr ListBox::GetDefaultColorBG() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeButtonStyle(1.0f));
  return set;
}
ColorSetPtr ListBox::GetDefaultColorFrame() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(MakeListLineStyle());
  return set;
}
ColorSetPtr ListBox::GetDefaultColorText() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(MakeListLineStyle());
  return set;
}

ComponentPtr ListBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ListBox>(*this, parent, offset);
}

// --- rows ------------------------------------------------------------------------------

ComponentPtr ListBox::Insert(const ComponentPtr& component, std::size_t index, bool relayout) {
  const std::shared_ptr<Layer> content = GetContentTarget();
  if (!component || !content) return nullptr;
  // A component already in the list would otherwise stand in two entries.
  if (IndexOf(component) != npos) return component;
  if (index >= entries_.size()) {
    entries_.push_back(Entry{component, false});
    content->AddChild(component);
  } else {
    // With B at 1 the only selected row of A, B, C, an insert at 1 pushes it to 2 and both range
    // ends follow; an insert at 2 leaves them at 1.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), Entry{component, false});
    const ComponentPtr& following = entries_[index + 1].component;
    if (following && following->GetParent() == content) {
      // Keeps the child order in step with entries_. A following row that now has another parent
      // cannot serve as the anchor, so the new one is appended.
      following->InsertBefore(component);
    } else {
      content->AddChild(component);
    }
    // The entries behind moved up by one, and the range with them.
    if (first_ != npos && first_ >= index) ++first_;
    if (last_ != npos && last_ >= index) ++last_;
  }
  // Owned by the content too (Attach as child would move it to the end).
  component->Attach(content, kRelationOwner);
  component->SetDrawFrame(false);
  if (relayout) Layout();
  return component;
}

std::shared_ptr<ListLabel> ListBox::Add(const Core::String& text, std::size_t index, bool relayout) {
  const std::shared_ptr<Layer> content = GetContentTarget();
  if (!content) return nullptr;
  // The negative size makes the label fit itself to its text. It is not in entries_ yet, so Insert
  // does not take it for a duplicate.
  auto label = Core::Factory<ListLabel>::Create(content, PointF(0, 0), PointF(-1, -1), text, kAlignLeftMiddle);
  if (!label) return nullptr;
  Insert(label, index, relayout);
  return label;
}

ComponentPtr ListBox::GetCurrent() const { return first_ < entries_.size() ? entries_[first_].component : nullptr; }

std::vector<ComponentPtr> ListBox::GetSelectedItems() const {
  std::vector<ComponentPtr> out;
  GetSelectedItems(out);
  return out;
}

std::size_t ListBox::GetSelectedItems(std::vector<ComponentPtr>& out) const {
  out.clear();
  for (const Entry& e : entries_)
    if (e.selected) out.push_back(e.component);
  return out.size();
}

ComponentPtr ListBox::GetItem(std::size_t index) const {
  return index < entries_.size() ? entries_[index].component : nullptr;
}

std::size_t ListBox::GetCount() const { return entries_.size(); }

std::size_t ListBox::IndexOf(const ComponentPtr& component) const {
  if (!component) return npos;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].component == component) return i;
  return npos;
}

void ListBox::SetEntrySelected(Entry& entry, bool selected) {
  // Flag and frame switch change together here, since the row's painting reads only the switch.
  entry.selected = selected;
  if (entry.component) entry.component->SetDrawFrame(selected);
}

// --- selection -------------------------------------------------------------------------

bool ListBox::Select(const ComponentPtr& component) {
  const bool keepOthers = WIN::Input::IsControlDown();
  const ComponentPtr self = GetSelf();
  bool found = false;
  // By index: the owner's handler may change the list meanwhile.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.component) continue;
    if (e.component == component) {
      SetEntrySelected(e, true);
      first_ = last_ = i;
      found = true;
      // The reference e is not used after this call, as a handler that inserts or removes rows can
      // leave it dangling. SelectIndex and ToggleIndex do not send this message.
      BroadcastMessage(self, GucMessage::ListSelectionChanged, i, 0, kRelationOwner);
    } else if (!keepOthers) {
      SetEntrySelected(e, false);
    }
  }
  return found;
}

bool ListBox::SelectIndex(std::size_t index) {
  const bool inRange = index < entries_.size();
  // An index out of range clears the selection: no i equals it, so the loop below turns each row
  // off.
  first_ = last_ = inRange ? index : npos;
  for (std::size_t i = 0; i < entries_.size(); ++i) SetEntrySelected(entries_[i], i == index);
  if (inRange && entries_[index].component) {
    const ComponentPtr row = entries_[index].component;
    const RectF r = row->GetRect();
    PointF corners[2] = {PointF(r.x, r.y), PointF(r.z, r.w)};
    ConvertPoints(row->GetRelative(kRelationOwner), GetSelf(), corners, 2);
    const std::shared_ptr<RenderBox> view = GetContentContainer();
    const std::shared_ptr<ScrollBar> bar = GetVerticalScrollBar();
    if (view && bar) {
      const RectF v = view->GetRect();
      // The value moves by just the overhang: a row ending at 110 in a view ending at 98 adds 12,
      // one starting at -8 in a view starting at 2 takes off 10.
      if (corners[1].y > v.w) {
        bar->SetValue(bar->GetValue() + (corners[1].y - v.w), false);
      } else if (corners[0].y < v.y) {
        bar->SetValue(bar->GetValue() + (corners[0].y - v.y), false);
      }
    }
  }
  Redraw();
  return inRange;
}

// Expects the entry's flag to be changed already. With rows 1, 3 and 4 selected, deselecting 1
// walks first_ past 2 to 3, while deselecting 3 leaves both ends alone.
void ListBox::UpdateRange(std::size_t index, bool selected) {
  if (selected) {
    if (first_ == npos || index < first_) first_ = index;
    if (last_ == npos || last_ < index) last_ = index;
    return;
  }
  if (first_ == last_) {
    first_ = last_ = npos;
    return;
  }
  // The walks stay within [first, last], which the entries always hold.
  if (index == first_) {
    while (first_ < last_ && !entries_[first_].selected) ++first_;
  } else if (index == last_) {
    while (last_ > first_ && !entries_[last_].selected) --last_;
  }
}

bool ListBox::ToggleIndex(std::size_t index) {
  if (index >= entries_.size()) return false;
  Entry& e = entries_[index];
  // The flag comes first, because UpdateRange reads the flags to find the new end.
  SetEntrySelected(e, !e.selected);
  UpdateRange(index, e.selected);
  return true;
}

bool ListBox::ToggleItem(const ComponentPtr& component) { return ToggleIndex(IndexOf(component)); }

// --- removal ---------------------------------------------------------------------------

bool ListBox::RemoveAt(std::size_t index) {
  if (index >= entries_.size()) return false;
  // A copy of the pointer, as the erase destroys the entry and the row still has to be detached.
  const ComponentPtr row = entries_[index].component;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  if (row) row->DetachSubtree(false);
  // The entries behind moved down by one: the range is found again from the
  // flags, so it never names a removed or missing entry.
  first_ = last_ = npos;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].selected) continue;
    if (first_ == npos) first_ = i;
    last_ = i;
  }
  return true;
}

bool ListBox::Remove(const ComponentPtr& component) {
  if (!component) return false;
  return RemoveAt(IndexOf(component));
}

bool ListBox::RemoveSelected() {
  std::size_t i = 0;
  while (i < entries_.size()) {
    if (entries_[i].selected) {
      // i stays put because the next entry has moved into its place: with the first two of three
      // rows selected, both are removed at index 0.
      RemoveAt(i);
    } else {
      ++i;
    }
  }
  return true;
}

void ListBox::Clear() {
  if (entries_.empty()) return;
  if (const std::shared_ptr<Layer> content = GetContentTarget()) {
    // Runs over the content's children, not entries_, from the last sibling backwards. The
    // previous one is fetched before the detach, which may cut the link to it.
    for (ComponentPtr c = content->GetFirstChild() ? content->GetFirstChild()->GetLast() : nullptr; c;) {
      ComponentPtr prev = c->GetPrev();
      c->DetachSubtree(false);
      c = std::move(prev);
    }
  }
  first_ = last_ = npos;
  entries_.clear();
  Layout();
}

bool ListBox::SwapAt(std::size_t index, const ComponentPtr& other) {
  if (index >= entries_.size() || !entries_[index].component || !other) return false;
  return entries_[index].component->SwapWith(other);
}

bool ListBox::SwapItem(const ComponentPtr& component, const ComponentPtr& other) {
  return SwapAt(IndexOf(component), other);
}

// --- layout ----------------------------------------------------------------------------

float ListBox::ViewInset() const { return IsDrawFrame() ? GetFrameWidth() : 0.0f; }

void ListBox::Layout() {
  if (entries_.empty()) return;
  const float f = GetFrameWidth();
  const PointF size = GetSize();
  const float minWidth = size.x - 2 * f;
  float y = 0;
  float widest = 0;
  for (const Entry& e : entries_) {
    if (!e.component) continue;
    const PointF extent = e.component->GetExtent(true) + PointF(f, f);
    // With f 1 and a list 100 wide, minWidth is 98. A row measuring (43, 18) grows to the extent
    // (44, 19), so the first rect is (0, 0, 98, 19) and the next row starts at y 20, leaving a
    // one-pixel gap.
    e.component->SetRect(RectF(0, y, std::max(minWidth, extent.x + 2), y + extent.y), 15);
    y += extent.y + 1;
    widest = std::max(widest, extent.x);
  }
  const float i = ViewInset();
  SetViewAndContent(RectF(i, i, minWidth + i, size.y - 2 * f + i), RectF(0, 0, widest, y));
  Redraw();
}

// --- events ----------------------------------------------------------------------------

ComponentPtr ListBox::RowOf(const ComponentPtr& source) const {
  const std::shared_ptr<Layer> content = GetContentTarget();
  if (!content || !source) return nullptr;
  // Climbs until the parent is the content, so an event from something nested in a row still finds
  // the row. A source outside the content runs out of parents and gives null.
  ComponentPtr row = source;
  for (ComponentPtr parent = row->GetParent(); parent; parent = row->GetParent()) {
    if (parent == content) return row;
    row = std::move(parent);
  }
  return nullptr;
}

bool ListBox::IsStrictlyInside(const ComponentPtr& source) const {
  return source && source.get() != this && source->IsDescendantOf(GetSelf());
}

EventResult ListBox::OnMouseDown(const ComponentPtr& source, float x, float y, int& button) {
  if (source.get() == this) BringToFront(false);
  if (const ComponentPtr row = RowOf(source)) {
    // Ctrl is tested first, so Ctrl with Shift toggles; Shift alone leaves the selection as it is.
    if (WIN::Input::IsControlDown()) {
      ToggleItem(row);
    } else if (!WIN::Input::IsShiftDown()) {
      Select(row);
    }
  }
  Redraw();
  return kEventToOwner;
}

EventResult ListBox::OnMouseWheel(const ComponentPtr& source, int keys, int delta) {
  if (!IsStrictlyInside(source)) return RenderOwner::OnMouseWheel(source, keys, delta);
  if (const std::shared_ptr<ScrollBar> bar = GetVerticalScrollBar()) {
    // A positive delta lowers the value, which scrolls toward the first row.
    bar->SetValue(bar->GetValue() - static_cast<float>(delta), false);
  }
  Redraw();
  return kEventConsumed;
}

EventResult ListBox::OnKeyDown(const ComponentPtr& source, std::uint32_t key) {
  if (IsStrictlyInside(source)) {
    // Steps from the first row of the range and leaves one row selected: with 2 to 4 selected,
    // Down selects 3 alone. The tests on first_ prevent a step above row 0 or one from an empty
    // selection.
    if (key == VK_UP && first_ != 0 && first_ != npos) {
      SelectIndex(first_ - 1);
      Redraw();
    } else if (key == VK_DOWN && first_ != npos && first_ + 1 < entries_.size()) {
      SelectIndex(first_ + 1);
      Redraw();
    }
  }
  return RenderOwner::OnKeyDown(source, key);
}

EventResult ListBox::OnResize(const ComponentPtr& source) {
  // The class level is set in the constructor body, so a resize handled before that does no
  // layout.
  if (source.get() == this && GetClassLevel() >= ClassLevel4) {
    const float i = ViewInset();
    const PointF size = GetSize();
    // Layout returns at once for an empty list, so the view has to follow the new size here.
    SetView(RectF(i, i, size.x - i, size.y - i), GetContentSize());
    Layout();
    Redraw();
  }
  return RenderOwner::OnResize(source);
}

}  // namespace VTR::GUC
