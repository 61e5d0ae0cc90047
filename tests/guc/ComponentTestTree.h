// Trees of components without a frame window or a device: a windowless
// root Layer made the way the frame makes its own, and a probe component
// that logs its handlers and answers with chosen results.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Container.h"
#include "guc/VTR_GUC_Layer.h"

namespace guc_test {

using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

inline std::shared_ptr<VTR::GUC::Layer> MakeRoot() {
  auto root = std::allocate_shared<VTR::GUC::Layer>(
      VTR::Core::zzz_::alloc_ex<VTR::GUC::Layer, VTR::Core::Factory<VTR::GUC::Layer>>(),
      static_cast<VTR::GUC::FrameEvent*>(nullptr));
  root->SetThis(root);
  return root;
}

// One handler call: what ran, on whom, for which source.
struct Call {
  std::string what;
  const VTR::GUC::Component* on;
  const VTR::GUC::Component* source;
  float x = 0, y = 0;
};

// A container that logs every handler into a shared log and answers with
// `result` (the component's own reactions still run for mouse events).
class Probe : public VTR::GUC::Container {
 public:
  Probe(const ComponentPtr& parent, const PointF& position, const PointF& size, std::vector<Call>* log)
      : Container(parent, position, size), log_(log) {}
  Probe(const Probe& source) : Container(source), result(source.result), log_(source.log_) {}

  EventResult result = 2;

  EventResult OnMouseDown(const ComponentPtr& s, float x, float y, int& b) override {
    Container::OnMouseDown(s, x, y, b);
    return Log("down", s, x, y);
  }
  EventResult OnMouseUp(const ComponentPtr& s, float x, float y, int& b) override { return Log("up", s, x, y); }
  EventResult OnMouseMove(const ComponentPtr& s, float x, float y) override { return Log("move", s, x, y); }
  EventResult OnMouseWheel(const ComponentPtr& s, int keys, int delta) override {
    return Log("wheel", s, static_cast<float>(keys), static_cast<float>(delta));
  }
  EventResult OnKeyDown(const ComponentPtr& s, std::uint32_t key) override {
    return Log("key", s, static_cast<float>(key), 0);
  }
  EventResult OnResize(const ComponentPtr& s) override { return Log("resize", s, 0, 0); }
  EventResult OnMove(const ComponentPtr& s) override { return Log("moved", s, 0, 0); }
  EventResult OnVisibleChanged(const ComponentPtr& s, bool v) override {
    Container::OnVisibleChanged(s, v);
    return Log(v ? "shown" : "hidden", s, 0, 0);
  }
  EventResult OnMessage(const ComponentPtr& s, std::uint32_t m, WPARAM, LPARAM) override {
    return Log("message", s, static_cast<float>(m), 0);
  }
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;

 private:
  EventResult Log(const char* what, const ComponentPtr& s, float x, float y) {
    if (log_ != nullptr) log_->push_back(Call{what, this, s.get(), x, y});
    return result;
  }
  std::vector<Call>* log_;
};

template <class T = Probe, class... A>
std::shared_ptr<T> Make(A&&... args) {
  return VTR::Core::Factory<T>::Create(std::forward<A>(args)...);
}

// The calls of the log that ran `what`, as "on<-source" by index in `names`.
std::string Trace(const std::vector<Call>& log, const std::vector<const VTR::GUC::Component*>& names);

}  // namespace guc_test
