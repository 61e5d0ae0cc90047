/*
 * Reads and writes settings files as whole texts, and checks or repairs the values and rectangles
 * that come from them. ReadSettingsFileState goes from an attribute check through opening and
 * measuring to a length-checked read, and leaves the text empty on each path that does not end in
 * kRead. Three functions deal with window rectangles: SizedFrameRect bounds size and position,
 * OnMonitors tests for full cover by the work areas, and FrameRectOnArea fits a window and its
 * frame onto one area. The functions share only constants, so no call depends on an earlier one.
 */
#include "gui/frame/OVV_SettingsFile.h"

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_FileStream.h"
#include "core/VTR_Core_Tag.h"
#include "platform/crt.h"
#include "platform/kernel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace OVV {

namespace {

// Least client size, used both when a stored size is bounded and when a frame is cut down to a
// work area.
constexpr LONG kMinFrameWidth = 320;
constexpr LONG kMinFrameHeight = 240;
// The largest frame the swap chain and render textures are asked for.
constexpr LONG kMaxFrameSide = 16384;
constexpr double kMaxViewEdge = 16384.0;
constexpr double kMaxFrameWidth = 16.0;

// std::clamp with the lower bound winning when the bounds cross.
LONG ClampLow(LONG v, LONG lo, LONG hi) { return std::max(lo, std::min(v, hi)); }

// Whether every point of rect lies in one of the areas: the rectangle is
// cut along every area's edges, and each piece must lie in one of them.
bool CoveredBy(const RECT& rect, const std::vector<RECT>& areas) {
  // With rect 100..300 by 0..100 and areas 0..200 and 200..400 of the same height, xs becomes 100,
  // 200, 200, 300; the pieces 100..200 and 200..300 each lie in one area, so the result is true.
  std::vector<LONG> xs{rect.left, rect.right}, ys{rect.top, rect.bottom};
  for (const RECT& a : areas) {
    for (const LONG x : {a.left, a.right})
      if (x > rect.left && x < rect.right) xs.push_back(x);
    for (const LONG y : {a.top, a.bottom})
      if (y > rect.top && y < rect.bottom) ys.push_back(y);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      // Areas that share an edge enter the same cut twice; the empty strip between the two has
      // nothing to cover.
      if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
      // No area edge runs through the inside of a piece, so a piece is wholly in an area or wholly
      // outside it.
      const bool in = std::any_of(areas.begin(), areas.end(), [&](const RECT& a) {
        return a.left <= xs[i] && xs[i + 1] <= a.right && a.top <= ys[j] && ys[j + 1] <= a.bottom;
      });
      if (!in) return false;
    }
  }
  return true;
}

void DebugLine(const char* what, const std::wstring& path) {
  VTR::Core::DebugPrintF("settings : %s: %s\n", what, pel::Utf16ToUtf8(path).c_str());
}

}  // namespace

bool ReadSettingsFile(const std::wstring& path, std::string& text) {
  return ReadSettingsFileState(path, text) == SettingsFileState::kRead;
}

SettingsFileState ReadSettingsFileState(const std::wstring& path, std::string& text) {
  text.clear();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return SettingsFileState::kMissing;
  if (attributes != FILE_ATTRIBUTE_NORMAL) {
    DebugLine("not a plain file, skipped", path);
    return SettingsFileState::kUnreadable;
  }
  // Binary mode keeps the byte count equal to the measured size. _SH_DENYNO lets other programs
  // write meanwhile, so the read below checks the length again.
  std::FILE* f = _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
  if (f == nullptr) {
    const int error = errno;
    // The file can vanish between the attribute query and the open; that counts as missing too.
    if (error == ENOENT) return SettingsFileState::kMissing;
    VTR::Core::DebugPrintF("settings : cannot be opened (%s), skipped: %s\n", std::strerror(error),
                           pel::Utf16ToUtf8(path).c_str());
    return SettingsFileState::kUnreadable;
  }
  SettingsFileState state = SettingsFileState::kRead;
  bool ok = _fseeki64(f, 0, SEEK_END) == 0;
  const std::int64_t size = ok ? _ftelli64(f) : -1;
  ok = ok && size >= 0 && _fseeki64(f, 0, SEEK_SET) == 0;
  // Tested before the resize, so a huge file never causes a huge allocation. Exactly 4 MiB still
  // passes.
  if (ok && static_cast<std::uint64_t>(size) > kSettingsFileCap) {
    DebugLine("larger than 4 MiB, skipped", path);
    ok = false;
    state = SettingsFileState::kTooLarge;
  } else if (ok) {
    text.resize(static_cast<std::size_t>(size));
    // Read one byte past the size, so that a file that grew is not taken
    // half.
    char extra = 0;
    // A file that shrank gives a short first read, one that grew yields the extra byte, and ferror
    // tells a read error from a plain end of file. For size 0 only the one-byte probe runs.
    ok = (size == 0 || std::fread(text.data(), 1, text.size(), f) == text.size()) && std::fread(&extra, 1, 1, f) == 0 &&
         std::ferror(f) == 0;
    if (!ok) DebugLine("read failed, skipped", path);
  }
  std::fclose(f);
  if (!ok) text.clear();
  // kTooLarge stays as set above; a failed seek, tell or read becomes kUnreadable.
  if (!ok && state == SettingsFileState::kRead) state = SettingsFileState::kUnreadable;
  return state;
}

bool WriteSettingsFile(const std::wstring& path, const std::string& text) {
  return VTR::Core::SaveFileReplacing(path.c_str(), text.data(), text.size(), false);
}

bool IsStorableValue(std::string_view text) { return text.find_first_of("\"\r\n") == std::string_view::npos; }

std::string FirstValueText(const VTR::Core::zzz::Tag& tag) {
  const VTR::Core::zzz::Tag::Ptr first = tag.GetFirstChild();
  if (!first) return {};
  std::string text = first->GetName();
  // The length test keeps a lone quote, which is both front and back, from being stripped.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

RECT SizedFrameRect(RECT rect) {
  const auto clampSide = [](LONG from, LONG to, LONG least, LONG most) {
    // Subtracted in 64 bits: edges at -2000000000 and 2000000000 are 4000000000 apart, more than a
    // LONG holds.
    const std::int64_t side = static_cast<std::int64_t>(to) - from;
    return static_cast<LONG>(std::clamp<std::int64_t>(side, least, most));
  };
  // Sizes come from the edges as given, before left and top are moved. {100, 50, 200, 900} becomes
  // {100, 50, 420, 900}: width 100 is raised to 320, height 850 stays. Swapped edges give a
  // negative side and so the minimum.
  const LONG width = clampSide(rect.left, rect.right, kMinFrameWidth, kMaxFrameSide);
  const LONG height = clampSide(rect.top, rect.bottom, kMinFrameHeight, kMaxFrameSide);
  const LONG left = ClampLow(rect.left, -kMaxFrameSide, kMaxFrameSide);
  const LONG top = ClampLow(rect.top, -kMaxFrameSide, kMaxFrameSide);
  return RECT{left, top, left + width, top + height};
}

bool OnMonitors(const RECT& rect, const std::vector<RECT>& workAreas) {
  // Without the empty test, a rectangle of no width or height would count as covered with no areas
  // at all.
  return !workAreas.empty() && CoveredBy(rect, workAreas);
}

RECT FrameRectOnArea(const RECT& client, const RECT& frame, const RECT& area) {
  // Client {1800, 100, 2200, 400} with frame {8, 30, 8, 8} has the outer rectangle {1792, 70,
  // 2208, 408}. On an area of 1920 x 1080 at the origin it moves left by 288, and the client comes
  // back as {1512, 100, 1912, 400}.
  RECT outer{client.left - frame.left, client.top - frame.top, client.right + frame.right,
             client.bottom + frame.bottom};
  // Too large: the far edges come in, the client area keeping its least size.
  const LONG leastWidth = frame.left + frame.right + kMinFrameWidth;
  const LONG leastHeight = frame.top + frame.bottom + kMinFrameHeight;
  if (outer.right - outer.left > area.right - area.left)
    outer.right = outer.left + std::max(area.right - area.left, leastWidth);
  if (outer.bottom - outer.top > area.bottom - area.top)
    outer.bottom = outer.top + std::max(area.bottom - area.top, leastHeight);
  // Then the least move onto the area; one still larger goes to its corner.
  const auto shift = [](LONG from, LONG to, LONG low, LONG high) {
    if (from < low || to - from > high - low) return low - from;
    if (to > high) return high - to;
    return LONG{0};
  };
  const LONG dx = shift(outer.left, outer.right, area.left, area.right);
  const LONG dy = shift(outer.top, outer.bottom, area.top, area.bottom);
  return RECT{outer.left + dx + frame.left, outer.top + dy + frame.top, outer.right + dx - frame.right,
              outer.bottom + dy - frame.bottom};
}

bool IsSaneViewRect(double left, double top, double right, double bottom) {
  // isfinite has to be asked as well: a NaN compares false with the limit and would pass.
  for (const double edge : {left, top, right, bottom})
    if (!std::isfinite(edge) || std::fabs(edge) > kMaxViewEdge) return false;
  return true;
}

bool IsSaneFrameWidth(double width) { return std::isfinite(width) && width >= 0.0 && width <= kMaxFrameWidth; }

}  // namespace OVV
