// Controls under an owner of the tests' own: a container over the whole test
// frame that keeps the messages climbing to it (with the double a value
// message's wParam points to, read while the message is handled, as a real
// owner must) and consumes them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Container.h"
#include "guc/VTR_GUC_Ids.h"
#include "tests/guc/GucTestFrame.h"

namespace guctest {

struct Note {
  std::uint32_t id;
  const VTR::GUC::Component* source;
  WPARAM wParam;
  LPARAM lParam;
  double w;  // what wParam points to (value messages), else 0
};

class NoteOwner : public VTR::GUC::Container {
 public:
  using Container::Container;

  VTR::GUC::EventResult OnMessage(const VTR::GUC::ComponentPtr& source, std::uint32_t m, WPARAM w, LPARAM l) override {
    if (only != 0 && m != only) return VTR::GUC::kEventConsumed;
    const bool value = m >= VTR::GUC::GucMessage::ValueChanging && m <= VTR::GUC::GucMessage::ValueCommitted && w != 0;
    notes.push_back({m, source.get(), w, l, value ? *reinterpret_cast<const double*>(w) : 0.0});
    return VTR::GUC::kEventConsumed;
  }
  std::vector<Note> Of(std::uint32_t id) const {
    std::vector<Note> out;
    for (const Note& n : notes)
      if (n.id == id) out.push_back(n);
    return out;
  }
  int Count(std::uint32_t id) const { return static_cast<int>(Of(id).size()); }

  std::uint32_t only = 0;  // when set, the one message kept
  std::vector<Note> notes;
};

// The test frame with the owner (of class Owner) over its layer 0.
template <class Owner = NoteOwner>
class OwnerTest : public GucFrameTest {
 protected:
  void SetUp() override {
    GucFrameTest::SetUp();
    owner_ = VTR::Core::Factory<Owner>::Create(Level0(), VTR::GUC::PointF(0, 0),
                                               VTR::GUC::PointF(kClientWidth, kClientHeight));
  }
  void TearDown() override {
    if (owner_) owner_->DetachSubtree(false);
    owner_.reset();
    GucFrameTest::TearDown();
  }
  std::shared_ptr<Owner> owner_;
};

}  // namespace guctest
