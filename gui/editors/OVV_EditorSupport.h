// Small helpers the parameter editors share: how a typed number becomes a
// record's int, how the set names of a list become selector entries, and how
// an editor window takes the size of what it shows.
#pragma once

#include <cstdint>
#include <string>

namespace VTR::GUC {
class ActiveSelector;
}

namespace OVV {

class BasicWindow;
class ParameterListManager;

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
