// The game window: the title strip with the players and their clocks, the
// board, and the two hands (the second player's left of the board, the
// first player's right of it, level with the board's bottom). It cannot be
// closed; the main frame lays it out again when the board size changes.
#pragma once

#include <array>
#include <memory>

#include "gui/views/OVV_BasicWindow.h"

namespace VTR::DX {
class SpriteDrawManager;
}

namespace OVV {

class BoardViewer;
class HolderViewer;
class ImageStore;
class TitleViewer;

class GameViewer : public BasicWindow {
 public:
  GameViewer(const ComponentPtr& owner, std::shared_ptr<VTR::DX::SpriteDrawManager> sprites,
             std::shared_ptr<ImageStore> images);
  ~GameViewer() override;

  // Lays the window out for the game manager's board size mode.
  void Layout();
  // After the game changed: the squares, hand cells and title that show
  // something new redraw themselves, nothing else.
  void Refresh();
  void FollowGame() override { Refresh(); }
  // The squares and hand cells alone: they redraw themselves when what they
  // show changed, so a paint that draws them from the game finds nothing new.
  void RefreshContent();
  // The title strip (names, clocks, turn) alone: a clock tick.
  void RedrawTitle();

  const std::shared_ptr<TitleViewer>& GetTitleViewer() const { return title_; }
  const std::shared_ptr<BoardViewer>& GetBoardViewer() const { return board_; }
  // side 0 the first player's hand, 1 the second player's.
  const std::shared_ptr<HolderViewer>& GetHolderViewer(int side) const { return holders_[side == 1 ? 1 : 0]; }

 private:
  std::shared_ptr<TitleViewer> title_;
  std::shared_ptr<BoardViewer> board_;
  std::array<std::shared_ptr<HolderViewer>, 2> holders_;
};

}  // namespace OVV
