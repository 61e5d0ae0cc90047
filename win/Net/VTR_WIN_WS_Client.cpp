#include "win/Net/VTR_WIN_WS_Client.h"

#include "core/VTR_Core_Exception.h"
#include "win/Net/VTR_WIN_WS_Base.h"

#include <string>

namespace VTR::WIN {

ClientTCP::ClientTCP(const char* host, const char* service, Socket_i_* owner, bool receive, DWORD connectTimeoutMs)
    : SocketTCP(host, service, owner) {
  int err = WSAEADDRNOTAVAIL;
  bool connected = false;
  while (socket_.load() != INVALID_SOCKET) {
    // Event mode from the start: the connect does not block.
    WSAEventSelect(socket_.load(), event_, 0);
    if (connect(socket_.load(), reinterpret_cast<const sockaddr*>(address_.data()),
                static_cast<int>(address_.size())) == 0) {
      connected = true;
      break;
    }
    err = WSAGetLastError();
    if (err == WSAEWOULDBLOCK) {
      WaitRecord w;
      w.requested = FD_CONNECT;
      w.timeoutMs = connectTimeoutMs;
      if (WaitEvents(w) == -1) {
        err = w.error;
      } else if (w.result == -1) {
        err = WSAEINTR;  // the own event: the connection is being stopped
      } else if (w.result & FD_CONNECT) {
        err = w.error;
        if (err == 0) {
          connected = true;
          break;
        }
      } else {
        err = WSAETIMEDOUT;
      }
    }
    if (!NextAddress()) break;
  }
  if (!connected) {
    zzz_::OutputLastErrorMessage_(err);
    std::string text = "VTR::WIN::ClientTCP() error ";
    text += "[ host=";
    text += host ? host : "";
    text += " ]";
    text += "[ service=";
    text += service ? service : "";
    text += " ]";
    text += "[ socket=";
    text += std::to_string(static_cast<long long>(static_cast<std::intptr_t>(socket_.load())));
    text += " ]";
    text += "\n";
    throw VTR_CORE_EXCEPTION_CODE(static_cast<std::uint64_t>(err), text.c_str());
  }
  // A message's header and chunks go out as separate sends: without this
  // each one waits for the peer's delayed acknowledgement.
  const int one = 1;
  setsockopt(socket_.load(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  if (receive) StartReceiving();
}

ClientTCP::~ClientTCP() { StopThreads(); }

}  // namespace VTR::WIN
