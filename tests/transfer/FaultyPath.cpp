#include "FaultyPath.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

FaultyPath::FaultyPath(const Faults& faults, std::uint16_t peerA, std::uint16_t peerB)
    : m_faults(faults) {
  m_peers[0] = Loopback(peerA);
  m_peers[1] = Loopback(peerB);
  for (int i = 0; i < 2; ++i) {
    m_fds[i] = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in any = Loopback(0);
    ::bind(m_fds[i], reinterpret_cast<sockaddr*>(&any), sizeof any);
    socklen_t length = sizeof any;
    ::getsockname(m_fds[i], reinterpret_cast<sockaddr*>(&any), &length);
    m_ports[i] = ntohs(any.sin_port);
    const int buffer = 4 << 20;
    ::setsockopt(m_fds[i], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  }
  m_wake = ::eventfd(0, EFD_CLOEXEC);
  m_thread = std::thread([this] { Run(); });
}

FaultyPath::~FaultyPath() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
  m_thread.join();
  for (const int fd : {m_fds[0], m_fds[1], m_wake})
    ::close(fd);
}

// A datagram that came in at front 'from' leaves through the other front to the other peer.
void FaultyPath::Pass(int from, const std::uint8_t* data, std::size_t size) {
  if (m_faults.blackHole) return;
  Direction& direction = m_directions[from];
  const int to = 1 - from;
  const auto send = [&](const std::uint8_t* bytes, std::size_t length) {
    ::sendto(m_fds[to], bytes, length, 0, reinterpret_cast<const sockaddr*>(&m_peers[to]),
             sizeof m_peers[to]);
  };
  const std::uint64_t n = ++direction.count;
  const auto every = [n](int k) { return k > 0 && n % static_cast<std::uint64_t>(k) == 0; };
  if (n <= static_cast<std::uint64_t>(std::max(m_faults.dropFirst, 0)) ||
      every(m_faults.dropEvery)) {
    ++m_dropped;
    return;
  }
  if (every(m_faults.reorderEvery) && direction.held.empty()) {
    direction.held.assign(data, data + size);
    return;
  }
  send(data, size);
  if (every(m_faults.duplicateEvery)) send(data, size);
  if (!direction.held.empty()) {
    send(direction.held.data(), direction.held.size());
    direction.held.clear();
  }
}

void FaultyPath::Run() {
  std::array<std::uint8_t, 65536> buffer;
  for (;;) {
    pollfd fds[3] = {{m_fds[0], POLLIN, 0}, {m_fds[1], POLLIN, 0}, {m_wake, POLLIN, 0}};
    const bool holding = !m_directions[0].held.empty() || !m_directions[1].held.empty();
    // A datagram held back goes out when nothing follows it soon.
    const int ready = ::poll(fds, 3, holding ? 5 : -1);
    if (fds[2].revents != 0) return;
    if (ready == 0) {
      for (int from = 0; from < 2; ++from) {
        std::vector<std::uint8_t>& held = m_directions[from].held;
        if (held.empty()) continue;
        ::sendto(m_fds[1 - from], held.data(), held.size(), 0,
                 reinterpret_cast<const sockaddr*>(&m_peers[1 - from]), sizeof m_peers[1 - from]);
        held.clear();
      }
      continue;
    }
    for (int from = 0; from < 2; ++from) {
      if (fds[from].revents == 0) continue;
      for (;;) {
        sockaddr_in source{};
        socklen_t length = sizeof source;
        const ssize_t n = ::recvfrom(m_fds[from], buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&source), &length);
        if (n < 0) break;
        if (from == 0 && m_peers[0].sin_port == 0) m_peers[0] = source;
        Pass(from, buffer.data(), static_cast<std::size_t>(n));
      }
    }
  }
}
