/*
 * Edits text held as one entry per line, without the line breaks, and draws the visible lines into
 * a scrolled box. The editors share one record with caret, anchor and blink state; State() hands
 * it to the calling editor and gives the previous owner its positions back. Edits reset the width
 * of the touched line and report it to Changed, then ScrollToCaret updates the scroll range and
 * brings the caret into view. For drawing, RenderContent compares a description of the last
 * picture with the current one, so that rows which only moved up can be copied instead of drawn.
 */
#include "guc/VTR_GUC_Editor.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_Trace.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"
#include "win/VTR_WIN_Input.h"
#include "win/VTR_WIN_Utility.h"

namespace VTR::GUC {

namespace {

constexpr std::uint32_t kWmCommand = 0x0111;

// The units of the first character of piece that the piece holds: a pair
// only when both halves are there.
std::size_t FirstCharUnits(std::wstring_view piece) { return EditText::NextCharEnd(piece.data(), piece.size(), 0); }

// The text of the clipboard: Unicode text, else the code-page text widened;
// false when it holds neither or cannot be opened.
bool ReadClipboardText(std::wstring& out) {
  try {
    WIN::Clipboard clipboard;
    std::vector<std::uint8_t> bytes;
    if (clipboard.GetData(CF_UNICODETEXT, bytes) != 0) {
      // The division drops an odd last byte. The clipboard's block can be longer than its text, so
      // the string is then cut at the first NUL.
      out.assign(bytes.size() / sizeof(wchar_t), L'\0');
      std::memcpy(out.data(), bytes.data(), out.size() * sizeof(wchar_t));
      out.resize(std::wcslen(out.c_str()));
      return true;
    }
    if (clipboard.GetData(CF_TEXT, bytes) != 0) {
      std::string narrow(bytes.begin(), bytes.end());
      narrow.resize(std::strlen(narrow.c_str()));
      // The bytes are decoded as Shift_JIS whatever code page the system uses, and a failed decode
      // pastes nothing.
      if (!Core::DecodeText(Core::TextCode::ShiftJis, narrow, out)) {
        Core::DebugPrintF("VTR::GUC::Editor::Paste: the clipboard's text is no Shift_JIS; nothing pasted\n");
        return false;
      }
      return true;
    }
  } catch (const std::exception& e) {
    // The command comes from a key or the edit menu: the program goes on.
    Core::DebugPrintF("VTR::GUC::Editor::Paste: %s", e.what());
  }
  return false;
}

bool WriteClipboardText(const std::wstring& text) {
  try {
    WIN::Clipboard clipboard;
    // The extra unit is the terminating NUL, which this clipboard format requires.
    if (clipboard.SetData(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t)) != 0) return true;
    Core::DebugPrintF("VTR::GUC::Editor::Copy: the clipboard refused the text\n");
  } catch (const std::exception& e) {
    Core::DebugPrintF("VTR::GUC::Editor::Copy: %s", e.what());
  }
  return false;
}

// White minus the row: red, green and blue inverted, alpha 1.
ColorRow Inverted(const ColorRow& row) {
  auto inv = [](const DX::ColorType& c) { return DX::ColorType(1.0f - c.x, 1.0f - c.y, 1.0f - c.z, 1.0f); };
  return ColorRow(inv(row.x), inv(row.y), inv(row.z), inv(row.w));
}

DX::FontDrawManager::Packed4 Packed(const ColorRow& row) {
  DX::FontDrawManager::Packed4 packed{};
  row.ToRGBA8(packed.data());
  return packed;
}

}  // namespace

// One record serves every editor in the program. Reading it here does not claim it, so a caller
// that wants its own caret must check the owner or go through State().
Editor::EditState& Editor::GetEditState() {
  static EditState state;
  return state;
}

Editor::Editor(const ComponentPtr& parent, const PointF& position, const PointF& size,
               const std::shared_ptr<DX::FontDrawManager>& font)
    : RenderOwner(parent, position, size, PointF(2, 2), PointF(size.x - 4, size.y - 4)),
      font_(font ? font : GetSharedFontDrawManagerCopy()) {
  // There is always at least one line, even for empty text. ClampPosition and SelectAll depend on
  // it, as they use the last line without testing for one.
  lines_.emplace_back();
  if (auto bar = GetVerticalScrollBar()) bar->SetStep(static_cast<float>(GetLineHeight()));
  SetDrawFlags(true, true, true);
}

// The positions come from the source's own fields, which State() keeps equal to the record. The
// remembered picture and its texture are not copied, so the copy draws its first picture whole.
Editor::Editor(const Editor& source)
    : RenderOwner(source),
      EditBase(),
      lines_(source.lines_),
      font_(source.font_),
      contentSize_(source.contentSize_),
      caret_(source.caret_),
      anchor_(source.anchor_) {}

Editor::~Editor() = default;

// --- the shared record ------------------------------------------------------------------

Editor::EditState& Editor::State() {
  // Claims the record for this editor. The previous owner's positions are saved into its fields
  // before they are overwritten, otherwise its selection would be lost when the user comes back to
  // it. An owner that no longer exists leaves nothing to save.
  EditState& s = GetEditState();
  const std::shared_ptr<Editor> previous = s.owner.lock();
  if (previous.get() != this) {
    if (previous) {
      previous->caret_ = s.caret;
      previous->anchor_ = s.anchor;
    }
    s.caret = caret_;
    s.anchor = anchor_;
    s.owner = std::static_pointer_cast<Editor>(GetSelf());
  }
  // The lines may have changed since the positions were stored.
  s.caret = ClampPosition(s.caret);
  s.anchor = ClampPosition(s.anchor);
  // The fields mirror the record, so they already hold the right positions when another editor
  // takes it over.
  caret_ = s.caret;
  anchor_ = s.anchor;
  return s;
}

// Only moves the positions, clamped to the text. It neither scrolls nor redraws, so callers do
// that themselves.
void Editor::SetCaret(const Position& caret, const Position& anchor) {
  EditState& s = State();
  s.caret = ClampPosition(caret);
  s.anchor = ClampPosition(anchor);
  caret_ = s.caret;
  anchor_ = s.anchor;
}

// --- reading ---------------------------------------------------------------------------

std::wstring_view Editor::GetLine(int index) const {
  if (index < 0 || index >= GetLineCount()) return {};
  return lines_[static_cast<std::size_t>(index)].text;
}

// Breaks are put between lines and not after the last one: the entries "ab" and "" give "ab"
// followed by one line feed.
Core::String Editor::GetText() const {
  std::wstring all;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i != 0) all += L'\n';
    all += lines_[i].text;
  }
  return Core::String(std::wstring_view(all));
}

int Editor::GetLineHeight() const {
  const int h = font_ ? font_->GetFontHeight() : 0;
  // A font without a height would make every division by it fail.
  return h > 0 ? h : 1;
}

// Disabled wins over hovered. The pressed row needs both the mouse over this editor and the left
// button down; without a colour set the text is black.
ColorRow Editor::GetTextColors() const {
  const ColorSetPtr& set = GetColorTextRef();
  if (!set) return NamedRow::Black;
  int row = DrawColorSet::Default;
  if (!IsEnabled()) {
    row = DrawColorSet::Invalid;
  } else if (GetHoveredComponent().get() == this) {
    row = WIN::Input::IsLeftButtonDown() ? DrawColorSet::Active : DrawColorSet::Highlight;
  }
  return (*set)[row];
}

// Measures on demand. A width of -1 means not measured, so code that changes a line's text must
// set it back to -1 or the scroll range and selection will use the old width.
int Editor::LineWidth(Line& line) {
  if (line.width < 0) line.width = font_ ? font_->MeasureLine(line.text.c_str(), 0, nullptr).first : 0;
  return line.width;
}

// Without a position the caret is meant, taken from the record if this editor owns it and from the
// field if not. The column may equal the length, which is the place after the last character:
// column 9 in a line of 5 units becomes 5.
Editor::Position Editor::ClampPosition(std::optional<Position> position) const {
  if (!position) {
    const EditState& s = GetEditState();
    position = s.owner.lock().get() == this ? s.caret : caret_;
  }
  Position p = *position;
  p.line = std::clamp(p.line, 0, GetLineCount() - 1);
  const int length = static_cast<int>(lines_[static_cast<std::size_t>(p.line)].text.size());
  p.column = std::clamp(p.column, 0, length);
  return p;
}

// The position must already be clamped, since the line index is used unchecked. Column 0 stays 0;
// stepping to the line before is left to the caller.
int Editor::PreviousColumn(const Position& p) const {
  const std::wstring& text = lines_[static_cast<std::size_t>(p.line)].text;
  return static_cast<int>(EditText::PreviousCharStart(text.c_str(), text.size(), static_cast<std::size_t>(p.column)));
}

int Editor::NextColumn(const Position& p) const {
  const std::wstring& text = lines_[static_cast<std::size_t>(p.line)].text;
  return static_cast<int>(EditText::NextCharEnd(text.c_str(), text.size(), static_cast<std::size_t>(p.column)));
}

// --- locating ---------------------------------------------------------------------------

int Editor::HitTest(CursorPos& query, int x, int y, int width) {
  const int lh = GetLineHeight();
  const int line = std::clamp(y < 0 ? 0 : y / lh, 0, GetLineCount() - 1);
  const std::wstring& text = LineAt(line).text;
  if (!font_) {
    query.index = 0;
    query.lineHeight = lh;
    return line;
  }
  const DX::FontDrawManager::TextInfo info(text.c_str(), RectF(0, 0, static_cast<float>(width), 1000), 0,
                                           Packed(NamedRow::Black), 0, PointF(0, 0), -1, kAlignLeftTop, PointF(1, 1));
  query.mode = 0;
  query.x = x;
  // The font sees this line alone, starting at y = 0, so half a line height always falls inside
  // it.
  query.y = lh / 2;
  font_->Locate(info, query);
  int column = query.index;
  // At the end of the line there is no character to halve. Elsewhere the position of the next
  // index gives the right edge: with edges at 10 and 18, x = 15 lies past the middle of 14 and
  // moves the caret behind the character.
  if (column < static_cast<int>(text.size())) {
    CursorPos next;
    next.mode = 1;
    next.index = column + 1;
    font_->Locate(info, next);
    // Past the middle of the character: the caret goes after it.
    if (x > (query.x + next.x) / 2) column += 1;
  }
  // A point between the halves of a pair gives the pair's start.
  query.index =
      static_cast<int>(EditText::SnapToCharStart(text.c_str(), text.size(), static_cast<std::size_t>(column)));
  return line;
}

Core::Point2<int> Editor::GetCharPosition(CursorPos& query, const Position& position) {
  const Position p = ClampPosition(position);
  const int lh = GetLineHeight();
  query.mode = 1;
  query.index = p.column;
  query.x = 0;
  query.y = 0;
  query.lineHeight = lh;
  if (font_) {
    const DX::FontDrawManager::TextInfo info(LineAt(p.line).text.c_str(), RectF(0, 0, 10000, 10000), 0,
                                             Packed(NamedRow::Black), 0, PointF(0, 0), -1, kAlignLeftTop, PointF(1, 1));
    font_->Locate(info, query);
  }
  query.y += p.line * lh;
  return Core::Point2<int>(query.x, query.y);
}

// Also stores the line height the font reported in the shared record, whichever editor owns it.
Editor::Position Editor::Locate(int textX, int textY) {
  CursorPos query;
  const int line = HitTest(query, textX, textY, 100000);
  GetEditState().caretHeight = query.lineHeight;
  return Position{query.index, line};
}

// Undoes the shift that DrawLines applies: the inset comes off and the scroll is added. With a
// horizontal scroll of 100, a click at x = 30 is text x 130 less the inset.
Core::Point2<int> Editor::ContentToText(float x, float y) const {
  float hx = 0, vy = 0;
  ReadScroll(hx, vy);
  return Core::Point2<int>(static_cast<int>(x - kTextInset + hx), static_cast<int>(y - kTextInset + vy));
}

void Editor::ReadScroll(float& hx, float& vy) const {
  const auto h = GetHorizontalScrollBar();
  const auto v = GetVerticalScrollBar();
  hx = h ? h->GetValue() : 0.0f;
  vy = v ? v->GetValue() : 0.0f;
}

// --- editing ----------------------------------------------------------------------------

Editor::Position Editor::InsertText(std::wstring_view piece, std::optional<Position> at) {
  // Only the first character of the piece is inserted, or a line split if it is a line feed;
  // InsertString takes whole texts. A selection is not removed, so a caller that wants it replaced
  // deletes it first, as OnChar does.
  if (!piece.empty() && piece[0] == L'\n') return SplitLine(at);
  Position p = ClampPosition(at);
  const std::size_t n = FirstCharUnits(piece);
  // A NUL would end the line for every reader of it.
  if (n != 0 && piece[0] != L'\0') {
    Line& line = LineAt(p.line);
    line.text.insert(static_cast<std::size_t>(p.column), piece.data(), n);
    line.width = -1;
    Changed(p.line);
    p.column += static_cast<int>(n);
  }
  // State() may reload the fields and clamp old positions, so the new position is written after it
  // returns. Setting caret and anchor together ends the selection.
  EditState& s = State();
  s.caret = s.anchor = caret_ = anchor_ = p;
  return p;
}

// A surrogate pair typed as two units comes in two calls. The first moves the caret past its unit,
// so the second lands right behind it and completes the pair.
Editor::Position Editor::InsertChar(wchar_t unit, std::optional<Position> at) {
  const wchar_t piece[1] = {unit};
  return InsertText(std::wstring_view(piece, 1), at);
}

Editor::Position Editor::InsertString(const Core::String& text, std::optional<Position> at) {
  return InsertString(text.View(), at);
}

// Inserting "ab", a line feed and "cd" at column 2 of "wxyz" first gives "wxabyz", then splits it
// into "wxab" and "yz", and ends with "cdyz" and the caret at column 2 of that line.
Editor::Position Editor::InsertString(std::wstring_view text, std::optional<Position> at) {
  Position p = ClampPosition(at);
  for (std::size_t i = 0; i < text.size();) {
    // Runs without a line break go in at once: an engine line costs one
    // insertion, not one per character.
    std::size_t end = text.find(L'\n', i);
    if (end == std::wstring_view::npos) end = text.size();
    if (end > i) {
      std::wstring run(text.substr(i, end - i));
      // The NULs go before the column is advanced, so run.size() below counts just the units that
      // were inserted.
      run.erase(std::remove(run.begin(), run.end(), L'\0'), run.end());
      Line& line = LineAt(p.line);
      line.text.insert(static_cast<std::size_t>(p.column), run);
      line.width = -1;
      Changed(p.line);
      p.column += static_cast<int>(run.size());
    }
    if (end < text.size()) {
      p = SplitLine(p);
      ++end;
    }
    i = end;
  }
  // An empty text leaves the record with its current owner and keeps the selection.
  if (!text.empty()) {
    EditState& s = State();
    s.caret = s.anchor = caret_ = anchor_ = p;
  }
  return p;
}

Editor::Position Editor::SplitLine(std::optional<Position> at) {
  Position p = ClampPosition(at);
  Line& line = LineAt(p.line);
  // The tail is copied before the line is cut. The line reference must not be used after the
  // insertion below, which may move the entries.
  Line rest{line.text.substr(static_cast<std::size_t>(p.column)), -1};
  line.text.resize(static_cast<std::size_t>(p.column));
  line.width = -1;
  lines_.insert(lines_.begin() + p.line + 1, std::move(rest));
  Changed(p.line);
  p = Position{0, p.line + 1};
  EditState& s = State();
  s.caret = s.anchor = caret_ = anchor_ = p;
  return p;
}

// Puts the two positions in order, removes the text between them and sets both to the place where
// it was. Callers may pass the record's own fields and have them collapse, as OnChar does; others
// store the result themselves. From column 1 of "abc" to column 2 of "def" two lines below, "af"
// remains.
void Editor::DeleteRange(Position& a, Position& b) {
  a = ClampPosition(a);
  b = ClampPosition(b);
  if (b < a) std::swap(a, b);
  if (!(a == b)) {
    Changed(a.line);
    if (b.line - a.line > 1) {
      lines_.erase(lines_.begin() + a.line + 1, lines_.begin() + b.line);
      // b's line now follows a's directly.
      b.line = a.line + 1;
    }
    Line& first = LineAt(a.line);
    if (a.line == b.line) {
      if (a.column == static_cast<int>(first.text.size())) {
        if (a.line + 1 < GetLineCount()) {
          first.text += LineAt(a.line + 1).text;
          lines_.erase(lines_.begin() + a.line + 1);
        }
      } else {
        first.text.erase(static_cast<std::size_t>(a.column), static_cast<std::size_t>(b.column - a.column));
      }
    } else {
      // The rest of the last line is appended before that line is erased, because the reference
      // dies with it.
      const std::wstring& last = LineAt(b.line).text;
      first.text.resize(static_cast<std::size_t>(a.column));
      first.text.append(last, static_cast<std::size_t>(b.column), std::wstring::npos);
      lines_.erase(lines_.begin() + b.line);
    }
    // Erasing from the deque may have moved the edited line: look it up again.
    LineAt(a.line).width = -1;
  }
  b = a;
}

// The caret goes to the end and not the start, so the scroll that follows shows the end of the
// text.
void Editor::SelectAll() {
  EditState& s = State();
  s.anchor = Position{0, 0};
  s.caret = Position{static_cast<int>(lines_.back().text.size()), GetLineCount() - 1};
  caret_ = s.caret;
  anchor_ = s.anchor;
  ScrollToCaret();
}

// Visits every line, but LineWidth measures only those whose width was reset, so after a small
// edit the font has little to do.
Core::Point2<int> Editor::MeasureContent() {
  unsigned widest = 0;
  for (Line& line : lines_) widest = std::max(widest, static_cast<unsigned>(LineWidth(line)));
  return Core::Point2<int>(static_cast<int>(widest), GetLineCount() * GetLineHeight());
}

// Every edit and caret move that must stay visible ends here. It measures the text, sets the
// scroll range, moves the bars as far as the caret needs, places the composition window and asks
// for a redraw.
void Editor::ScrollToCaret() {
  const int lh = GetLineHeight();
  // The range first: a caret on a new last line must be reachable by the
  // value set below. The text's inset on both sides and the caret bar's
  // pixel count as content.
  const Core::Point2<int> measured = MeasureContent();
  contentSize_ = Core::Point2<int>(measured.x + 2 * kTextInset + 1, measured.y + 2 * kTextInset);
  SetContentSize(PointF(static_cast<float>(contentSize_.x), static_cast<float>(contentSize_.y)));

  const auto box = GetContentContainer();
  const auto hbar = GetHorizontalScrollBar();
  const auto vbar = GetVerticalScrollBar();
  const PointF boxSize = box ? box->GetSize() : PointF(0, 0);
  // The room for text inside the box's insets.
  const int W = static_cast<int>(boxSize.x) - 2 * kTextInset - 1;
  const int H = static_cast<int>(boxSize.y) - 2 * kTextInset;
  float hx = 0, vy = 0;
  ReadScroll(hx, vy);
  CursorPos query;
  const Core::Point2<int> c = GetCharPosition(query, State().caret);
  int dx = c.x - static_cast<int>(hx);
  int dy = c.y - static_cast<int>(vy);
  if (dx < 0) {
    if (hbar) hbar->SetValue(hx + static_cast<float>(dx), true);
    dx = 0;
  } else if (dx > W) {
    // Scrolls by the overshoot only: with room for 100 and the caret at 130, the value grows by 30
    // and the caret ends at the right edge.
    if (hbar) hbar->SetValue(hx + static_cast<float>(dx - W), true);
    dx = W;
  }
  if (dy < 0) {
    if (vbar) vbar->SetValue(vy + static_cast<float>(dy), true);
    dy = 0;
  } else if (dy + lh > H) {
    // The whole line must fit, not just its top: with line height 16 and room for 90, a line
    // starting at 80 ends at 96 and scrolls by 6.
    if (vbar) vbar->SetValue(vy + static_cast<float>(dy + lh - H), false);
    dy = H - lh;
  }
  // The composition window at the caret as drawn, in the box's space. The
  // input context is one per frame window: an editor scrolled without the
  // focus (the engine log growing) must not take it from the focused one.
  if (box && IsFocusedHere()) {
    // The bars were moved above and may have limited the value, so the real scroll is read again.
    ReadScroll(hx, vy);
    const PointF caret(static_cast<float>(kTextInset + c.x) - hx, static_cast<float>(kTextInset + c.y) - vy);
    EditBase::MoveCompositionWindow(*this, GetFrameWindow(), *box, caret);
  }
  Redraw();
}

// --- clipboard --------------------------------------------------------------------------

void Editor::Copy() { CopySelection(); }

// Unlike the base class, it deletes only when the clipboard took the text, so a refused copy loses
// nothing.
void Editor::Cut() {
  if (CopySelection()) DeleteSelection();
}

bool Editor::CopySelection() {
  const EditState& s = State();
  // The end column is not included. From column 1 of "abc" to column 1 of "de" on the next line,
  // the text is "bc", a line feed and "d".
  const Position b = s.GetSelectionBegin(), e = s.GetSelectionEnd();
  std::wstring text;
  const std::wstring& first = LineAt(b.line).text;
  if (b.line == e.line) {
    text = first.substr(static_cast<std::size_t>(b.column), static_cast<std::size_t>(e.column - b.column));
  } else {
    text = first.substr(static_cast<std::size_t>(b.column));
    for (int i = b.line + 1; i < e.line; ++i) {
      text += L'\n';
      text += LineAt(i).text;
    }
    text += L'\n';
    text += LineAt(e.line).text.substr(0, static_cast<std::size_t>(e.column));
  }
  return WriteClipboardText(text);
}

// When the clipboard gives no text, the method returns before the editor is touched.
void Editor::Paste() {
  std::wstring text;
  if (!ReadClipboardText(text)) return;
  InsertString(std::wstring_view(text));
  if (auto bar = GetVerticalScrollBar()) bar->SetStep(static_cast<float>(GetLineHeight()));
  ScrollToCaret();
}

void Editor::DeleteSelection() {
  EditState& s = State();
  Position b = s.GetSelectionBegin(), e = s.GetSelectionEnd();
  // Without a selection this acts as the Delete key: the range grows to the next character or, at
  // the end of a line, to the start of the next line, which joins the two. At the end of the text
  // the range stays empty and nothing is removed.
  if (b == e) {
    const int length = static_cast<int>(LineAt(e.line).text.size());
    if (e.column < length) {
      e.column = NextColumn(e);
    } else if (e.line + 1 < GetLineCount()) {
      e = Position{0, e.line + 1};
    }
  }
  DeleteRange(b, e);
  s.caret = s.anchor = caret_ = anchor_ = b;
  ScrollToCaret();
}

// --- events -----------------------------------------------------------------------------

bool Editor::IsFocusedHere() const {
  // The focus may rest on a component inside the editor, so its parents are searched as well.
  for (ComponentPtr c = GetFocusedComponent(); c; c = c->GetParent())
    if (c.get() == this) return true;
  return false;
}

EventResult Editor::OnMouseDown(const ComponentPtr& source, float x, float y, int& button) {
  if (!source || source != GetContentContainer()) return kEventToOwner;
  BringToFront(false);
  SetFocus(GetSelf());
  // Other buttons take the focus but leave caret and anchor alone, so a selection survives the
  // right click that opens the edit menu.
  if (button != 0) return kEventToOwner;
  const Core::Point2<int> t = ContentToText(x, y);
  const Position p = Locate(t.x, t.y);
  EditState& s = State();
  // The press sets the anchor. Move and release change the caret only, and the selection is what
  // lies between them.
  s.caret = s.anchor = caret_ = anchor_ = p;
  Redraw();
  return kEventConsumed;
}

EventResult Editor::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  if (!source || source != GetContentContainer()) return kEventToOwner;
  if (button == 0) {
    const Core::Point2<int> t = ContentToText(x, y);
    const Position p = Locate(t.x, t.y);
    EditState& s = State();
    s.caret = caret_ = p;
    ScrollToCaret();
  } else if (button == 2) {
    PointF at(x, y);
    // The event's point is in the content box's space, while the menu is opened relative to the
    // editor.
    ConvertPoints(source.get(), this, &at, 1);
    EditBase::OpenEditMenu(*this, GetSelf(), at);
  }
  return kEventConsumed;
}

// A drag moves the caret without scrolling; the release calls ScrollToCaret.
EventResult Editor::OnMouseMove(const ComponentPtr& source, float x, float y) {
  if (!source || source != GetContentContainer() || !WIN::Input::IsLeftButtonDown()) return kEventToOwner;
  const Core::Point2<int> t = ContentToText(x, y);
  const Position p = Locate(t.x, t.y);
  EditState& s = State();
  s.caret = caret_ = p;
  Redraw();
  return kEventConsumed;
}

EventResult Editor::OnMouseWheel(const ComponentPtr& source, int, int delta) {
  if (!source || !source->IsSelfOrAncestor(GetSelf(), kRelationParent)) return kEventToOwner;
  if (const auto bar = GetVerticalScrollBar()) bar->StepByWheel(delta, kWheelLines);
  // The event goes on to the owner even after the bar was moved.
  return kEventToOwner;
}

EventResult Editor::OnKeyDown(const ComponentPtr&, std::uint32_t key) {
  const bool shift = WIN::Input::IsShiftDown();
  const bool ctrl = WIN::Input::IsControlDown();
  bool changed = true;
  EditState& s = State();
  // The cases below change the record directly through this reference, and the fields are brought
  // in line after the switch. The line count and length are read once here, which holds because
  // the two keys that edit text do not use them.
  Position& caret = s.caret;
  const int lines = GetLineCount();
  const int length = static_cast<int>(LineAt(caret.line).text.size());
  switch (key) {
    case VK_DELETE:
      DeleteSelection();  // scrolls itself
      Redraw();
      return kEventConsumed;
    case VK_BACK: {
      Position b = s.GetSelectionBegin(), e = s.GetSelectionEnd();
      // Without a selection the range grows backwards by one character or, at column 0, to the end
      // of the line before, which joins the lines. At the start of the text nothing is removed.
      if (b == e) {
        if (b.column > 0) {
          b.column = PreviousColumn(b);
        } else if (b.line > 0) {
          b = Position{static_cast<int>(LineAt(b.line - 1).text.size()), b.line - 1};
        }
      }
      DeleteRange(b, e);
      s.caret = s.anchor = b;
      break;
    }
    case VK_LEFT:
      // Column 0 is tested first, so Left crosses to the line before with or without Ctrl.
      // Elsewhere in the line, Ctrl jumps to its start.
      if (caret.column == 0 && caret.line > 0) {
        caret = Position{static_cast<int>(LineAt(caret.line - 1).text.size()), caret.line - 1};
      } else if (ctrl) {
        caret.column = 0;
      } else if (caret.column > 0) {
        caret.column = PreviousColumn(caret);
      }
      break;
    case VK_RIGHT:
      if (caret.column < length) {
        caret.column = ctrl ? length : NextColumn(caret);
      } else if (caret.line + 1 < lines) {
        caret = Position{0, caret.line + 1};
      }
      break;
    case VK_HOME:
      caret.column = 0;
      break;
    case VK_END:
      caret.column = length;
      break;
    case VK_UP:
    case VK_DOWN: {
      const bool up = key == VK_UP;
      // The first and last lines are caught here: HitTest would clamp to the same line, and a key
      // that does nothing would still end the selection.
      if (up ? caret.line == 0 : caret.line + 1 >= lines) {
        changed = false;
        break;
      }
      CursorPos query;
      // The caret moves by pixels and not by column, so it stays under the same place when
      // characters differ in width. No wanted column is remembered: after passing a shorter line,
      // it goes on from that line's end.
      const Core::Point2<int> c = GetCharPosition(query, caret);
      const int lh = GetLineHeight();
      const int line = HitTest(query, c.x, c.y + (up ? -lh : lh), 100000);
      caret = Position{query.index, line};
      break;
    }
    default:
      changed = false;
      break;
  }
  // Without Shift the anchor follows the caret and the selection ends. With Shift it stays behind,
  // so the selection grows or shrinks.
  if (changed && key != VK_BACK && !shift) s.anchor = caret;
  caret_ = s.caret;
  anchor_ = s.anchor;
  if (changed) ScrollToCaret();
  Redraw();
  return kEventConsumed;
}

EventResult Editor::OnChar(const ComponentPtr& source, std::uint16_t character, LPARAM) {
  if (source.get() != this) return kEventConsumed;
  if (WIN::Input::IsControlDown()) {
    // Ctrl with a letter arrives as the letter's place in the alphabet: 1 is A, 3 is C, 22 is V
    // and 24 is X.
    switch (character) {
      case 1:
        SelectAll();
        break;
      case 3:
        Copy();
        break;
      case 22:
        Paste();
        break;
      case 24:
        Cut();
        break;
      default:
        break;
    }
    Redraw();
    return kEventConsumed;
  }
  // Control units would break the one-line-per-entry text (a line feed
  // inside a line, a NUL ending it); Enter is the one that acts.
  const bool control = character != 13 && !EditText::IsTypedUnit(character);
  if (!control) {
    EditState& s = State();
    // The record's own fields are passed, so both come back at the start of the removed range and
    // the insertion below lands there. With no selection the two are equal and nothing is deleted.
    DeleteRange(s.anchor, s.caret);
    if (character == 13) {
      SplitLine(s.caret);
    } else {
      InsertChar(static_cast<wchar_t>(character), s.caret);
    }
    if (auto bar = GetVerticalScrollBar()) bar->SetStep(static_cast<float>(GetLineHeight()));
    ScrollToCaret();
  }
  Redraw();
  return kEventConsumed;
}

EventResult Editor::OnTimer(int index) {
  if (index == GucMessage::TimerCaret) {
    EditState& s = GetEditState();
    // The sign says whether the caret bar is shown and the size gives its width, so flipping the
    // sign keeps the width.
    s.blink = -s.blink;
    Redraw();
  }
  return kEventToOwner;
}

EventResult Editor::OnResize(const ComponentPtr& source) {
  if (source.get() == this && GetClassLevel() >= ClassLevel3) {
    float hx = 0, vy = 0;
    ReadScroll(hx, vy);
    // The content keeps its size and is shifted by the scroll: 500 by 300 scrolled to (40, 60)
    // gives (-40, -60, 460, 240).
    SetContentRect(RectF(-hx, -vy, static_cast<float>(contentSize_.x) - hx, static_cast<float>(contentSize_.y) - vy));
    Redraw();
  }
  return kEventToOwner;
}

EventResult Editor::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  // These are the choices of the edit menu that OnMouseUp opens. Other commands go on to the base
  // class.
  if (source && message == kWmCommand) {
    switch (wParam) {
      case GucMessage::EditCut:
        Cut();
        return kEventConsumed;
      case GucMessage::EditCopy:
        Copy();
        return kEventConsumed;
      case GucMessage::EditPaste:
        Paste();
        return kEventConsumed;
      case GucMessage::EditDelete:
        DeleteSelection();
        return kEventConsumed;
      default:
        break;
    }
  }
  return RenderOwner::OnMessage(source, message, wParam, lParam);
}

ComponentPtr Editor::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<Editor>(*this, parent, offset);
}

// --- drawing ----------------------------------------------------------------------------

void Editor::DrawContent(const RectF& rect) {
  // The content box calls this only while it renders its texture, which it
  // has just cleared: the visible lines are drawn every time it asks.
  if (font_) DrawLines(rect, 0);
  ClearDirty();
}

void Editor::DrawLines(const RectF& rect, int from) {
  const int lh = GetLineHeight();
  float hxf = 0, vyf = 0;
  ReadScroll(hxf, vyf);
  const int hx = static_cast<int>(hxf), vy = static_cast<int>(vyf);
  const int firstLine = std::max(vy / lh, from);
  const ColorRow row = GetTextColors();
  const DX::FontDrawManager::Packed4 textColour = Packed(row);
  const DX::FontDrawManager::Packed4 selectedColour = Packed(Inverted(row));
  const DX::ColorType fill = row.x;

  const bool focused = IsFocusedHere();
  // The record is read without State(), because drawing an editor in the background must not take
  // the record from the one being used.
  const EditState& s = GetEditState();
  const bool owner = s.owner.lock().get() == this;
  const Position caret = ClampPosition(owner ? s.caret : caret_);
  const Position anchor = ClampPosition(owner ? s.anchor : anchor_);
  const Position begin = caret < anchor ? caret : anchor;
  const Position end = caret < anchor ? anchor : caret;
  const bool selected = focused && !(begin == end);
  CursorPos query;
  const Core::Point2<int> bx = GetCharPosition(query, begin);
  const Core::Point2<int> ex = GetCharPosition(query, end);

  const float left = static_cast<float>(kTextInset - hx);
  float y = static_cast<float>(kTextInset + firstLine * lh - vy);
  for (int i = firstLine; i < GetLineCount() && y < rect.Height(); ++i, y += static_cast<float>(lh)) {
    Line& line = LineAt(i);
    const float width = static_cast<float>(LineWidth(line));
    DX::FontDrawManager::TextInfo info(line.text.c_str(), RectF(left, y, left + width, y + static_cast<float>(lh)), 0,
                                       textColour, 0, PointF(0, 0), -1, kAlignLeftTop, PointF(1, 1));
    if (selected && i >= begin.line && i <= end.line) {
      // Only the first and last selected lines use the measured columns; lines between them are
      // filled over their full width. An empty line has no width and gets no fill.
      float l = static_cast<float>(i == begin.line ? bx.x : 0) + left;
      float r = static_cast<float>(i == end.line ? ex.x : static_cast<int>(width)) + left;
      l = std::clamp(l, rect.x, rect.z);
      r = std::clamp(r, left, left + width);
      if (r > l) FillRect(RectF(l, y, r - 1, y + static_cast<float>(lh) - 1), fill);
      const int from = i == begin.line ? begin.column : 0;
      const int to = i == end.line ? end.column : static_cast<int>(line.text.size());
      for (int n = from; n < to; ++n) info.SetCharColor(static_cast<std::size_t>(n), selectedColour);
    }
    font_->Draw(info);
  }
  // The caret bar at the later position, drawn over the selection.
  if (focused && s.blink > 0) {
    const float cx = static_cast<float>(ex.x) + left;
    const float cy = static_cast<float>(ex.y - vy + kTextInset);
    FillRect(RectF(cx, cy, cx + static_cast<float>(s.blink) - 1, cy + static_cast<float>(lh) - 1), fill);
  }
  // The text has to be on the target before this returns, because UpdatePicture copies the kept
  // rows over it next.
  DX::FlushText(*font_);
}

// Records what the drawing depends on besides the text itself. When DrawLines starts to use
// something new, it must be added here and compared in UpdatePicture, or old rows will be kept
// with the wrong look.
Editor::Picture Editor::DescribePicture(const RectF& rect) const {
  Picture p;
  float hx = 0, vy = 0;
  ReadScroll(hx, vy);
  p.hx = static_cast<int>(hx);
  p.vy = static_cast<int>(vy);
  p.width = rect.Width();
  p.height = rect.Height();
  p.font = font_.get();
  p.colour = Packed(GetTextColors());
  p.focused = IsFocusedHere();
  const EditState& s = GetEditState();
  const bool owner = s.owner.lock().get() == this;
  const Position caret = ClampPosition(owner ? s.caret : caret_);
  const Position anchor = ClampPosition(owner ? s.anchor : anchor_);
  p.selection = p.focused && !(caret == anchor);
  // The line is set only while the bar is visible. UpdatePicture treats a negative value as no
  // caret.
  if (p.focused && s.blink > 0) p.caretLine = std::max(caret.line, anchor.line);
  return p;
}

namespace {

// How far the cached glyphs reach above their line's top (up) and below its
// bottom (down): a glyph may be taller than the line height.
struct InkReach {
  int up = 0, down = 0;
  friend bool operator==(const InkReach&, const InkReach&) = default;
};

// At line height 16, a glyph with top offset -2 and cell height 20 reaches 2 above and 2 below its
// line. Adding 0.999 before the cast rounds a fractional height up.
InkReach ReachOf(const DX::FontDrawManager& font, int lineHeight) {
  InkReach reach;
  const auto& records = font.GetRecords();
  for (std::uint64_t i = 0; i < records.Count(); ++i) {
    const auto& r = *records.At(i);
    reach.up = std::max(reach.up, -static_cast<int>(r.topOffset));
    reach.down =
        std::max(reach.down, static_cast<int>(r.topOffset) + static_cast<int>(r.cell.Height() + 0.999f) - lineHeight);
  }
  return reach;
}

}  // namespace

// Tries to reuse the rows that are unchanged since the last picture and draws only the lines below
// them. False means the caller must draw the whole picture, which also holds when this method has
// already begun to render.
bool Editor::UpdatePicture(RenderBox& box, const Picture& now, const RectF& rect) {
  const Picture& was = picture_;
  DX::RenderTexture* target = box.GetTarget();
  ID3D11DeviceContext* context = DX::GetDeviceContext().Get();
  // Only a move down keeps rows; a selection is drawn across lines.
  if (!was.valid || !target || !context || !font_ || was.font != now.font || was.hx != now.hx ||
      was.width != now.width || was.height != now.height || was.colour != now.colour || was.focused != now.focused ||
      was.selection || now.selection || now.vy < was.vy)
    return false;
  D3D11_TEXTURE2D_DESC desc{};
  target->GetTexture()->GetDesc(&desc);
  // The wide type matters: changedFrom_ is the largest int when no line has changed, and
  // multiplying that by the line height would overflow an int.
  const long long lh = GetLineHeight(), rows = desc.Height, shift = now.vy - was.vy;
  long long from = changedFrom_;
  // Both the old and the new caret line count as changed, since the bar has to vanish from one and
  // appear in the other.
  if (was.caretLine >= 0) from = std::min<long long>(from, was.caretLine);
  if (now.caretLine >= 0) from = std::min<long long>(from, now.caretLine);
  const InkReach reach = ReachOf(*font_, static_cast<int>(lh));
  // Rows above the cut show the same lines as before, moved up by the
  // shift; no changed line reaches into them.
  const long long cut = std::min(std::min(kTextInset + from * lh - now.vy - reach.up, rows - shift),
                                 static_cast<long long>(rect.Height()));
  if (cut <= 0) return false;
  if (keptRows_) {
    D3D11_TEXTURE2D_DESC k{};
    keptRows_->GetDesc(&k);
    if (k.Width != desc.Width || k.Height != desc.Height) keptRows_.Reset();
  }
  // The texture is kept between calls and made again only when the target's size changes. Its
  // description starts from the target's, so the formats match for the copy.
  if (!keptRows_) {
    D3D11_TEXTURE2D_DESC k = desc;
    k.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    k.MipLevels = 1;
    if (FAILED(DX::GetDevice()->CreateTexture2D(&k, nullptr, keptRows_.ReleaseAndGetAddressOf()))) return false;
  }
  const D3D11_BOX keep{0, static_cast<UINT>(shift), 0, desc.Width, static_cast<UINT>(shift + cut), 1};
  // The rows go through a second texture, because Direct3D does not copy a subresource onto
  // itself. This must happen before BeginRender clears the picture.
  context->CopySubresourceRegion(keptRows_.Get(), 0, 0, 0, 0, target->GetTexture(), 0, &keep);
  // Every line that reaches the cut's rows is drawn onto a cleared picture;
  // what they draw above the cut is then covered by the kept rows.
  box.BeginRender();
  // Starts early enough to include a line whose glyphs hang down past the cut, and one line more
  // for good measure.
  const long long first = (now.vy + cut - kTextInset - reach.down) / lh - 1;
  DrawLines(rect, static_cast<int>(std::max(0LL, first)));
  // A glyph made just now for the new lines may reach further than the
  // cut allowed for: then the whole picture is drawn.
  if (!(ReachOf(*font_, static_cast<int>(lh)) == reach)) return false;
  // The kept rows return at the top, which moves the old picture up by the shift.
  const D3D11_BOX back{0, 0, 0, desc.Width, static_cast<UINT>(cut), 1};
  context->CopySubresourceRegion(target->GetTexture(), 0, 0, 0, 0, keptRows_.Get(), 0, &back);
  return true;
}

void Editor::RenderContent(RenderBox& box, const RectF& rect, bool kept) {
  Picture now = DescribePicture(rect);
  // When the caller says the old picture was not kept, its description must not be matched either.
  if (!kept) picture_.valid = false;
  if (!UpdatePicture(box, now, rect)) {
    box.BeginRender();
    DrawContent(rect);
  }
  ClearDirty();
  // Without a font no lines were drawn, so that picture is never used as a base for the next one.
  now.valid = font_ != nullptr;
  picture_ = now;
  // From here no line counts as changed until the next edit.
  changedFrom_ = std::numeric_limits<int>::max();
}

}  // namespace VTR::GUC
