// Small helpers the parameter editors share: how a typed number becomes a
// record's int, how the set names of a list become selector entries, how
// their forms place rows, and how an editor window takes the size of what
// it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "guc/VTR_GUC_Caption.h"

namespace VTR::GUC {
class ActiveSelector;
}

namespace OVV {

class BasicWindow;
class ParameterListManager;

// The margin the editors leave between their rows and around their forms.
inline constexpr float kEditorMargin = 4.0f;

// Where the next row of a form goes: at the left margin, the margin below
// the control above (the first row, with none above, the margin from the
// top).
VTR::GUC::PointF RowBelow(const VTR::GUC::ComponentPtr& above);

// A captioned number box as the next row below above, made from row with
// its caption, range, first value and hint replaced; the row's parent,
// widths and mode carry over from the row before.
std::shared_ptr<VTR::GUC::CaptionNumBox> AddNumberRow(VTR::GUC::CaptionNumBox::Param& row,
                                                      const VTR::GUC::ComponentPtr& above, const wchar_t* caption,
                                                      double minimum, double maximum, double value,
                                                      const wchar_t* hint);

// The resize of an editor window that shows a form with the list of sets
// right of it: the form reaches down to the content area's bottom (never
// shorter than its rows), the list to its right and bottom edges.
void StretchFormAndList(BasicWindow& window, VTR::GUC::Component& form, VTR::GUC::Component& list);

// Whether c is area or lies inside it (tree parents).
bool LiesIn(const VTR::GUC::Component* c, const VTR::GUC::Component* area);

// What a ValueChanged notification carries: wParam and lParam point to the
// new and the old value.
double ValueChangeOf(WPARAM wParam, LPARAM lParam);

// A box's value as the record's int: truncated toward zero. Typed values are
// not bounded by the box, so anything beyond the int range is held at its
// end (and NaN becomes 0) instead of overflowing the conversion.
std::int32_t TruncateToInt(double value);

// The selector's entries become the names of the list's sets (UTF-8 names,
// bytewise order), and the entry equal to name is chosen; none is chosen
// when no entry has that name.
void FillSetNames(VTR::GUC::ActiveSelector& selector, const ParameterListManager& list, const std::string& name);
// Chooses the entry equal to name (UTF-8), or none.
void ChooseSetName(VTR::GUC::ActiveSelector& selector, const std::string& name);
// The chosen entry's text as a set name (UTF-8).
std::string ChosenSetName(const VTR::GUC::ActiveSelector& selector);

// Sizes the window so that its scrolled content area holds everything in it
// (hidden children too when asked) plus the margin, below the caption and
// inside the frame.
void FitWindowToContent(BasicWindow& window, float margin, bool includeHidden);

}  // namespace OVV
