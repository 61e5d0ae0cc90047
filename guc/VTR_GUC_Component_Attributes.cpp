// Saving component attributes into a Tag tree and reading them back (the
// window-layout file), and the class default colour sets.
#include <cmath>

#include "core/VTR_Core_Exception.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Component.h"

namespace VTR::GUC {

namespace {

enum AttributeMask : std::uint32_t {
  kMaskUserID = 0x1,
  kMaskRect = 0x2,
  kMaskFrameWidth = 0x4,
  kMaskVisible = 0x8,
  kMaskEnable = 0x10,
  kMaskColorBG = 0x40,
  kMaskColorFrame = 0x80,
  kMaskColorText = 0x100,
};

void SaveColorSet(Core::zzz::Tag& tag, const char* key, const ColorSetPtr& set) {
  if (!set) return;
  Core::zzz::Tag sub = DrawColorSet::ToTag(*set);
  sub.SetName(key);
  tag.AddChild(std::move(sub));
}

// One number from a value text. A damaged file must not end the program:
// text that is no finite number leaves the field and says so.
bool ReadNumber(const Core::zzz::Tag& tag, const Core::zzz::Tag& value, float& out) {
  float v = 0;
  if (!Core::zzz::Tag::TextToFloat(value.GetName(), v) || !std::isfinite(v)) {
    Core::DebugPrintF("VTR_GUC: \"%s\" holds \"%s\", which is no number; the value is kept\n", tag.GetName().c_str(),
                      value.GetName().c_str());
    return false;
  }
  out = v;
  return true;
}

}  // namespace

void ReadRectFromTag(RectF& rect, const Core::zzz::Tag& tag) {
  float* fields[4] = {&rect.x, &rect.y, &rect.z, &rect.w};
  int i = 0;
  for (Core::zzz::Tag::Ptr v = tag.GetFirstChild(); v && i < 4; v = v->GetNext(), ++i) ReadNumber(tag, *v, *fields[i]);
}

void ReadFloatFromTag(float& value, const Core::zzz::Tag& tag) {
  if (Core::zzz::Tag::Ptr v = tag.GetFirstChild()) ReadNumber(tag, *v, value);
}

void Component::SaveToTag(Core::zzz::Tag& tag, std::uint32_t mask) {
  if (mask & kMaskUserID) tag.AddChild(Core::zzz::Tag("UserID", GetUserID()));
  if (mask & kMaskRect) {
    const RectF r = GetRect();
    tag.AddChild(Core::zzz::Tag("Rect", r.x, r.y, r.z, r.w));
  }
  if (mask & kMaskFrameWidth) tag.AddChild(Core::zzz::Tag("FrameWidth", GetFrameWidth()));
  if (mask & kMaskVisible) tag.AddChild(Core::zzz::Tag("IsVisible", IsVisible()));
  if (mask & kMaskEnable) tag.AddChild(Core::zzz::Tag("IsEnable", IsEnabled()));
  if (mask & kMaskColorBG) SaveColorSet(tag, "ColorBG", colorBG_);
  if (mask & kMaskColorText) SaveColorSet(tag, "ColorText", colorText_);
  if (mask & kMaskColorFrame) SaveColorSet(tag, "ColorFrame", colorFrame_);
}

void Component::LoadFromTag(const Core::zzz::Tag& tag, std::uint32_t mask) {
  for (Core::zzz::Tag::Ptr child = tag.GetFirstChild(); child; child = child->GetNext()) {
    const std::string& key = child->GetName();
    std::string text;
    if (key == "UserID" && (mask & kMaskUserID)) {
      if (Core::zzz::Tag::GetStringValue(text, *child)) userId_ = text;
    } else if (key == "Rect" && (mask & kMaskRect)) {
      ReadRectFromTag(rect_, *child);
      // The own handler only: the layout is being restored, not changed.
      static_cast<WindowEventInterface&>(*this).OnResize(GetSelf());
    } else if (key == "FrameWidth" && (mask & kMaskFrameWidth)) {
      ReadFloatFromTag(frameWidth_, *child);
    } else if (key == "IsVisible" && (mask & kMaskVisible)) {
      Core::zzz::Tag::GetStringValue(text, *child);
      SetVisible(text == "true");
    } else if (key == "IsEnable" && (mask & kMaskEnable)) {
      Core::zzz::Tag::GetStringValue(text, *child);
      SetEnable(text == "true");
    } else if (key == "ColorBG" && (mask & kMaskColorBG)) {
      // Read in place: a shared class default changes for all its users.
      if (colorBG_) DrawColorSet::FromTag(*colorBG_, *child);
    } else if (key == "ColorText" && (mask & kMaskColorText)) {
      if (colorText_) DrawColorSet::FromTag(*colorText_, *child);
    } else if (key == "ColorFrame" && (mask & kMaskColorFrame)) {
      if (colorFrame_) DrawColorSet::FromTag(*colorFrame_, *child);
    } else {
      LoadCustomTag(*child);
    }
  }
}

void Component::LoadCustomTag(const Core::zzz::Tag&) {}

ColorSetPtr Component::GetDefaultColorBG() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeButtonStyle(1.0f));
  return set;
}

ColorSetPtr Component::GetDefaultColorFrame() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeFlat(1.0f));
  return set;
}

// The same flat set as the frame's, as an object of its own.
ColorSetPtr Component::GetDefaultColorText() {
  static const ColorSetPtr set = std::make_shared<DrawColorSet>(DrawColorSet::MakeFlat(1.0f));
  return set;
}

}  // namespace VTR::GUC
