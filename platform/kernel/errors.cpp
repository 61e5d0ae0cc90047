/*
 * Turns last-error and socket error codes into English text. FormatMessageW takes the text from
 * SystemErrorText, adds the line ending and puts it either in the caller's buffer or in a block it
 * allocates. Such a block belongs to the caller, who gives it back through LocalFree.
 */
#include "platform/kernel/errors.h"
#include "platform/crt.h"

#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/winsock.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace pel {

// Returns string literals, which live as long as the program and must not be freed. The result is
// never null, so FormatMessageW converts it without a check.
const char* SystemErrorText(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough memory resources are available to process this command.";
    case ERROR_NOT_SUPPORTED:
      return "The request is not supported.";
    case ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.";
    case ERROR_BROKEN_PIPE:
      return "The pipe has been ended.";
    case ERROR_INSUFFICIENT_BUFFER:
      return "The data area passed to a system call is too small.";
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists.";
    case ERROR_INVALID_WINDOW_HANDLE:
      return "Invalid window handle.";
    case ERROR_CLASS_ALREADY_EXISTS:
      return "Class already exists.";
    case ERROR_CLASS_DOES_NOT_EXIST:
      return "Class does not exist.";
    case ERROR_NOT_ENOUGH_QUOTA:
      return "Not enough quota is available to process this command.";
    case 4319:  // ERROR_DEVICE_NOT_AVAILABLE
      return "The device is not ready for use.";
    case WSAEWOULDBLOCK:
      return "A non-blocking socket operation could not be completed immediately.";
    case WSAECONNRESET:
      return "An existing connection was forcibly closed by the remote host.";
    case WSAECONNREFUSED:
      return "No connection could be made because the target machine actively refused it.";
    case WSAEADDRINUSE:
      return "Only one usage of each socket address is normally permitted.";
    case WSAEADDRNOTAVAIL:
      return "The requested address is not valid in its context.";
    case WSAEACCES:
      return "An attempt was made to access a socket in a way forbidden by its access permissions.";
    case WSAENOTSOCK:
      return "An operation was attempted on something that is not a socket.";
    case WSAEINVAL:
      return "An invalid argument was supplied.";
    case WSAETIMEDOUT:
      return "A connection attempt failed because the connected party did not respond.";
    case WSAENOTCONN:
      return "A request to send or receive data was disallowed because the socket is not connected.";
    case WSAENETUNREACH:
      return "A socket operation was attempted to an unreachable network.";
    case WSAEHOSTUNREACH:
      return "A socket operation was attempted to an unreachable host.";
    default:
      return "Unknown error";
  }
}

}  // namespace pel

// The unnamed parameters (source, language, arguments) have no effect.
// FORMAT_MESSAGE_IGNORE_INSERTS is not tested either, as the texts in the table hold no inserts.
DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD code, DWORD, LPWSTR buffer, DWORD size, void*) {
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
    OutputDebugStringA("FormatMessageW: only system texts are supported here\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The count covers the line ending: "Access is denied." has 17 characters, so 19 are returned
  // and the buffer needs room for 20.
  const std::wstring text = pel::Utf8ToUtf16(pel::SystemErrorText(code)) + L"\r\n";
  // In this mode buffer is really the address of a pointer that receives the block, and size is
  // not looked at.
  if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
    // Must come from malloc, because LocalFree hands the block to free.
    auto* out = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (out == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    *reinterpret_cast<LPWSTR*>(buffer) = out;
    return static_cast<DWORD>(text.size());
  }
  // A text that does not fit is not cut: nothing is written to the buffer and 0 is returned.
  if (size < text.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return static_cast<DWORD>(text.size());
}

// Fit only for memory from malloc, such as the text FormatMessageW allocates. Null is accepted,
// and the null result means success.
HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
