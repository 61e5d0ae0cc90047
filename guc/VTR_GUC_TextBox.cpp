/*
 * Edits one line of text with caret, selection, clipboard and mouse, and draws it through a
 * texture that is rendered again when the box is dirty. All boxes share one EditState: the two
 * selection ends as indices into the text, plus their pixel positions in text coordinates. A box
 * calls ClaimEditState before it relies on that state, which fits the indices to its own text and
 * locates them again if another box wrote last. LocateCaret converts between points and indices
 * and scrolls the text to keep the located place in view. Either end of the selection may be the
 * larger, and equal ends mean a bare caret.
 */
#include "guc/VTR_GUC_TextBox.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Clone.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_State.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "win/VTR_WIN_Input.h"
#include "win/VTR_WIN_Utility.h"

namespace VTR::GUC {

namespace {

// The box that wrote the shared edit state last; another box locates the
// indices again for its own text before it uses them.
std::weak_ptr<const Component>& StateOwner() {
  // A weak pointer, so the record does not keep a box alive, and a destroyed owner matches no box.
  static std::weak_ptr<const Component> owner;
  return owner;
}

// A negative anchorX is the bitwise complement of the real position and marks the caret's hidden
// blink phase. The complement also works for position 0, which plain negation could not mark: 0 is
// stored as -1 and 37 as -38, and both come back here.
int Shown(int anchorX) { return anchorX < 0 ? ~anchorX : anchorX; }

std::shared_ptr<DrawColorSet> MakeSet(std::uint32_t d, std::uint32_t h, std::uint32_t a, std::uint32_t i) {
  auto row = [](std::uint32_t c) { return DX::Color4p(DX::ColorType(c)); };
  return std::make_shared<DrawColorSet>(DrawColorSet::Assign(row(d), row(h), row(a), row(i)));
}

// Zero and negative sides become 1, since Direct3D makes no texture with an empty side. A fraction
// is cut off: 120.7 gives 120.
UINT TextureSide(float v) { return v > 0 ? static_cast<UINT>(static_cast<std::uint64_t>(v)) : 1u; }

// White minus the row, opaque: the colour of selected characters.
DX::FontDrawManager::Packed4 Inverted(const ColorRow& row) {
  ColorRow inverse;
  // A component of 0.25 becomes 0.75. Alpha is set to 1 and not inverted, or opaque text would
  // turn transparent when selected.
  for (int k = 0; k < 4; ++k) inverse[k] = DX::ColorType(1 - row[k].x, 1 - row[k].y, 1 - row[k].z, 1.0f);
  DX::FontDrawManager::Packed4 packed;
  inverse.ToRGBA8(packed.data());
  return packed;
}

// A pasted text as one line: up to its first CR or LF, without the units
// typing would refuse.
std::wstring OneLine(std::wstring_view text) {
  std::wstring out;
  for (const wchar_t u : text) {
    // The break is tested before the filter, so "ab", CR, LF, "cd" gives "ab" and not "abcd".
    if (u == L'\r' || u == L'\n') break;
    if (EditText::IsTypedUnit(static_cast<std::uint16_t>(u))) out.push_back(u);
  }
  return out;
}

}  // namespace

TextBox::EditState& TextBox::GetEditState() {
  // One instance for all boxes, so its contents may belong to another box and a longer text.
  static EditState state;
  return state;
}

TextBox::TextBox(const ComponentPtr& parent, const PointF& position, const PointF& size, const Core::String& text)
    : Label(parent, position, size, text, kAlignLeftMiddle) {
  // Read back from the Label base, which is already built here, so the texture follows the size
  // the component really has.
  const PointF s = GetSize();
  texture_ = std::make_unique<DX::RenderTexture>(TextureSide(s.x), TextureSide(s.y), DXGI_FORMAT_R8G8B8A8_UNORM,
                                                 DXGI_FORMAT_D24_UNORM_S8_UINT);
  SetDrawFlags(true, true, true);
  SetClassLevel(ClassLevel4);
}

// The scroll position is copied, while EditBase starts afresh. The shared edit state is not
// touched, so a copy does not take over the source's selection.
TextBox::TextBox(const TextBox& source) : Label(source), EditBase(), scroll_(source.scroll_) {
  if (source.texture_) texture_ = std::make_unique<DX::RenderTexture>(*source.texture_);
}

TextBox::~TextBox() { texture_.reset(); }

ColorSetPtr TextBox::GetDefaultColorBG() {
  // Made once and handed to each box that asks for the default, so the set is shared and not owned
  // by one box.
  static const ColorSetPtr set = MakeSet(0xffffffffu, 0xadd8e6ffu, 0xffffffffu, 0xccccccffu);
  return set;
}
ColorSetPtr TextBox::GetDefaultColorFrame() {
  static const ColorSetPtr set = MakeSet(0x000000ffu, 0x0000ffffu, 0xff0000ffu, 0x808080ffu);
  return set;
}
ColorSetPtr TextBox::GetDefaultColorText() {
  static const ColorSetPtr set = MakeSet(0x000000ffu, 0x000000ffu, 0x000000ffu, 0x808080ffu);
  return set;
}

ComponentPtr TextBox::Clone(const ComponentPtr& parent, const PointF& offset) {
  return CloneAs<TextBox>(*this, parent, offset);
}

// --- locating ------------------------------------------------------------------------

PointF TextBox::GetTextOrigin() const {
  // Where the text's first character stands in the box's own coordinates. With a frame of 1 and a
  // scroll of 30 this is (-27, 3).
  const float inset = IsDrawFrame() ? GetFrameWidth() : 0.0f;
  return PointF(inset + 2 - static_cast<float>(scroll_), inset + 2);
}

// Mode 0 turns a point in box coordinates into an index; otherwise the index is given and its
// place is looked up. Either way q comes back with x and y in text coordinates, which do not
// depend on the scroll, so a result must not be fed back in as a mode 0 point. The call may also
// change scroll_, so a caller that locates several places should locate the one to be kept in view
// last.
void TextBox::LocateCaret(CursorPos& q) {
  std::shared_ptr<DX::FontDrawManager> font = GetFont();
  if (!font) font = GetSharedFontDrawManagerCopy();
  const Core::String& text = GetTextRef();
  const std::size_t length = text.Length();
  const float inset = IsDrawFrame() ? GetFrameWidth() : 0.0f;
  const PointF size = GetSize();
  // The text area: the content less the two-pixel margin on the left.
  const float w = size.x - 2 * inset - 2, h = size.y - 2 * inset;
  if (q.mode == 0) {
    const PointF origin = GetTextOrigin();
    q.x = static_cast<int>(static_cast<float>(q.x) - origin.x);
    q.y = static_cast<int>(static_cast<float>(q.y) - origin.y);
  } else {
    // The index is brought into 0..length and off the middle of a surrogate pair before the font
    // sees it.
    q.index = static_cast<int>(EditText::SnapToCharStart(
        text.Data(), length, static_cast<std::size_t>(std::clamp<std::int64_t>(q.index, 0, length))));
  }
  if (!font) {
    // Without a font there are no positions to find: the index is only kept in range and scroll_
    // stays as it is.
    q.index = std::clamp<int>(q.index, 0, static_cast<int>(length));
    q.x = q.y = 0;
    return;
  }
  DX::FontDrawManager::Packed4 black{0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu};
  // The layout area is widened by the scroll, so characters that are scrolled into view still lie
  // inside it.
  DX::FontDrawManager::TextInfo info(text.Data(), RectF(0, 0, w + static_cast<float>(scroll_), h), 0, black, 0,
                                     PointF(0, 0), -1, kAlignLeftTop, PointF(1, 1));
  font->Locate(info, q);
  // A point between the two units of a pair means the pair's right edge.
  const std::size_t at = static_cast<std::size_t>(std::max(q.index, 0));
  // With a pair in units 3 and 4, a hit on index 4 is moved to 5 and located again, so that x
  // matches the corrected index.
  if (EditText::SnapToCharStart(text.Data(), length, at) != at) {
    q.mode = 1;
    q.index = static_cast<int>(at + 1);
    font->Locate(info, q);
  }
  // Scrolls just far enough. With w 100 and scroll 0, an x of 130 sets the scroll to 32 and the
  // place shows at 98; going back to x 20 then sets the scroll to 20, putting it at the left edge.
  if (q.x - scroll_ < 0) {
    scroll_ = q.x;
  } else if (static_cast<float>(q.x - scroll_ + 2) > w) {
    scroll_ = q.x - static_cast<int>(w) + 2;
  }
}

void TextBox::StoreAnchor(const CursorPos& q) {
  EditState& s = GetEditState();
  // Storing a plain position here also ends a hidden blink phase, so the caret shows at once after
  // a move that sets the anchor.
  s.anchorX = q.x;
  s.anchorTop = q.y;
}

void TextBox::StoreCaret(const CursorPos& q) {
  EditState& s = GetEditState();
  s.caretX = q.x;
  // The caret bar and the selection both reach from anchorTop down to caretBottom, so the two
  // store methods together give their height.
  s.caretBottom = q.y + q.lineHeight;
}

// Drops any selection and puts both ends at caretIndex. For use after an edit that has set the
// index but left the pixel positions stale.
void TextBox::LocateCaretIndexAsBoth() {
  EditState& s = GetEditState();
  CursorPos q;
  q.mode = 1;
  q.index = s.caretIndex;
  LocateCaret(q);
  s.caretIndex = s.startIndex = q.index;
  StoreAnchor(q);
  StoreCaret(q);
  StateOwner() = GetSelf();
}

void TextBox::ClaimEditState() {
  EditState& s = GetEditState();
  const Core::String& text = GetTextRef();
  const std::size_t length = text.Length();
  auto fit = [&](int index) {
    // Indices 8 and 12 left by a longer text both become 5 in a text of five units.
    const auto clamped = static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, length));
    return static_cast<int>(EditText::SnapToCharStart(text.Data(), length, clamped));
  };
  const int start = fit(s.startIndex), caret = fit(s.caretIndex);
  const bool moved = start != s.startIndex || caret != s.caretIndex;
  s.startIndex = start;
  s.caretIndex = caret;
  // Leaving early keeps the stored positions, and with them the blink phase and the scroll. It
  // compares indices and owner only, so code that changes the text before the caret must locate
  // again itself.
  if (!moved && StateOwner().lock().get() == this) return;
  CursorPos q;
  q.mode = 1;
  q.index = start;
  LocateCaret(q);
  StoreAnchor(q);
  q = CursorPos();
  q.mode = 1;
  // The caret comes after the anchor so that the scroll ends up showing the caret when both do not
  // fit.
  q.index = caret;
  LocateCaret(q);
  StoreCaret(q);
  StateOwner() = GetSelf();
}

void TextBox::MoveCompositionToCaret() {
  // Only the focused box places the frame's one input context.
  if (GetFocus().get() != this) return;
  const EditState& s = GetEditState();
  const PointF origin = GetTextOrigin();
  // The origin already contains the scroll: with a frame of 1, a scroll of 32 and a caret at 130
  // the window goes to x 101, just below the caret.
  MoveCompositionWindow(*this, GetFrameWindow(), *this,
                        PointF(origin.x + static_cast<float>(s.caretX), origin.y + static_cast<float>(s.caretBottom)));
}

void TextBox::SetSelection(int start, int end) {
  EditState& s = GetEditState();
  const int length = static_cast<int>(GetTextRef().Length());
  // A negative start and an end of 0 or less both mean the end of the text. For five units, (0, 0)
  // selects everything, (-1, -1) puts the caret at the end and (3, 1) selects from 1 to 3.
  if (start < 0) start = length;
  if (end <= 0) end = length;
  s.startIndex = std::min(start, end);
  s.caretIndex = std::max(start, end);
  // Forgetting the owner forces ClaimEditState to locate both ends even when the new indices
  // already fit. It also brings an index past the end back into range.
  StateOwner().reset();
  ClaimEditState();
}

// --- editing -------------------------------------------------------------------------

void TextBox::EraseAtCaret() {
  EditState& s = GetEditState();
  Core::String& text = GetTextRef();
  const std::size_t length = text.Length();
  const int lo = std::min(s.startIndex, s.caretIndex), hi = std::max(s.startIndex, s.caretIndex);
  if (lo != hi) {
    // EraseRange takes its last index inclusively, hence hi - 1. In "abcdef" with ends 1 and 4 it
    // removes units 1 to 3 and leaves "aef".
    EditText::EraseRange(text, static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - 1));
  } else if (static_cast<std::size_t>(s.caretIndex) < length) {
    const std::size_t end = EditText::NextCharEnd(text.Data(), length, static_cast<std::size_t>(s.caretIndex));
    EditText::EraseRange(text, static_cast<std::size_t>(s.caretIndex), end - 1);
  }
  // Both ends collapse onto the lower one. The text before it is unchanged, so its stored x still
  // holds and need not be located again; Shown undoes a hidden blink phase first.
  if (s.startIndex < s.caretIndex) {
    s.caretIndex = s.startIndex;
    s.caretX = Shown(s.anchorX);
  } else {
    s.startIndex = s.caretIndex;
    s.anchorX = s.caretX;
  }
}

bool TextBox::InsertTyped(std::uint16_t character) {
  // With Control held the key is a command and not text, so nothing is inserted.
  if (!EditText::IsTypedUnit(character) || WIN::Input::IsControlDown()) return false;
  ClaimEditState();
  EditState& s = GetEditState();
  Core::String& text = GetTextRef();
  const int lo = std::min(s.startIndex, s.caretIndex), hi = std::max(s.startIndex, s.caretIndex);
  if (lo != hi) {
    // The selection goes first, so that the insertion index below is valid in the shortened text.
    EditText::EraseRange(text, static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - 1));
    s.startIndex = s.caretIndex = lo;
  }
  const wchar_t unit[2] = {static_cast<wchar_t>(character), 0};
  EditText::Insert(text, static_cast<std::size_t>(s.caretIndex), unit, 1);
  s.caretIndex += 1;
  s.startIndex = s.caretIndex;
  // Must come before the composition window is moved, which reads the caret position and scroll
  // renewed here.
  LocateCaretIndexAsBoth();
  MoveCompositionToCaret();
  Redraw();
  return true;
}

void TextBox::Copy() {
  try {
    CopySelection();
  } catch (const std::exception& e) {
    Core::DebugPrintF("VTR::GUC::TextBox::Copy: the clipboard is not available (%s)\n", e.what());
  }
}

// Lets clipboard exceptions through, so that Cut can tell a failed copy from a good one. An empty
// selection puts an empty string on the clipboard.
bool TextBox::CopySelection() {
  ClaimEditState();
  const EditState& s = GetEditState();
  const int lo = std::min(s.startIndex, s.caretIndex), hi = std::max(s.startIndex, s.caretIndex);
  std::vector<wchar_t> units(GetTextRef().Data() + lo, GetTextRef().Data() + hi);
  // The format needs a terminating zero, and the byte count includes it: three characters make
  // four units, or 8 bytes.
  units.push_back(0);
  WIN::Clipboard clipboard;
  return clipboard.SetData(CF_UNICODETEXT, units.data(), units.size() * sizeof(wchar_t)) != 0;
}

void TextBox::Paste() {
  std::wstring text;
  try {
    WIN::Clipboard clipboard;
    std::vector<std::uint8_t> bytes;
    // Unicode text is preferred, as it needs no conversion; plain text is decoded as Shift_JIS.
    if (clipboard.GetData(CF_UNICODETEXT, bytes) != 0) {
      const auto* units = reinterpret_cast<const wchar_t*>(bytes.data());
      text.assign(units, bytes.size() / sizeof(wchar_t));
    } else if (clipboard.GetData(CF_TEXT, bytes) != 0) {
      std::string narrow(bytes.begin(), bytes.end());
      // Clipboard data may run on past its terminator, so the text is cut at the first zero before
      // decoding.
      narrow.resize(std::char_traits<char>::length(narrow.c_str()));
      if (!Core::DecodeText(Core::TextCode::ShiftJis, narrow, text)) {
        OutputDebugStringA("VTR::GUC::TextBox::Paste: the clipboard text is not Shift_JIS; nothing pasted\n");
        return;
      }
    } else {
      return;
    }
  } catch (const std::exception& e) {
    Core::DebugPrintF("VTR::GUC::TextBox::Paste: the clipboard is not available (%s)\n", e.what());
    return;
  }
  // Going through c_str() drops the terminator and whatever follows it.
  text = OneLine(std::wstring_view(text.c_str()));
  // Only a selection makes room: with none, the character at the caret
  // stays.
  ClaimEditState();
  EditState& s = GetEditState();
  if (s.startIndex != s.caretIndex) EraseAtCaret();
  EditText::Insert(GetTextRef(), static_cast<std::size_t>(s.caretIndex), text.c_str());
  MoveCompositionToCaret();
}

void TextBox::DeleteSelection() {
  // With no selection this removes the character at the caret, as the Delete key does.
  ClaimEditState();
  EraseAtCaret();
}

void TextBox::Cut() {
  bool copied = false;
  try {
    copied = CopySelection();
  } catch (const std::exception& e) {
    Core::DebugPrintF("VTR::GUC::TextBox::Cut: the clipboard is not available (%s)\n", e.what());
  }
  // What could not be copied is not thrown away, nor a character that was
  // not selected.
  const EditState& s = GetEditState();
  if (copied && s.startIndex != s.caretIndex) DeleteSelection();
}

// --- events --------------------------------------------------------------------------

EventResult TextBox::OnMouseDown(const ComponentPtr& source, float x, float y, int& button) {
  if (source.get() != this) return kEventConsumed;
  BringToFront(false);
  SetFocus(source);
  SetCapture(source);
  if (button == 0) {
    EditState& s = GetEditState();
    CursorPos q;
    // A double click selects the whole text: the start index is set to 0 outright, and the caret
    // comes from a point far to the right. Locating the caret last also leaves the scroll at its
    // end.
    if (WIN::Input::IsLeftMultiClick(2)) {
      q.x = 0;
      q.y = 5;
      LocateCaret(q);
      StoreAnchor(q);
      s.startIndex = 0;
      q = CursorPos();
      q.x = 10000;
      q.y = 5;
      LocateCaret(q);
      StoreCaret(q);
      s.caretIndex = q.index;
    } else {
      q.x = static_cast<int>(x);
      q.y = static_cast<int>(y);
      LocateCaret(q);
      StoreAnchor(q);
      StoreCaret(q);
      // Both ends start at the pressed point; dragging then moves the caret end alone.
      s.startIndex = s.caretIndex = q.index;
    }
    // All the fields were just written for this text, so the box becomes owner without a claim.
    // Other buttons leave the shared state alone.
    StateOwner() = GetSelf();
  }
  Redraw();
  return kEventConsumed;
}

EventResult TextBox::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  if (source.get() != this) return kEventConsumed;
  if (button == 0) {
    SetFocus(source);
    ReleaseCapture();
    // The release that ends a double click must not place the caret, or it would shrink the full
    // selection to the clicked point.
    if (!WIN::Input::IsLeftMultiClick(2)) {
      ClaimEditState();
      CursorPos q;
      q.x = static_cast<int>(x);
      q.y = static_cast<int>(y);
      LocateCaret(q);
      StoreCaret(q);
      GetEditState().caretIndex = q.index;
      MoveCompositionToCaret();
    }
    Redraw();
  } else {
    // Every press took the capture; any release gives it back.
    if (GetCapture().get() == this) ReleaseCapture();
    if (button == 2 && GetFocus().get() == this) OpenEditMenu(*this, source, PointF(x, y));
  }
  return kEventConsumed;
}

EventResult TextBox::OnMouseMove(const ComponentPtr& source, float x, float y) {
  if (source.get() != this) return kEventConsumed;
  // Dragging moves the caret and keeps the start, so the selection can grow to either side. A
  // point beyond the edge scrolls the text through LocateCaret.
  if (WIN::Input::IsLeftButtonDown() && GetFocus().get() == this) {
    ClaimEditState();
    CursorPos q;
    q.x = static_cast<int>(x);
    q.y = static_cast<int>(y);
    LocateCaret(q);
    StoreCaret(q);
    GetEditState().caretIndex = q.index;
    Redraw();
  }
  return kEventConsumed;
}

EventResult TextBox::OnKeyDown(const ComponentPtr&, std::uint32_t key) {
  // Other keys leave before the claim, so they cannot take the shared state from another box.
  if (key != VK_DELETE && key != VK_BACK && key != VK_LEFT && key != VK_RIGHT) return kEventConsumed;
  ClaimEditState();
  EditState& s = GetEditState();
  Core::String& text = GetTextRef();
  const std::size_t length = text.Length();
  const bool ctrl = WIN::Input::IsControlDown(), shift = WIN::Input::IsShiftDown();
  const int lo = std::min(s.startIndex, s.caretIndex), hi = std::max(s.startIndex, s.caretIndex);
  switch (key) {
    case VK_DELETE:
      EraseAtCaret();
      Redraw();
      break;
    case VK_BACK: {
      // A bare caret erases the character before it, a pair as a whole: with a pair in units 3 and
      // 4 and the caret at 5, units 3 and 4 go and the caret lands on 3. A selection is erased
      // instead, even one starting at 0, and a bare caret at 0 does nothing.
      if (lo > 0 && lo == hi) {
        const std::size_t from = EditText::PreviousCharStart(text.Data(), length, static_cast<std::size_t>(lo));
        EditText::EraseRange(text, from, static_cast<std::size_t>(lo - 1));
        s.startIndex = s.caretIndex = static_cast<int>(from);
      } else if (hi > 0) {
        EditText::EraseRange(text, static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - 1));
        s.startIndex = s.caretIndex = lo;
      }
      LocateCaretIndexAsBoth();
      Redraw();
      MoveCompositionToCaret();
      break;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      const bool left = key == VK_LEFT;
      const bool canMove = left ? s.caretIndex > 0 : static_cast<std::size_t>(s.caretIndex) < length;
      if (canMove) {
        const std::size_t at = static_cast<std::size_t>(s.caretIndex);
        std::size_t to = 0;
        if (left) {
          // Control jumps to the start or end of the text, not by words.
          to = ctrl ? 0 : EditText::PreviousCharStart(text.Data(), length, at);
        } else {
          to = ctrl ? length : EditText::NextCharEnd(text.Data(), length, at);
        }
        CursorPos q;
        q.mode = 1;
        q.index = static_cast<int>(to);
        LocateCaret(q);
        s.caretIndex = q.index;
        s.anchorTop = q.y;
        StoreCaret(q);
        MoveCompositionToCaret();
      }
      // Done even when the caret could not move, so Right at the end of the text still drops a
      // selection. With Shift the start stays: ends 2 and 5 become 2 and 4 after Left.
      if (!shift) {
        s.anchorX = s.caretX;
        s.startIndex = s.caretIndex;
      }
      Redraw();
      break;
    }
    default:
      break;
  }
  return kEventConsumed;
}

EventResult TextBox::OnChar(const ComponentPtr& source, std::uint16_t character, LPARAM) {
  if (source.get() == this) InsertTyped(character);
  return kEventConsumed;
}

EventResult TextBox::OnTimer(int index) {
  if (index == GucMessage::TimerCaret) {
    EditState& s = GetEditState();
    // Flips the caret between shown and hidden while keeping its position, since a second
    // complement restores the value.
    s.anchorX = ~s.anchorX;
    Redraw();
  }
  return kEventToBoth;
}

EventResult TextBox::OnResize(const ComponentPtr& source) {
  if (source.get() == this && texture_) {
    const PointF size = GetSize();
    const int w = static_cast<int>(size.x - 2), h = static_cast<int>(size.y - 2);
    // The texture is two pixels smaller each way than the box, so 120 x 24 gives 118 x 22. A box
    // too small for that keeps its old texture.
    if (w > 0 && h > 0) {
      try {
        texture_->Resize(static_cast<UINT>(w), static_cast<UINT>(h));
      } catch (const std::exception& e) {
        // A resize comes from event dispatch: keep the old texture.
        Core::DebugPrintF("VTR::GUC::TextBox::OnResize: the texture cannot be made again (%s)\n", e.what());
      }
      Redraw();
    }
  }
  return kEventToParent;
}

EventResult TextBox::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (source && message == WM_COMMAND) {
    switch (wParam) {
      case GucMessage::EditCut:
        Cut();
        break;
      case GucMessage::EditCopy:
        Copy();
        break;
      case GucMessage::EditPaste:
        Paste();
        break;
      case GucMessage::EditDelete:
        DeleteSelection();
        break;
      default:
        return Label::OnMessage(source, message, wParam, lParam);
    }
    // The commands change the text without drawing it.
    Redraw();
    return kEventConsumed;
  }
  return Label::OnMessage(source, message, wParam, lParam);
}

// --- drawing -------------------------------------------------------------------------

void TextBox::DrawBackground(const RectF& rect) {
  const ColorSetPtr& bg = GetColorBGRef();
  if (!bg) return;
  // The background uses the default row in each state; focus, hover and disabling show in the
  // frame.
  FillRectGradient(RectF(rect.x + 1, rect.y + 1, rect.z - 1, rect.w - 1), (*bg)[DrawColorSet::Default]);
}

void TextBox::DrawFrame(const RectF& rect) {
  const ColorSetPtr& frame = GetColorFrameRef();
  if (!frame) return;
  int row = DrawColorSet::Default;
  // The order decides when several states hold: a disabled box looks disabled even with the focus,
  // and focus wins over hover.
  if (!IsEnabled()) {
    row = DrawColorSet::Invalid;
  } else if (GetFocus().get() == this) {
    row = DrawColorSet::Active;
  } else if (GetHoveredComponent().get() == this) {
    row = DrawColorSet::Highlight;
  }
  DrawFrameRectGradient(rect, (*frame)[row]);
}

void TextBox::DrawContent(const RectF& rect) {
  if (!texture_) return;
  PaintResources& res = GetPaintResources();
  const float rw = rect.z - rect.x, rh = rect.w - rect.y;
  // Text is laid out again only for a dirty box; otherwise the texture from an earlier frame is
  // drawn as it is.
  if (IsDirty()) RenderText(rw, rh);
  DX::DrawSpriteRect(res.sprites, texture_->GetShaderResourceView(), PointF(rect.x, rect.y), RectF(0, 0, rw, rh), 0.0f,
                     DX::Color4p(DX::ColorType(1, 1, 1, 1)), PointF(0, 0), PointF(1, 1), 0.0f);
  DX::FlushSprites(res.sprites, false);
  ClearDirty();
}

void TextBox::RenderText(float width, float height) {
  PaintResources& res = GetPaintResources();
  std::shared_ptr<DX::FontDrawManager> font = GetFont();
  if (!font) font = res.fontManager;
  // Text and sprites already queued are meant for the current target. They must go out before the
  // switch below, or they would land in this box's texture.
  if (res.fontManager) DX::FlushText(*res.fontManager);
  DX::FlushSprites(res.sprites, false);
  const bool focused = GetFocus().get() == this;
  // May change scroll_, so it has to run before the text's left edge is computed from it.
  if (focused) ClaimEditState();

  DX::RenderTargetScope scope(DX::GetDeviceContext().Get(), 1);
  texture_->SetRenderTarget();
  // Cleared to transparent, so the background drawn beneath shows through between the characters.
  const float clear[4] = {0, 0, 0, 0};
  texture_->Clear(clear);
  texture_->ClearDepthStencil(1.0f, 0);

  const ColorSetPtr& textSet = GetColorTextRef();
  // Leaves after the clear, so without colours or a font the box shows no text instead of its old
  // one.
  if (!textSet || !font) return;
  const ColorRow& row = (*textSet)[GetStateRowIndex()];
  // No frame inset here: these are texture coordinates, and DrawContent places the texture at the
  // content's corner.
  const float L = 2 - static_cast<float>(scroll_), T = 2;
  DX::FontDrawManager::Packed4 packed;
  row.ToRGBA8(packed.data());
  DX::FontDrawManager::TextInfo info(GetTextRef().Data(), RectF(L, T, width - 2, height - 2), 0, packed, 0,
                                     PointF(0, 0), -1, kAlignLeftTop, PointF(1, 1));
  if (focused) {
    const EditState& s = GetEditState();
    // A negative anchorX is the hidden blink phase; only the caret bar blinks, while the selection
    // below stays.
    if (s.anchorX >= 0) {
      const float cx = L + static_cast<float>(s.caretX);
      FillRectGradient(RectF(cx, T + static_cast<float>(s.anchorTop), cx + 1, T + static_cast<float>(s.caretBottom)),
                       row);
    }
    if (s.startIndex != s.caretIndex) {
      // Keeps the bar off the right margin. With no scroll, ends at 10 and 50 fill from 12 to 52.
      const float a = std::clamp(L + static_cast<float>(Shown(s.anchorX)), L, width - 2);
      const float c = std::clamp(L + static_cast<float>(s.caretX), L, width - 2);
      FillRectGradient(RectF(std::min(a, c), T + static_cast<float>(s.anchorTop), std::max(a, c),
                             T + static_cast<float>(s.caretBottom)),
                       row);
      const DX::FontDrawManager::Packed4 inverse = Inverted(row);
      const int lo = std::min(s.startIndex, s.caretIndex), hi = std::max(s.startIndex, s.caretIndex);
      // Selected characters get the inverse colour because the bar behind them has the text's own
      // colour. The colours must be set before the text is drawn.
      for (int n = lo; n < hi; ++n) info.SetCharColor(static_cast<std::size_t>(n), inverse);
    }
  }
  font->Draw(info);
  // Sends the text out while the texture is still the target.
  DX::FlushText(*font);
}

}  // namespace VTR::GUC
