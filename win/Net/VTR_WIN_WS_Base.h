// Windows Sockets start-up and the zlib functions bound at run time.
#pragma once

#include "platform/kernel.h"
#include "platform/winsock.h"
#include "win/Net/VTR_WIN_Debug.h"

#include <atomic>

namespace VTR::WIN {

namespace zzz_ {
// zlib's compress2 and uncompress (unsigned char* = Bytef*, unsigned long =
// uLong/uLongf).
using Compress2Fn = int (*)(unsigned char* dest, unsigned long* destLen, const unsigned char* source,
                            unsigned long sourceLen, int level);
using UncompressFn = int (*)(unsigned char* dest, unsigned long* destLen, const unsigned char* source,
                             unsigned long sourceLen);
// Process-wide entry points, null until a WinSock binds them.
std::atomic<Compress2Fn>& ZlibCompress2();
std::atomic<UncompressFn>& ZlibUncompress();

// Words for a Winsock error code ("Unknown error" for codes without any),
// from the system's one table of error texts.
const char* ErrorText(int code);
}  // namespace zzz_

// Starts Windows Sockets for its lifetime and, given a library name, binds
// compress2 and uncompress from it. Keep it alive while connections exist.
class WinSock {
 public:
  // Throws the WSAStartup error as an int; a library that cannot be loaded
  // or lacks a function throws VTR::Core::Exception<std::exception>.
  WinSock(int major, int minor, const wchar_t* libraryName);
  ~WinSock();
  WinSock(const WinSock&) = delete;
  WinSock& operator=(const WinSock&) = delete;

  bool HasCompression() const { return library_ != nullptr; }

 private:
  HMODULE library_ = nullptr;
};

}  // namespace VTR::WIN
