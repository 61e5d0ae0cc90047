/*
 * Supplies the probe's copying through CloneAs and turns a call log into one comparable line. An
 * entry reads like down:A<B: handler, component it ran on, source.
 */
#include "ComponentTestTree.h"

#include "guc/VTR_GUC_Clone.h"

namespace guc_test {

ComponentPtr Probe::Clone(const ComponentPtr& parent, const PointF& offset) {
  return VTR::GUC::CloneAs<Probe>(*this, parent, offset);
}

std::string Trace(const std::vector<Call>& log, const std::vector<const VTR::GUC::Component*>& names) {
  auto name = [&](const VTR::GUC::Component* c) -> std::string {
    // Letters follow the index in names; an unlisted pointer prints as a question mark.
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == c) return std::string(1, static_cast<char>('A' + i));
    return "?";
  };
  std::string out;
  for (const Call& c : log) {
    if (!out.empty()) out += ' ';
    out += c.what + ":" + name(c.on) + "<" + name(c.source);
  }
  return out;
}

}  // namespace guc_test
