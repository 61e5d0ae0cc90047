// Process-wide input state recorded by the component dispatcher as window
// messages are dispatched: keys down, the mouse position and movement, and
// the press history of each mouse button (double clicks are counted here,
// not by the system).
#pragma once

#include "core/VTR_Core_Point.h"
#include "platform/user.h"

#include <cstdint>
#include <functional>

namespace VTR::WIN::Input {

bool IsShiftDown();
bool IsControlDown();
Core::Point2<int> GetMousePos();
int GetMouseX();
int GetMouseY();
int GetMouseMoveX();
int GetMouseMoveY();
bool IsLeftButtonDown();
// The last count left presses each came within the double-click time of
// the next one (an interval equal to it still counts). Only real presses
// count: the history starts as "never".
bool IsLeftMultiClick(int count);
// Resizes the press history of all three buttons (new entries "never").
void SetClickHistoryDepth(int n);
// Moves the cursor to a client point; the move message it causes does not
// reach OnMouseMove.
void SetMousePos(HWND hwnd, int x, int y);
// Whether the next mouse move will be swallowed (does not clear it).
bool IsCursorResetMove();

namespace zzz_ {

// Recording, called by the dispatcher.
void RecordMousePos(LPARAM lParam);
void RecordButtonDown(int button);
void RecordButtonUp(int button);
// Keys of 256 and above touch nothing.
void RecordKey(WPARAM key, bool down);
// The skip mark: true (and cleared) when set.
bool TakeSkipMove();

// Tests: the clock in milliseconds and the double-click time (empty: the
// real ones); resets the whole state.
void SetClockForTest(std::function<std::int64_t()> clock, std::function<UINT()> doubleClickTime);

}  // namespace zzz_

}  // namespace VTR::WIN::Input
