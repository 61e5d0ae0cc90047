// The toolkit's menu: one class for a menu bar, a pop-up menu and each of
// their entries, so a menu is a tree of ActiveMenus. An entry with entries
// opens them on its pop-up page (or shows them in place when pinned); a
// leaf, clicked, closes the open chain and sends WM_COMMAND with its id up
// its owner chain, which ends at the frame window when nobody consumes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "guc/VTR_GUC_ActiveForm.h"

namespace VTR::GUC {

class ActiveMenu : public ActiveFormManager {
 public:
  using Ptr = std::shared_ptr<ActiveMenu>;

  static constexpr int StyleVertical = 0x1;
  static constexpr int StyleHorizontal = 0x2;
  static constexpr int StyleFree = 4;
  static constexpr int StyleBar = 0x400;

  struct ItemDesc {
    Core::String Caption;  // "_" makes a separator
    int Id = 0;
    Core::String HelpText;
    const float* Rect = nullptr;  // left, top, right, bottom
    int Style = 0;                // 0: derived from the menu's style
    int Placement = 0;            // 0: derived from the menu's style
    std::string UserID;
  };

  // rect in the parent's space. An id-0 menu is an invisible root: it draws
  // nothing and its entries appear only on its page.
  ActiveMenu(const ComponentPtr& parent, const RectF& rect, const Core::String& caption, int id, int style,
             int placement);
  ActiveMenu(const ActiveMenu& source);
  ~ActiveMenu() override;

  ColorSetPtr GetDefaultColorBG() override;
  ColorSetPtr GetDefaultColorFrame() override;
  ColorSetPtr GetDefaultColorText() override;

  // --- lookups (depth-first, pre-order; |id| is compared)
  virtual Ptr FindById(int id);
  virtual Ptr FindByUserID(const std::string& userId);
  // This menu, then its following menu siblings: each one's caption, then
  // its entries depth-first.
  virtual Ptr FindByText(const Core::String& text);
  // 0 for null or this menu's page, d + 1 when an entry has it at depth d,
  // -1 for a page outside the tree.
  virtual int GetFormDepth(const Component* form);
  // The command id (Component::GetId is the component's own id).
  virtual int GetMenuId() const;
  virtual bool IsChecked() const;
  virtual bool IsSelected() const;
  // Drawn highlighted: the pointer is on it or on anything it owns.
  bool IsHot() const;
  virtual int GetStyle() const;
  virtual float GetRequiredWidth(bool includeChildren, float width);
  virtual float GetItemHeight() const;
  virtual const Core::String& GetHelpText() const;
  virtual Ptr GetParentMenu() const;
  virtual Ptr GetRootMenu();
  virtual Ptr GetPrevMenu() const;
  virtual Ptr GetNextMenu() const;
  virtual Ptr GetFirstItem() const;
  virtual bool HasItems() const;
  virtual void EnableItem(int id, bool enable);
  virtual void CheckItem(int id, bool check);
  virtual void SelectItem(int id, bool select);
  virtual void SetCheck(int value);
  virtual void SetSelect(int value);
  virtual void SetStyle(int style);
  virtual void SetHelpText(const Core::String& text);
  // Lays out the whole tree below; the menu's height afterwards.
  virtual float Layout();
  virtual Ptr AddItem(const Core::String& caption, int id, const Core::String& helpText, const float* rect, int style,
                      int placement, const std::string& userId);
  // Empty (and nothing added) when the entry cannot be made.
  virtual Ptr AddItem(const ItemDesc& desc);
  Ptr AddItem(const wchar_t* caption, int id) { return AddItem(Core::String(caption), id); }
  Ptr AddItem(const Core::String& caption, int id) {
    ItemDesc d;
    d.Caption = caption;
    d.Id = id;
    return AddItem(d);
  }
  // (caption, parts...): an int sets Id, narrow text UserID, wide text
  // HelpText.
  template <class... Parts>
  Ptr AddItem(const wchar_t* caption, const Parts&... parts) {
    ItemDesc d;
    d.Caption = Core::String(caption);
    (ApplyPart(d, parts), ...);
    return AddItem(d);
  }
  const std::vector<Ptr>& GetItems() const { return items_; }

  PointF GetExtent(bool includeChildren) override;
  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawBackground(const RectF& rect) override;
  void DrawFrame(const RectF& rect) override;
  void DrawContent(const RectF& rect) override;
  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) override;
  EventResult OnResize(const ComponentPtr& source) override;
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;
  EventResult OnTimer(int index) override;
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

 private:
  static void ApplyPart(ItemDesc& d, int id) { d.Id = id; }
  static void ApplyPart(ItemDesc& d, const char* userId) { d.UserID = userId; }
  static void ApplyPart(ItemDesc& d, const std::string& userId) { d.UserID = userId; }
  static void ApplyPart(ItemDesc& d, const wchar_t* help) { d.HelpText = Core::String(help); }
  static void ApplyPart(ItemDesc& d, const Core::String& help) { d.HelpText = help; }

  float MeasureCaption() const;
  // Hides the page, takes it out of the overlay and this (id-0) root out
  // of the tree.
  void Dismiss();

  int id_ = 0;
  std::uint16_t check_ = 0;
  std::uint16_t select_ = 0;
  int style_ = 0;
  Core::String helpText_;
  std::vector<Ptr> items_;
};

}  // namespace VTR::GUC
