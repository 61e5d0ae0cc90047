// An owner for the value controls' tests: a container that keeps every
// message it receives with the doubles its addresses point to (read while
// the message is handled, as a real owner must), and consumes it.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "guc/VTR_GUC_Container.h"

namespace guctest {

struct ValueMessage {
  std::uint32_t id = 0;
  const VTR::GUC::Component* source = nullptr;
  double w = NAN, l = NAN;  // NaN for a null address
};

class ValueMessageLog : public VTR::GUC::Container {
 public:
  ValueMessageLog(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position, const VTR::GUC::PointF& size)
      : Container(parent, position, size) {}

  VTR::GUC::EventResult OnMessage(const VTR::GUC::ComponentPtr& s, std::uint32_t m, WPARAM w, LPARAM l) override {
    const auto* pw = reinterpret_cast<const double*>(w);
    const auto* pl = reinterpret_cast<const double*>(l);
    messages.push_back({m, s.get(), pw ? *pw : NAN, pl ? *pl : NAN});
    return VTR::GUC::kEventConsumed;
  }

  // "id:w/l" per message, the numbers rounded to 1e-6 ("-" for none).
  std::string Text() const {
    std::string out;
    for (const ValueMessage& m : messages) {
      if (!out.empty()) out += ' ';
      out += std::to_string(m.id) + ":" + Num(m.w) + "/" + Num(m.l);
    }
    return out;
  }
  static std::string Num(double v) {
    if (std::isnan(v)) return "-";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", std::round(v * 1e6) / 1e6);
    return buffer;
  }

  std::vector<ValueMessage> messages;
};

}  // namespace guctest
