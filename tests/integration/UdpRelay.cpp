/*
 * Stands between one client and the service's route and login ports on loopback UDP, passing
 * datagrams both ways on a thread of its own. The client talks to the front sockets; the back
 * sockets talk to the service, which therefore answers the relay. The route server's reply is
 * rewritten on its way through, so the client's login traffic comes here too. On that login path
 * the relay can drop datagrams by a fixed pattern, records commands and numbers, and keeps to
 * itself the acknowledgements of packets that Inject made up. The mutex guards what the thread
 * shares with callers.
 */
#include "UdpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "ByteOrder.h"
#include "SocketIo.h"

namespace {

// Room for a burst and the client's acknowledgements of it while the relay's thread is busy.
constexpr int kSocketBuffer = 4 * 1024 * 1024;

int BoundSocket(std::uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // The forced size passes the system's limit but needs a privilege; without it the plain option
  // asks for the same size and the kernel may cap it.
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &kSocketBuffer, sizeof kSocketBuffer) != 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
  sockaddr_in address = LoopbackAddress(0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Binding to port 0 lets the kernel choose a free port, so the chosen one has to be read back.
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (port != nullptr) *port = ntohs(address.sin_port);
  return fd;
}

// Drops datagram indexes 0, 3 and 6 of every ten.
bool DropByPattern(std::uint64_t index) {
  // Index 13 has slot 3 and is dropped, 14 passes; no two neighbouring indexes are ever both
  // dropped.
  const std::uint64_t slot = index % 10;
  return slot == 0 || slot == 3 || slot == 6;
}

}  // namespace

UdpRelay::UdpRelay(std::uint16_t serviceRoutePort, std::uint16_t serviceLoginPort, bool lossy)
    : m_lossy(lossy), m_serviceRoutePort(serviceRoutePort), m_serviceLoginPort(serviceLoginPort) {
  m_routeFront = BoundSocket(&m_routePort);
  m_routeBack = BoundSocket(nullptr);
  m_loginFront = BoundSocket(&m_loginPort);
  m_loginBack = BoundSocket(nullptr);
  m_wake = eventfd(0, EFD_CLOEXEC);
  m_thread = std::thread([this] { Run(); });
}

UdpRelay::~UdpRelay() {
  // Makes the eventfd readable, which ends Run's endless poll. The join comes before the closes so
  // that the thread never uses a closed descriptor.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
  m_thread.join();
  for (int fd : {m_routeFront, m_routeBack, m_loginFront, m_loginBack, m_wake})
    close(fd);
}

std::vector<std::uint16_t> UdpRelay::ClientCommands() {
  std::lock_guard lock(m_mutex);
  return m_clientCommands;
}

std::size_t UdpRelay::Dropped() {
  std::lock_guard lock(m_mutex);
  return m_dropped;
}

std::uint32_t UdpRelay::NextServiceNumber() {
  std::lock_guard lock(m_mutex);
  return m_lastServiceNumber + 1;
}

// Sends from the caller's thread to the address the client last used on the login side, so the
// client must have sent something there first.
void UdpRelay::Inject(std::uint32_t first, std::uint32_t count, std::size_t bodySize,
                      const std::set<std::uint32_t>& skip) {
  sockaddr_in client{};
  std::uint32_t userId = 0;
  {
    std::lock_guard lock(m_mutex);
    client = m_loginClient;
    userId = m_userId;
    // An empty range takes its start from this call, as its old start could win the minimum below.
    // Injecting 50 to 59 and then 60 to 64 gives the range [50, 65); skipped numbers count as
    // inside it.
    if (m_injectedEnd == m_injectedFirst) m_injectedFirst = first;
    m_injectedFirst = std::min(m_injectedFirst, first);
    m_injectedEnd = std::max(m_injectedEnd, first + count);
  }
  std::vector<std::uint8_t> packet(12 + bodySize, 0);
  StoreU16BE(packet.data(), static_cast<std::uint16_t>(packet.size()));
  StoreU16BE(packet.data() + 2, 118);
  StoreU32BE(packet.data() + 8, userId);
  for (std::uint32_t number = first; number < first + count; ++number) {
    if (skip.count(number) != 0) continue;
    StoreU32BE(packet.data() + 4, number);
    sendto(m_loginFront, packet.data(), packet.size(), 0,
           reinterpret_cast<const sockaddr*>(&client), sizeof client);
  }
}

std::vector<std::uint32_t> UdpRelay::InjectedAcks() {
  std::lock_guard lock(m_mutex);
  return m_injectedAcks;
}

void UdpRelay::NoteServicePacket(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return;
  const std::uint16_t command = LoadU16BE(data + 2);
  std::lock_guard lock(m_mutex);
  if (command == 4 && size >= 56) {
    // The login reply: the user id at 8, the key as decimal text at 38.
    m_userId = LoadU32BE(data + 8);
    m_loginKey = 0;
    for (std::size_t i = 38; i < size && data[i] >= '0' && data[i] <= '9'; ++i)
      m_loginKey = m_loginKey * 10 + (data[i] - '0');
    m_lastServiceNumber = 0;
  } else if (command != 0 && command != 208) {
    // The maximum keeps a repeated or late packet from lowering the number.
    m_lastServiceNumber = std::max(m_lastServiceNumber, LoadU32BE(data + 4));
  }
}

// An acknowledgement carries its number XORed with the login key: with key 1234, number 50 arrives
// as 1248. True tells Run to swallow it, since the service never sent that number.
bool UdpRelay::TakeInjectedAck(const std::uint8_t* data, std::size_t size) {
  if (size != 12 || LoadU16BE(data + 2) != 0) return false;
  std::lock_guard lock(m_mutex);
  const std::uint32_t number = LoadU32BE(data + 4) ^ m_loginKey;
  if (number < m_injectedFirst || number >= m_injectedEnd) return false;
  m_injectedAcks.push_back(number);
  return true;
}

void UdpRelay::Run() {
  sockaddr_in routeClient{};
  sockaddr_in loginClient{};
  std::uint64_t upIndex = 0;
  std::uint64_t downIndex = 0;
  std::array<std::uint8_t, 65536> buffer{};
  for (;;) {
    pollfd fds[5] = {{m_routeFront, POLLIN, 0},
                     {m_routeBack, POLLIN, 0},
                     {m_loginFront, POLLIN, 0},
                     {m_loginBack, POLLIN, 0},
                     {m_wake, POLLIN, 0}};
    if (poll(fds, 5, -1) < 0) continue;
    if (fds[4].revents != 0) return;
    for (int i = 0; i < 4; ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t received = recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0,
                                        reinterpret_cast<sockaddr*>(&from), &length);
      if (received < 0) continue;
      const auto size = static_cast<std::size_t>(received);
      sockaddr_in to{};
      int out = -1;
      bool drop = false;
      if (i == 0) {  // client -> route server
        routeClient = from;
        to = LoopbackAddress(m_serviceRoutePort);
        out = m_routeBack;
      } else if (i == 1) {  // route server -> client
        if (size >= 112 && LoadU32BE(buffer.data() + 8) >= 14) {
          StoreU16BE(buffer.data() + 16, m_loginPort);  // entry 0's port
        }
        to = routeClient;
        out = m_routeFront;
      } else if (i == 2) {  // client -> login server
        // Leaves before the index advances, so swallowed acknowledgements neither shift the drop
        // pattern nor appear among the client's commands.
        if (TakeInjectedAck(buffer.data(), size)) continue;
        loginClient = from;
        to = LoopbackAddress(m_serviceLoginPort);
        out = m_loginBack;
        drop = m_lossy && DropByPattern(upIndex++);
        // This lock ends with the branch, before the drop count below takes the same mutex. The
        // command is recorded even when the datagram is dropped.
        std::lock_guard lock(m_mutex);
        m_loginClient = from;
        if (size >= 4) m_clientCommands.push_back(LoadU16BE(buffer.data() + 2));
      } else {  // login server -> client
        to = loginClient;
        out = m_loginFront;
        drop = m_lossy && DropByPattern(downIndex++);
        if (!drop) NoteServicePacket(buffer.data(), size);
      }
      if (drop) {
        std::lock_guard lock(m_mutex);
        ++m_dropped;
        continue;
      }
      sendto(out, buffer.data(), size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
  }
}
