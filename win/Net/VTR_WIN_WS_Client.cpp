#include "win/Net/VTR_WIN_WS_Client.h"

#include "core/VTR_Core_Exception.h"
#include "win/Net/VTR_WIN_WS_Base.h"

#include <string>

namespace VTR::WIN {

ClientTCP::ClientTCP(const char* host, const char* service, Socket_i_* owner, bool receive)
    : SocketTCP(host, service, owner) {
  int err = WSAEADDRNOTAVAIL;
  bool connected = false;
  while (socket_.load() != INVALID_SOCKET) {
    if (connect(socket_.load(), reinterpret_cast<const sockaddr*>(address_.data()),
                static_cast<int>(address_.size())) == 0) {
      connected = true;
      break;
    }
    err = WSAGetLastError();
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
  // Event mode: the socket is non-blocking from here on.
  WSAEventSelect(socket_.load(), event_, 0);
  if (receive) StartReceiving();
}

}  // namespace VTR::WIN
