// The strip at the top of the game window: two pointed frames side by side,
// the second player's on the left and the first player's on the right, each
// with the player's name and the time left on the player's clock. The frame
// of the side to move is drawn in that side's colour, the other in grey.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "guc/VTR_GUC_Container.h"

namespace VTR::DX {
class FontDrawManager;
class SpriteDrawManager;
}  // namespace VTR::DX

namespace OVV {

class GameClock;
class ImageStore;
class PlayerRecord;

class TitleViewer : public VTR::GUC::Container {
 public:
  using ComponentPtr = VTR::GUC::ComponentPtr;

  struct Time {
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
  };

  static constexpr float kHeight = 25.0f;

  // At (0, 0), 25 high; the game window sets the width. Its own font ("ＭＳ
  // 明朝", 18) once a device exists.
  TitleViewer(const ComponentPtr& owner, std::shared_ptr<VTR::DX::SpriteDrawManager> sprites,
              std::shared_ptr<ImageStore> images);
  ~TitleViewer() override;

  // The two frames and the two texts; every paint reads the game manager.
  void DrawContent(const VTR::GUC::RectF& rect) override;

  // Whole hours, minutes modulo 60 and seconds modulo 60, truncating.
  static Time SplitTime(std::int64_t milliseconds);
  static std::int64_t ToSeconds(std::int64_t milliseconds) { return milliseconds / 1000; }
  // The clock's time shown: what is left of the byoyomi while in it, else of
  // the main time.
  static std::int64_t ShownTime(const GameClock& clock);
  // "▲ [name]　時間01h05m09s" for the first player (side 0), "△ [...]..." for
  // the second.
  static std::wstring PlayerText(int side, const PlayerRecord& player);

 private:
  std::shared_ptr<VTR::DX::FontDrawManager> font_;
  std::shared_ptr<VTR::DX::SpriteDrawManager> sprites_;
  std::shared_ptr<ImageStore> images_;
};

}  // namespace OVV
