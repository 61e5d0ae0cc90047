// The three event interfaces of every component and the result by which a
// handler says where its event goes next. Handlers get the component the
// event is for (the source) first; it stays the same while the event climbs,
// so an owner tells its controls' events apart by comparing the source.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32_types.h"

namespace VTR::GUC {

class Component;
using ComponentPtr = std::shared_ptr<Component>;

// 0 consumed; bit 1 on to the tree parent; bit 2 on to the event owner.
using EventResult = std::int32_t;
inline constexpr EventResult kEventConsumed = 0;
inline constexpr EventResult kEventToParent = 1;
inline constexpr EventResult kEventToOwner = 2;
inline constexpr EventResult kEventToBoth = 3;

// Coordinates are in the source's own space (origin at its rect's top-left).
// Buttons: 0 left, 1 middle, 2 right.
class MouseEventInterface {
 public:
  virtual ~MouseEventInterface() = default;
  virtual EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) { return 2; }
  virtual EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) { return 2; }
  virtual EventResult OnMouseMove(const ComponentPtr& source, float x, float y) { return 2; }
  // The key-state word and the signed wheel delta (120 per notch).
  virtual EventResult OnMouseWheel(const ComponentPtr& source, int keys, int delta) { return 2; }
  virtual EventResult OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) { return 2; }
  // other: the component entered next (may be empty).
  virtual EventResult OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) { return 2; }
};

class KeyEventInterface {
 public:
  virtual ~KeyEventInterface() = default;
  virtual EventResult OnKeyDown(const ComponentPtr& source, std::uint32_t key) { return 2; }
  virtual EventResult OnKeyUp(const ComponentPtr& source, std::uint32_t key) { return 2; }
};

class WindowEventInterface {
 public:
  virtual ~WindowEventInterface() = default;
  virtual EventResult OnResize(const ComponentPtr& source) { return 2; }
  virtual EventResult OnMove(const ComponentPtr& source) { return 2; }
  virtual EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) { return 2; }
  // A component timer's index; called directly by the frame, never climbs.
  virtual EventResult OnTimer(int index) { return 0; }
  virtual EventResult OnChar(const ComponentPtr& source, std::uint16_t character, LPARAM lParam) { return 0; }
  virtual EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    return 2;
  }
};

}  // namespace VTR::GUC
