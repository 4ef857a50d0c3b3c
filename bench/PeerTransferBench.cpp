// Peer transfer throughput on loopback: one file through the windowed (direct) and the
// stop-and-wait (relayed) data phases between two peers of this process, each beside
//  - the protocol's bound: a minimal exchange of that phase as the protocol gives it (1400-byte
//    parts with one acknowledgement each; a window of 40 parts, or one part in flight) on the
//    same kind of sockets, without files, and
//  - a plain TCP copy of the same bytes, file to file, for context.
// It prints MB/s for each and the ratio of the transfer to its bound, the RSS growth during
// the windowed transfer, and fails (exit 1) when a received file differs from the sent one.
//
//   peer_transfer_bench [megabytes, default 256]
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "BenchMeasures.h"
#include "DataPhase.h"
#include "FileTransfer.h"
#include "PeerDatagrams.h"
#include "PeerLink.h"

namespace {

using BenchMeasures::Clock;
using BenchMeasures::RssKb;
using BenchMeasures::Seconds;

QByteArray Sha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}

class Quiet final : public PhaseReport {
 public:
  void Running(std::uint64_t) override {}
  void Done(std::uint64_t, const QString& path) override { donePath = path; }
  void Failed(const QString& text) override { failure = text; }
  void Refuse() override {}
  QString donePath;
  QString failure;
};

int BoundSocket(sockaddr_in& address) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  address = Ipv4Address(INADDR_LOOPBACK, 0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return fd;
}

// The bound: parts of 1400 bytes, each acknowledged, window parts in flight, no files.
double ProtocolBound(std::uint64_t size, std::size_t window) {
  sockaddr_in a{}, b{};
  const int sender = BoundSocket(a);
  const int receiver = BoundSocket(b);
  const std::uint64_t parts = (size + kPeerPartBytes - 1) / kPeerPartBytes;
  const auto start = Clock::now();
  std::thread receiving([&] {
    std::array<std::uint8_t, 2048> buffer;
    std::uint64_t got = 0;
    while (got < parts) {
      const ssize_t n = ::recv(receiver, buffer.data(), buffer.size(), 0);
      if (n < 16) continue;
      const auto message = ReadPeerMessage({buffer.data(), static_cast<std::size_t>(n)});
      if (!message) continue;
      const auto ack = BuildPeerAck(kPeerDataAck, message->number);
      ::sendto(receiver, ack.data(), ack.size(), 0, reinterpret_cast<const sockaddr*>(&a),
               sizeof a);
      ++got;
    }
  });
  std::array<std::uint8_t, kPeerPartBytes> data{};
  std::array<std::uint8_t, kPeerDataHeader + kPeerPartBytes> part;
  std::array<std::uint8_t, 64> ack;
  std::uint64_t next = 1, acked = 0;
  while (acked < parts) {
    while (next <= parts && next - acked <= window) {
      const std::size_t n = BuildPeerDataPart(static_cast<std::uint32_t>(next), data, part.data());
      ::sendto(sender, part.data(), n, 0, reinterpret_cast<const sockaddr*>(&b), sizeof b);
      ++next;
    }
    if (::recv(sender, ack.data(), ack.size(), 0) > 0) ++acked;
  }
  receiving.join();
  const double rate = static_cast<double>(size) / Seconds(start) / 1e6;
  ::close(sender);
  ::close(receiver);
  return rate;
}

// A plain TCP copy of the file to another file over loopback.
double TcpCopy(const QString& from, const QString& to) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Ipv4Address(INADDR_LOOPBACK, 0);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  ::listen(listener, 1);
  const auto start = Clock::now();
  std::thread sending([&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int file = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    std::array<char, 65536> buffer;
    for (ssize_t n; (n = ::read(file, buffer.data(), buffer.size())) > 0;) {
      for (ssize_t done = 0; done < n;)
        done += ::send(fd, buffer.data() + done, n - done, 0);
    }
    ::close(file);
    ::close(fd);
  });
  const int connection = ::accept(listener, nullptr, nullptr);
  const int file =
      ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::array<char, 65536> buffer;
  std::uint64_t total = 0;
  for (ssize_t n; (n = ::recv(connection, buffer.data(), buffer.size(), 0)) > 0;) {
    total += static_cast<std::uint64_t>(::write(file, buffer.data(), static_cast<std::size_t>(n)));
  }
  sending.join();
  ::close(file);
  ::close(connection);
  ::close(listener);
  return static_cast<double>(total) / Seconds(start) / 1e6;
}

// The transfer of the file between two peers through one data phase; the rate, or -1 when the
// received file differs.
double Transfer(const QString& from, const QString& to, std::uint64_t size, bool windowed,
                long* rssGrowthKb) {
  FileTransferTask send, receive;
  send.path = from;
  send.size = size;
  receive.direction = 0;
  receive.size = size;
  receive.path = to;
  receive.offeredName = QFileInfo(to).fileName();
  receive.nameChosen = 1;
  PeerLink a(send.cancel, __FILE__), b(receive.cancel, __FILE__);
  if (!a.Open(false) || !b.Open(false)) return -1;
  a.SetPeer(Ipv4Address(INADDR_LOOPBACK, b.LocalPort()));
  a.Allow(a.Peer());
  b.SetPeer(Ipv4Address(INADDR_LOOPBACK, a.LocalPort()));
  b.Allow(b.Peer());
  Quiet sent, received;
  const long rssBefore = RssKb();
  long rssPeak = rssBefore;
  const auto start = Clock::now();
  std::thread sending([&] { RunFileDataPhase(send, a, windowed, sent); });
  std::thread receiving([&] { RunFileDataPhase(receive, b, windowed, received); });
  sending.join();
  const double seconds = Seconds(start);
  rssPeak = std::max(rssPeak, RssKb());
  receiving.join();
  if (rssGrowthKb) *rssGrowthKb = rssPeak - rssBefore;
  if (!received.failure.isEmpty() || Sha256(to) != Sha256(from)) return -1;
  return static_cast<double>(size) / seconds / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::uint64_t megabytes = argc > 1 ? std::stoull(argv[1]) : 256;
  const std::uint64_t size = megabytes << 20;
  QTemporaryDir dir;
  const QString source = dir.path() + "/source.bin";
  {
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    std::mt19937_64 random(1);
    std::vector<std::uint64_t> block(1 << 17);
    for (std::uint64_t written = 0; written < size; written += block.size() * 8) {
      for (auto& word : block)
        word = random();
      file.write(reinterpret_cast<const char*>(block.data()),
                 static_cast<qint64>(std::min<std::uint64_t>(block.size() * 8, size - written)));
    }
  }
  const double tcp = TcpCopy(source, dir.path() + "/tcp.bin");
  long rssGrowth = 0;
  const double windowed = Transfer(source, dir.path() + "/windowed.bin", size, true, &rssGrowth);
  const double windowBound = ProtocolBound(size, 40);
  // Stop-and-wait moves one part per round trip: measured on an eighth of the file.
  const std::uint64_t small = std::max<std::uint64_t>(size / 8, 1 << 20);
  QFile::resize(source, static_cast<qint64>(small));
  const double stopWait = Transfer(source, dir.path() + "/stopwait.bin", small, false, nullptr);
  const double stopWaitBound = ProtocolBound(small, 1);
  std::printf("file %llu MiB; plain TCP copy %.1f MB/s\n",
              static_cast<unsigned long long>(megabytes), tcp);
  std::printf("direct (windowed): %.1f MB/s, bound %.1f MB/s, ratio %.2f; RSS growth %ld KiB\n",
              windowed, windowBound, windowed / windowBound, rssGrowth);
  std::printf("relayed (stop-and-wait, %llu MiB): %.1f MB/s, bound %.1f MB/s, ratio %.2f\n",
              static_cast<unsigned long long>(small >> 20), stopWait, stopWaitBound,
              stopWait / stopWaitBound);
  return windowed < 0 || stopWait < 0 ? 1 : 0;
}
