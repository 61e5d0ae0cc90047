// The toolkit's notification ids (sent through OnMessage up the owner chain)
// and the indexes of its component timers, in one block from 36865.
#pragma once

#include <cstdint>

namespace VTR::GUC {

enum GucMessage : std::uint32_t {
  // Notifications. Value messages carry addresses of doubles on the
  // sender's stack: valid only while the message is handled.
  ValueChanging = 36865,         // 0 / old value
  ValueChanged = 36866,          // new value / old value
  ValueCommitted = 36867,        // new value / 0
  FormOpened = 36868,            // 0 / the page
  FormClosed = 36869,            // 0 / the page
  SelectorChanged = 36870,       // index / 0
  MenuHelpText = 36871,          // 0 / the help text
  MenuInternal = 36873,          // a menu lays out its entries again
  ListSelectionChanged = 36874,  // row index / 0
  // Edit menu commands, as WM_COMMAND ids.
  EditCut = 36876,
  EditCopy = 36877,
  EditPaste = 36878,
  EditDelete = 36879,
  // Component timer indexes.
  TimerCaret = 36884,          // 500 ms caret blink of the focused edit control
  TimerFormAutoClose = 36885,  // 100 ms while a pop-up page is shown
  TimerSelectorList = 36886,   // 100 ms while a selector's list is shown
  TimerMenuOpen = 36887,       // 500 ms
  TimerMenuClose = 36888,      // 500 ms
  // The frame's own hover timer (a raw Win32 timer id, not an index).
  TimerTooltip = 36889,
};

}  // namespace VTR::GUC
