// The chosen piece's panel in the evaluation editor: its name as the title,
// the enemy and own-side attack levels the value board shows, and the
// current set's weights for holding one to four or more of its kind.
#pragma once

#include <array>
#include <memory>

#include "guc/VTR_GUC_Label.h"

namespace VTR::GUC {
class Button;
class CaptionNumBox;
}  // namespace VTR::GUC

namespace OVV {

class PiecePropaty : public VTR::GUC::Group {
 public:
  // Three exclusive buttons for attack level 0 (none), 1 and 2 or more.
  class KikiSelector : public VTR::GUC::Group {
   public:
    static constexpr int kLevels = 3;
    KikiSelector(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position, const VTR::Core::String& title,
                 float width);
    ~KikiSelector() override;
    // The level a button stands for; -1 for anything else.
    int LevelOf(const VTR::GUC::Component* component) const;
    const std::shared_ptr<VTR::GUC::Button>& GetButton(int level) const {
      return buttons_[static_cast<std::size_t>(level)];
    }

   private:
    std::array<std::shared_ptr<VTR::GUC::Button>, kLevels> buttons_;
  };

  static constexpr int kHandCounts = 4;

  PiecePropaty(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position, float width);
  ~PiecePropaty() override;

  // The title for a piece code (empty for 0 and 16).
  static const wchar_t* TitleText(int code);
  // Shows the manager's piece and, for a hand kind with a current set, its
  // hand weights.
  void Refresh();

  const std::shared_ptr<KikiSelector>& GetEnemySelector() const { return enemy_; }
  const std::shared_ptr<KikiSelector>& GetOwnSelector() const { return own_; }
  const std::shared_ptr<VTR::GUC::Group>& GetHandGroup() const { return handGroup_; }
  // count 1..4
  const std::shared_ptr<VTR::GUC::CaptionNumBox>& GetHandBox(int count) const {
    return handBoxes_[static_cast<std::size_t>(count - 1)];
  }

  VTR::GUC::EventResult OnMouseDown(const VTR::GUC::ComponentPtr& source, float x, float y, int& button) override;
  VTR::GUC::EventResult OnResize(const VTR::GUC::ComponentPtr& source) override;
  VTR::GUC::EventResult OnMessage(const VTR::GUC::ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                  LPARAM lParam) override;

 private:
  std::shared_ptr<KikiSelector> enemy_;
  std::shared_ptr<KikiSelector> own_;
  std::shared_ptr<VTR::GUC::Group> handGroup_;
  std::array<std::shared_ptr<VTR::GUC::CaptionNumBox>, kHandCounts> handBoxes_;
};

}  // namespace OVV
