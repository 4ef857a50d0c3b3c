/*
 * Relays loopback datagrams on one thread, which polls every socket plus an eventfd that ends it.
 * Run reads a ready socket empty, Route chooses the sending socket and the destination, and Pass
 * counts the datagram in its direction and drops, holds, doubles or sends it. The constructor
 * opens the sockets before it starts the thread; from then on the client addresses and datagram
 * counts belong to that thread, and the drop count is atomic because callers read it meanwhile.
 */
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

bool Same(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// A non-blocking socket on a free loopback port, and that port.
int OpenSocket(std::uint16_t& port) {
  // Non-blocking because Run reads until recvfrom fails; a blocking socket would stall the relay
  // there.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in any = Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
  socklen_t length = sizeof any;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&any), &length);
  port = ntohs(any.sin_port);
  // Asks for 4 MiB so that a burst waits in the kernel rather than adding losses outside the
  // pattern.
  const int buffer = 4 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  return fd;
}

}  // namespace

FaultyPath::FaultyPath(const Faults& faults, std::vector<std::uint16_t> clients,
                       std::vector<std::uint16_t> ports)
    : m_faults(faults), m_clients(clients.size()) {
  for (const std::uint16_t port : ports)
    m_ports.push_back(Loopback(port));
  for (std::size_t c = 0; c < clients.size(); ++c) {
    Client& client = m_clients[c];
    client.address = Loopback(clients[c]);
    client.frontPorts.resize(ports.size());
    for (std::uint16_t& port : client.frontPorts)
      client.fronts.push_back(OpenSocket(port));
    client.back = OpenSocket(client.backPort);
  }
  m_wake = ::eventfd(0, EFD_CLOEXEC);
  m_thread = std::thread([this] { Run(); });
}

FaultyPath::~FaultyPath() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
  // Run polls the descriptors until it returns, so they are closed only after the join.
  m_thread.join();
  for (const Client& client : m_clients) {
    for (const int fd : client.fronts)
      ::close(fd);
    ::close(client.back);
  }
  ::close(m_wake);
}

void FaultyPath::Route(std::size_t c, int port, const sockaddr_in& from, const std::uint8_t* data,
                       std::size_t size) {
  Client& client = m_clients[c];
  // A copy, since the caller's buffer is overwritten by the next read while a held datagram lives
  // on.
  const std::vector<std::uint8_t> bytes(data, data + size);
  if (port >= 0) {
    if (client.address.sin_port == 0) client.address = from;
    Pass(client.out, {client.back, m_ports[static_cast<std::size_t>(port)], bytes});
    return;
  }
  // Nothing has come from this client yet, so there is no address to deliver to; the datagram
  // vanishes uncounted.
  if (client.address.sin_port == 0) return;
  for (std::size_t i = 0; i < m_ports.size(); ++i) {
    if (Same(from, m_ports[i])) {
      Pass(client.in, {client.fronts[i], client.address, bytes});
      return;
    }
  }
  // Another client sent to this client's public address.
  for (const Client& other : m_clients) {
    if (&other != &client && other.address.sin_port != 0 && Same(from, other.address)) {
      Pass(client.in, {other.back, client.address, bytes});
      return;
    }
  }
}

void FaultyPath::Pass(Direction& direction, Datagram datagram) {
  if (m_faults.blackHole) return;
  const std::uint64_t n = ++direction.count;
  // Zero turns a fault off and is tested before the modulo, which would divide by it.
  const auto every = [n](int k) { return k > 0 && n % static_cast<std::uint64_t>(k) == 0; };
  if (n <= static_cast<std::uint64_t>(std::max(m_faults.dropFirst, 0)) ||
      every(m_faults.dropEvery)) {
    ++m_dropped;
    return;
  }
  // With kTwoPercentLoss, datagram 17 is held, 18 goes out and then 17, 23 goes out twice and 50
  // is lost. A drop is decided first and returns, so it does not release a held datagram.
  if (every(m_faults.reorderEvery) && !direction.held) {
    direction.held = std::move(datagram);
    return;
  }
  Send(datagram);
  if (every(m_faults.duplicateEvery)) Send(datagram);
  if (direction.held) {
    Send(*direction.held);
    direction.held.reset();
  }
}

void FaultyPath::Send(const Datagram& d) {
  ::sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to),
           sizeof d.to);
}

void FaultyPath::FlushHeld() {
  for (Client& client : m_clients) {
    for (Direction* direction : {&client.out, &client.in}) {
      // Goes straight to Send, as Pass already counted it when it arrived.
      if (direction->held) Send(*direction->held);
      direction->held.reset();
    }
  }
}

void FaultyPath::Run() {
  // Each socket with the client it belongs to and its port (-1: the back socket).
  struct Socket {
    std::size_t client;
    int port;
  };
  std::vector<pollfd> fds;
  std::vector<Socket> sockets;
  for (std::size_t c = 0; c < m_clients.size(); ++c) {
    for (std::size_t i = 0; i < m_clients[c].fronts.size(); ++i) {
      fds.push_back({m_clients[c].fronts[i], POLLIN, 0});
      sockets.push_back({c, static_cast<int>(i)});
    }
    fds.push_back({m_clients[c].back, POLLIN, 0});
    sockets.push_back({c, -1});
  }
  // Last and without an entry in sockets, so the indexes of both vectors match and fds.back() is
  // the wake.
  fds.push_back({m_wake, POLLIN, 0});
  std::array<std::uint8_t, 65536> buffer;
  bool holding = false;
  for (;;) {
    // A datagram held back goes out when nothing follows it soon.
    const int ready = ::poll(fds.data(), fds.size(), holding ? 1 : -1);
    // Checked before any reading, so stopping leaves held datagrams unsent.
    if (fds.back().revents != 0) return;
    if (ready == 0) {
      FlushHeld();
      holding = false;
      continue;
    }
    for (std::size_t s = 0; s < sockets.size(); ++s) {
      if (fds[s].revents == 0) continue;
      for (;;) {
        sockaddr_in source{};
        socklen_t length = sizeof source;
        const ssize_t n = ::recvfrom(fds[s].fd, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&source), &length);
        if (n < 0) break;
        Route(sockets[s].client, sockets[s].port, source, buffer.data(),
              static_cast<std::size_t>(n));
      }
    }
    // One held datagram in either direction of a client shortens the next poll to 1 ms; without
    // one it sleeps until traffic or the wake.
    holding = false;
    for (const Client& client : m_clients)
      holding = holding || client.out.held || client.in.held;
  }
}
