// The column pair of piece buttons beside the evaluation editor's value
// board: pressing one makes its piece code the one whose weights the board
// shows.
#pragma once

#include <array>
#include <memory>

#include "guc/VTR_GUC_Label.h"

namespace VTR::DX {
class FontDrawManager;
}
namespace VTR::GUC {
class ButtonImage;
}

namespace OVV {

class ImageStore;

class PieceSelectForm : public VTR::GUC::Group {
 public:
  static constexpr int kCodes = 32;
  static constexpr float kImageScale = 0.58f;
  static constexpr float kButtonWidth = 60.0f * kImageScale;
  static constexpr float kButtonHeight = 64.0f * kImageScale;

  PieceSelectForm(const VTR::GUC::ComponentPtr& parent, const VTR::GUC::PointF& position,
                  const std::shared_ptr<ImageStore>& images);
  ~PieceSelectForm() override;

  // Where the button of a code sits in the form; codes without a button
  // give (-1, -1).
  static VTR::GUC::PointF ButtonPosition(int code);
  // The tooltip of a code's button; empty for codes without one.
  static const wchar_t* HintText(int code);
  // The button of a code; empty for codes without one.
  std::shared_ptr<VTR::GUC::ButtonImage> GetButton(int code) const;

  // A release on a piece button makes its code current and tells the owners.
  VTR::GUC::EventResult OnMouseUp(const VTR::GUC::ComponentPtr& source, float x, float y, int& button) override;

  // The buttons' font lives for the rest of the program once made; the main
  // frame lets it go at teardown, while the device is still there.
  static std::shared_ptr<VTR::DX::FontDrawManager>& SharedFont();
  static void ReleaseSharedFont();

 private:
  std::array<std::shared_ptr<VTR::GUC::ButtonImage>, kCodes> buttons_;
};

}  // namespace OVV
