/*
 * Starts Windows Sockets and publishes two zlib functions through process-wide atomics. The
 * WinSock constructor stores them only once both are found, so a failed lookup publishes neither.
 * The frame code loads them at each use: without compress2 ChunkWriter sends plain chunks, and
 * without uncompress ReceiveFrame refuses compressed ones.
 */
#include "win/Net/VTR_WIN_WS_Base.h"

#include "core/VTR_Core_Exception.h"
#include "core/VTR_Core_Trace.h"
#include "platform/kernel.h"

#include <cstring>

namespace VTR::WIN {

namespace zzz_ {
std::atomic<Compress2Fn>& ZlibCompress2() {
  static std::atomic<Compress2Fn> fn{nullptr};
  return fn;
}
std::atomic<UncompressFn>& ZlibUncompress() {
  static std::atomic<UncompressFn> fn{nullptr};
  return fn;
}

const char* ErrorText(int code) { return pel::SystemErrorText(static_cast<DWORD>(code)); }
}  // namespace zzz_

WinSock::WinSock(int major, int minor, const wchar_t* libraryName) {
  WSADATA data;
  const int r = WSAStartup(MAKEWORD(major, minor), &data);
  if (r != 0) {
    const char* name = nullptr;
    switch (r) {
      case WSASYSNOTREADY:
        name = "WSASYSNOTREADY\n";
        break;
      case WSAVERNOTSUPPORTED:
        name = "WSAVERNOTSUPPORTED\n";
        break;
      case WSAEPROCLIM:
        name = "WSAEPROCLIM\n";
        break;
      case WSAEFAULT:
        name = "WSAEFAULT\n";
        break;
      case WSAEINPROGRESS:
        name = "WSAEINPROGRESS\n";
        break;
      case SOCKET_ERROR:
        name = "SOCKET_ERROR\n";
        break;
      default:
        break;
    }
    // A code outside the switch is thrown as well, just without a trace line.
    if (name != nullptr) DebugTrace("VTR::WIN::WinSock::WinSock", "%s", name);
    throw r;
  }
  // Without a library name the entry points are left as they are, and HasCompression is false for
  // this object.
  if (libraryName == nullptr) return;
  HMODULE lib = LoadLibraryW(libraryName);
  if (lib == nullptr) {
    // The destructor does not run for an object whose constructor throws, so each failure path
    // from here on must itself undo the WSAStartup, and the library load once that has succeeded.
    WSACleanup();
    throw VTR_CORE_EXCEPTION(std::exception, "Failed to LoadLibrary.\n");
  }
  auto c = reinterpret_cast<zzz_::Compress2Fn>(GetProcAddress(lib, "compress2"));
  if (c == nullptr) {
    FreeLibrary(lib);
    WSACleanup();
    throw VTR_CORE_EXCEPTION(std::exception, "Failed to GetProcAddress.\n");
  }
  auto u = reinterpret_cast<zzz_::UncompressFn>(GetProcAddress(lib, "uncompress"));
  if (u == nullptr) {
    FreeLibrary(lib);
    WSACleanup();
    throw VTR_CORE_EXCEPTION(std::exception, "Failed to GetProcAddress.\n");
  }
  library_ = lib;
  // The entry points are process-wide and outlive this holder: one extra
  // reference, never released, keeps the code they point to mapped.
  static HMODULE pin = LoadLibraryW(libraryName);
  (void)pin;
  zzz_::ZlibCompress2().store(c);
  zzz_::ZlibUncompress().store(u);
}

// Leaves the published entry points set; only this object's library reference and its WSAStartup
// are given back.
WinSock::~WinSock() {
  if (library_ != nullptr) {
    FreeLibrary(library_);
  }
  WSACleanup();
}

}  // namespace VTR::WIN
