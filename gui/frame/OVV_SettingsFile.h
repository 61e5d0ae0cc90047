// The pieces of sysdata.dat and windata.dat that do not need the frame: the
// capped read, the replacing write, the value texts and the checks that keep
// a damaged or hand-edited file from placing windows where nobody can reach
// them.
#pragma once

#include "platform/win32_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace VTR::Core::zzz {
class Tag;
}

namespace OVV {

// A settings file is a few kilobytes; anything this large is not ours.
constexpr std::uint64_t kSettingsFileCap = 4u << 20;

// What reading a settings file found.
enum class SettingsFileState {
  kMissing,     // nothing there: a first start
  kRead,        // text holds the whole file
  kTooLarge,    // larger than the cap: not ours, text empty
  kUnreadable,  // there, but not a plain file, or it cannot be opened or read
};

// The whole file into text, with a debug line for anything but a missing
// or readable file; text is empty unless the state is kRead.
SettingsFileState ReadSettingsFileState(const std::wstring& path, std::string& text);
// True only for kRead: the settings otherwise keep their initial values.
bool ReadSettingsFile(const std::wstring& path, std::string& text);

// What happens to a settings file at close, decided when it was read.
enum class SettingsFileFate {
  kReplace,            // missing or read whole: written anew
  kReplaceKeepingBad,  // damaged: kept as "<file>.bad" (the newest only), then written anew
  kKeep,               // unreadable: left as it is, never replaced
};

// Writes text as the whole content of path: to "<path>.tmp", checked, then
// renamed over path. False on any failure, with path as it was.
using SettingsFileWriter = std::function<bool(const std::wstring& path, const std::string& text)>;
bool WriteSettingsFile(const std::wstring& path, const std::string& text);

// Whether a text reads back as written when stored as a value: a double
// quote or a line break would end or split it.
bool IsStorableValue(std::string_view text);

// The first value's text, enclosing double quotes removed only when there
// are two of them; empty when the tag has no value.
std::string FirstValueText(const VTR::Core::zzz::Tag& tag);

// A restored frame window's rectangle (its client area's: the window
// manager's frame lies around it) at a size the swap chain can hold: at
// least 320 x 240, and within reach of the desktop.
RECT SizedFrameRect(RECT rect);

// Whether every point of the rectangle lies on one of the monitors' usable
// areas (on one, or across several): such a window comes back where it was.
bool OnMonitors(const RECT& rect, const std::vector<RECT>& workAreas);

// The client rectangle moved the least, and cut down where it is too large,
// so that it and the frame around it (the widths of the frame's left, top,
// right and bottom edges; zero when the window manager tells none) lie on
// the area: where a window goes that is not on the monitors, onto the one
// it overlaps most, else the primary.
RECT FrameRectOnArea(const RECT& client, const RECT& frame, const RECT& area);

// A view's stored rectangle and frame width are usable: finite, the edges
// within +-16384, the frame width within 0..16.
bool IsSaneViewRect(double left, double top, double right, double bottom);
bool IsSaneFrameWidth(double width);

}  // namespace OVV
