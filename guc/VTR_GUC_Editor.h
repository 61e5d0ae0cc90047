// The multi-line text editor: a scrollable view whose content box shows a
// list of lines with a caret and a selection, edited with the mouse, the
// keys, the clipboard and the edit menu. The engine-log window appends every
// engine line to one through InsertString, so the cost of a keystroke or an
// append must not grow with the whole text: each line keeps its measured
// width until it changes, and only the visible lines are drawn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_Point.h"
#include "core/VTR_Core_String.h"
#include "dx/VTR_DX_Font.h"
#include "guc/VTR_GUC_EditBase.h"
#include "guc/VTR_GUC_RenderOwner.h"

namespace VTR::GUC {

class Editor : public RenderOwner, public EditBase {
 public:
  // The locate query of the font manager; a new one has line height 10.
  using CursorPos = GUC::CursorPos;

  // Columns count UTF-16 units; ordered by line, then column.
  struct Position {
    int column = 0;
    int line = 0;
    friend bool operator==(const Position&, const Position&) = default;
    friend bool operator<(const Position& a, const Position& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    }
  };

  // The caret and selection of the editors: one record for the process,
  // taken over by whichever editor acts. An editor that takes it over saves
  // the previous editor's caret and anchor back to that editor first, so
  // the engine log appending at its own caret never moves the caret of the
  // editor the user is typing in.
  struct EditState {
    int caretHeight = 1;  // line height of the last mouse locate
    int blink = 1;        // +1 shown, -1 hidden; also the caret bar's width
    Position anchor;
    Position caret;
    std::weak_ptr<Editor> owner;

    Position GetSelectionBegin() const { return caret < anchor ? caret : anchor; }
    Position GetSelectionEnd() const { return caret < anchor ? anchor : caret; }
  };
  static EditState& GetEditState();

  // Content box at (2, 2) of size - (4, 4); one empty line; font empty: the
  // toolkit's shared one. The vertical bar steps by the line height.
  Editor(const ComponentPtr& parent, const PointF& position, const PointF& size,
         const std::shared_ptr<DX::FontDrawManager>& font = nullptr);
  Editor(const Editor& source);
  ~Editor() override;

  // --- text
  // Inserts text at the position (the caret when none; clamped) and returns
  // the position after it, where caret and anchor then stand. "\n" starts a
  // new line; any other unit is inserted as it is. Neither redraws nor
  // scrolls.
  Position InsertString(const Core::String& text, std::optional<Position> at = std::nullopt);
  Position InsertString(std::wstring_view text, std::optional<Position> at = std::nullopt);
  // Inserts the first character of piece: both units of a surrogate pair
  // when the piece holds both, else one unit; "\n" splits the line. The
  // column advances by the units inserted.
  Position InsertText(std::wstring_view piece, std::optional<Position> at = std::nullopt);
  Position InsertChar(wchar_t unit, std::optional<Position> at = std::nullopt);
  // The rest of the line from the position becomes the next line; caret and
  // anchor go to its start.
  Position SplitLine(std::optional<Position> at = std::nullopt);
  // Removes [a, b) (either order); both become the start.
  void DeleteRange(Position& a, Position& b);
  void SelectAll();
  // Keeps the caret in view, moves the composition window to it when the
  // focus is in this editor, and sets the content size from MeasureContent.
  void ScrollToCaret();
  // The line at text point (x, y), clamped; the query gets the column and
  // the line height.
  int HitTest(CursorPos& query, int x, int y, int width);
  // The top-left of the character at the position, in text coordinates.
  Core::Point2<int> GetCharPosition(CursorPos& query, const Position& position);
  // The caret when none; else the line clamped to the lines and the column
  // to that line's length.
  Position ClampPosition(std::optional<Position> position) const;
  // (widest line, line count x line height).
  Core::Point2<int> MeasureContent();

  // --- edit commands
  void Copy() override;
  void Paste() override;
  void DeleteSelection() override;
  // Deletes only what reached the clipboard.
  void Cut() override;

  // --- reading
  int GetLineCount() const { return static_cast<int>(lines_.size()); }
  // The line's text; empty for an index outside the lines.
  std::wstring_view GetLine(int index) const;
  // All lines joined with "\n".
  Core::String GetText() const;
  int GetLineHeight() const;
  const std::shared_ptr<DX::FontDrawManager>& GetFont() const { return font_; }
  // The row of the text colour set for the state: Invalid disabled; hovered:
  // Active with the left button held, else Highlight; else Default.
  ColorRow GetTextColors() const;
  // Gives this editor the caret and anchor (clamped), as a click would.
  void SetCaret(const Position& caret, const Position& anchor);

  ComponentPtr Clone(const ComponentPtr& parent, const PointF& offset) override;
  void DrawContent(const RectF& rect) override;
  // When only lines from some line on changed and the view moved down, as
  // an appended engine line does, the kept picture's rows above them are
  // moved up by a texture copy and only the rest is drawn again; the result
  // is what DrawContent draws. Anything else draws all of it.
  void RenderContent(RenderBox& box, const RectF& rect, bool kept) override;
  // It keeps and moves its own picture: always drawn whole.
  bool DrawsContentInParts() const override { return false; }

  EventResult OnMouseDown(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseUp(const ComponentPtr& source, float x, float y, int& button) override;
  EventResult OnMouseMove(const ComponentPtr& source, float x, float y) override;
  EventResult OnMouseWheel(const ComponentPtr& source, int keys, int delta) override;
  EventResult OnKeyDown(const ComponentPtr& source, std::uint32_t key) override;
  EventResult OnChar(const ComponentPtr& source, std::uint16_t character, LPARAM lParam) override;
  EventResult OnTimer(int index) override;
  EventResult OnResize(const ComponentPtr& source) override;
  EventResult OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

  // Where the text starts inside the content box.
  static constexpr int kTextInset = 2;
  static constexpr int kWheelLines = 4;

 private:
  struct Line {
    std::wstring text;
    int width = -1;  // measured width; -1 until measured after a change
  };

  // The shared record, taken over for this editor, with positions clamped.
  EditState& State();
  // The wide line at a clamped index.
  Line& LineAt(int index) { return lines_[static_cast<std::size_t>(index)]; }
  int LineWidth(Line& line);
  // Columns one character left or right (a surrogate pair is one).
  int PreviousColumn(const Position& p) const;
  int NextColumn(const Position& p) const;
  // The text point of a point in the content box's own space.
  Core::Point2<int> ContentToText(float x, float y) const;
  Position Locate(int textX, int textY);
  bool IsFocusedHere() const;
  // The selection onto the clipboard; false when it could not be stored.
  bool CopySelection();
  void ReadScroll(float& hx, float& vy) const;

  // What decides the content box's picture, besides the lines.
  struct Picture {
    bool valid = false;  // the box's texture holds this picture
    int hx = 0, vy = 0;
    float width = 0, height = 0;
    const DX::FontDrawManager* font = nullptr;
    DX::FontDrawManager::Packed4 colour{};
    bool focused = false;
    bool selection = false;
    int caretLine = -1;  // the line with the caret bar; -1 none
    friend bool operator==(const Picture&, const Picture&) = default;
  };
  Picture DescribePicture(const RectF& rect) const;
  // Draws the visible lines from line `from` on (the caret and the selection
  // as DrawContent does) and flushes the text.
  void DrawLines(const RectF& rect, int from);
  // Brings the kept picture up to date; false when it cannot be done exactly.
  bool UpdatePicture(RenderBox& box, const Picture& now, const RectF& rect);
  // Lines from this one on differ from the picture (text or place).
  void Changed(int line) { changedFrom_ = std::min(changedFrom_, line); }

  std::deque<Line> lines_;
  Picture picture_;
  int changedFrom_ = 0;
  Core::ComPtr<ID3D11Texture2D> keptRows_;  // the rows kept while the rest is drawn
  std::shared_ptr<DX::FontDrawManager> font_;
  Core::Point2<int> contentSize_{0, 0};
  // This editor's caret and anchor while another editor holds the record.
  Position caret_;
  Position anchor_;
};

}  // namespace VTR::GUC
