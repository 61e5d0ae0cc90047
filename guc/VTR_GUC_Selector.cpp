/*
 * Implements a drop-down choice: a closed field showing the chosen text, a pop-up list that opens
 * over it, and a variant with a caption. The list holds the texts, the chosen index and the
 * hovered index; the field and the captioned variant keep no copy and pass calls down to it. A
 * click, or resting the mouse on the field, makes the list visible, and its visibility handler
 * then places it. Releasing the left button over the list stores the hovered row, sends
 * SelectorChanged and hides the list. The field answers that message by storing the index and
 * broadcasting the choice to its owners.
 */
#include "guc/VTR_GUC_Selector.h"

#include <algorithm>
#include <cstdint>

#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Font.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_State.h"
#include "win/VTR_WIN_Input.h"

namespace VTR::GUC {

namespace {
// The list is at least this wide; a wider owner or a longer text widens it further.
constexpr float kMinListWidth = 80.0f;
// Serves both as the scroll bar's page size and as the upper limit of rows drawn once there is a
// bar.
constexpr int kRowsShown = 20;
constexpr std::uint32_t kHoverOpenMs = 500;
constexpr std::uint32_t kListTickMs = 100;
// Text inset from the row's left and right.
constexpr float kTextInset = 15.0f;
constexpr float kArrowScale = 0.25f;  // the strip's 64-pixel cell drawn at 16
constexpr int kArrowCell = 4;

const ColorRow& BlackRow() {
  static const ColorRow row(DX::ColorType(0.0f, 0.0f, 0.0f, 1.0f));
  return row;
}
}  // namespace

// --- ActiveSelectorList ----------------------------------------------------------------

ActiveSelectorList::ActiveSelectorList(const ComponentPtr& parent) : ActiveForm(parent, PlaceRightTop) {
  SetDrawFlags(true, true, true);
  SetClassLevel(ClassLevel4);
}

// The copied bar must be the one among this list's own children; keeping the source's pointer
// would make the copy scroll with the original. If no copied bar is found, scrollBar_ stays empty
// and the list counts as unscrolled.
ActiveSelectorList::ActiveSelectorList(const ActiveSelectorList& source)
    : ActiveForm(source), selected_(source.selected_), hovered_(source.hovered_), items_(source.items_) {
  if (const auto bar = FindCopiedChild<ScrollBar>(*this, source.scrollBar_.lock())) {
    bar->SetDefaultUserID();
    scrollBar_ = bar;
  }
}

ActiveSelectorList::~ActiveSelectorList() = default;

// These are the same shared objects that the closed selector uses, so a change made inside one of
// these sets shows in both.
ColorSetPtr ActiveSelectorList::GetDefaultColorBG() { return ActiveSelector::DefaultBackground(); }
ColorSetPtr ActiveSelectorList::GetDefaultColorFrame() { return ActiveSelector::DefaultFrame(); }
ColorSetPtr ActiveSelectorList::GetDefaultColorText() { return ActiveSelector::DefaultText(); }

ComponentPtr ActiveSelectorList::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ActiveSelectorList>(*this, parent, offset);
}

// Appends the text and works out the size of the whole list again, measuring each text, so filling
// a list costs quadratic time. The size depends on the owner's width, the font, the frame and the
// padding at the time of the call.
void ActiveSelectorList::AddItem(const Core::String& text) {
  items_.push_back(text);
  const float fw = GetFrameWidth();
  const float unit = GetUnitHeight();
  const float padding = GetPadding();
  const float limit = SelectorListHeightLimit();
  const int n = Count();

  float width = kMinListWidth;
  if (const ComponentPtr owner = GetRelative(kRelationOwner)) width = std::max(width, owner->GetSize().x);
  if (const std::shared_ptr<DX::FontDrawManager> font = GetSharedFontDrawManagerCopy()) {
    for (const Core::String& item : items_) {
      const float w = static_cast<float>(font->MeasureLine(item.Data(), 0, nullptr).first);
      width = std::max(width, w + 5 + padding * 2 * fw * 2);
    }
  }

  float height;
  std::shared_ptr<ScrollBar> bar = scrollBar_.lock();
  // A list that just fits gets no bar: with rows of 20 and a limit of 400, 20 items fit exactly
  // and the 21st creates it.
  if (static_cast<float>(n) * unit > limit) {
    if (!bar) {
      // Placed at the width the rows need; the list is widened by the bar's own width further
      // down, so the bar does not cover the texts.
      bar =
          Core::Factory<ScrollBar>::Create(GetSelf(), PointF(width, 0), PointF(ScrollBar::GetArrowSize(), limit), true);
      scrollBar_ = bar;
    }
    if (bar) {
      // The bar counts in rows, not pixels: its range is the item count, a line is 1 and its value
      // is the index of the top row. FirstVisible depends on this.
      bar->SetAll(bar->GetValue(), 0, static_cast<float>(n), 1, static_cast<float>(kRowsShown));
      bar->SetVisible(true);
    }
    height = limit + 2 * fw;
  } else {
    height = static_cast<float>(n) * unit + 2 * fw;
  }
  if (bar) {
    width += ScrollBar::GetArrowSize();
    // No choice (-1 taken unsigned) scrolls to the end: the bar clamps.
    bar->SetValue(static_cast<float>(static_cast<std::uint32_t>(selected_)), true);
  }
  // Once there is an item, a list without a choice takes the first one. This also happens on the
  // first AddItem after Clear. Callers that want no choice must call SetSelected(-1) after the
  // last item is added.
  if (selected_ == -1) selected_ = 0;
  SetSize(PointF(width, height + 2 * padding));
}

void ActiveSelectorList::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  // Compared unsigned, so an existing -1 also passes the test and stays -1. With 3 items and row 2
  // chosen, a removal leaves 2 items, 2 is out of range and the choice is dropped.
  if (static_cast<std::uint32_t>(selected_) >= static_cast<std::uint32_t>(Count())) selected_ = -1;
  // The inner maximum keeps the hovered row at 0 when the last item goes, instead of -1.
  hovered_ = std::min(hovered_, std::max(0, Count() - 1));
}

void ActiveSelectorList::Clear() {
  items_.clear();
  selected_ = -1;
  hovered_ = 0;
  // The list holds the bar only weakly, so dropping the pointer alone would leave the bar in place
  // as a child; it has to be detached first.
  if (const auto bar = scrollBar_.lock()) bar->DetachSubtree(false);
  scrollBar_.reset();
}

// Stores the index only: no message, scrolling or redraw. An index out of range picks the last
// item, and so does a negative one other than -1: with 5 items both 9 and -2 give 4. On an empty
// list the result is -1.
void ActiveSelectorList::SetSelected(int index) {
  if (index == -1) {
    selected_ = -1;
  } else if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(Count())) {
    selected_ = Count() - 1;
  } else {
    selected_ = index;
  }
}

int ActiveSelectorList::GetSelected() const { return selected_; }
int ActiveSelectorList::Count() const { return static_cast<int>(items_.size()); }
Core::String ActiveSelectorList::SelectedText() const { return ItemText(selected_); }

Core::String ActiveSelectorList::ItemText(int index) const {
  // The unsigned comparison rejects negative indexes too, so SelectedText gives an empty string
  // when nothing is chosen.
  if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(Count())) return Core::String();
  return items_[static_cast<std::size_t>(index)];
}

int ActiveSelectorList::FirstVisible() const {
  const auto bar = scrollBar_.lock();
  // A position between two rows is cut down to the upper one: 3.7 gives 3.
  return bar ? static_cast<int>(bar->GetValue()) : 0;
}

int ActiveSelectorList::VisibleRows() const {
  if (!scrollBar_.lock()) return Count();
  // With 25 items scrolled to row 10, 15 rows remain. The lower limit of 0 covers a scroll
  // position beyond the end of the items.
  return std::max(0, std::min(kRowsShown, Count() - FirstVisible()));
}

void ActiveSelectorList::DrawBackground(const RectF& rect) {
  Component::DrawBackground(rect);
  const ColorSetPtr& bg = GetColorBGRef();
  // Turns the item index into a row on screen: item 12 with row 10 on top is lit at row 2.
  const int v = hovered_ - FirstVisible();
  // A hovered row scrolled out of sight is not lit outside the list.
  if (!bg || v < 0 || v >= VisibleRows()) return;
  const float top = rect.y + static_cast<float>(v) * GetUnitHeight() + GetPadding();
  FillRectGradient(RectF(rect.x, top, rect.z, top + GetUnitHeight()), (*bg)[DrawColorSet::Active]);
}

void ActiveSelectorList::DrawContent(const RectF& rect) {
  const ColorSetPtr& text = GetColorTextRef();
  if (!text) return;
  const float unit = GetUnitHeight();
  const int first = FirstVisible();
  const int rows = VisibleRows();
  float w = GetSize().x;
  // Texts stop short of the scroll bar, so its width is taken off before the right inset.
  if (const auto bar = scrollBar_.lock()) w -= bar->GetSize().x;
  for (int i = 0; i < rows; ++i) {
    const float top = rect.y + static_cast<float>(i) * unit + GetPadding();
    const int item = first + i;
    DrawText(RectF(rect.x + kTextInset, top, rect.x + w - kTextInset, top + unit),
             items_[static_cast<std::size_t>(item)].Data(), (*text)[DrawColorSet::Default], 0, PointF(0, 0),
             kAlignLeftMiddle, nullptr);
    if (item == selected_) {
      DrawIcon(PointF(rect.x - 2, top + 2), kArrowCell, BlackRow(), PointF(kArrowScale, kArrowScale), 1);
    }
  }
}

EventResult ActiveSelectorList::OnMouseDown(const ComponentPtr& source, float, float, int&) {
  // Events from children, such as the scroll bar, are passed on; only a press on the list itself
  // is handled and ends here.
  if (source.get() != this) return kEventToOwner;
  BringToFront(true);
  return kEventConsumed;
}

EventResult ActiveSelectorList::OnMouseMove(const ComponentPtr& source, float, float y) {
  if (source.get() != this) return kEventToOwner;
  const int count = Count();
  // Padding and frame lie above the first row and are taken off first. With padding 2, frame 1 and
  // rows of 20, y = 65 gives 62 / 20, so row 3; with row 10 on top that is item 13.
  int row = static_cast<int>((y - GetPadding() - GetFrameWidth()) / GetUnitHeight());
  row += FirstVisible();
  // Clamped after the scroll is added: near the bottom of a scrolled list
  // the row would otherwise be one past the last item.
  hovered_ = std::clamp(row, 0, std::max(0, count - 1));
  Redraw();
  return kEventConsumed;
}

EventResult ActiveSelectorList::OnMouseUp(const ComponentPtr& source, float, float, int& button) {
  if (source.get() != this) return kEventToOwner;
  // Holds a reference for the rest of the handler, since a listener may drop the list while the
  // message is being delivered.
  const ComponentPtr self = GetSelf();
  if (button == 0) {
    // Nothing to choose in an empty list.
    if (Count() > 0) {
      // The choice is the row hovered last, not one worked out from the release position. It is
      // stored before the message goes out, so listeners already see it, and the message is sent
      // even if the same row is chosen again.
      selected_ = hovered_;
      NotifyMessage(self, GucMessage::SelectorChanged, static_cast<WPARAM>(selected_), 0);
    }
    // Hiding also runs OnVisibleChanged, which reports FormClosed; listeners therefore hear of the
    // choice before the closing.
    SetVisible(false);
  } else if (button == 2) {
    SetVisible(false);
  }
  return kEventToOwner;
}

EventResult ActiveSelectorList::OnResize(const ComponentPtr& source) {
  if (source.get() == this) {
    // Keeps the bar at the right edge and over the full height when the list changes size. Without
    // a bar there is nothing to do.
    if (const auto bar = scrollBar_.lock()) {
      const PointF size = GetSize();
      const float w = static_cast<float>(ScrollBar::GetArrowSize());
      bar->SetRect(RectF(size.x - w, 0, size.x, size.y), 15);
    }
  }
  return kEventToOwner;
}

// Opening sets the position first and reports FormOpened last, so listeners find the list in its
// final place. Closing stops the timer that opening started, then reports FormClosed.
EventResult ActiveSelectorList::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  // Only the list's own change: its scroll bar's parts report theirs too.
  if (source.get() != this) return kEventToOwner;
  const ComponentPtr self = GetSelf();
  const ComponentPtr owner = GetRelative(kRelationOwner);
  if (visible) {
    StartTimer(GucMessage::TimerSelectorList, kListTickMs);
    BringToFront(true);
    if (owner) owner->BringToFront(true);
    // The chosen row over the selector; with no choice, as for the first.
    const int shown = std::max(selected_, 0);
    const float unit = GetUnitHeight();
    // Moves the list up by the rows above the chosen one. With row 3 chosen, rows of 20 and
    // padding 2, y is -(60 + 2) - 2 = -64.
    SetPosition(PointF(-1, -(unit * static_cast<float>(shown) + GetPadding()) - 2));
    if (FrameEvent* frame = GetFrameWindow()) {
      const Core::Point2<int> cs = frame->GetClientSize();
      PointF c[2] = {PointF(0, 0), PointF(static_cast<float>(cs.x), static_cast<float>(cs.y))};
      // The list's rectangle is relative to its owner, so the window's corners are converted into
      // the owner's space before they are compared.
      ConvertPoints(nullptr, owner.get(), c, 2);
      const RectF r = GetRect();
      float shift = 0;
      if (c[0].y > r.y) {
        // A list starting at -64 with the window's top at -50 moves down by 14. The top is tested
        // first, so a list too tall for the window keeps its beginning in view rather than its
        // end.
        shift = c[0].y - r.y;
      } else if (r.w > c[1].y) {
        shift = c[1].y - r.w;
      }
      if (shift != 0) SetRect(RectF(r.x, r.y + shift, r.z, r.w + shift), 15);
    }
    BroadcastMessage(self, GucMessage::FormOpened, 0, reinterpret_cast<LPARAM>(this), kRelationOwner);
  } else {
    StopTimer(GucMessage::TimerSelectorList);
    MoveToFront();
    BroadcastMessage(self, GucMessage::FormClosed, 0, reinterpret_cast<LPARAM>(this), kRelationOwner);
  }
  return kEventToOwner;
}

// --- ActiveSelector --------------------------------------------------------------------

ActiveSelector::ActiveSelector(const ComponentPtr& parent, const PointF& position, float width)
    : ActiveManageComponent(parent, position, PointF(width, GetUnitHeight())) {
  SetFrameWidth(1.0f);
  // GetList finds the list again through the pop-up set here. It is created with the selector as
  // its parent, and the selector's item methods work on it alone.
  SetPopup(Core::Factory<ActiveSelectorList>::Create(GetSelf()));
  SetDrawFlags(true, true, true);
  SetClassLevel(ClassLevel4);
}

// The copy builds a list of its own instead of sharing the source's, so later changes to one do
// not reach the other.
ActiveSelector::ActiveSelector(const ActiveSelector& source) : ActiveManageComponent(source) {
  const auto list = Core::Factory<ActiveSelectorList>::Create(GetSelf());
  SetPopup(list);
  if (const auto from = source.GetList(); from && list) {
    for (int i = 0; i < from->Count(); ++i) list->AddItem(from->ItemText(i));
    // Must follow the loop: AddItem chooses row 0 when there is no choice, which would replace a
    // source's -1.
    list->SetSelected(from->GetSelected());
  }
}

ActiveSelector::~ActiveSelector() = default;

// Built at the first call and shared from then on by all selectors and lists that use the
// defaults; they are returned by reference to the one static pointer.
const ColorSetPtr& ActiveSelector::DefaultBackground() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeRaisedStyle(1.0f));
  return set;
}
const ColorSetPtr& ActiveSelector::DefaultFrame() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeFrameStyle(1.0f));
  return set;
}
const ColorSetPtr& ActiveSelector::DefaultText() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeFlat(1.0f));
  return set;
}
ColorSetPtr ActiveSelector::GetDefaultColorBG() { return DefaultBackground(); }
ColorSetPtr ActiveSelector::GetDefaultColorFrame() { return DefaultFrame(); }
ColorSetPtr ActiveSelector::GetDefaultColorText() { return DefaultText(); }

std::shared_ptr<ActiveSelectorList> ActiveSelector::GetList() const {
  // Gives null if there is no pop-up or if it is of another type, which is why each caller tests
  // the result before using it.
  return std::dynamic_pointer_cast<ActiveSelectorList>(GetPopup());
}

void ActiveSelector::AddItem(const Core::String& text) {
  if (const auto list = GetList()) list->AddItem(text);
}
void ActiveSelector::RemoveAt(int index) {
  if (const auto list = GetList()) list->RemoveAt(index);
}
void ActiveSelector::Clear() {
  if (const auto list = GetList()) list->Clear();
}
void ActiveSelector::SetSelected(int index) {
  if (const auto list = GetList()) list->SetSelected(index);
}

// With duplicate texts the first one is chosen. Without a match the earlier choice stays, and no
// message is sent either way.
bool ActiveSelector::SelectText(const Core::String& text) {
  const auto list = GetList();
  if (!list) return false;
  // Exactly equal: no wildcard comparison.
  for (int i = 0; i < list->Count(); ++i) {
    if (list->ItemText(i).View() == text.View()) {
      list->SetSelected(i);
      return true;
    }
  }
  return false;
}

int ActiveSelector::Count() const {
  const auto list = GetList();
  return list ? list->Count() : 0;
}
int ActiveSelector::GetSelected() const {
  const auto list = GetList();
  return list ? list->GetSelected() : 0;
}
Core::String ActiveSelector::SelectedText() const {
  const auto list = GetList();
  return list ? list->SelectedText() : Core::String();
}
Core::String ActiveSelector::ItemText(int index) const {
  const auto list = GetList();
  return list ? list->ItemText(index) : Core::String();
}

ComponentPtr ActiveSelector::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ActiveSelector>(*this, parent, offset);
}

void ActiveSelector::DrawContent(const RectF& rect) {
  const ColorSetPtr& text = GetColorTextRef();
  if (text) {
    const Core::String shown = SelectedText();
    DrawText(RectF(rect.x + kTextInset, rect.y, rect.z - kTextInset, rect.w), shown.Data(), (*text)[GetStateRowIndex()],
             0, PointF(0, 0), kAlignLeftMiddle, nullptr);
  }
  // The scaled image is 64 * 0.25 = 16 pixels wide, so starting 16 from the right edge makes it
  // end there. It is drawn even if there is no text colour set.
  DrawIcon(PointF(rect.z - 16, rect.y + 2), kArrowCell, BlackRow(), PointF(kArrowScale, kArrowScale), 2);
}

EventResult ActiveSelector::OnMouseUp(const ComponentPtr& source, float, float, int&) {
  if (source.get() != this) return kEventToOwner;
  if (const auto list = GetList()) {
    // Becoming visible places the list through its OnVisibleChanged, so the focus is handed over
    // only after it is open.
    list->SetVisible(true);
    list->BringToFront(true);
    SetFocus(list);
  }
  Redraw();
  return kEventToOwner;
}

EventResult ActiveSelector::OnMouseEnter(const ComponentPtr& source, const ComponentPtr&) {
  // Only a mouse that stays for the whole delay opens the list; OnMouseLeave stops the timer
  // before that.
  if (source.get() == this) StartTimer(GucMessage::TimerMenuOpen, kHoverOpenMs);
  return kEventToOwner;
}

EventResult ActiveSelector::OnMouseLeave(const ComponentPtr& source, const ComponentPtr&) {
  if (IsSelfOrAncestor(source, kRelationOwner)) {
    StopTimer(GucMessage::TimerMenuOpen);
    Redraw();
  }
  return kEventToOwner;
}

EventResult ActiveSelector::OnTimer(int index) {
  if (index != GucMessage::TimerMenuOpen) return kEventConsumed;
  // Opening the list sends messages to listeners; this reference keeps the selector alive until
  // the timer has been stopped.
  const ComponentPtr keep = GetSelf();
  if (const auto list = GetList()) {
    const RectF r = list->GetRect();
    // The list takes the selector's width before it is shown; its position is set afterwards, when
    // it becomes visible.
    list->SetRect(RectF(r.x, r.y, r.x + GetSize().x, r.w), 15);
    list->SetVisible(true);
  }
  // One opening per stay: a timer left running would show the list again after the user had closed
  // it.
  StopTimer(GucMessage::TimerMenuOpen);
  return kEventToOwner;
}

EventResult ActiveSelector::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != GucMessage::SelectorChanged) {
    return ActiveManageComponent::OnMessage(source, message, wParam, lParam);
  }
  const ComponentPtr self = GetSelf();
  // A choice made in the list is already stored there; this also covers the message arriving from
  // elsewhere, with SetSelected limiting the index.
  SetSelected(static_cast<int>(wParam));
  // The message is sent anew from the selector and the incoming one is consumed, so owners hear of
  // a choice from the selector and not from its inner list.
  BroadcastMessage(self, GucMessage::SelectorChanged, wParam, lParam, kRelationOwner);
  Redraw();
  return kEventConsumed;
}

// --- CaptionSelector -------------------------------------------------------------------

CaptionSelector::CaptionSelector(const ComponentPtr& parent, const PointF& position, const Core::String& caption,
                                 float captionWidth, float selectorWidth, const Core::String& hint)
    : CaptionItem<ActiveSelector>(parent, position, caption) {
  if (caption_) caption_->SetHintText(hint);
  // Placed by the arrangement once the factory has finished: (a, b) says
  // below the caption (a < 0) or at x = a.
  SetItem(Core::Factory<ActiveSelector>::Create(GetSelf(), PointF(captionWidth, selectorWidth), selectorWidth));
  SetClassLevel(ClassLevel4);
}

CaptionSelector::CaptionSelector(const CaptionSelector& source) : CaptionItem<ActiveSelector>(source) {}
CaptionSelector::~CaptionSelector() = default;

ComponentPtr CaptionSelector::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<CaptionSelector>(*this, parent, offset);
}

bool CaptionSelector::OnCreate() {
  // If the base class fails, creation stops here and the class level is left alone.
  if (!CaptionItem<ActiveSelector>::OnCreate()) return false;
  SetClassLevel(ClassLevel4);
  return true;
}

EventResult CaptionSelector::OnResize(const ComponentPtr& source) {
  if (source.get() == this) {
    // The selector gets the new width before the base class handles the resize, so the base works
    // with the updated item.
    if (const auto selector = GetItem()) selector->SetRect(RectF(0, 0, GetSize().x, 0), 4);
  }
  return CaptionItem<ActiveSelector>::OnResize(source);
}

// This and the methods below pass the call through to the inner selector. Without one, changes are
// ignored and queries give empty results.
void CaptionSelector::AddItem(const Core::String& text) {
  if (const auto s = GetItem()) s->AddItem(text);
}
void CaptionSelector::RemoveAt(int index) {
  if (const auto s = GetItem()) s->RemoveAt(index);
}
void CaptionSelector::Clear() {
  if (const auto s = GetItem()) s->Clear();
}
void CaptionSelector::SetSelected(int index) {
  if (const auto s = GetItem()) s->SetSelected(index);
}
bool CaptionSelector::SelectText(const Core::String& text) {
  const auto s = GetItem();
  return s ? s->SelectText(text) : false;
}
int CaptionSelector::Count() const {
  const auto s = GetItem();
  return s ? s->Count() : 0;
}
int CaptionSelector::GetSelected() const {
  const auto s = GetItem();
  // Here -1 means either that there is no inner selector or that its list has no choice.
  return s ? s->GetSelected() : -1;
}
Core::String CaptionSelector::SelectedText() const {
  const auto s = GetItem();
  return s ? s->SelectedText() : Core::String();
}
Core::String CaptionSelector::ItemText(int index) const {
  const auto s = GetItem();
  return s ? s->ItemText(index) : Core::String();
}

}  // namespace VTR::GUC
