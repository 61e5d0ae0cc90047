// The movable view window every view and editor of Pelmora derives from: a
// toolkit window with a small button left of its close button that opens the
// window-move menu (main frame or one of the open sub windows), the client
// area kept as the scrolled view, and the name of the frame holding the view
// saved as "DisposeForm".
#pragma once

#include <memory>
#include <string>

#include "guc/VTR_GUC_Window.h"

namespace VTR::GUC {
class ActiveMenu;
class ButtonImage;
}  // namespace VTR::GUC

namespace OVV {

class BaseFrame;
class BasicWindow;

// What Msg_ChangeSubWindow carries in lParam (the record's address). It lives
// on the sender's stack and the message is sent, so a receiver copies what it
// keeps.
struct ChangeSubWindowParam {
  std::shared_ptr<BasicWindow> view;
  // UserID of the target frame: "MainFrame" or "SubWindow1".."SubWindow8".
  std::string frameName;
};

// The margin views and forms leave between their children and their edges.
float GetFormMargin();

class BasicWindow : public VTR::GUC::Window {
 public:
  using ComponentPtr = VTR::GUC::ComponentPtr;
  using EventResult = VTR::GUC::EventResult;
  using PointF = VTR::GUC::PointF;

  // The window, then its move-menu button (16 x 16, left of the close button).
  BasicWindow(const ComponentPtr& owner, const PointF& position, const PointF& size);
  BasicWindow(const BasicWindow& source);
  ~BasicWindow() override;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;

  // The toolkit's entry points, routed to the handlers below. Subclasses
  // override the handlers and call the BasicWindow one.
  EventResult OnResize(const ComponentPtr& source) final;
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) final;
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) final;
  void SaveToTag(VTR::Core::zzz::Tag& tag, std::uint32_t mask) final;
  void LoadCustomTag(const VTR::Core::zzz::Tag& child) final;

  // Own size change: the view becomes the client area and the move-menu
  // button sits 20 left of and 1 above the close button.
  virtual EventResult On_Size(const ComponentPtr& source);
  // WM_COMMAND 43080..43088 from the move menu: closes it and sends
  // Msg_ChangeSubWindow to the frame window; then the scroll handling.
  virtual EventResult On_Message(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam);
  // A release on the move-menu button opens the move menu; then the window's
  // own release handling.
  virtual EventResult On_MouseClick(const ComponentPtr& source, float x, float y, int& button);
  // The attributes of the mask, then "DisposeForm" naming the holding frame.
  virtual void SaveInfo(VTR::Core::zzz::Tag& tag, std::uint32_t mask);
  // "DisposeForm" with a child asks the main frame to move the view there.
  virtual void LoadInfoItem(const VTR::Core::zzz::Tag& tag);

  // After the game changed (a move, a start, a record loaded or a row
  // chosen): the view draws again what it shows of the game. By default
  // the whole view; a view that shows nothing of the game keeps its pixels.
  virtual void FollowGame();

  // The frame window holding the view, as an application frame; null when it
  // is in none.
  BaseFrame* GetHoldingFrame() const;
  // The UserID of that frame; empty when there is none.
  std::string GetHoldingFrameName() const;

  const std::shared_ptr<VTR::GUC::ButtonImage>& GetMoveMenuButton() const { return moveButton_; }

  // The move menu opened last (one for all windows); empty when none is open.
  static std::shared_ptr<VTR::GUC::ActiveMenu>& OpenMoveMenu();
  // Drops the move menu; the main frame calls it at teardown, before the
  // device goes.
  static void ReleaseMoveMenu();

  static constexpr float kMoveButtonSize = 16.0f;

 private:
  void OpenMenu();

  std::shared_ptr<VTR::GUC::ButtonImage> moveButton_;
};

}  // namespace OVV
