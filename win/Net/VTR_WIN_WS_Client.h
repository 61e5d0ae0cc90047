// A TCP connection made by connecting to a host and service.
#pragma once

#include "win/Net/VTR_WIN_WS_SocketBase.h"

namespace VTR::WIN {

class ClientTCP : public SocketTCP {
 public:
  // Connects (blocking), trying each resolved address in turn. Failure
  // throws VTR::Core::ExceptionCode<std::exception> with the Winsock error;
  // a name that does not resolve throws the getaddrinfo result as an int.
  // receive: start the receive thread, so that messages sent to this
  // connection can be taken with Recv.
  ClientTCP(const char* host, const char* service, Socket_i_* owner = nullptr, bool receive = false);
};

}  // namespace VTR::WIN
