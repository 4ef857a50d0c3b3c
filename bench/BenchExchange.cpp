/*
 * Times a stop-and-wait transfer between two loopback UDP sockets. The calling thread sends a
 * datagram and blocks until its acknowledgement comes back, while a second thread reads and
 * answers, so one datagram is in flight at a time. Both sides count down the same byte total to
 * know when to stop. Nothing is resent: one lost datagram or timeout ends the run with both times
 * left at -1.
 */
#include "BenchExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "Clock.h"

namespace BenchExchange {

namespace {

constexpr int kWaitMs = 5000;
constexpr std::size_t kAckSize = 12;

// A UDP socket on a free loopback port (closed when it goes).
class LoopbackSocket {
 public:
  LoopbackSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM, 0)) {
    m_address.sin_family = AF_INET;
    m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof m_address;
    // Port 0 in the zeroed address has the kernel pick a free port; getsockname then writes it
    // back, so that Address() names a port the other socket can send to.
    if (m_fd >= 0 &&
        (::bind(m_fd, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) != 0 ||
         ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_address), &length) != 0)) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~LoopbackSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  bool Open() const { return m_fd >= 0; }
  const sockaddr_in& Address() const { return m_address; }

  bool SendTo(const std::uint8_t* data, std::size_t length, const sockaddr_in& to) const {
    return ::sendto(m_fd, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(length);
  }
  // Waits for one datagram: its length, -1 when none came in time.
  long Receive(std::uint8_t* buffer, std::size_t size, sockaddr_in* from) const {
    pollfd wait{m_fd, POLLIN, 0};
    if (::poll(&wait, 1, kWaitMs) != 1) return -1;
    socklen_t length = sizeof *from;
    // Readiness from poll does not guarantee a datagram, as Linux may still drop one with a bad
    // checksum; MSG_DONTWAIT keeps this call from blocking past the timeout.
    return ::recvfrom(m_fd, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(from), &length);
  }

 private:
  int m_fd;
  sockaddr_in m_address{};
};

}  // namespace

Figures StopAndWait(std::uint64_t bytes, std::size_t datagramSize) {
  Figures figures;
  LoopbackSocket sender;
  LoopbackSocket receiver;
  if (bytes == 0 || !sender.Open() || !receiver.Open() || datagramSize < kAckSize) return figures;
  // Rounds up: 2,500 bytes at 1,000 a datagram give 3,499 / 1,000 = 3.
  figures.datagrams = static_cast<std::size_t>((bytes + datagramSize - 1) / datagramSize);

  // The receiving side: reads each datagram and acknowledges it to its sender.
  std::atomic<bool> received{false};
  std::int64_t receiverCpuNs = 0;
  std::thread receiving([&] {
    const std::int64_t start = ThreadCpuNs();
    std::vector<std::uint8_t> buffer(datagramSize);
    const std::array<std::uint8_t, kAckSize> ack{};
    std::uint64_t left = bytes;
    while (left > 0) {
      sockaddr_in from{};
      const long length = receiver.Receive(buffer.data(), buffer.size(), &from);
      if (length <= 0 || !receiver.SendTo(ack.data(), ack.size(), from)) return;
      // The min keeps the unsigned count from wrapping below zero.
      left -= std::min<std::uint64_t>(left, static_cast<std::uint64_t>(length));
    }
    receiverCpuNs = ThreadCpuNs() - start;
    received = true;
  });

  const std::vector<std::uint8_t> datagram(datagramSize, 0x5A);
  std::array<std::uint8_t, kAckSize> ack{};
  QElapsedTimer timer;
  timer.start();
  bool acknowledged = true;
  for (std::uint64_t left = bytes; left > 0 && acknowledged;) {
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(left, datagramSize));
    sockaddr_in from{};
    acknowledged = sender.SendTo(datagram.data(), length, receiver.Address()) &&
                   sender.Receive(ack.data(), ack.size(), &from) == static_cast<long>(kAckSize);
    left -= length;
  }
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  // The join must precede the read of receiverCpuNs, a plain variable the other thread writes.
  // After a failure it can last until the receiver's own wait runs out.
  receiving.join();
  if (acknowledged && received) {
    figures.ms = ms;
    figures.receiverCpuMs = static_cast<double>(receiverCpuNs) / 1e6;
  }
  return figures;
}

}  // namespace BenchExchange
