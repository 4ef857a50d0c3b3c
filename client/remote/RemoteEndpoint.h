#pragma once
// The address (host order) and port of the relay of remote-assistance sessions.

#include <cstdint>

struct RemoteEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
};
