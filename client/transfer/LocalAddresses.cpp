/*
 * Lists this computer's IPv4 addresses, from a provider when one is set and otherwise from the
 * system's interfaces, with both results cut at kPeerLanCount.
 */
#include "LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <mutex>

#include "PeerDatagrams.h"

namespace {
std::mutex g_mutex;
std::function<std::vector<std::uint32_t>()> g_provider;
}  // namespace

std::optional<std::vector<std::uint32_t>> ListLocalAddresses() {
  {
    // The provider runs under the lock, so it must not call SetLocalAddressProvider: the mutex is
    // not recursive.
    const std::lock_guard lock(g_mutex);
    if (g_provider) {
      auto pinned = g_provider();
      if (pinned.size() > kPeerLanCount) pinned.resize(kPeerLanCount);
      return pinned;
    }
  }
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::vector<std::uint32_t> addresses;
  for (const ifaddrs* entry = list; entry != nullptr && addresses.size() < kPeerLanCount;
       entry = entry->ifa_next) {
    // An interface entry may carry no address at all.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    addresses.push_back(
        ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr));
  }
  ::freeifaddrs(list);
  return addresses;
}

void SetLocalAddressProvider(std::function<std::vector<std::uint32_t>()> provider) {
  const std::lock_guard lock(g_mutex);
  g_provider = std::move(provider);
}
