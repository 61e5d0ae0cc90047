// Pop-up pages and the components that own them. A page (ActiveForm) floats
// in the overlay of the MasterLayer above its owner, places itself next to
// the owner by a placement code, keeps inside the frame's client area and
// closes itself once the cursor has stayed away from the owner and from
// every open page of its chain for five 100 ms ticks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "guc/VTR_GUC_Container.h"

namespace VTR::GUC {

class Button;

// Where a page goes, relative to its owner (w, h the page's size; W, H the
// owner's). Codes 1-4 are the side codes, 5-8 the vertical codes; anything
// else keeps the position the owner gave.
enum FormPlacement : int {
  PlaceLeftTop = 1,      // (-w, 0)
  PlaceLeftBottom = 2,   // (-w, H - h)
  PlaceRightTop = 3,     // (W, 0)
  PlaceRightBottom = 4,  // (W, H - h)
  PlaceAboveRight = 5,   // (W - w, -h)
  PlaceAboveLeft = 6,    // (0, -h)
  PlaceBelowRight = 7,   // (W - w, H)
  PlaceBelowLeft = 8,    // (0, H)
};

class ActiveForm : public Container {
 public:
  // The shown pages of one chain, in the order they were shown. Weak: a
  // page holds the list, and the list must not keep a page alive.
  using OpenFormList = std::vector<std::weak_ptr<ActiveForm>>;

  // Hidden, attached to the overlay above the owner (parent stays the event
  // owner); with no MasterLayer above, it stays the owner's child.
  ActiveForm(const ComponentPtr& parent, int placement);
  ActiveForm(const ActiveForm& source);
  ~ActiveForm() override;

  virtual int GetPlacement() const;
  virtual bool AddOpenForm(const std::shared_ptr<ActiveForm>& form);
  virtual bool RemoveOpenForm(const std::shared_ptr<ActiveForm>& form);
  // (x, y) in frame client coordinates; edges count.
  virtual bool IsPointInOpenForms(float x, float y);
  virtual void GetOwnerRect(RectF& out) const;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;
  // The auto-close tick (every timer of the page counts).
  EventResult OnTimer(int index) override;

  int GetCloseTicks() const { return closeTicks_; }
  const std::shared_ptr<OpenFormList>& GetOpenFormList() const { return openForms_; }
  // The page's rect in frame client coordinates.
  RectF GetFrameRect() const;

 private:
  void FindChainList(const ComponentPtr& start);
  void Place();

  int placement_ = 0;
  int closeTicks_ = 0;
  std::shared_ptr<OpenFormList> openForms_;
};

class ActiveManageComponent : public Container {
 public:
  // Draws nothing of its own; no page yet.
  ActiveManageComponent(const ComponentPtr& parent, const PointF& position, const PointF& size);
  ActiveManageComponent(const ActiveManageComponent& source);
  // Takes its page out of the overlay: a page never outlives its owner.
  ~ActiveManageComponent() override;

  virtual std::shared_ptr<ActiveForm> GetPopup() const;
  // The page's code, 0 without a page.
  virtual int GetPlacement() const;

  // The one-open-page rule: hides the recorded page unless it is page, then
  // records page (or nothing).
  static void SetActiveForm(ActiveForm* page);
  static std::shared_ptr<ActiveForm> GetCurrentForm();

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  EventResult OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void SetPopup(const std::shared_ptr<ActiveForm>& page) { popup_ = page; }

 private:
  std::weak_ptr<ActiveForm> popup_;
};

class ActiveFormManager : public ActiveManageComponent {
 public:
  // pin >= 0 gives a pin button "＋" at (2, 2); the content hangs below the
  // caption, owned by the manager, until it is shown on the page.
  ActiveFormManager(const ComponentPtr& parent, const PointF& position, const Core::String& caption,
                    const ComponentPtr& content, int pin, int placement);
  ActiveFormManager(const ActiveFormManager& source);
  ~ActiveFormManager() override;

  virtual Core::String& GetCaptionRef();
  virtual ComponentPtr GetContent() const;
  virtual int IsPinned() const;
  virtual Core::String GetCaption() const;
  virtual void SetPinned(char pin);
  const std::shared_ptr<Button>& GetPinButton() const { return pinButton_; }

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  // The caption in white, without a shadow.
  void DrawContent(const RectF& rect) override;
  EventResult OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnResize(const ComponentPtr& source) override;

 private:
  ComponentPtr content_;
  std::shared_ptr<Button> pinButton_;
  int pin_ = -1;
  Core::String caption_;
};

// The plain panel a menu lays its entries out on.
class MenuFormEx : public Container {
 public:
  MenuFormEx(const ComponentPtr& parent, const PointF& position, const PointF& size);
  MenuFormEx(const MenuFormEx& source);
  ~MenuFormEx() override;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawBackground(const RectF& rect) override;
  void DrawFrame(const RectF& rect) override;
  // 3: the entries' messages go on to both the tree parent and the owner.
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace VTR::GUC
