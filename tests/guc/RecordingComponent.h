// A component that writes every handler call into a shared log, as one line
// "<self>.<handler>(<source>[,<arguments>])=<result>", and answers with a
// result chosen per handler (2, the interfaces' default, unless set). It
// keeps Component's own reactions (raise, focus, redraw, the hover timer)
// by calling them first. A hook may run inside any handler (a component
// that detaches itself, for example).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Component.h"
#include "guc/VTR_GUC_EditBase.h"

namespace guctest {

using EventLog = std::vector<std::string>;

// The names the log uses for components: a recording component's own name,
// "-" for none, "?" for one it does not know.
inline std::map<const VTR::GUC::Component*, std::string>& ComponentNames() {
  static std::map<const VTR::GUC::Component*, std::string> names;
  return names;
}

inline std::string NameOf(const VTR::GUC::Component* c) {
  if (c == nullptr) return "-";
  auto it = ComponentNames().find(c);
  return it != ComponentNames().end() ? it->second : "?";
}

inline std::string NameOf(const std::shared_ptr<VTR::GUC::Component>& c) { return NameOf(c.get()); }

inline std::string Num(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

class RecordingComponent : public VTR::GUC::Component {
 public:
  using Ptr = std::shared_ptr<VTR::GUC::Component>;

  RecordingComponent(const Ptr& parent, std::string name, EventLog* log, VTR::Core::Point2<float> position,
                     VTR::Core::Point2<float> size, const wchar_t* hint = L"")
      : Component(parent, position, size, hint), name_(std::move(name)), log_(log) {
    ComponentNames()[this] = name_;
  }
  ~RecordingComponent() override { ComponentNames().erase(this); }

  // The answer of one handler ("down", "up", "move", "wheel", "enter",
  // "leave", "keydown", "keyup", "resize", "moved", "visible", "timer",
  // "char", "message").
  void Answer(const std::string& handler, VTR::GUC::EventResult result) { answers_[handler] = result; }
  // Runs inside every handler, after it was logged.
  std::function<void(RecordingComponent& self, const std::string& handler)> hook;

  VTR::GUC::EventResult OnMouseDown(const Ptr& source, float x, float y, int& button) override {
    Component::OnMouseDown(source, x, y, button);
    return Note("down", source, Num(x) + "," + Num(y) + "," + std::to_string(button));
  }
  VTR::GUC::EventResult OnMouseUp(const Ptr& source, float x, float y, int& button) override {
    Component::OnMouseUp(source, x, y, button);
    return Note("up", source, Num(x) + "," + Num(y) + "," + std::to_string(button));
  }
  VTR::GUC::EventResult OnMouseMove(const Ptr& source, float x, float y) override {
    Component::OnMouseMove(source, x, y);
    return Note("move", source, Num(x) + "," + Num(y));
  }
  VTR::GUC::EventResult OnMouseWheel(const Ptr& source, int keys, int delta) override {
    return Note("wheel", source, std::to_string(keys) + "," + std::to_string(delta));
  }
  VTR::GUC::EventResult OnMouseEnter(const Ptr& source, const Ptr& other) override {
    Component::OnMouseEnter(source, other);
    return Note("enter", source, NameOf(other));
  }
  VTR::GUC::EventResult OnMouseLeave(const Ptr& source, const Ptr& other) override {
    Component::OnMouseLeave(source, other);
    return Note("leave", source, NameOf(other));
  }
  VTR::GUC::EventResult OnKeyDown(const Ptr& source, std::uint32_t key) override {
    return Note("keydown", source, std::to_string(key));
  }
  VTR::GUC::EventResult OnKeyUp(const Ptr& source, std::uint32_t key) override {
    return Note("keyup", source, std::to_string(key));
  }
  VTR::GUC::EventResult OnResize(const Ptr& source) override { return Note("resize", source, ""); }
  VTR::GUC::EventResult OnMove(const Ptr& source) override { return Note("moved", source, ""); }
  VTR::GUC::EventResult OnVisibleChanged(const Ptr& source, bool visible) override {
    Component::OnVisibleChanged(source, visible);
    return Note("visible", source, visible ? "1" : "0");
  }
  VTR::GUC::EventResult OnTimer(int index) override {
    return Note("timer", nullptr, std::to_string(index), "timer", 0);
  }
  VTR::GUC::EventResult OnChar(const Ptr& source, std::uint16_t ch, LPARAM lParam) override {
    return Note("char", source, std::to_string(ch), "char", 0);
  }
  VTR::GUC::EventResult OnMessage(const Ptr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override {
    return Note("message", source, std::to_string(message));
  }

  const std::string& Name() const { return name_; }

 private:
  VTR::GUC::EventResult Note(const std::string& handler, const Ptr& source, const std::string& args,
                             const std::string& key = "", VTR::GUC::EventResult fallback = 2) {
    auto it = answers_.find(key.empty() ? handler : key);
    const VTR::GUC::EventResult result = it != answers_.end() ? it->second : fallback;
    std::string line = name_ + "." + handler + "(";
    if (handler != "timer") line += NameOf(source) + (args.empty() ? "" : ",");
    line += args + ")=" + std::to_string(static_cast<int>(result));
    if (log_ != nullptr) log_->push_back(line);
    if (hook) hook(*this, handler);
    return result;
  }

  std::string name_;
  EventLog* log_;
  std::map<std::string, VTR::GUC::EventResult> answers_;
};

// A recording component that is also an edit control: it gets characters
// and the caret timer.
class RecordingEdit : public RecordingComponent, public VTR::GUC::EditBase {
 public:
  using RecordingComponent::RecordingComponent;
  void Copy() override {}
  void Paste() override {}
  void DeleteSelection() override {}
};

}  // namespace guctest
