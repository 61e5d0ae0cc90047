// The editing interface of the text controls: the frame sends characters
// only to a focused EditBase, and the focus change blinks its caret. Also
// what the one-line text box and the multi-line editor share: the locate
// query of the font, the edit menu, the input method's composition window
// and the unit-level text operations that keep surrogate pairs whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/VTR_Core_BaseObject.h"
#include "core/VTR_Core_Point.h"
#include "core/VTR_Core_String.h"
#include "dx/VTR_DX_Font.h"

namespace VTR::GUC {

class Component;
class FrameEvent;
class ActiveMenu;

// The font's locate query: mode 0 finds the character at (x, y), mode 1
// the position of index; the line height is filled in (10 when new).
struct CursorPos : DX::FontDrawManager::CaretQuery {
  CursorPos() { lineHeight = 10; }
};

class EditBase : public Core::BaseObject {
 public:
  virtual ~EditBase() = default;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
  virtual void DeleteSelection() = 0;
  virtual void Cut() {
    Copy();
    DeleteSelection();
  }

  // The pop-up edit menu (cut, copy, paste, delete) at point of component,
  // in the overlay of its MasterLayer, covering its frame's client area; a
  // choice arrives at component as WM_COMMAND 36876-36879. Empty (nothing
  // opened) when component has no MasterLayer or no frame window.
  static std::shared_ptr<ActiveMenu> OpenEditMenu(EditBase& edit, const std::shared_ptr<Component>& component,
                                                  const Core::Point2<float>& point);
  // Puts the input method's composition window at point of component (in
  // its own space), converted into frame's client area. Nothing without a
  // frame or an input context.
  static void MoveCompositionWindow(EditBase& edit, FrameEvent* frame, const Component& component,
                                    const Core::Point2<float>& point);
};

// Unit-level text operations of the edit controls.
namespace EditText {

// What typing may insert: units from 0x20 up, except 0x7F (DEL). Surrogate
// units pass one by one, as WM_CHAR brings them.
bool IsTypedUnit(std::uint16_t unit);
bool IsHighSurrogate(wchar_t unit);
bool IsLowSurrogate(wchar_t unit);
// The start of the character before index (index - 2 across a whole pair);
// 0 stays 0.
std::size_t PreviousCharStart(const wchar_t* text, std::size_t length, std::size_t index);
// The index after the character at index (index + 2 for a whole pair);
// length stays length.
std::size_t NextCharEnd(const wchar_t* text, std::size_t length, std::size_t index);
// index moved back onto the start of its character when it points between
// the two units of a pair; clamped to [0, length].
std::size_t SnapToCharStart(const wchar_t* text, std::size_t length, std::size_t index);
// Inserts count units of piece (0: all of it) at index (clamped to the
// text's length).
void Insert(Core::String& text, std::size_t index, const wchar_t* piece, std::size_t count = 0);
// Erases the units [first, last], last clamped to the final unit; nothing
// when last is below first or the text is empty.
void EraseRange(Core::String& text, std::size_t first, std::size_t last);

}  // namespace EditText

}  // namespace VTR::GUC
