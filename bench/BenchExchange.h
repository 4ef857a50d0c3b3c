#pragma once
// The bound of a connection whose server sends one datagram at a time and the next only once
// the client acknowledged it: the same bytes crossing loopback in datagrams of the connection's
// largest size, each answered with a 12-byte acknowledgement before the next leaves, between
// two threads of this process that do nothing else (no decoding, no reassembly, no service).

#include <cstddef>
#include <cstdint>

namespace BenchExchange {

struct Figures {
  double ms = -1;             // from the first datagram sent to the last acknowledgement read
  double receiverCpuMs = -1;  // the receiving thread's processor time in it
  std::size_t datagrams = 0;
};

// Sends bytes in datagrams of datagramSize bytes (the last one shorter); ms is -1 when there
// are no bytes, a socket could not be set up, or a datagram or an acknowledgement did not arrive
// within 5 s.
Figures StopAndWait(std::uint64_t bytes, std::size_t datagramSize);

}  // namespace BenchExchange
