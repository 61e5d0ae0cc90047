// The roles of a connection: something that sends messages, something that
// receives them. The socket classes implement them; their users hold only
// these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VTR::Core {

class Communicator {
 public:
  virtual ~Communicator() = default;
};

class Sender : public virtual Communicator {
 public:
  // deadlineNs: absolute time of the monotonic clock, in nanoseconds, until which the
  // call waits for the message to leave its queue.
  virtual int Send(const std::vector<unsigned char>& data, std::int64_t deadlineNs, int* idOut) = 0;
  virtual int Send(const void* data, std::size_t size, std::int64_t deadlineNs, int* idOut) = 0;
};

class Receiver : public virtual Communicator {
 public:
  virtual int Recv(std::vector<unsigned char>& out, int timeout) = 0;
};

}  // namespace VTR::Core
