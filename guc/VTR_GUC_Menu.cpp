/*
 * Builds, arranges, draws and drives a tree of menus whose entries live as children of a content
 * panel. AddItem only creates and records an entry, so Layout has to follow; it sizes entries from
 * the leaves up and hangs the panel on the pop-up page, or inside the menu itself while pinned.
 * Hovering starts timers that open and close pages, a press opens at once, and releasing on a leaf
 * hides the open chain before sending its command up the owner chain. The sign of id_ carries
 * state: zero is the transient root, and a menu that has been given entries holds its id negated.
 */
#include "guc/VTR_GUC_Menu.h"

#include <algorithm>
#include <cstdlib>

#include "dx/VTR_DX_Font.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"

namespace VTR::GUC {

namespace {
// One delay serves both directions: before a hovered entry opens its page, and before an entry
// that was left closes it.
constexpr std::uint32_t kMenuTimerMilliseconds = 500;
// Left margin 3, check column 20, arrow column 23.
constexpr float kCaptionMargins = 46.0f;
// Height of the gap in a vertical menu, width in a horizontal one.
constexpr float kSeparatorGap = 5.0f;

// Takes only the size from rect; the position is decided later by the constructor and by Layout.
ComponentPtr MakeItemPanel(const ComponentPtr& parent, const RectF& rect) {
  return Core::Factory<MenuFormEx>::Create(parent, PointF(0, 0), PointF(rect.z - rect.x, rect.w - rect.y));
}

bool IsSeparator(const Core::String& caption) { return caption == L"_"; }
}  // namespace

// The panel is created as a base-class argument, so it exists before the body runs. A bar starts
// out pinned, which makes Layout keep its entries in the bar instead of on a page.
ActiveMenu::ActiveMenu(const ComponentPtr& parent, const RectF& rect, const Core::String& caption, int id, int style,
                       int placement)
    : ActiveFormManager(parent, PointF(rect.x, rect.y), caption, MakeItemPanel(parent, rect), -1, placement),
      id_(id),
      style_(style) {
  SetPinned((style & StyleBar) ? 1 : 0);
  const ComponentPtr panel = GetContent();
  if (panel) panel->SetPosition(PointF(0, 0));
  // With a negative id the panel stays where the base class put it until Layout places it.
  if (id >= 0 && panel) {
    if (const auto page = GetPopup()) panel->Attach(page, kRelationParent | kRelationOwner);
  }
  SetRect(rect, 15);
  if (panel) panel->SetVisible(true);
  SetVisible(true);
  if (id == 0) {
    SetDrawFlags(false, false, false);
  } else {
    SetDrawFlags(true, false, true);
  }
  SetClassLevel(ClassLevel5);
}

ActiveMenu::ActiveMenu(const ActiveMenu& source)
    : ActiveFormManager(source),
      id_(source.id_),
      check_(source.check_),
      select_(source.select_),
      style_(source.style_),
      helpText_(source.helpText_) {}

ActiveMenu::~ActiveMenu() = default;

// One set is built on the first call and shared by the menus that use the default, so changing it
// through the pointer would affect them together.
ColorSetPtr ActiveMenu::GetDefaultColorBG() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeRaisedStyle(1.0f));
  return set;
}
ColorSetPtr ActiveMenu::GetDefaultColorFrame() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeFrameStyle(1.0f));
  return set;
}
ColorSetPtr ActiveMenu::GetDefaultColorText() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeTextStyle(1.0f));
  return set;
}

// --- lookups ------------------------------------------------------------------------------

ActiveMenu::Ptr ActiveMenu::FindById(int id) {
  // AddItem negates the id of a menu that gains entries, so the absolute value keeps it findable:
  // menu 7 is stored as -7 and still answers to 7. The argument itself must not be negative, or
  // nothing matches.
  if (std::abs(id_) == id) return std::static_pointer_cast<ActiveMenu>(GetSelf());
  for (const Ptr& item : items_)
    if (Ptr hit = item->FindById(id)) return hit;
  return nullptr;
}

ActiveMenu::Ptr ActiveMenu::FindByUserID(const std::string& userId) {
  if (GetUserID() == userId) return std::static_pointer_cast<ActiveMenu>(GetSelf());
  for (const Ptr& item : items_)
    if (Ptr hit = item->FindByUserID(userId)) return hit;
  return nullptr;
}

namespace {
// Pre-order, so a menu wins over its own entries and an earlier entry's whole subtree wins over a
// later entry with the same caption.
ActiveMenu::Ptr FindCaptionBelow(const ActiveMenu::Ptr& menu, const Core::String& text) {
  if (menu->GetCaptionRef() == text) return menu;
  for (const ActiveMenu::Ptr& item : menu->GetItems())
    if (ActiveMenu::Ptr hit = FindCaptionBelow(item, text)) return hit;
  return nullptr;
}
}  // namespace

ActiveMenu::Ptr ActiveMenu::FindByText(const Core::String& text) {
  // Siblings before this menu are not searched; start from the first one to cover a whole row.
  for (Ptr m = std::static_pointer_cast<ActiveMenu>(GetSelf()); m; m = m->GetNextMenu())
    if (Ptr hit = FindCaptionBelow(m, text)) return hit;
  return nullptr;
}

// The page of a direct entry gives 1 and the page of that entry's entry gives 2. OnMessage relies
// on the 1 to recognise its own entries' pages.
int ActiveMenu::GetFormDepth(const Component* form) {
  if (form == nullptr) return 0;
  if (const auto page = GetPopup(); page && page.get() == form) return 0;
  for (const Ptr& item : items_) {
    const int d = item->GetFormDepth(form);
    // A miss must stay -1: adding one to it would give 0, which means this menu's own page.
    if (d >= 0) return d + 1;
  }
  return -1;
}

int ActiveMenu::GetMenuId() const { return id_; }
bool ActiveMenu::IsChecked() const { return check_ != 0; }
bool ActiveMenu::IsSelected() const { return select_ != 0; }
int ActiveMenu::GetStyle() const { return style_; }

// Never less than the width passed in, so a caller can feed the result for one entry into the next
// to find the widest.
float ActiveMenu::GetRequiredWidth(bool includeChildren, float width) {
  return std::max(width, GetExtent(includeChildren).x);
}

// The 6 leaves 3 above and 3 below the text, which DrawContent starts 3 down: a font 14 high gives
// 20. Without a font the height is 6.
float ActiveMenu::GetItemHeight() const {
  const std::shared_ptr<DX::FontDrawManager> font = GetSharedFontDrawManagerCopy();
  return static_cast<float>(font ? font->GetFontHeight() : 0) + 6.0f;
}

const Core::String& ActiveMenu::GetHelpText() const { return helpText_; }

ActiveMenu::Ptr ActiveMenu::GetParentMenu() const {
  // Panels and pages sit between an entry and its menu on the owner chain, so anything that is not
  // a menu is stepped over.
  for (ComponentPtr c = GetRelative(kRelationOwner); c; c = c->GetRelative(kRelationOwner))
    if (auto menu = std::dynamic_pointer_cast<ActiveMenu>(c)) return menu;
  return nullptr;
}

ActiveMenu::Ptr ActiveMenu::GetRootMenu() {
  Ptr m = std::static_pointer_cast<ActiveMenu>(GetSelf());
  while (Ptr p = m->GetParentMenu()) m = p;
  return m;
}

ActiveMenu::Ptr ActiveMenu::GetPrevMenu() const {
  for (ComponentPtr c = GetPrev(); c; c = c->GetPrev())
    if (auto menu = std::dynamic_pointer_cast<ActiveMenu>(c)) return menu;
  return nullptr;
}

ActiveMenu::Ptr ActiveMenu::GetNextMenu() const {
  for (ComponentPtr c = GetNext(); c; c = c->GetNext())
    if (auto menu = std::dynamic_pointer_cast<ActiveMenu>(c)) return menu;
  return nullptr;
}

ActiveMenu::Ptr ActiveMenu::GetFirstItem() const { return items_.empty() ? nullptr : items_.front(); }
bool ActiveMenu::HasItems() const { return !items_.empty(); }

void ActiveMenu::EnableItem(int id, bool enable) {
  // The item redraws when its state changes, not on every call: the
  // toolbar is brought up to date after every move.
  if (Ptr m = FindById(id)) m->SetEnable(enable);
}

// Redraws even when the state stays the same, unlike EnableItem.
void ActiveMenu::CheckItem(int id, bool check) {
  if (Ptr m = FindById(id)) {
    m->check_ = check ? 1 : 0;
    m->Redraw();
  }
}

void ActiveMenu::SelectItem(int id, bool select) {
  if (Ptr m = FindById(id)) {
    m->select_ = select ? 1 : 0;
    m->Redraw();
  }
}

// Keeps the low byte only, and leaves the redraw to the caller.
void ActiveMenu::SetCheck(int value) { check_ = static_cast<std::uint8_t>(value); }
void ActiveMenu::SetSelect(int value) { select_ = static_cast<std::uint8_t>(value); }
void ActiveMenu::SetStyle(int style) { style_ = style; }
void ActiveMenu::SetHelpText(const Core::String& text) { helpText_ = text; }

// --- building ------------------------------------------------------------------------------

ActiveMenu::Ptr ActiveMenu::AddItem(const Core::String& caption, int id, const Core::String& helpText,
                                    const float* rect, int style, int placement, const std::string& userId) {
  ItemDesc d;
  d.Caption = caption;
  d.Id = id;
  d.HelpText = helpText;
  d.Rect = rect;
  d.Style = style;
  d.Placement = placement;
  d.UserID = userId;
  return AddItem(d);
}

ActiveMenu::Ptr ActiveMenu::AddItem(const ItemDesc& desc) {
  // Marks this menu as one with entries. Taking the absolute value first makes repeated calls
  // harmless: 7 becomes -7 and stays -7, while the root's 0 stays 0.
  id_ = -std::abs(id_);
  const ComponentPtr panel = GetContent();
  const float h = GetItemHeight();
  RectF r(0, 0, 100, h);
  if (desc.Rect != nullptr) r = RectF(desc.Rect[0], desc.Rect[1], desc.Rect[2], desc.Rect[3]);
  // The new entry starts where the panel's last child ends, or at 0 on an empty panel.
  const ComponentPtr last = panel ? panel->GetFirstChild() : nullptr;
  const ComponentPtr lastChild = last ? last->GetLast() : nullptr;
  // A bar keeps the caller's rectangle, or the 100-wide default. A vertical menu replaces it with
  // a full-width row: with a height of 20 and the last child ending at 40, the row runs from 40 to
  // 60. A horizontal one makes a cell as wide as the caption. Layout sets the final positions.
  if (!(style_ & StyleBar)) {
    if (style_ & StyleVertical) {
      const auto page = GetPopup();
      r.x = 0;
      r.z = page ? page->GetSize().x : 0;
      r.y = lastChild ? lastChild->GetRect().w : 0;
      r.w = r.y + h;
    } else if (style_ & StyleHorizontal) {
      r.y = 0;
      r.w = h;
      r.x = lastChild ? lastChild->GetRect().z : 0;
      const std::shared_ptr<DX::FontDrawManager> font = GetSharedFontDrawManagerCopy();
      const float w = font ? font->MeasureLine(desc.Caption.Data(), 0, nullptr).first : 0;
      r.z = r.x + w;
    }
  }
  int style = desc.Style;
  int placement = desc.Placement;
  // Only a style of 0 is derived, and only then is a placement of 0 filled in; an explicit style
  // passes its placement through untouched. The low four bits choose, so a horizontal bar (0x402)
  // counts as horizontal and its entries become vertical menus opening below it.
  if (style == 0) {
    switch (style_ & 0xF) {
      case StyleVertical:
        style = StyleVertical;
        if (placement == 0) placement = PlaceRightTop;
        break;
      case StyleHorizontal:
        style = StyleVertical;
        if (placement == 0) placement = PlaceBelowLeft;
        break;
      case StyleFree:
        style = StyleFree;
        break;
      default:
        style = 0;
        break;
    }
  }
  // The entry becomes a child of the panel, not of this menu, which is why GetParentMenu has to
  // climb the owner chain.
  Ptr entry = Core::Factory<ActiveMenu>::Create(panel, r, desc.Caption, desc.Id, style, placement);
  if (!entry) return nullptr;
  entry->helpText_ = desc.HelpText;
  if (!desc.UserID.empty()) entry->SetUserID(desc.UserID);
  items_.push_back(entry);
  return entry;
}

// --- layout --------------------------------------------------------------------------------

float ActiveMenu::Layout() {
  // Recursive: an entry is laid out before it is placed, because its final size decides where the
  // next one goes.
  const ComponentPtr self = GetSelf();
  const ComponentPtr panel = GetContent();
  const bool pinned = IsPinned() == 1;
  // A leaf has nothing to arrange and is only fitted to its own caption; the id-0 root is not
  // fitted at all.
  if (!panel || !panel->GetFirstChild()) {
    if (id_ != 0) FitToContent(PointF(0, 0), pinned);
    return GetSize().y;
  }
  // Holds the rectangle of the entry placed last, and is all zeros before the first.
  RectF cursor(0, 0, 0, 0);
  for (const Ptr& item : items_) {
    // A separator is hidden but still moves the cursor, so all that shows is a gap of 5 between
    // its neighbours.
    if (IsSeparator(item->GetCaptionRef())) {
      item->SetVisible(false);
      if (style_ & StyleVertical) {
        cursor.y = cursor.w;
        cursor.w = cursor.y + kSeparatorGap;
      } else if (style_ & StyleHorizontal) {
        cursor.x = cursor.z;
        cursor.z = cursor.x + kSeparatorGap;
      }
      item->SetRect(cursor, 15);
      continue;
    }
    item->Layout();
    // Each entry overlaps the one before by one pixel: rows 20 high start at -1, 18 and 37. The
    // horizontal case has no overlap.
    if (style_ & StyleVertical) {
      item->SetPosition(PointF(cursor.x, cursor.w - 1));
    } else if (style_ & StyleHorizontal) {
      item->SetPosition(PointF(cursor.z, cursor.y));
    }
    item->CopyRectTo(cursor);
  }
  // The entries take the panel's width either way.
  if (!panel->FitToContent(PointF(0, 0), false)) NotifyResize(panel);

  const auto page = GetPopup();
  if (id_ == 0) {
    if (page) panel->Attach(page, kRelationParent | kRelationOwner);
    panel->SetPosition(PointF(0, 0));
  } else if (pinned) {
    // Pinned, the panel moves into this menu: below the caption and indented by 5, or at (1, 1)
    // when there is no caption to clear. The page has lost its content and is hidden.
    panel->Attach(self, kRelationParent | kRelationOwner);
    panel->SetPosition(GetCaptionRef().Length() == 0 ? PointF(1, 1) : PointF(5, GetItemHeight()));
    panel->SetVisible(true);
    if (page) page->SetVisible(false);
  } else if (page) {
    // Unpinned, the panel goes back to the page, inset by the frame width so the frame stays
    // uncovered. The page is fitted last, once the panel is in place.
    panel->Attach(page, kRelationParent | kRelationOwner);
    const float fw = page->GetFrameWidth();
    panel->SetPosition(PointF(fw, fw));
    page->FitToContent(PointF(0, 0), false);
  }
  if (id_ != 0 && !(style_ & StyleBar)) FitToContent(PointF(0, 0), pinned);
  return GetSize().y;
}

float ActiveMenu::MeasureCaption() const {
  const std::shared_ptr<DX::FontDrawManager> font = GetSharedFontDrawManagerCopy();
  // GetCaptionRef is not const, hence the cast; the caption is only read.
  const Core::String& caption = const_cast<ActiveMenu*>(this)->GetCaptionRef();
  if (!font || caption.Length() == 0) return 0;
  return font->MeasureLine(caption.Data(), 0, nullptr).first;
}

// A caption 50 wide needs 96 with its margins. An empty caption asks for no width, so only the
// children decide it. A separator ignores its children.
PointF ActiveMenu::GetExtent(bool includeChildren) {
  if (IsSeparator(GetCaptionRef())) return PointF(1, kSeparatorGap);
  const float w = MeasureCaption();
  PointF own(w > 0 ? w + kCaptionMargins : 0, GetItemHeight() + 3);
  if (includeChildren) {
    const PointF children = Container::GetExtent(true);
    own = PointF(std::max(own.x, children.x), std::max(own.y, children.y));
  }
  return own;
}

EventResult ActiveMenu::OnResize(const ComponentPtr& source) {
  const ComponentPtr panel = GetContent();
  if (source.get() == this) {
    // The panel follows a pinned menu's size, less 5 in width and less the offset of its own top:
    // a 200 by 100 menu with the panel 20 down gives it 195 by 80.
    if (id_ != 0 && IsPinned() == 1 && panel) {
      const PointF size = GetSize();
      float height = size.y;
      if (!items_.empty()) {
        PointF top(0, 0);
        ConvertPoints(panel.get(), this, &top, 1);
        height -= top.y;
      }
      panel->SetSize(PointF(size.x - 5, height));
    }
  } else if (panel && source == panel && !(style_ & StyleBar)) {
    // Entries take the panel's new width so that the rows line up. Bars are left out, since each
    // entry would otherwise be stretched to the full width of the bar.
    const float width = panel->GetSize().x;
    for (const Ptr& item : items_) item->SetSize(PointF(width, -1));
    if (const auto page = GetPopup()) page->FitToContent(PointF(0, 0), false);
  }
  return 2;
}

ComponentPtr ActiveMenu::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<ActiveMenu>(*this, parent, offset);
}

// --- drawing --------------------------------------------------------------------------------

bool ActiveMenu::IsHot() const {
  // Going by owner rather than parent keeps an entry highlighted while the pointer is inside the
  // submenu it opened.
  const ComponentPtr hovered = GetHoveredComponent();
  return hovered && hovered->IsSelfOrAncestor(GetSelf(), kRelationOwner);
}

void ActiveMenu::DrawBackground(const RectF& rect) {
  const ColorSetPtr& bg = GetColorBGRef();
  if (!bg) return;
  // Disabled wins over hovered. DrawContent uses the same order but takes the Active row for
  // hovered text.
  const int row = !IsEnabled() ? DrawColorSet::Invalid : IsHot() ? DrawColorSet::Highlight : DrawColorSet::Default;
  FillRectGradient(rect, (*bg)[row]);
}

void ActiveMenu::DrawFrame(const RectF& rect) { DrawFrameRect(rect, DX::ColorType(0.5f, 0.5f, 0.5f, 0.5f)); }

void ActiveMenu::DrawContent(const RectF& rect) {
  const ColorSetPtr& text = GetColorTextRef();
  if (!text) return;
  const int row = !IsEnabled() ? DrawColorSet::Invalid : IsHot() ? DrawColorSet::Active : DrawColorSet::Default;
  const Core::String& caption = GetCaptionRef();
  const PointF o(rect.x + 3, rect.y + 3);
  // The check mark has a column of its own and the caption starts 20 further right either way, so
  // captions line up whether checked or not.
  if (caption.Length() > 0 && !(caption == L"-") && check_ != 0)
    DrawText(RectF(o.x, o.y, rect.z, rect.w), L"✓", (*text)[row], 0, PointF(0, 0), kAlignLeftTop);
  if (caption.Length() > 0)
    DrawText(RectF(o.x + 20, o.y, rect.z, rect.w), caption.Data(), (*text)[row], 0, PointF(0, 0), kAlignLeftTop);
  if (HasItems() && !(style_ & StyleBar)) {
    // The arrow points to where the entries show up: right for a page beside the entry, down when
    // they are pinned in place or the parent is horizontal.
    const Ptr parent = GetParentMenu();
    const bool parentHorizontal = parent && (parent->GetStyle() & StyleHorizontal);
    // Cell 4 points up: a quarter turn points it right, a half turn down.
    const int turns = (IsPinned() != 1 && !parentHorizontal) ? 1 : 2;
    DrawIcon(PointF(rect.z - 17, rect.y + 4), 4, NamedRow::Black, PointF(0.25f, 0.25f), turns);
  }
}

// --- behaviour ------------------------------------------------------------------------------

EventResult ActiveMenu::OnMouseEnter(const ComponentPtr& source, const ComponentPtr&) {
  // The invisible id-0 root never shows a frame.
  if (id_ != 0) SetDrawFrame(true);
  if (source.get() == this) {
    // Coming back before the delay runs out cancels the pending close, so the page stays open.
    StopTimer(GucMessage::TimerMenuClose);
    StartTimer(GucMessage::TimerMenuOpen, kMenuTimerMilliseconds);
    if (helpText_.Length() > 0)
      SendMessageW(HWND_BROADCAST, GucMessage::MenuHelpText, 0, reinterpret_cast<LPARAM>(helpText_.Data()));
    Redraw();
  }
  return 2;
}

EventResult ActiveMenu::OnMouseLeave(const ComponentPtr& source, const ComponentPtr&) {
  SetDrawFrame(false);
  if (source.get() == this) {
    // Dropping the pending open keeps a pointer that merely sweeps across the entries from opening
    // their pages.
    StopTimer(GucMessage::TimerMenuOpen);
    StartTimer(GucMessage::TimerMenuClose, kMenuTimerMilliseconds);
    Redraw();
  }
  return 2;
}

EventResult ActiveMenu::OnTimer(int index) {
  const ComponentPtr keep = GetSelf();
  if (index == GucMessage::TimerMenuOpen) {
    if (HasItems() && IsPinned() != 1) {
      if (const auto page = GetPopup()) page->SetVisible(true);
    }
    StopTimer(GucMessage::TimerMenuOpen);
  } else if (index == GucMessage::TimerMenuClose) {
    // The page stays while the pointer is on anything it owns, including deeper submenus. With no
    // hovered component known, nothing is decided and the timer is left running.
    const auto page = GetPopup();
    const ComponentPtr hovered = GetHoveredComponent();
    if (page && hovered) {
      if (HasItems() && IsPinned() != 1 && !hovered->IsSelfOrAncestor(page, kRelationOwner)) page->SetVisible(false);
      StopTimer(GucMessage::TimerMenuClose);
    }
  }
  return 2;
}

void ActiveMenu::Dismiss() {
  // Detaching may drop the last other reference to this menu, so it is held until the function
  // ends.
  const ComponentPtr keep = GetSelf();
  if (const auto page = GetPopup()) {
    page->SetVisible(false);
    if (page->GetParent()) page->DetachSubtree(false);
  }
  if (GetParent()) DetachSubtree(false);
}

EventResult ActiveMenu::OnMouseDown(const ComponentPtr& source, float, float, int& button) {
  if (source.get() != this) return 2;
  const ComponentPtr keep = GetSelf();
  // A press replaces the hover delay: the page opens now, and a pending close must not hide it
  // again.
  StopTimer(GucMessage::TimerMenuOpen);
  StopTimer(GucMessage::TimerMenuClose);
  BringToFront(false);
  if (id_ == 0) {
    // A press outside the pop-up: the transient root goes.
    Dismiss();
  } else if (button == 0 && HasItems() && IsPinned() != 1) {
    if (const auto page = GetPopup()) page->SetVisible(true);
  }
  return 2;
}

EventResult ActiveMenu::OnMouseUp(const ComponentPtr& source, float, float, int& button) {
  if (source.get() != this) return 2;
  const ComponentPtr keep = GetSelf();
  if (HasItems()) {
    const Ptr parent = GetParentMenu();
    // Button 2 on an entry with entries switches between showing them in place and on the page. It
    // is limited to entries of a non-horizontal parent menu, and bars are excluded.
    if (parent && button == 2 && !(parent->GetStyle() & StyleHorizontal) && !(style_ & StyleBar)) {
      SetPinned(IsPinned() == 1 ? 0 : 1);
      // Pinning changes this entry's height and so moves everything after it, which is why the
      // whole tree is laid out.
      GetRootMenu()->Layout();
      if (IsPinned() != 1) {
        if (const auto page = GetPopup()) page->SetVisible(true);
      }
      Redraw();
      return 0;
    }
    return 2;
  }
  if (button != 0) return 2;
  Ptr transientRoot;
  // Pages are hidden all the way up before the command goes out, so its handler runs with the
  // chain closed. The id-0 root is only hidden here, because the command still has to climb the
  // owner chain through it.
  for (Ptr m = GetParentMenu(); m; m = m->GetParentMenu()) {
    if (const auto page = m->GetPopup()) page->SetVisible(false);
    if (m->id_ == 0) {
      m->SetVisible(false);
      transientRoot = m;
    }
  }
  BroadcastMessage(keep, WM_COMMAND, static_cast<WPARAM>(id_), 0, kRelationOwner);
  // Once the command is delivered, the hidden id-0 root leaves the tree
  // rather than piling up in the overlay.
  if (transientRoot) transientRoot->Dismiss();
  return 2;
}

EventResult ActiveMenu::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case GucMessage::FormOpened: {
      const ActiveForm* opened = reinterpret_cast<const ActiveForm*>(lParam);
      // Only the page of a direct entry is handled here; this menu's own page gives 0 and a deeper
      // one 2 or more.
      if (GetFormDepth(opened) != 1) return 2;
      for (const Ptr& item : items_) {
        const auto page = item->GetPopup();
        if (page && page.get() != opened && page->IsVisible()) {
          page->SetVisible(false);
          // One is enough: each opening closes the sibling page opened before it.
          break;
        }
      }
      BroadcastMessage(source, message, wParam, lParam, kRelationOwner);
      return 0;
    }
    case GucMessage::FormClosed:
      BroadcastMessage(source, message, wParam, lParam, kRelationOwner);
      return 0;
    case GucMessage::MenuInternal:
      Layout();
      return 0;
    default:
      return ActiveManageComponent::OnMessage(source, message, wParam, lParam);
  }
}

EventResult ActiveMenu::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  // Calls Component directly, passing over the classes between; a bar does not react to the change
  // at all.
  if (!(style_ & StyleBar)) Component::OnVisibleChanged(source, visible);
  return 2;
}

}  // namespace VTR::GUC
