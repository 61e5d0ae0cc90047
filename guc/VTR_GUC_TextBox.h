// The one-line editable text: a Label whose text the user edits with the
// mouse, the keys, an input method and the pop-up edit menu. Text, caret and
// selection are drawn into a texture of the box's own, re-rendered only
// while the box is dirty; a frame otherwise costs one sprite.
//
// Caret and selection live in one process-wide edit state shared by every
// text and number box; only the focused box draws it. Every box clamps the
// shared indices to its own text before it uses them.
#pragma once

#include <cstdint>
#include <memory>

#include "dx/VTR_DX_RenderTexture.h"
#include "guc/VTR_GUC_EditBase.h"
#include "guc/VTR_GUC_Label.h"

namespace VTR::GUC {

class TextBox : public Label, public EditBase {
 public:
  // Positions are in text coordinates: x = 0 is the left edge of the first
  // character of the unscrolled text, y = 0 the top of the line. The sign of
  // anchorX carries the caret's blink phase: not negative while shown, the
  // bitwise complement of the x while hidden.
  struct EditState {
    int anchorX = 0;
    int anchorTop = 0;
    int caretX = 0;
    int caretBottom = 0;
    int startIndex = 0;  // where the selection was anchored
    int caretIndex = 0;  // the selection is [min, max) of the two indices
  };
  // The process-wide record, made on first use.
  static EditState& GetEditState();

  // Alignment 0x31, background, frame and content drawn, class level 4, a
  // texture of the box's size (each component not above 0 taken as 1).
  // Throws when the texture cannot be made.
  TextBox(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& text);
  // Copies the scroll offset and the texture.
  TextBox(const TextBox& source);
  ~TextBox() override;

  ColorSetPtr GetDefaultColorBG() override;
  ColorSetPtr GetDefaultColorFrame() override;
  ColorSetPtr GetDefaultColorText() override;

  // Selects [start, end): a negative start or an end not above 0 means the
  // text's length; the smaller becomes the anchor. No redraw.
  void SetSelection(int start, int end);
  int GetScrollOffset() const { return scroll_; }
  // The texture; null when the box has none.
  DX::RenderTexture* GetRenderTexture() const { return texture_.get(); }
  // The query's point (box space, mode 0) or index (mode 1) turned into the
  // text position, index and line height; scrolls the result into view.
  void LocateCaret(CursorPos& query);
  // Where the text's origin lies in the box's own space (frame inset + 2,
  // minus the scroll offset across).
  PointF GetTextOrigin() const;

  // --- EditBase: the edit menu's commands. A clipboard failure leaves the
  // text as it was (a debug line says why).
  void Copy() override;
  void Paste() override;
  void DeleteSelection() override;
  void Cut() override;

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawBackground(const RectF& rect) override;
  void DrawFrame(const RectF& rect) override;
  void DrawContent(const RectF& rect) override;

  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseMove(const ComponentPtr& source, float x, float y) override;
  EventResult OnKeyDown(const ComponentPtr& source, std::uint32_t key) override;
  EventResult OnChar(const ComponentPtr& source, std::uint16_t character, LPARAM lParam) override;
  EventResult OnTimer(int index) override;
  EventResult OnResize(const ComponentPtr& source) override;
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Clamps the shared indices to this box's text (and off the middle of a
  // pair); when another box wrote them last, or they had to move, the
  // positions are located again for this box. Every use starts here.
  void ClaimEditState();
  // Stores a locate result as the anchor or as the caret.
  static void StoreAnchor(const CursorPos& query);
  static void StoreCaret(const CursorPos& query);
  // Locates the caret index (mode 1) and stores it as anchor and caret.
  void LocateCaretIndexAsBoth();
  // The caret moved: composition window to it, when the box has the focus.
  void MoveCompositionToCaret();
  // Erases the selection, or the character at the caret; then collapses as
  // the Delete key does. No redraw.
  void EraseAtCaret();
  // The text box's own character handling: true when the character was
  // inserted.
  bool InsertTyped(std::uint16_t character);

 private:
  // Copies [min, max) of the text; throws what the clipboard throws.
  bool CopySelection();
  // Text, caret and selection into the texture (content width x height).
  void RenderText(float width, float height);

  std::unique_ptr<DX::RenderTexture> texture_;
  int scroll_ = 0;
};

}  // namespace VTR::GUC
