// The component: the base of everything the toolkit draws inside a frame
// window. A node of a tree (children drawn in list order, the last on top)
// with a second, weak relation, its event owner, to which events climb. Its
// rect lies in the event owner's space. Components are made only through
// VTR::Core::Factory<T>; the tree parent's child link owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Point.h"
#include "core/VTR_Core_SmartLink.h"
#include "core/VTR_Core_String.h"
#include "core/VTR_Core_Tag.h"
#include "guc/VTR_GUC_Events.h"
#include "guc/VTR_GUC_Paint.h"
#include "platform/win32_types.h"

namespace VTR::DX {
class FontDrawManager;
}

namespace VTR::GUC {

class FrameEvent;
class DrawColorSet;
class MasterLayer;

using PointF = Core::Point2<float>;
using ColorSetPtr = std::shared_ptr<DrawColorSet>;

// The flag word: the class level in bits 0-7, then one bit each.
enum ComponentFlags : std::uint32_t {
  kClassLevelMask = 0xFFu,
  kFlagVisible = 1u << 8,
  kFlagContained = 1u << 9,  // children are hit only inside the rect
  kFlagEnabled = 1u << 10,
  kFlagDirty = 1u << 11,
  kFlagDrawBackground = 1u << 12,
  kFlagDrawFrame = 1u << 13,
  kFlagDrawContent = 1u << 14,
  kFlagRenderBox = 1u << 15,
  kFlagHitTransparent = 1u << 16,
  kFlagExcludeFromExtent = 1u << 17,
};

// Depth of the most-derived class below and including Component.
inline constexpr int ClassLevel1 = 1;
inline constexpr int ClassLevel2 = 2;
inline constexpr int ClassLevel3 = 3;
inline constexpr int ClassLevel4 = 4;
inline constexpr int ClassLevel5 = 5;

// Relations: bit 1 the tree parent, bit 2 the event owner (Attach flags,
// CollectRelatives and BroadcastMessage masks, GetRelative kinds 1 and 2).
inline constexpr int kRelationParent = 1;
inline constexpr int kRelationOwner = 2;

class Component : public Core::IncludeSmartLinkTree<Component>,
                  public virtual MouseEventInterface,
                  public virtual KeyEventInterface,
                  public virtual WindowEventInterface,
                  public UseFactorySelfPointer,
                  public UseFactoryCallCreate {
 public:
  struct zzo_static_param;  // the shared state, guc/VTR_GUC_State.h

  // Normal construction under parent (also the event owner). A size
  // component that is not above 0 becomes 1. Throws the core exception
  // outside the factory. Without a parent the factory's result is the only
  // owner.
  Component(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& hint = {});
  // The root of a frame's tree (made by the frame without the factory, which
  // then sets the self link). A size component not above 0 becomes 20. The
  // frame is typed, so only a GUC frame can be given; null makes a tree
  // without a window (it repaints, times and posts nothing).
  Component(FrameEvent* frame, const PointF& position, const PointF& size);
  // The factory's copy path: a new id, the source's user id and rect, the
  // class default colour sets, attached under the source's event owner.
  Component(const Component& source);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  VTR_DECLARE_GET_SELF(Component)

  // Installs the class default colour sets and marks the construction
  // finished; overrides must call it first.
  bool OnCreate() override;

  // --- class defaults (shared by every component that takes them)
  virtual ColorSetPtr GetDefaultColorBG();
  virtual ColorSetPtr GetDefaultColorFrame();
  virtual ColorSetPtr GetDefaultColorText();

  // --- geometry and hit testing
  // The point is in the tree parent's space; on a hit it becomes relative
  // to the rect's top-left. Edges count; hit-transparent never hits.
  virtual bool IsPointInside(float& x, float& y);
  // The deepest visible descendant under the point (last child first);
  // x, y become the point in its own space. Never this component itself.
  virtual ComponentPtr FindChildAt(float& x, float& y);
  virtual PointF GetPosition() const;
  virtual PointF GetSize() const;
  virtual void CopyRectTo(RectF& destination) const;
  virtual RectF GetRect() const;
  virtual Core::String GetHintText() const;
  virtual void SetHintText(const Core::String& text);
  virtual bool SetPosition(const PointF& position);
  virtual bool MoveBy(const PointF& offset);
  // A negative component keeps the old value; changes under 0.01 are none.
  virtual bool SetSize(const PointF& size);
  // mask 15 all; else bits 1 left, 2 top, 4 right, 8 bottom.
  virtual bool SetRect(const RectF& rect, int mask);

  virtual FrameEvent* GetFrameWindow() const;
  // The running timers move along: killed on the old frame window, set
  // again on the new one (kept, not running, while there is none).
  virtual void SetFrameWindow(FrameEvent* frame);

  virtual bool IsVisible() const;
  virtual bool IsEnabled() const;
  virtual bool IsDirty() const;
  virtual bool IsContained() const;
  virtual bool IsDrawBackground() const;
  virtual bool IsDrawFrame() const;
  virtual bool IsDrawContent() const;
  virtual bool IsRenderBox() const;
  virtual bool IsHitTransparent() const;
  virtual bool IsExcludedFromExtent() const;
  virtual std::uint32_t GetId() const;
  virtual const std::string& GetUserID() const;
  virtual int GetClassLevel() const;

  // --- relations
  // The distinct event owner (bit 2) and tree parent (bit 1), owner first.
  virtual int CollectRelatives(int mask, std::vector<ComponentPtr>& out) const;
  // Kind 1 tree parent, 2 event owner, else the parent when it is also the
  // owner.
  virtual ComponentPtr GetRelative(int kind) const;
  virtual void* GetUserData() const;
  virtual float GetFrameWidth() const;
  virtual void SetUserID(const std::string& id);
  // The decimal id followed by the decimal address, no separator.
  virtual void SetDefaultUserID();
  virtual void SetVisible(bool visible);
  virtual void SetEnable(bool enable);
  virtual void ClearDirty();
  virtual void SetDrawBackground(bool on);
  virtual void SetDrawFrame(bool on);
  virtual void SetDrawContent(bool on);
  virtual void SetUserData(void* data);
  virtual void SetFrameWidth(float width);
  // Bit 2: target becomes the event owner; bit 1: this becomes its last
  // child. Nothing for an empty target or this component.
  virtual void Attach(const ComponentPtr& target, int flags);
  virtual void SetColorBG(const ColorSetPtr& set);
  virtual void SetColorFrame(const ColorSetPtr& set);
  virtual void SetColorText(const ColorSetPtr& set);
  // Marks this and every ancestor dirty and asks the frame to draw again
  // where this component and its descendants are and were.
  virtual void Redraw();
  virtual void RedrawAll();
  virtual void RequestRepaint();
  // OnMessage to each relative of the mask, climbing owners while not
  // consumed; an unconsumed climb ends at the frame window. The number of
  // relatives.
  virtual int BroadcastMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam,
                               int mask);
  // SendMessageW to the frame window, when there is one.
  virtual LRESULT PostToWindow(std::uint32_t message, WPARAM wParam, LPARAM lParam);
  virtual bool IsSelfOrAncestor(const ComponentPtr& component, int kind) const;
  // SetTimer on the frame window with MakeTimerId(index); 0 (and nothing
  // started) without a frame window. The destructor stops what it started.
  virtual UINT_PTR StartTimer(int index, std::uint32_t milliseconds);
  virtual bool StopTimer(int index);
  virtual PointF GetExtent(bool includeHidden);
  virtual bool FitToContent(const PointF& margin, bool includeHidden);
  virtual void BringToFront(bool stopAtContained);
  // A factory copy attached (as child and owned) to parent, or to this
  // one's tree parent when parent is empty, then moved by offset.
  virtual ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset);

  // --- drawing (target: the off-screen component drawn into, or empty for
  // the frame's back buffer). Draw gives the rect's top-left in the
  // target's space.
  virtual PointF Draw(const ComponentPtr& target, const PointF& offset);
  virtual void DrawBackground(const RectF& rect);
  virtual void DrawFrame(const RectF& rect);
  virtual void DrawContent(const RectF& rect);

  // --- drawing primitives in the target's pixels, drawn at once with the
  // shared render resources (see guc/VTR_GUC_Paint.h); the frame shapes use
  // this component's frame width
  std::uint32_t DrawPrimitives(const ColorVertex* vertices, std::uint32_t vertexCount, const std::uint32_t* indices,
                               std::uint32_t indexCount, D3D11_PRIMITIVE_TOPOLOGY topology,
                               const Core::Matrix3& transform = Core::Matrix3());
  void FillRect(const RectF& rect, const DX::ColorType& color);
  void FillRectGradient(const RectF& rect, const ColorRow& row);
  void DrawFrameRect(const RectF& rect, const DX::ColorType& color);
  void DrawFrameRectGradient(const RectF& rect, const ColorRow& row);
  void DrawPolyline(const PolylinePoint* points, std::uint32_t count, bool closed,
                    const Core::Matrix3& transform = Core::Matrix3());
  // font empty: the shared font.
  void DrawText(const RectF& rect, const wchar_t* text, const ColorRow& row, float rotation, const PointF& pivot,
                std::uint32_t alignment, const std::shared_ptr<DX::FontDrawManager>& font = nullptr);
  void DrawIcon(const PointF& position, int cell, const ColorRow& row, const PointF& scale, int quarterTurns);
  void DrawCircle(const PointF& centre, float radius, const DX::ColorType& color, bool filled);

  // --- saved attributes (mask bits: 0x1 UserID, 0x2 Rect, 0x4 FrameWidth,
  // 0x8 IsVisible, 0x10 IsEnable, 0x40 ColorBG, 0x100 ColorText,
  // 0x80 ColorFrame)
  virtual void SaveToTag(Core::zzz::Tag& tag, std::uint32_t mask);
  virtual void LoadFromTag(const Core::zzz::Tag& tag, std::uint32_t mask);
  virtual void LoadCustomTag(const Core::zzz::Tag& child);

  // --- event reactions of every component (only for its own events)
  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseMove(const ComponentPtr& source, float x, float y) override;
  EventResult OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;

  // --- dispatch entry points, called on the first recipient; with the
  // enabled check a disabled recipient swallows the event. All give true.
  bool NotifyMouseDown(const ComponentPtr& source, float x, float y, int& button);
  bool NotifyMouseUp(const ComponentPtr& source, float x, float y, int& button);
  bool NotifyMouseMove(const ComponentPtr& source, float x, float y);
  bool NotifyMouseWheel(const ComponentPtr& source, int keys, int delta);
  bool NotifyMouseEnter(const ComponentPtr& source, const ComponentPtr& other);
  bool NotifyMouseLeave(const ComponentPtr& source, const ComponentPtr& other);
  bool NotifyKeyDown(const ComponentPtr& source, std::uint32_t key);
  bool NotifyKeyUp(const ComponentPtr& source, std::uint32_t key);
  bool NotifyChar(const ComponentPtr& source, std::uint16_t character, LPARAM lParam);
  bool NotifyResize(const ComponentPtr& source);  // no enabled check
  bool NotifyMove(const ComponentPtr& source);    // no enabled check
  bool NotifyMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam);
  // OnVisibleChanged to component, then to every descendant of source,
  // each as its own source; no enabled check.
  static void OnVisibleTree(const ComponentPtr& component, const ComponentPtr& source, bool visible);

  // --- keyboard focus and capture (process-wide roles)
  // Stops the caret timer of an edit control losing the focus and starts it
  // (500 ms) on one gaining it; component may be empty.
  static void SetFocus(const ComponentPtr& component);
  static ComponentPtr GetFocus();
  static ComponentPtr GetCapture();

  // --- the shared state
  static std::shared_ptr<zzo_static_param> GetStaticParam();
  // Id, default user id, table entry, render resources and image strip.
  // True when the render resources exist.
  static bool Register(Component& component);

  // --- non-virtual members
  void SetClassLevel(int level);
  void SetContained(bool on);
  void SetRenderBoxFlag(bool on);
  void SetHitTransparent(bool on);
  void SetExcludeFromExtent(bool on);
  void SetDrawFlags(bool background, bool frame, bool content);
  void SetFrameWidthRaw(float width);
  // This component or its nearest tree ancestor that is a MasterLayer.
  std::shared_ptr<MasterLayer> GetMasterLayer() const;
  // Depth-first pre-order from this component: the first with that user id.
  ComponentPtr SearchUserID(const std::string& id) const;
  // SearchUserID with the source's user id; empty for an empty source.
  ComponentPtr FindByUserID(const ComponentPtr& source) const;
  UINT_PTR MakeTimerId(int index) const;
  const ColorSetPtr& GetColorBGRef() const { return colorBG_; }
  const ColorSetPtr& GetColorFrameRef() const { return colorFrame_; }
  const ColorSetPtr& GetColorTextRef() const { return colorText_; }
  ColorSetPtr DefaultColorBG() { return GetDefaultColorBG(); }
  std::uint32_t GetFlags() const { return flags_; }
  // Redraw for a part of this component that alone changed: the area is in
  // the component's own space and only it is drawn again (with what
  // overlaps it).
  void RedrawArea(const RectF& area);
  // Redraw of this component and every descendant: all it shows is drawn
  // again, nothing else.
  void RedrawSubtree();
  // The dirty bit on this component and every ancestor (through their
  // Redraw, which adds no damage then): what changed is told to the frame
  // apart.
  void MarkDirtyUp();
  // Redraw was called on this component itself (not only on a descendant)
  // since the dirty bit was last cleared.
  bool IsRedrawnItself() const { return redrawnItself_; }
  // Unique in the process, unlike the id: tells a new component from the
  // one whose id and place it took.
  std::uint64_t GetPaintSerial() const { return paintSerial_; }

  // --- cloning helpers for copy constructors
  // Clones every child of source (a snapshot, in order) under newParent.
  static void CloneChildren(const Component& source, const ComponentPtr& newParent);
  // The component in copy's subtree carrying sourceMember's user id, as T.
  template <class T>
  static std::shared_ptr<T> FindCopiedChild(const Component& copy, const ComponentPtr& sourceMember) {
    if (!sourceMember) return nullptr;
    return std::dynamic_pointer_cast<T>(copy.SearchUserID(sourceMember->GetUserID()));
  }
  template <class T>
  static std::shared_ptr<T> CloneChild(const ComponentPtr& sourceMember, const ComponentPtr& parent,
                                       const PointF& offset) {
    if (!sourceMember) return nullptr;
    return std::dynamic_pointer_cast<T>(sourceMember->Clone(parent, offset));
  }

 protected:
  // Adds (or clears) one flag bit; true when it changed.
  bool ChangeFlag(std::uint32_t bit, bool on);
  // The colour row for the state: Invalid disabled, Active hovered with the
  // left button held, Highlight hovered, else Default; 0-3.
  int GetStateRowIndex() const;

 private:
  void AttachAtConstruction(const ComponentPtr& owner);
  void Unregister();

  std::uint32_t id_ = 0;
  std::string userId_;
  RectF rect_;
  void* userData_ = nullptr;
  float frameWidth_ = 1.0f;
  std::uint32_t flags_ = 0;
  FrameEvent* frame_ = nullptr;
  Core::String hint_;
  ColorSetPtr colorBG_;
  ColorSetPtr colorFrame_;
  ColorSetPtr colorText_;
  std::weak_ptr<Component> owner_;
  std::shared_ptr<zzo_static_param> state_;
  // The timers this component started and has not stopped.
  struct RunningTimer {
    int index;
    std::uint32_t milliseconds;
  };
  std::vector<RunningTimer> timers_;
  // The first owning pointer while no parent holds it (until OnCreate).
  ComponentPtr keepUntilCreated_;
  bool registered_ = false;
  std::uint64_t paintSerial_ = NextPaintSerial();
  bool redrawnItself_ = false;
  // Set while a descendant's redraw climbs through this component's Redraw.
  bool redrawFromChild_ = false;

  static std::uint64_t NextPaintSerial() {
    static std::uint64_t next = 0;
    return ++next;
  }
};

// Converts points between the own spaces of two components by the positions
// along their event-owner chains; an empty component is the frame's space.
void ConvertPoints(const Component* from, const Component* to, PointF* points, int count);
inline void ConvertPoints(const ComponentPtr& from, const ComponentPtr& to, PointF* points, int count) {
  ConvertPoints(from.get(), to.get(), points, count);
}

// Attribute values: text that is no finite number leaves its field as it
// was (with a debug line naming the key); missing values leave theirs.
void ReadRectFromTag(RectF& rect, const Core::zzz::Tag& tag);
void ReadFloatFromTag(float& value, const Core::zzz::Tag& tag);

// Component timer ids: ((component id + 1) << 16) + index.
inline int TimerIndexOf(UINT_PTR timerId) { return static_cast<int>(timerId & 0xFFFF); }
inline std::int64_t TimerComponentOf(UINT_PTR timerId) { return static_cast<std::int64_t>(timerId >> 16) - 1; }

// Delivers one handler to recipient and climbs by its result: bit 2 to the
// event owner (its whole chain first, when it is not also the parent), bit 1
// to the tree parent. A disabled recipient swallows the event when check is
// set. Strong references keep every recipient alive while its handler runs.
// Always true.
template <class Interface, class... Params, class... Args>
bool DispatchEvent(const ComponentPtr& recipient, bool check,
                   EventResult (Interface::*handler)(const ComponentPtr&, Params...), const ComponentPtr& source,
                   Args&&... args) {
  const ComponentPtr keep = recipient;
  if (!keep) return true;
  if (check && !keep->IsEnabled()) return true;
  Interface& target = *keep;
  const EventResult r = (target.*handler)(source, args...);
  if (r == 0) return true;
  const ComponentPtr owner = (r & kRelationOwner) ? keep->GetRelative(2) : nullptr;
  const ComponentPtr parent = (r & kRelationParent) ? keep->GetRelative(1) : nullptr;
  if (owner && owner != parent) DispatchEvent(owner, check, handler, source, args...);
  if (parent) return DispatchEvent(parent, check, handler, source, args...);
  return true;
}

}  // namespace VTR::GUC
