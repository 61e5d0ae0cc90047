// Kernel handles: one process-wide table from HANDLE values to objects.
//
// A HANDLE is an opaque number that is never reused, so a handle that was
// closed stays invalid (ERROR_INVALID_HANDLE) instead of naming a later
// object. Objects are shared: a call that is using one (a pipe read, a
// process wait) keeps it alive while another thread closes the handle.
#pragma once

#include "platform/win32_types.h"

#include <memory>

#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif

// Closes a handle of any kind. FALSE with ERROR_INVALID_HANDLE for a handle
// that is not open (null, INVALID_HANDLE_VALUE, or closed already).
BOOL CloseHandle(HANDLE handle);

namespace pel {

// Base of everything a HANDLE can name.
class KernelObject {
 public:
  virtual ~KernelObject();
};

// Enters an object into the table; never returns null or
// INVALID_HANDLE_VALUE.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The object of an open handle, or empty.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object of an open handle when it is of type T, or empty.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace pel
