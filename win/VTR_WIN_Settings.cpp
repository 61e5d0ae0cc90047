// Window settings saved into and loaded from Tag trees.
#include "core/VTR_Core_Tag.h"
#include "platform/kernel.h"
#include "win/VTR_WIN_Base.h"
#include "platform/crt.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace VTR::WIN {

namespace {

using Core::zzz::Tag;

// Leading blanks, an optional sign and the leading digits; no digits give
// 0. Hand-edited files may hold any length: the value is clamped.
int ParseLeadingInt(const std::string& text) {
  // The three steps run in a fixed order, so " -12px" gives -12, while "- 5" gives 0 because a
  // blank after the sign ends the number.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Capping on every digit keeps v * 10 from overflowing however long the text is. The cap is
    // one above INT_MAX so that "-2147483648" still comes out as INT_MIN; without the minus sign
    // it drops to INT_MAX below.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

// A tag's values are the names of its children. One pair of enclosing quotes is removed; a lone
// quote character is kept, since it cannot be both ends.
std::vector<std::string> ValuesOf(const Tag& tag) {
  std::vector<std::string> out;
  for (const auto& child : tag.Children()) {
    std::string name = child->GetName();
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    out.push_back(name);
  }
  return out;
}

std::string TextOf(const Tag& tag) {
  std::string s;
  Tag::GetStringValue(s, tag);
  return s;
}

}  // namespace

// Each mask bit adds one child to parent, and LoadSettings tests the same bit for the same name,
// so the two must be changed together.
void Component::SaveSettings(Core::zzz::Tag& parent, std::int64_t mask) {
  if ((mask & 0x01) != 0) parent.AddChild(Tag("UserID", pel::Utf16ToUtf8(userId_.Data() ? userId_.Data() : L"")));
  if ((mask & 0x02) != 0) {
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement needs the length filled in beforehand. The rectangle it gives is the
    // restored one, so a maximized window does not save its maximized size.
    wp.length = sizeof wp;
    GetWindowPlacement(hwnd_, &wp);
    RECT r = wp.rcNormalPosition;
    parent.AddChild(Tag("Rect", static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                        static_cast<int>(r.bottom)));
  }
  if ((mask & 0x08) != 0) parent.AddChild(Tag("IsVisible", IsWindowVisible(hwnd_) != FALSE));
  if ((mask & 0x10) != 0) parent.AddChild(Tag("IsEnable", IsWindowEnabled(hwnd_) != FALSE));
  if ((mask & 0x40) != 0) {
    // A COLORREF holds red in the low byte, then green, then blue: 0x00FF8040 is saved as 64, 128,
    // 255.
    const COLORREF c = GetColorBG();
    Tag color("S32x3", static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
              static_cast<int>((c >> 16) & 0xFF));
    // LoadSettings finds the setting by this name, so it has to replace the one the tag was built
    // with.
    color.SetName("ColorBG");
    parent.AddChild(std::move(color));
  }
  if ((mask & 0x200) != 0) {
    // UTF-8 whatever the process code page, so a title comes back as it was.
    std::wstring title(static_cast<std::size_t>(std::max(GetWindowTextLengthW(hwnd_), 0)) + 1, L'\0');
    // The reported length can be larger than the real one, so the string is cut to what was
    // copied, which also drops the terminator.
    title.resize(static_cast<std::size_t>(GetWindowTextW(hwnd_, title.data(), static_cast<int>(title.size()))));
    Tag text("String", pel::Utf16ToUtf8(title));
    text.SetName("Title");
    parent.AddChild(std::move(text));
  }
  // A window in its normal state writes no SizeMode. Being added last, the tag is applied after
  // Rect when the tree is loaded.
  if ((mask & 0x20) != 0) {
    if (IsZoomed(hwnd_))
      parent.AddChild(Tag("SizeMode", "Maximize"));
    else if (IsIconic(hwnd_))
      parent.AddChild(Tag("SizeMode", "Minimize"));
  }
}

// Children are applied in stored order, and a setting with no child is left as it is. A known name
// whose mask bit is clear also falls through to OnLoadSetting, just like an unknown one.
void Component::LoadSettings(const Core::zzz::Tag& parent, std::int64_t mask) {
  for (const auto& child : parent.Children()) {
    const std::string& name = child->GetName();
    if ((mask & 0x01) != 0 && name == "UserID") {
      userId_ = Core::String(pel::Utf8ToUtf16(TextOf(*child)).c_str());
    } else if ((mask & 0x02) != 0 && name == "Rect") {
      // Only the edges present apply; the window keeps the others.
      const auto v = ValuesOf(*child);
      RECT r{};
      LONG* edges[4] = {&r.left, &r.top, &r.right, &r.bottom};
      int fields = 0;
      for (std::size_t i = 0; i < 4 && i < v.size(); ++i) {
        *edges[i] = ParseLeadingInt(v[i]);
        // Bit i marks edge i: 1 left, 2 top, 4 right, 8 bottom. Two values give 3, so only left
        // and top are applied; no values skip the call.
        fields |= 1 << i;
      }
      if (fields != 0) SetRect(r, false, fields);
    } else if ((mask & 0x08) != 0 && name == "IsVisible") {
      // Only the exact text "true" shows the window; any other text, even "True" or "1", hides it.
      SetVisible(TextOf(*child) == "true");
    } else if ((mask & 0x10) != 0 && name == "IsEnable") {
      SetEnable(TextOf(*child) == "true");
    } else if ((mask & 0x40) != 0 && name == "ColorBG") {
      // A missing component keeps the current one.
      const auto v = ValuesOf(*child);
      const COLORREF cur = GetColorBG();
      int rgb[3] = {static_cast<int>(cur & 0xFF), static_cast<int>((cur >> 8) & 0xFF),
                    static_cast<int>((cur >> 16) & 0xFF)};
      for (std::size_t i = 0; i < 3 && i < v.size(); ++i) rgb[i] = ParseLeadingInt(v[i]);
      // Each component keeps just its low byte, so it cannot spill into its neighbour: 300 becomes
      // 44 and -1 becomes 255.
      SetColorBG(static_cast<COLORREF>((rgb[0] & 0xFF) | ((rgb[1] & 0xFF) << 8) | ((rgb[2] & 0xFF) << 16)),
                 GetSysColorBrush(COLOR_BTNFACE));
    } else if ((mask & 0x200) != 0 && name == "Title") {
      SetTextW(pel::Utf8ToUtf16(TextOf(*child)).c_str());
    } else if ((mask & 0x20) != 0 && name == "SizeMode") {
      const std::string mode = TextOf(*child);
      if (mode == "Maximize") ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
      if (mode == "Minimize") ShowWindow(hwnd_, SW_MINIMIZE);
    } else {
      OnLoadSetting(*child);
    }
  }
}

// The default hook ignores the tag; an override receives whatever LoadSettings did not apply
// itself.
void Component::OnLoadSetting(const Core::zzz::Tag&) {}

}  // namespace VTR::WIN
