// Dialogs: a window with a content component and a row of standard buttons,
// shown over a half-transparent backdrop that catches the mouse outside it.
// There is no modal loop: the buttons' events climb to the dialog's event
// owner, which compares the source with the button fields, acts and hides
// the dialog.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/VTR_Core_String.h"
#include "guc/VTR_GUC_Window.h"

namespace VTR::GUC {

class Button;
class CaptionTextBox;

// Which buttons a dialog gets; 0x8000 gives them Japanese captions.
enum DialogButtons : std::uint32_t {
  kDialogOk = 0x1,
  kDialogCancel = 0x2,
  kDialogYes = 0x4,
  kDialogNo = 0x8,
  kDialogRetry = 0x10,
  kDialogAdd = 0x20,
  kDialogDelete = 0x40,
  kDialogJapanese = 0x8000,
};

class DialogWindow : public Window {
 public:
  // An empty owner means the application frame's root Layer (throws the
  // core exception when no application frame is registered). The dialog
  // hangs under its backdrop, which hangs under the owner.
  DialogWindow(const ComponentPtr& owner, const Core::String& title, const ComponentPtr& content, std::uint32_t flags);
  DialogWindow(const DialogWindow& source);
  ~DialogWindow() override;

  // The content moves into the client area at (margin, margin), as the last
  // child of the content target, which becomes its event owner.
  void SetContent(const ComponentPtr& content);
  // 1: the dialog takes the size of its content and buttons; 2: content and
  // buttons are fitted into the current client area (gap unused).
  void Layout(int mode, float gap);
  // Centres the dialog over the component, or over the frame's client area.
  void CenterOver(const ComponentPtr& component);

  std::shared_ptr<Container> GetBackdrop() const { return backdrop_; }
  ComponentPtr GetContent() const { return content_; }
  std::shared_ptr<Container> GetButtonRow() const { return buttonRow_; }
  // The button fields (empty when not asked for), for comparing sources.
  const std::shared_ptr<Button>& GetOkButton() const { return ok_; }
  const std::shared_ptr<Button>& GetCancelButton() const { return cancel_; }
  const std::shared_ptr<Button>& GetYesButton() const { return yes_; }
  const std::shared_ptr<Button>& GetNoButton() const { return no_; }
  const std::shared_ptr<Button>& GetRetryButton() const { return retry_; }
  const std::shared_ptr<Button>& GetAddButton() const { return add_; }
  const std::shared_ptr<Button>& GetDeleteButton() const { return delete_; }
  float GetGap() const { return gap_; }
  float GetMargin() const { return margin_; }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // The window's own handling, then Layout(2) for its own resize.
  EventResult OnResize(const ComponentPtr& source) override;
  // The backdrop is shown and hidden with the dialog.
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;

 private:
  struct ButtonSlot;
  static const std::array<ButtonSlot, 7>& ButtonSlots();

  std::shared_ptr<Container> backdrop_;
  ComponentPtr content_;
  std::shared_ptr<Container> buttonRow_;
  std::shared_ptr<Button> ok_;
  std::shared_ptr<Button> cancel_;
  std::shared_ptr<Button> yes_;
  std::shared_ptr<Button> no_;
  std::shared_ptr<Button> retry_;
  std::shared_ptr<Button> add_;
  std::shared_ptr<Button> delete_;
  float gap_ = 3;
  float margin_ = 3;
};

// A text prompt: a caption above a text box (100 wide) in a dialog.
class MessageDialog : public DialogWindow {
 public:
  // owner must not be empty: the content is made under it first.
  MessageDialog(const ComponentPtr& owner, const Core::String& title, const Core::String& prompt,
                const Core::String& text, std::uint32_t flags);
  MessageDialog(const MessageDialog& source);
  ~MessageDialog() override;

  std::shared_ptr<CaptionTextBox> GetCaptionTextBox() const;
  // A copy of the typed text; empty without a text box.
  Core::String GetText() const;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
};

}  // namespace VTR::GUC
