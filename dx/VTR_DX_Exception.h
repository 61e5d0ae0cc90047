// The exception every Direct3D failure of the library throws: the core
// exception (which reports itself to the debugger output) plus the HRESULT.
#pragma once

#include "core/VTR_Core_Exception.h"
#include "platform/win32_types.h"

namespace VTR::DX {

class ExceptionHR : public Core::Exception<std::exception> {
 public:
  ExceptionHR(HRESULT hr, const char* message, const char* source, int line)
      : Core::Exception<std::exception>(message, source, line), result_(hr) {}
  ExceptionHR(const ExceptionHR& other) = default;

  HRESULT GetResult() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace VTR::DX
