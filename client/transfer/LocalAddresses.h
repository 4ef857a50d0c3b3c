#pragma once
// The IPv4 addresses of this computer that a transfer registers as its LAN addresses: the
// interfaces that are up, loopback left out (getifaddrs). Tests pin the list with a provider.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The addresses in host order, at most 20; nothing when the interfaces cannot be read (errno
// set).
std::optional<std::vector<std::uint32_t>> ListLocalAddresses();
// Replaces the interface list (an empty function: the interfaces again).
void SetLocalAddressProvider(std::function<std::vector<std::uint32_t>()> provider);
