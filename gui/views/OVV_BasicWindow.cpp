/*
 * Gives a toolkit window a small button beside its close button, opening a menu that moves the
 * window to the main frame or a sub window. The toolkit's entry points pass their calls to the On_
 * handlers: a click builds the menu, the chosen entry comes back as WM_COMMAND, and its id becomes
 * a frame name sent out with the window in Msg_ChangeSubWindow. Saving writes the holding frame's
 * name into the tag, and loading sends the same message when the saved name differs. All these
 * windows share one menu slot, so opening a menu discards the previous one.
 */
#include "gui/views/OVV_BasicWindow.h"

#include <string>

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Tag.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_Menu.h"
#include "guc/VTR_GUC_State.h"
#include "gui/frame/OVV_BaseFrame.h"
#include "gui/frame/OVV_ChildFrame.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "platform/crt.h"

namespace OVV {

namespace {

using VTR::GUC::ButtonImage;
using VTR::GUC::ComponentPtr;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

// The move-menu button is two cells of the toolkit's image strip, the arrow
// and the rounded square, each given right to left and drawn at a quarter
// size upside down: a small downward arrow in a frame.
const RectF kArrowRegion(64, 256, 0, 320);
const RectF kFrameRegion(64, 576, 0, 640);
// Both regions are 64 by 64, so at this scale the picture comes out 16 by 16.
constexpr float kMoveButtonScale = 0.25f;
constexpr const wchar_t* kMoveButtonHint = L"ウィンドウ移動メニューを開きます。";

// One tint per look: normal, highlighted, pressed, disabled.
const VTR::DX::ColorType kMoveButtonTints[4] = {
    VTR::DX::ColorType(1.0f, 1.0f, 1.0f, 1.0f),
    VTR::DX::ColorType(0.0f, 0.0f, 1.0f, 1.0f),
    VTR::DX::ColorType(1.0f, 0.0f, 0.0f, 1.0f),
    VTR::DX::ColorType(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f),
};

// SaveInfo writes this tag name and LoadInfoItem looks for it; changing it makes windows saved
// earlier lose their frame.
constexpr const char* kDisposeForm = "DisposeForm";
constexpr const char* kMainFrameName = "MainFrame";

// The four shapes stack the same two texture cells, arrow and frame, and differ only in the colour
// key, so a shape's number is also its index in kMoveButtonTints.
void ConfigureMoveButton(ButtonImage& button) {
  button.SetExcludeFromExtent(true);
  button.AddTextureRect(0, kArrowRegion);
  button.AddTextureRect(1, kFrameRegion);
  for (int key = 0; key < 4; ++key) {
    button.AddColor(key, kMoveButtonTints[key]);
    const ButtonImage::LayerKeys layers[2] = {{0, 0, key}, {0, 1, key}};
    button.SetShape(key, layers, 2);
  }
  button.SetShapeKeys(0, 1, 2, 3);
  button.SetImageScale(PointF(kMoveButtonScale, -kMoveButtonScale));
  button.SetVisible(true);
}

// Hides the menu's page and takes both out of the tree, so nothing of a
// menu that is no longer the open one stays in the overlay.
void Discard(const std::shared_ptr<VTR::GUC::ActiveMenu>& menu) {
  if (!menu) return;
  // OpenMenu attaches the page to the move button, so it has to be detached on its own as well as
  // the menu.
  if (const auto page = menu->GetPopup()) {
    page->SetVisible(false);
    if (page->GetParent()) page->DetachSubtree(false);
  }
  if (menu->GetParent()) menu->DetachSubtree(false);
}

}  // namespace

float GetFormMargin() { return 4.0f; }

BasicWindow::BasicWindow(const ComponentPtr& owner, const PointF& position, const PointF& size)
    : VTR::GUC::Window(owner, position, size) {
  const VTR::Core::ComPtr<ID3D11ShaderResourceView>* strip = VTR::GUC::GetImageStripTexture();
  moveButton_ = VTR::Core::Factory<ButtonImage>::Create(
      GetSelf(), PointF(0, 0), PointF(kMoveButtonSize, kMoveButtonSize),
      strip != nullptr ? *strip : ButtonImage::TextureView(), VTR::Core::String(kMoveButtonHint));
  if (moveButton_) ConfigureMoveButton(*moveButton_);
  // The button was created at (0, 0); this call places it and sets the view.
  On_Size(GetSelf());
}

BasicWindow::BasicWindow(const BasicWindow& source) : VTR::GUC::Window(source) {
  // The copy needs its own button, the counterpart of the source's among the copied children.
  // Sharing the source's pointer would make this window place and answer a button that sits in
  // another window.
  moveButton_ = FindCopiedChild<ButtonImage>(*this, source.moveButton_);
  if (moveButton_) moveButton_->SetDefaultUserID();
}

BasicWindow::~BasicWindow() { moveButton_.reset(); }

ComponentPtr BasicWindow::Clone(const ComponentPtr& parent, const PointF& offset) {
  return VTR::GUC::CloneAs<BasicWindow>(*this, parent, offset);
}

// --- routing of the toolkit's entry points ---------------------------------------------------

BasicWindow::EventResult BasicWindow::OnResize(const ComponentPtr& source) { return On_Size(source); }

BasicWindow::EventResult BasicWindow::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                                LPARAM lParam) {
  return On_Message(source, message, wParam, lParam);
}

BasicWindow::EventResult BasicWindow::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  return On_MouseClick(source, x, y, button);
}

void BasicWindow::SaveToTag(VTR::Core::zzz::Tag& tag, std::uint32_t mask) { SaveInfo(tag, mask); }

void BasicWindow::FollowGame() { RedrawSubtree(); }

void BasicWindow::LoadCustomTag(const VTR::Core::zzz::Tag& child) { LoadInfoItem(child); }

// --- handlers ---------------------------------------------------------------------------------

BasicWindow::EventResult BasicWindow::On_Size(const ComponentPtr& source) {
  // The base handles the resize first, so the close button's position is read only after that.
  const EventResult result = VTR::GUC::Window::OnResize(source);
  // The Window part's constructor resizes before this part exists.
  if (source.get() != this || !moveButton_) return result;
  const float fw = GetFrameWidth();
  const float caption = VTR::GUC::GetCaptionHeight();
  const PointF size = GetSize();
  // The view is what remains inside the frame and below the caption. With a frame width of 4, a
  // caption of 20 and a size of 200 by 100, the rectangle is (4, 24, 196, 96) and its size 192 by
  // 72.
  SetView(RectF(fw, fw + caption, size.x - fw, size.y - fw), PointF(size.x - 2 * fw, size.y - 2 * fw - caption));
  if (const auto& close = GetCloseButton()) {
    const PointF at = close->GetPosition();
    // The place is derived from the close button; a window without one leaves the move button
    // where it is.
    moveButton_->SetPosition(PointF(at.x - 20, at.y - 1));
  }
  return result;
}

BasicWindow::EventResult BasicWindow::On_MouseClick(const ComponentPtr& source, float x, float y, int& button) {
  if (source && source == moveButton_) OpenMenu();
  return VTR::GUC::Window::OnMouseUp(source, x, y, button);
}

BasicWindow::EventResult BasicWindow::On_Message(const ComponentPtr& source, std::uint32_t message, WPARAM wParam,
                                                 LPARAM lParam) {
  bool moved = false;
  if (message == WM_COMMAND && wParam >= MID_ChangeWin_MainFrame && wParam <= MID_ChangeWin_SubWindow8) {
    // This window may leave its frame below; the dispatch above holds it,
    // and so does this reference until the end of the handler.
    const std::shared_ptr<BasicWindow> self = std::dynamic_pointer_cast<BasicWindow>(GetSelf());
    // The menu's page hangs on this window's button, so it goes before the window changes frames.
    ReleaseMoveMenu();
    ChangeSubWindowParam param;
    param.view = self;
    // The main frame's id must stand directly before MID_ChangeWin_SubWindow1, because the
    // difference is used as the sub window's number: the third sub window's id gives 3.
    param.frameName = wParam == MID_ChangeWin_MainFrame
                          ? std::string(kMainFrameName)
                          : SubWindowName(static_cast<int>(wParam - MID_ChangeWin_MainFrame));
    PostToWindow(Msg_ChangeSubWindow, 0, reinterpret_cast<LPARAM>(&param));
    moved = true;
  }
  const EventResult result = VTR::GUC::RenderOwner::OnMessage(source, message, wParam, lParam);
  // The choice is used up: climbing on from a window that may now sit in
  // another frame would deliver it there as a stray command.
  return moved ? 0 : result;
}

void BasicWindow::SaveInfo(VTR::Core::zzz::Tag& tag, std::uint32_t mask) {
  VTR::GUC::Window::SaveToTag(tag, mask);
  VTR::Core::zzz::Tag dispose(kDisposeForm);
  const std::string frame = GetHoldingFrameName();
  // Outside a named frame the tag is still written, but empty, and LoadInfoItem then leaves the
  // window where it is.
  if (!frame.empty()) dispose.AddChild(VTR::Core::zzz::Tag(frame));
  tag.AddChild(std::move(dispose));
}

void BasicWindow::LoadInfoItem(const VTR::Core::zzz::Tag& tag) {
  if (tag.GetName() != kDisposeForm) return;
  const VTR::Core::zzz::Tag::Ptr first = tag.GetFirstChild();
  if (!first) return;
  ChangeSubWindowParam param;
  param.view = std::dynamic_pointer_cast<BasicWindow>(GetSelf());
  param.frameName = first->GetName();
  // A window already in the saved frame needs no move.
  if (param.frameName == GetHoldingFrameName()) return;
  if (const std::shared_ptr<MainFrame> main = MainFrame::GetInstance())
    main->Send(Msg_ChangeSubWindow, 0, reinterpret_cast<LPARAM>(&param));
}

// --- the holding frame ------------------------------------------------------------------------

BaseFrame* BasicWindow::GetHoldingFrame() const { return dynamic_cast<BaseFrame*>(GetFrameWindow()); }

std::string BasicWindow::GetHoldingFrameName() const {
  BaseFrame* frame = GetHoldingFrame();
  if (frame == nullptr) return {};
  const VTR::Core::String& id = frame->GetUserId();
  // An id without data becomes an empty view, since a view must not be built from a null pointer;
  // callers get the same empty name as for no frame.
  return pel::Utf16ToUtf8(id.Data() != nullptr ? std::wstring_view(id.Data()) : std::wstring_view());
}

// --- the move menu ----------------------------------------------------------------------------

std::shared_ptr<VTR::GUC::ActiveMenu>& BasicWindow::OpenMoveMenu() {
  static std::shared_ptr<VTR::GUC::ActiveMenu> menu;
  return menu;
}

void BasicWindow::ReleaseMoveMenu() {
  // The slot is emptied before the tree is changed, so a nested call during the detaching finds no
  // menu to discard twice.
  std::shared_ptr<VTR::GUC::ActiveMenu> menu = std::move(OpenMoveMenu());
  OpenMoveMenu().reset();
  Discard(menu);
}

void BasicWindow::OpenMenu() {
  const std::shared_ptr<VTR::GUC::MasterLayer> master = GetMasterLayer();
  // These checks come before the release, so a click that cannot open a new menu leaves the old
  // one alone.
  if (!master || !master->GetOverlay() || !moveButton_) return;
  ReleaseMoveMenu();
  std::shared_ptr<VTR::GUC::ActiveMenu> menu = VTR::Core::Factory<VTR::GUC::ActiveMenu>::Create(
      ComponentPtr(master->GetOverlay()), RectF(0, 0, kMoveButtonSize, kMoveButtonSize), VTR::Core::String(),
      static_cast<int>(MID_WinMoveMenu), VTR::GUC::ActiveMenu::StyleVertical, 9);
  if (!menu) return;
  // Only its page is shown: the entry itself would be a stray square in the
  // frame's corner, under the mouse of whoever clicks there.
  menu->SetDrawFlags(false, false, false);
  menu->SetHitTransparent(true);
  // Stored before it is filled, so ReleaseMoveMenu can find it from here on.
  OpenMoveMenu() = menu;

  menu->AddItem(L"メインウィンドウ", static_cast<int>(MID_ChangeWin_MainFrame));
  if (const std::shared_ptr<MainFrame> main = MainFrame::GetInstance()) {
    for (const std::shared_ptr<ChildFrame>& sub : main->subWindows) {
      if (!sub) continue;
      const std::string name = pel::Utf16ToUtf8(sub->GetUserId().Data() ? sub->GetUserId().Data() : L"");
      const int n = ParseSubWindowName(name);
      // A frame whose name yields no number has no command id to stand for it, so it gets no
      // entry.
      if (n == 0) continue;
      wchar_t caption[1024] = {};
      sub->GetTextW(caption, 1024);
      // The entry shows the frame's title, but its id comes from the frame's name, so retitling a
      // frame does not change where the entry leads. Number 3 gives MID_ChangeWin_SubWindow1 + 2.
      menu->AddItem(VTR::Core::String(caption), static_cast<int>(MID_ChangeWin_SubWindow1) - 1 + n);
    }
  }
  menu->Layout();
  if (const auto page = menu->GetPopup()) {
    page->Attach(moveButton_, VTR::GUC::kRelationOwner);
    // The page belongs to the button, so this offset by the button's height puts it just below.
    page->SetPosition(PointF(0, moveButton_->GetSize().y));
    page->SetVisible(true);
  }
}

}  // namespace OVV
