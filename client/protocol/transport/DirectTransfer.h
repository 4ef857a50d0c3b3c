#pragma once
// The server through which two clients of the same mail domain find each other for a direct
// file transfer: the file relay's TCP address with its TCP and UDP ports (the server table's
// relayTcpAddress, relayTcpPort and relayUdpPort). The main window turns the same-domain mode
// on at start for an account of a listed domain and takes the address then; a transfer that
// finds the mode on but a value 0 takes it again by the same rule. Process-wide, any thread.

#include <cstdint>

#include "ServerTable.h"

struct DirectTransferAddress {
  std::uint32_t address = 0;  // IPv4, host order
  std::uint16_t tcpPort = 0;
  std::uint16_t udpPort = 0;

  bool operator==(const DirectTransferAddress&) const = default;
};

// The same-domain mode (off at start).
bool UsesSameDomainServer();
void SetSameDomainServer(bool on);

DirectTransferAddress GetDirectTransferAddress();
void SetDirectTransferAddress(const DirectTransferAddress& address);
// Takes the file relay's TCP address from the table when that entry is valid (its address is
// not 0), and each of its two ports that is not 0; the values not taken stay. The result.
DirectTransferAddress TakeDirectTransferAddress(const ServerTable& servers);
