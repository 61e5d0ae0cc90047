// A TCP connection made by connecting to a host and service.
#pragma once

#include "win/Net/VTR_WIN_WS_SocketBase.h"

namespace VTR::WIN {

class ClientTCP : public SocketTCP {
 public:
  // Longest wait for one address to answer a connect.
  static constexpr DWORD kConnectTimeoutMs = 5000;

  // Connects, trying each resolved address in turn and waiting at most
  // connectTimeoutMs for each (a host that drops the request must not hold
  // the caller for the system's minutes). Failure throws
  // VTR::Core::ExceptionCode<std::exception> with the Winsock error
  // (WSAETIMEDOUT for the wait); a name that does not resolve throws the
  // getaddrinfo result as an int. receive: start the receive thread, so that
  // messages sent to this connection can be taken with Recv.
  ClientTCP(const char* host, const char* service, Socket_i_* owner = nullptr, bool receive = false,
            DWORD connectTimeoutMs = kConnectTimeoutMs);
  ~ClientTCP() override;
};

}  // namespace VTR::WIN
