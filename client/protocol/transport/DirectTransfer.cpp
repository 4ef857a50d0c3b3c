/*
 * Keeps the same-domain flag and the transfer address for the whole process. The address and its
 * ports are copied in and out under one mutex, so no reader gets a half-written struct.
 */
#include "DirectTransfer.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_sameDomain{false};
std::mutex g_addressMutex;
DirectTransferAddress g_address;  // guarded by g_addressMutex

}  // namespace

bool UsesSameDomainServer() {
  return g_sameDomain;
}

void SetSameDomainServer(bool on) {
  g_sameDomain = on;
}

DirectTransferAddress GetDirectTransferAddress() {
  std::lock_guard lock(g_addressMutex);
  return g_address;
}

void SetDirectTransferAddress(const DirectTransferAddress& address) {
  std::lock_guard lock(g_addressMutex);
  g_address = address;
}

DirectTransferAddress TakeDirectTransferAddress(const ServerTable& servers) {
  std::lock_guard lock(g_addressMutex);
  // A 0 in the table keeps the stored value, so an entry may change one port alone.
  if (servers.relayTcpAddress != 0) g_address.address = servers.relayTcpAddress;
  if (servers.relayTcpPort != 0) g_address.tcpPort = servers.relayTcpPort;
  if (servers.relayUdpPort != 0) g_address.udpPort = servers.relayUdpPort;
  return g_address;
}
