/*
 * Implements the common behaviour of GUI components: identity, flags, geometry, hit testing, tree
 * links, repaint, messages and timers. A component registers and hangs itself into a child list
 * while still under construction, and OnCreate completes it afterwards. Two links then drive the
 * rest: the parent, whose child list keeps the component alive, and the weakly held owner, whose
 * chain defines coordinates and carries messages. Redraws climb the parent chain as dirty flags
 * while the damage goes to the frame. The id comes from a shared pool and is also the base of the
 * window timer ids, so timers must end before it is given back.
 */
#include "guc/VTR_GUC_Component.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>
#include <utility>

#include "core/VTR_Core_Exception.h"
#include "guc/VTR_GUC_FrameLink.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"

namespace VTR::GUC {

namespace zzz_ {

// The deleter of a component's first owning pointer. It deletes only once
// the factory has finished the object (OnCreate): when a derived
// constructor throws, the failed new-expression frees the storage, and the
// parent's link must not delete it a second time.
struct ComponentDeleter {
  bool finished = false;
  void operator()(Component* p) const {
    if (finished) delete p;
  }
};

}  // namespace zzz_

namespace {

constexpr std::uint32_t kConstructedFlags =
    kFlagVisible | kFlagEnabled | kFlagDirty | kFlagDrawBackground | kFlagDrawFrame | kFlagDrawContent;
// These are the low 18 bits; a copy starts with all higher flag bits clear.
constexpr std::uint32_t kCopiedFlags = 0x3FFFFu;  // class level and bits 8-17

const char kFactoryOnly[] =
    "ファクトリ以外からコンストラクタが呼ばれました。GUCコンポーネントは、ファクトリで生成する必要があります。";

// Zero, negative and NaN sizes all take the fallback, since none of them compares greater than 0.
float SizeOr(float v, float fallback) { return v > 0 ? v : fallback; }

void CheckFactory() {
  // The constructors that use this check call it before Register, so a refusal leaves no id or
  // table entry behind.
  if (Core::GetFactoryCreateCount() == 0) throw VTR_CORE_EXCEPTION(std::exception, kFactoryOnly);
}

}  // namespace

// --- construction --------------------------------------------------------------------

Component::Component(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& hint)
    : rect_(position.x, position.y, position.x + SizeOr(size.x, 1), position.y + SizeOr(size.y, 1)),
      flags_(kConstructedFlags),
      frame_(parent ? parent->GetFrameWindow() : nullptr),
      hint_(hint),
      owner_(parent) {
  CheckFactory();
  Register(*this);
  AttachAtConstruction(parent);
  SetClassLevel(ClassLevel1);
}

Component::Component(FrameEvent* frame, const PointF& position, const PointF& size)
    : rect_(position.x, position.y, position.x + SizeOr(size.x, 20), position.y + SizeOr(size.y, 20)),
      flags_(kConstructedFlags),
      frame_(frame) {
  // This form takes its frame directly and has no owner. It neither checks for a factory nor hangs
  // itself into a child list.
  Register(*this);
  SetClassLevel(ClassLevel1);
}

Component::Component(const Component& source)
    : MouseEventInterface(source),
      KeyEventInterface(source),
      WindowEventInterface(source),
      Core::IncludeSmartLinkTree<Component>(source),
      UseFactorySelfPointer(source),
      UseFactoryCallCreate(source),
      rect_(source.rect_),
      userData_(source.userData_),
      frameWidth_(source.frameWidth_),
      flags_(source.flags_ & kCopiedFlags),
      frame_(source.GetFrameWindow()),
      hint_(source.hint_),
      owner_(source.owner_) {
  // Running timers and colour sets are not taken over: timers_ starts empty and OnCreate loads the
  // default colours. The copy is attached through the source's owner, which need not be the
  // source's parent.
  CheckFactory();
  Register(*this);
  userId_ = source.userId_;
  AttachAtConstruction(owner_.lock());
}

// The first owning pointer; the target's child list keeps it. A child of a
// MasterLayer goes into its main area, keeping the MasterLayer as owner.
void Component::AttachAtConstruction(const ComponentPtr& owner) {
  ComponentPtr target = owner;
  // A MasterLayer that has no content container yet takes the child directly.
  if (auto* master = dynamic_cast<MasterLayer*>(owner.get()); master && master->GetContentContainer()) {
    target = master->GetContentContainer();
  }
  ComponentPtr self;
  try {
    self = ComponentPtr(this, zzz_::ComponentDeleter{});
  } catch (...) {
    // The constructor does not complete after this throw, so ~Component will not run and the id
    // has to be given back here. The failed pointer has already called its deleter, which did
    // nothing because finished is still false.
    Unregister();
    throw;
  }
  SetThis(self);
  if (target) {
    target->AddChild(self);
  } else {
    // Nothing to hang under (a copy of a component without owner): the
    // factory's result becomes the owner once the construction finished.
    keepUntilCreated_ = std::move(self);
  }
}

bool Component::OnCreate() {
  // The deleter is stored in the control block shared by all owners, so setting it once counts for
  // whichever of them lets go last.
  if (auto* d = std::get_deleter<zzz_::ComponentDeleter>(GetSelf())) d->finished = true;
  // This pointer makes the component own itself; left in place it would keep the object alive for
  // good. The factory's result must already hold the component here.
  keepUntilCreated_.reset();
  SetColorBG(GetDefaultColorBG());
  SetColorFrame(GetDefaultColorFrame());
  SetColorText(GetDefaultColorText());
  return true;
}

// Gives the id back and clears the table entry.
void Component::Unregister() {
  // Both the failed attachment and the destructor can get here; the flag keeps the id from being
  // released twice.
  if (!registered_) return;
  registered_ = false;
  zzo_static_param& st = *state_;
  // The entry is cleared before the id returns to the pool, and only if it still names this
  // component, so another holder's entry is not wiped.
  if (id_ < st.table.size() && st.table[id_] == this) st.table[id_] = nullptr;
  st.pool.Release(id_);
}

Component::~Component() {
  // Still owned while being destroyed: a derived constructor threw after this
  // component attached itself. Leave the parent's list as it was; the
  // deleter of the released link does nothing (construction unfinished).
  if (ComponentPtr self = GetThis()) Detach(true);
  // The window keeps its timers when a component goes. They are killed before Unregister, because
  // the next component given this id would build the same timer ids and receive the ticks.
  if (HWND h = zzz_::FrameHandle(frame_)) {
    for (const RunningTimer& t : timers_) ::KillTimer(h, MakeTimerId(t.index));
  }
  timers_.clear();
  if (state_) {
    // When the last owner lets go, weak pointers to the object have expired before its destructor
    // runs. Testing for expiry therefore finds a capture or focus held by this component without
    // comparing addresses.
    if (state_->captured.expired()) state_->captured.reset();
    if (state_->focused.expired()) state_->focused.reset();
  }
  Unregister();
}

// --- simple accessors ----------------------------------------------------------------

PointF Component::GetPosition() const { return PointF(rect_.x, rect_.y); }
// rect_ holds edges, with z as right and w as bottom: (10, 20, 110, 50) is 100 wide and 30 high.
PointF Component::GetSize() const { return PointF(rect_.z - rect_.x, rect_.w - rect_.y); }
void Component::CopyRectTo(RectF& destination) const { destination = rect_; }
RectF Component::GetRect() const { return rect_; }
Core::String Component::GetHintText() const { return hint_; }
void Component::SetHintText(const Core::String& text) { hint_ = text; }
FrameEvent* Component::GetFrameWindow() const { return frame_; }
void Component::SetFrameWindow(FrameEvent* frame) {
  if (frame == frame_) return;
  // A timer left on the old window would stop with it, or reach whoever
  // owns this id there next; the component's own frame is the new one.
  HWND from = zzz_::FrameHandle(frame_);
  HWND to = zzz_::FrameHandle(frame);
  // Only this component's timers and frame change; its children keep theirs. Without a new window
  // handle a timer stays listed, so a later change to a frame with a window starts it again with a
  // full period.
  for (const RunningTimer& t : timers_) {
    const UINT_PTR id = MakeTimerId(t.index);
    if (from != nullptr) ::KillTimer(from, id);
    if (to != nullptr) ::SetTimer(to, id, t.milliseconds, nullptr);
  }
  frame_ = frame;
}
bool Component::IsVisible() const { return (flags_ & kFlagVisible) != 0; }
bool Component::IsEnabled() const { return (flags_ & kFlagEnabled) != 0; }
bool Component::IsDirty() const { return (flags_ & kFlagDirty) != 0; }
bool Component::IsContained() const { return (flags_ & kFlagContained) != 0; }
bool Component::IsDrawBackground() const { return (flags_ & kFlagDrawBackground) != 0; }
bool Component::IsDrawFrame() const { return (flags_ & kFlagDrawFrame) != 0; }
bool Component::IsDrawContent() const { return (flags_ & kFlagDrawContent) != 0; }
bool Component::IsRenderBox() const { return (flags_ & kFlagRenderBox) != 0; }
bool Component::IsHitTransparent() const { return (flags_ & kFlagHitTransparent) != 0; }
bool Component::IsExcludedFromExtent() const { return (flags_ & kFlagExcludeFromExtent) != 0; }
std::uint32_t Component::GetId() const { return id_; }
const std::string& Component::GetUserID() const { return userId_; }
int Component::GetClassLevel() const { return static_cast<int>(flags_ & kClassLevelMask); }
void* Component::GetUserData() const { return userData_; }
float Component::GetFrameWidth() const { return frameWidth_; }
void Component::SetUserID(const std::string& id) { userId_ = id; }
void Component::SetUserData(void* data) { userData_ = data; }

void Component::SetDefaultUserID() {
  char text[48];
  // The two numbers are joined without a separator: id 7 at address 4096 gives "74096". At most 10
  // and 20 digits plus the terminator fit the 48 bytes.
  std::snprintf(text, sizeof text, "%u%llu", static_cast<unsigned>(id_),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
  userId_ = text;
}

bool Component::ChangeFlag(std::uint32_t bit, bool on) {
  // The result tells whether the flag really changed, which lets callers skip the redraw when it
  // did not.
  if (((flags_ & bit) != 0) == on) return false;
  flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
  return true;
}

void Component::SetClassLevel(int level) {
  // Masking the level keeps an oversized value from spilling into the flag bits above it.
  flags_ = (flags_ & ~kClassLevelMask) | (static_cast<std::uint32_t>(level) & kClassLevelMask);
}
void Component::SetContained(bool on) { ChangeFlag(kFlagContained, on); }
void Component::SetRenderBoxFlag(bool on) { ChangeFlag(kFlagRenderBox, on); }
void Component::SetHitTransparent(bool on) { ChangeFlag(kFlagHitTransparent, on); }
void Component::SetExcludeFromExtent(bool on) { ChangeFlag(kFlagExcludeFromExtent, on); }
// Unlike the single setters below, this one asks for no redraw.
void Component::SetDrawFlags(bool background, bool frame, bool content) {
  ChangeFlag(kFlagDrawBackground, background);
  ChangeFlag(kFlagDrawFrame, frame);
  ChangeFlag(kFlagDrawContent, content);
}
void Component::SetFrameWidthRaw(float width) { frameWidth_ = width; }

void Component::SetEnable(bool enable) {
  if (ChangeFlag(kFlagEnabled, enable)) Redraw();
}
void Component::ClearDirty() {
  // Both marks go together: the dirty flag may come from a descendant, while redrawnItself_ is set
  // only by the component's own Redraw.
  flags_ &= ~kFlagDirty;
  redrawnItself_ = false;
}
void Component::SetDrawBackground(bool on) {
  if (ChangeFlag(kFlagDrawBackground, on)) Redraw();
}
void Component::SetDrawFrame(bool on) {
  if (ChangeFlag(kFlagDrawFrame, on)) Redraw();
}
void Component::SetDrawContent(bool on) {
  if (ChangeFlag(kFlagDrawContent, on)) Redraw();
}
void Component::SetFrameWidth(float width) {
  frameWidth_ = width;
  if (IsDrawFrame()) Redraw();
}
void Component::SetColorBG(const ColorSetPtr& set) { colorBG_ = set; }
void Component::SetColorFrame(const ColorSetPtr& set) { colorFrame_ = set; }
void Component::SetColorText(const ColorSetPtr& set) { colorText_ = set; }

// --- geometry ------------------------------------------------------------------------

bool Component::SetPosition(const PointF& position) {
  // An unchanged position sends no notification, so handlers that set each other's positions can
  // come to rest.
  if (position.x == rect_.x && position.y == rect_.y) return false;
  const PointF size = PointF(rect_.z - rect_.x, rect_.w - rect_.y);
  rect_ = RectF(position.x, position.y, position.x + size.x, position.y + size.y);
  NotifyMove(GetSelf());
  return true;
}

bool Component::MoveBy(const PointF& offset) {
  if (offset.x == 0 && offset.y == 0) return false;
  rect_ = RectF(rect_.x + offset.x, rect_.y + offset.y, rect_.z + offset.x, rect_.w + offset.y);
  NotifyMove(GetSelf());
  return true;
}

bool Component::SetSize(const PointF& size) {
  // A negative side keeps its present length: a 100 x 30 component given (-1, 40) becomes 100 x
  // 40.
  const float w = size.x < 0 ? rect_.z - rect_.x : size.x;
  const float h = size.y < 0 ? rect_.w - rect_.y : size.y;
  // If both sides differ by less than 0.01 nothing is stored, so repeated steps of 0.005 from the
  // current size do not add up.
  if (std::fabs((rect_.z - rect_.x) - w) < 0.01f && std::fabs((rect_.w - rect_.y) - h) < 0.01f) return false;
  rect_.z = rect_.x + w;
  rect_.w = rect_.y + h;
  NotifyResize(GetSelf());
  return true;
}

bool Component::SetRect(const RectF& rect, int mask) {
  const RectF old = rect_;
  if (mask == 15) {
    rect_ = rect;
  } else {
    // Mask bits 1, 2, 4 and 8 pick left, top, right and bottom. An edge moves alone: taking left
    // from 10 to 20 with right at 110 both moves the component and narrows it from 100 to 90.
    if (mask & 1) rect_.x = rect.x;
    if (mask & 2) rect_.y = rect.y;
    if (mask & 4) rect_.z = rect.z;
    if (mask & 8) rect_.w = rect.w;
  }
  // Both answers are worked out before the first notification, because a move handler may change
  // rect_ again.
  const bool moved = old.x != rect_.x || old.y != rect_.y;
  const bool resized = old.Width() != rect_.Width() || old.Height() != rect_.Height();
  if (moved) NotifyMove(GetSelf());
  if (resized) NotifyResize(GetSelf());
  return moved || resized;
}

PointF Component::GetExtent(bool includeHidden) {
  if (!IsVisible() && !includeHidden) return PointF(0, 0);
  return GetSize();
}

bool Component::FitToContent(const PointF& margin, bool includeHidden) {
  // When GetExtent reports (0, 0) for a hidden component, it shrinks to the margin alone.
  return SetSize(GetExtent(includeHidden) + margin);
}

namespace {
// The sum of the positions along the event-owner chain, from c up.
PointF OwnerChainOffset(const Component* c) {
  PointF sum;
  ComponentPtr keep;
  while (c != nullptr) {
    sum += c->GetPosition();
    // The raw pointer c is valid only while keep holds the owner it came from. The next owner is
    // fetched before the assignment releases the current one.
    keep = c->GetRelative(kRelationOwner);
    c = keep.get();
  }
  return sum;
}
}  // namespace

void ConvertPoints(const Component* from, const Component* to, PointF* points, int count) {
  // A null component stands for the space above the outermost owner. With from at (10, 20) under
  // an owner at (100, 50), the point (5, 5) becomes (115, 75) there; converting on to a top
  // component at (100, 50) gives (15, 25).
  if (from == to || points == nullptr) return;
  if (from == nullptr) {
    const PointF d = OwnerChainOffset(to);
    for (int i = 0; i < count; ++i) points[i] -= d;
  } else if (to == nullptr) {
    const PointF d = OwnerChainOffset(from);
    for (int i = 0; i < count; ++i) points[i] += d;
  } else {
    ConvertPoints(from, nullptr, points, count);
    ConvertPoints(nullptr, to, points, count);
  }
}

// --- hit testing ---------------------------------------------------------------------

bool Component::IsPointInside(float& x, float& y) {
  if (IsHitTransparent()) return false;
  PointF p(x, y);
  const ComponentPtr parent = GetParent();
  const ComponentPtr owner = owner_.lock();
  // The point arrives in the parent's coordinates but rect_ is relative to the owner, so it is
  // converted where the two differ. On a hit x and y become local to this component; on a miss
  // they stay untouched.
  if (parent != owner) ConvertPoints(parent, owner, &p, 1);
  if (!rect_.Contains(p.x, p.y)) return false;
  x = p.x - rect_.x;
  y = p.y - rect_.y;
  return true;
}

ComponentPtr Component::FindChildAt(float& x, float& y) {
  ComponentPtr child = GetFirstChild();
  if (!child) return nullptr;
  PointF p(x, y);
  const ComponentPtr parent = GetParent();
  const ComponentPtr owner = owner_.lock();
  if (parent != owner) ConvertPoints(parent, owner, &p, 1);
  // Only a contained component clips its children; others can have children hit outside their own
  // rectangle.
  if (IsContained() && !rect_.Contains(p.x, p.y)) return nullptr;
  p -= PointF(rect_.x, rect_.y);
  // Last child first (drawn on top); a handler may not run here, but hold
  // each child while it is searched.
  for (ComponentPtr c = child->GetLast(); c; c = c->GetPrev()) {
    if (!c->IsVisible()) continue;
    float cx = p.x, cy = p.y;
    // Descendants are tried before the child itself. A hit-transparent child can thus still yield
    // one of its descendants, since only IsPointInside looks at that flag. The enabled flag plays
    // no part, so disabled components are found too.
    if (ComponentPtr hit = c->FindChildAt(cx, cy)) {
      x = cx;
      y = cy;
      return hit;
    }
    cx = p.x;
    cy = p.y;
    if (c->IsPointInside(cx, cy)) {
      x = cx;
      y = cy;
      return c;
    }
  }
  return nullptr;
}

// --- relations -----------------------------------------------------------------------

int Component::CollectRelatives(int mask, std::vector<ComponentPtr>& out) const {
  out.clear();
  const ComponentPtr owner = (mask & kRelationOwner) ? owner_.lock() : nullptr;
  const ComponentPtr parent = (mask & kRelationParent) ? GetParent() : nullptr;
  if (owner) out.push_back(owner);
  // A parent that is also the owner is listed once, so a broadcast does not start twice at the
  // same component.
  if (parent && parent != owner) out.push_back(parent);
  return static_cast<int>(out.size());
}

ComponentPtr Component::GetRelative(int kind) const {
  if (kind == kRelationParent) return GetParent();
  if (kind == kRelationOwner) return owner_.lock();
  // Any other kind, such as both bits together, yields a component only when parent and owner are
  // the same.
  ComponentPtr parent = GetParent();
  return parent && parent == owner_.lock() ? parent : nullptr;
}

bool Component::IsSelfOrAncestor(const ComponentPtr& component, int kind) const {
  if (!component) return false;
  // The component counts as its own ancestor. With both relation bits the walk ends at the first
  // component whose parent and owner differ.
  if (component.get() == this) return true;
  for (ComponentPtr p = GetRelative(kind); p; p = p->GetRelative(kind)) {
    if (p == component) return true;
  }
  return false;
}

void Component::Attach(const ComponentPtr& target, int flags) {
  if (!target || target.get() == this) return;
  const ComponentPtr keep = target;  // target may be a link that changes below
  if (flags & kRelationOwner) owner_ = keep;
  if (flags & kRelationParent) {
    // self holds this component while its place in the child lists changes.
    if (ComponentPtr self = GetSelf()) keep->AddChild(self);
  }
}

std::shared_ptr<MasterLayer> Component::GetMasterLayer() const {
  // The walk starts at the component itself, so a MasterLayer returns itself; otherwise the
  // nearest one above is found.
  for (ComponentPtr p = GetThis(); p; p = p->GetParent()) {
    if (auto m = std::dynamic_pointer_cast<MasterLayer>(p)) return m;
  }
  return nullptr;
}

ComponentPtr Component::SearchUserID(const std::string& id) const {
  ComponentPtr self = GetThis();
  if (!self) return nullptr;
  if (userId_ == id) return self;
  // Pre-order over the subtree only (GetNextInTree would leave it).
  std::vector<ComponentPtr> stack;
  for (ComponentPtr c = GetFirstChild(); c; c = c->GetNext()) stack.push_back(c);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    ComponentPtr c = std::move(stack.back());
    stack.pop_back();
    if (c->GetUserID() == id) return c;
    const std::size_t at = stack.size();
    for (ComponentPtr k = c->GetFirstChild(); k; k = k->GetNext()) stack.push_back(k);
    // Only the children just pushed are reversed, so the first child is popped next and its
    // subtree is searched before its siblings. Copies share their source's user id; among
    // duplicates the first in this order wins.
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
  }
  return nullptr;
}

ComponentPtr Component::FindByUserID(const ComponentPtr& source) const {
  // Because copies keep the user id, this finds the counterpart of a source component inside a
  // copied tree.
  return source ? SearchUserID(source->GetUserID()) : nullptr;
}

// --- repaint, visibility, raising ----------------------------------------------------

void Component::MarkDirtyUp() {
  // The climb does not stop at a parent that is already dirty, so each change reaches the Redraw
  // of every ancestor, unless a replaced Redraw ends it.
  flags_ |= kFlagDirty;
  if (ComponentPtr parent = GetParent()) {
    // The parent's own Redraw, so a subclass that replaces it still sees
    // every redraw of its descendants; it adds no damage of its own.
    parent->redrawFromChild_ = true;
    parent->Redraw();
    // The base Redraw has already cleared this mark, but a replacement that does not call it has
    // not. A mark left set would make the parent's next redraw of its own add no damage.
    parent->redrawFromChild_ = false;
  } else if (!zzz_::IsFrameRoot(frame_, *this)) {
    // Outside the frame's tree nothing is known of where it shows.
    RequestRepaint();
  }
}

void Component::Redraw() {
  if (!std::exchange(redrawFromChild_, false)) {
    redrawnItself_ = true;
    zzz_::DamageComponent(frame_, *this);
  }
  MarkDirtyUp();
}

void Component::RedrawArea(const RectF& area) {
  // Only the given area is damaged, and redrawnItself_ stays as it is because the component as a
  // whole was not redrawn.
  zzz_::DamageArea(frame_, *this, area);
  MarkDirtyUp();
}

void Component::RedrawSubtree() {
  Redraw();
  for (ComponentPtr c = GetFirstChild(); c; c = c->GetNext()) c->RedrawSubtree();
}

void Component::RedrawAll() {
  ComponentPtr root = GetRoot();
  // Everything is drawn again: one whole-frame request, not one per component.
  if (root) root->RequestRepaint();
  for (ComponentPtr c = root; c; c = c->GetNextInTree()) c->Redraw();
}

void Component::RequestRepaint() { zzz_::InvalidateFrame(frame_); }

void Component::SetVisible(bool visible) {
  // The flag changes before the subtree is told, so handlers already see the new state. Hiding
  // takes the same path as showing, including the raise.
  if (!ChangeFlag(kFlagVisible, visible)) return;
  const ComponentPtr self = GetSelf();
  OnVisibleTree(self, self, visible);
  BringToFront(true);
  Redraw();
}

namespace {
// Exactly a Layer or a MasterLayer, not a class derived from them.
bool IsExactly(const Component& c, const std::type_info& t) { return typeid(c) == t; }
}  // namespace

void Component::BringToFront(bool stopAtContained) {
  if (ComponentPtr parent = GetParent()) {
    // Ancestors are raised first, so the whole branch comes forward. With stopAtContained the
    // climb ends below a contained parent.
    if (!stopAtContained || !parent->IsContained()) parent->BringToFront(stopAtContained);
  }
  // Plain layers keep their place; a class derived from them is raised like any other component.
  if (IsExactly(*this, typeid(Layer)) || IsExactly(*this, typeid(MasterLayer))) return;
  const ComponentPtr self = GetSelf();
  if (!self) return;
  for (ComponentPtr s = GetNext(); s; s = s->GetNext()) {
    if (IsExactly(*s, typeid(Layer))) {
      // The component goes in front of its earlier siblings but stays below the next Layer: A, B,
      // Layer becomes B, A, Layer when A is raised. Without a later Layer it moves to the very
      // end.
      s->InsertBefore(self);
      return;
    }
  }
  MoveToEnd();
}

// --- messages and timers -------------------------------------------------------------

int Component::BroadcastMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam,
                                int mask) {
  if (mask == 0) return 0;
  std::vector<ComponentPtr> relatives;
  const int count = CollectRelatives(mask, relatives);
  for (const ComponentPtr& first : relatives) {
    for (ComponentPtr c = first; c;) {
      // Each chain climbs through the owners until a handler returns 0 or the top passes the
      // message to the window. The chains of owner and parent run separately, so an owner they
      // share further up can get the message from both.
      if (static_cast<WindowEventInterface&>(*c).OnMessage(source, message, wParam, lParam) == 0) break;
      // The next owner is read after the handler has run, so a change of owner made there is
      // followed.
      ComponentPtr next = c->GetRelative(kRelationOwner);
      if (!next) {
        c->PostToWindow(message, wParam, lParam);
        break;
      }
      c = std::move(next);
    }
  }
  // This counts the relatives the message started from, not the handlers it reached.
  return count;
}

LRESULT Component::PostToWindow(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  HWND h = zzz_::FrameHandle(frame_);
  // SendMessageW waits until the window procedure has handled the message, so handlers may run
  // before this returns. A result of 0 can also mean that there is no window.
  return h != nullptr ? ::SendMessageW(h, message, wParam, lParam) : 0;
}

UINT_PTR Component::MakeTimerId(int index) const {
  // The upper part names the component, the low 16 bits its timer: id 4 with index 2 gives 5 x
  // 65536 + 2 = 327682. Adding 1 keeps component 0 out of the range below 65536. Indexes that
  // differ by 65536 share one id.
  return ((static_cast<UINT_PTR>(id_) + 1) << 16) + (static_cast<UINT_PTR>(index) & 0xFFFF);
}

UINT_PTR Component::StartTimer(int index, std::uint32_t milliseconds) {
  HWND h = zzz_::FrameHandle(frame_);
  if (h == nullptr) return 0;
  const UINT_PTR id = MakeTimerId(index);
  // Starting a running index again replaces its period in the window, so the existing entry is
  // updated instead of a second one added. A failed start leaves the list as it was.
  if (::SetTimer(h, id, milliseconds, nullptr) == 0) return 0;
  const auto it =
      std::find_if(timers_.begin(), timers_.end(), [index](const RunningTimer& t) { return t.index == index; });
  if (it == timers_.end())
    timers_.push_back(RunningTimer{index, milliseconds});
  else
    it->milliseconds = milliseconds;
  return id;
}

bool Component::StopTimer(int index) {
  // The entry goes even when there is no window, so SetFrameWindow cannot start the timer again
  // later. The result is true only if the window really had this timer.
  timers_.erase(
      std::remove_if(timers_.begin(), timers_.end(), [index](const RunningTimer& t) { return t.index == index; }),
      timers_.end());
  HWND h = zzz_::FrameHandle(frame_);
  return h != nullptr && ::KillTimer(h, MakeTimerId(index)) != 0;
}

}  // namespace VTR::GUC
