// The library's common root: empty and without virtual operations.
#pragma once

namespace VTR::Core {

class BaseObject {};

}  // namespace VTR::Core
