// Window-creation defaults: the smallest int in both elements lets the
// windowing system choose (the value of CW_USEDEFAULT).
#pragma once

#include <limits>

#include "core/VTR_Core_Point.h"

namespace VTR::Core {

inline constexpr Point2<int> kDefaultWindowPosition{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
inline constexpr Point2<int> kDefaultWindowSize{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};

}  // namespace VTR::Core
