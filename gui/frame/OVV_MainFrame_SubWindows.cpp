// The main frame's sub windows: opening, forgetting, and moving views
// between frames.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/VTR_Core_Exception.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/frame/OVV_ChildFrame.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/views/OVV_BasicWindow.h"
#include "platform/crt.h"

namespace OVV {

namespace {

constexpr char kMainFrameName[] = "MainFrame";
constexpr COLORREF kSubWindowBackground = 0x808080;

std::string UserIdOf(BaseFrame& frame) {
  const VTR::Core::String& id = frame.GetUserId();
  return pel::Utf16ToUtf8(id.Data() != nullptr ? std::wstring_view(id.Data()) : std::wstring_view());
}

// The shift that keeps [low, high] inside [0, limit]: the far edge first,
// then the near edge wins for a view larger than the area.
float ShiftInto(float low, float high, float limit) {
  float d = 0;
  if (high > limit) d = limit - high;
  if (low + d < 0) d = -low;
  return d;
}

// Moves the view so that it lies inside an area of that size, as far as it
// fits.
void KeepInside(VTR::GUC::Component& view, const VTR::GUC::PointF& area) {
  const VTR::GUC::RectF r = view.GetRect();
  const VTR::GUC::PointF shift(ShiftInto(r.x, r.z, area.x), ShiftInto(r.y, r.w, area.y));
  if (shift.x != 0 || shift.y != 0) view.MoveBy(shift);
}

// The area the views of a frame lie in: its layer 0's main area, which
// follows the client size.
VTR::GUC::PointF ViewArea(BaseFrame& frame) {
  if (const auto layer = frame.GetLayer(0)) return layer->GetSize();
  const VTR::Core::Point2<int> c = frame.GetClientSize();
  return VTR::GUC::PointF(static_cast<float>(c.x), static_cast<float>(c.y));
}

// Takes the view from one frame to another (attaching relinks its whole
// tree to the new frame).
void MoveView(const std::shared_ptr<BasicWindow>& view, BaseFrame& from, BaseFrame& to) {
  from.DetachView(view);
  to.AttachView(view);
}

// The whole client area of the frame is drawn again.
void RepaintWhole(BaseFrame& frame) {
  if (const auto root = frame.GetRoot()) root->RedrawAll();
  frame.Redraw(false);
}

}  // namespace

std::shared_ptr<ChildFrame> MainFrame::AddSubWindow(const std::string& name) {
  int number = 0;
  if (name.empty()) {
    const std::uint64_t taken = subWindowNumbers.Acquire();
    if (taken == VTR::Core::IdPool::kNone) {
      VTR::Core::DebugOutput("AddSubWindow: all eight sub windows are open\n");
      return nullptr;
    }
    number = static_cast<int>(taken);
  } else {
    number = ParseSubWindowName(name);
    // A name that is not one of the eight, or one in use, makes nothing and
    // takes nothing from the pool.
    if (number == 0 || subWindowNumbers.UseCount(static_cast<std::uint64_t>(number)) != 0) return nullptr;
    for (const auto& sub : subWindows)
      if (sub && UserIdOf(*sub) == name) return nullptr;
    if (!subWindowNumbers.Use(static_cast<std::uint64_t>(number))) return nullptr;
  }
  const std::string userId = SubWindowName(number);
  const std::wstring caption = L"サブウィンドウ" + std::to_wstring(number);

  auto sub = std::make_shared<ChildFrame>(GetGraphics());
  if (!sub->CreateSubWindow(GetHwnd())) {
    VTR::Core::DebugOutput("AddSubWindow: a sub window could not be made\n");
    subWindowNumbers.Release(static_cast<std::uint64_t>(number));
    return nullptr;
  }
  sub->SetColorBG(kSubWindowBackground, nullptr);
  // The frame's create event builds its layers; a frame without them would
  // hold no view.
  if (!sub->GetLayer(0) && !sub->InitializeLayers(GetGraphics(), GetSharedFont(), 2)) {
    subWindowNumbers.Release(static_cast<std::uint64_t>(number));
    return nullptr;
  }
  sub->SetTextW(caption.c_str());
  sub->SetUserId(VTR::Core::String(pel::Utf8ToUtf16(userId).c_str()));
  sub->SetVisible(true);
  subWindows.push_back(sub);
  return sub;
}

bool MainFrame::DelSubWindow(HWND hwnd) {
  const auto it = std::find_if(subWindows.begin(), subWindows.end(), [hwnd](const std::shared_ptr<ChildFrame>& sub) {
    return sub && sub->GetHwnd() == hwnd;
  });
  if (it == subWindows.end()) return false;
  const std::shared_ptr<ChildFrame> sub = *it;
  // The views come home first: the sub window goes with its list entry, and
  // a view left in it would draw into a frame that no longer exists.
  const std::vector<std::shared_ptr<BasicWindow>> views = sub->GetViews();
  for (const std::shared_ptr<BasicWindow>& view : views) {
    const bool visible = view->IsVisible();
    MoveView(view, *sub, *this);
    KeepInside(*view, ViewArea(*this));
    view->SetVisible(visible);
  }
  if (const int number = ParseSubWindowName(UserIdOf(*sub)); number != 0)
    subWindowNumbers.Release(static_cast<std::uint64_t>(number));
  subWindows.erase(it);
  if (!views.empty()) RepaintWhole(*this);
  return true;
}

bool MainFrame::ChangeSubWindow(const ChangeSubWindowParam& param) {
  // The record lives on the sender's stack: keep the view for the move.
  const std::shared_ptr<BasicWindow> view = param.view;
  if (!view) return false;
  BaseFrame* current = view->GetHoldingFrame();
  if (current == nullptr) return false;
  if (param.frameName == kMainFrameName) {
    if (current == this) return false;
    MoveView(view, *current, *this);
    return true;
  }
  const auto it = std::find_if(subWindows.begin(), subWindows.end(), [&](const std::shared_ptr<ChildFrame>& sub) {
    return sub && UserIdOf(*sub) == param.frameName;
  });
  if (it == subWindows.end()) return false;
  const std::shared_ptr<ChildFrame> target = *it;
  MoveView(view, *current, *target);
  const VTR::Core::Point2<int> client = target->GetClientSize();
  KeepInside(*view, VTR::GUC::PointF(static_cast<float>(client.x), static_cast<float>(client.y)));
  RepaintWhole(*target);
  return true;
}

BaseFrame* MainFrame::FindFrame(const std::string& name) {
  if (name == kMainFrameName) return this;
  for (const auto& sub : subWindows)
    if (sub && UserIdOf(*sub) == name) return sub.get();
  return nullptr;
}

}  // namespace OVV
