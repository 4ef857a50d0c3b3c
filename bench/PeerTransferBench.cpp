// Peer transfer throughput on loopback, each run beside the same exchange's protocol bound (a
// minimal exchange as the protocol gives it, on the same kind of path, without files) and a plain
// TCP copy of the same bytes, file to file, for context:
//  - one file (1 GiB by default) through the windowed data phase between two direct peers, with
//    the RSS growth during it, and through the stop-and-wait phase (on an eighth of it);
//  - the file's stop-and-wait phase through the stand-in's file relay, both sides having found
//    the relay as the program does (an eighth);
//  - a folder of small files (10,000 of 0-64 KiB by default) through the windowed phase; its
//    bound adds one acknowledged 1,044-byte exchange per entry to the windowed parts of its
//    bytes;
//  - the windowed file over a path that loses 2 % of the datagrams and duplicates and reorders
//    others (a sixteenth, at most 16 MiB: each lost part waits for its resend time; the rate
//    printed).
// It fails (exit 1) when a received file or tree differs from the sent one.
//
//   peer_transfer_bench [megabytes, default 1024] [folder files, default 10000]
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "BenchMeasures.h"
#include "DataPhase.h"
#include "FaultyPath.h"
#include "FileDigests.h"
#include "FileTransfer.h"
#include "FolderTransfer.h"
#include "LocalAddresses.h"
#include "Md5.h"
#include "PeerDatagrams.h"
#include "PeerDiscovery.h"
#include "PeerLink.h"
#include "StandinProcess.h"
#include "TransferCancel.h"

namespace {

using BenchMeasures::Clock;
using BenchMeasures::RssKb;
using BenchMeasures::Seconds;

class Quiet final : public PhaseReport, public FolderReport {
 public:
  void Running(std::uint64_t) override {}
  void Done(std::uint64_t, const QString& path) override { donePath = path; }
  void Progress(std::int32_t, std::uint64_t) override {}
  void Failed(const QString& text) override { failure = text; }
  void Refuse() override {}
  QString donePath;
  QString failure;
};

// Two transfer sockets of this process that reach each other.
struct LinkPair {
  TransferCancel cancelA, cancelB;
  PeerLink a{cancelA, __FILE__};
  PeerLink b{cancelB, __FILE__};
};

// Directly on loopback, or through the faulty path when one is given.
std::unique_ptr<LinkPair> DirectLinks(std::unique_ptr<FaultyPath>* path = nullptr,
                                      const FaultyPath::Faults& faults = {}) {
  auto links = std::make_unique<LinkPair>();
  if (!links->a.Open(false) || !links->b.Open(false)) return nullptr;
  std::uint16_t toB = links->b.LocalPort(), toA = links->a.LocalPort();
  if (path) {
    *path = std::make_unique<FaultyPath>(faults, std::vector<std::uint16_t>{links->a.LocalPort()},
                                         std::vector<std::uint16_t>{links->b.LocalPort()});
    toB = (*path)->Front();
    toA = (*path)->Back();
  }
  links->a.SetPeer(Ipv4Address(INADDR_LOOPBACK, toB));
  links->a.Allow(links->a.Peer());
  links->b.SetPeer(Ipv4Address(INADDR_LOOPBACK, toA));
  links->b.Allow(links->b.Peer());
  return links;
}

// Through the stand-in's file relay, both sides of transfer id having found it as the program
// does (no LAN address, so the relay is the path).
std::unique_ptr<LinkPair> RelayedLinks(const StandinProcess& service, std::uint32_t id) {
  auto links = std::make_unique<LinkPair>();
  const auto discover = [&](PeerLink& link, std::uint32_t own, std::uint32_t peer,
                            const QString& account, bool& relayed) {
    DiscoveryRequest request;
    request.ownId = own;
    request.peerId = peer;
    request.transferId = id;
    request.size = 1;
    request.servers.login = {INADDR_LOOPBACK, service.LoginPort()};
    request.servers.relayUdp = {INADDR_LOOPBACK, service.FileRelayPort()};
    request.proxy = true;
    request.account = account;
    Md5HexUtf8(QStringLiteral("demo1234"), request.digest);
    const auto path = DiscoverPeer(link, request, [](const QString& text) {
      std::fprintf(stderr, "relay: %s\n", text.toUtf8().constData());
    });
    relayed = path && path->relayed;
  };
  bool relayedA = false, relayedB = false;
  std::thread other([&] { discover(links->b, 1002, 1001, "bob@demo.pelquardo", relayedB); });
  discover(links->a, 1001, 1002, "alice@demo.pelquardo", relayedA);
  other.join();
  return relayedA && relayedB ? std::move(links) : nullptr;
}

// The bound: parts of 1400 bytes from a to b, each acknowledged, window parts in flight, no
// files; a part unacknowledged for 200 ms goes again (a relay may lose one). MB/s.
double ProtocolBound(LinkPair& links, std::uint64_t size, std::size_t window) {
  const std::uint64_t parts = (size + kPeerPartBytes - 1) / kPeerPartBytes;
  const auto start = Clock::now();
  std::thread receiving([&] {
    PeerDatagram datagram;
    std::vector<bool> seen(parts + 1);
    std::uint64_t got = 0;
    while (got < parts && links.b.Receive(2000, datagram) == PeerLink::Wait::kReceived) {
      const auto message = ReadPeerMessage(datagram.Span());
      if (!message || message->command != kPeerData || message->number > parts) continue;
      links.b.Send(BuildPeerAck(kPeerDataAck, message->number));
      if (!seen[message->number]) {
        seen[message->number] = true;
        ++got;
      }
    }
  });
  std::array<std::uint8_t, kPeerPartBytes> data{};
  std::array<std::uint8_t, kPeerDataHeader + kPeerPartBytes> part;
  std::vector<bool> acked(parts + 1);
  std::uint64_t next = 1, base = 1, ackedCount = 0;
  PeerDatagram datagram;
  const auto send = [&](std::uint64_t number) {
    const std::size_t n = BuildPeerDataPart(static_cast<std::uint32_t>(number), data, part.data());
    links.a.Send({part.data(), n});
  };
  while (ackedCount < parts) {
    while (next <= parts && next - base < window)
      send(next++);
    if (links.a.Receive(200, datagram) != PeerLink::Wait::kReceived) {
      for (std::uint64_t number = base; number < next; ++number) {
        if (!acked[number]) send(number);
      }
      continue;
    }
    const auto message = ReadPeerMessage(datagram.Span());
    if (!message || message->command != kPeerDataAck || message->number == 0 ||
        message->number >= next || acked[message->number])
      continue;
    acked[message->number] = true;
    ++ackedCount;
    while (base < next && acked[base])
      ++base;
  }
  receiving.join();
  return static_cast<double>(size) / Seconds(start) / 1e6;
}

// Sends a whole buffer on a stream socket.
bool SendAllBytes(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t sent = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

bool ReceiveAllBytes(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::recv(fd, bytes + done, size - done, 0);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// A plain TCP copy over loopback of the files below from (relative names) into to, file to
// file, on one connection: each file's name length, name, size and bytes. MB/s.
double TcpCopy(const QString& from, const QStringList& names, const QString& to) {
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
    std::array<char, 65536> buffer;
    for (const QString& name : names) {
      const int file =
          ::open(QFile::encodeName(from + "/" + name).constData(), O_RDONLY | O_CLOEXEC);
      const QByteArray encoded = name.toUtf8();
      const std::uint64_t size = static_cast<std::uint64_t>(::lseek(file, 0, SEEK_END));
      const std::uint32_t nameSize = static_cast<std::uint32_t>(encoded.size());
      SendAllBytes(fd, &nameSize, sizeof nameSize);
      SendAllBytes(fd, encoded.constData(), nameSize);
      SendAllBytes(fd, &size, sizeof size);
      ::lseek(file, 0, SEEK_SET);
      for (ssize_t n; (n = ::read(file, buffer.data(), buffer.size())) > 0;)
        SendAllBytes(fd, buffer.data(), static_cast<std::size_t>(n));
      ::close(file);
    }
    ::close(fd);
  });
  const int connection = ::accept(listener, nullptr, nullptr);
  std::array<char, 65536> buffer;
  std::uint64_t total = 0;
  for (std::uint32_t nameSize = 0; ReceiveAllBytes(connection, &nameSize, sizeof nameSize);) {
    QByteArray name(static_cast<qsizetype>(nameSize), 0);
    std::uint64_t size = 0;
    if (!ReceiveAllBytes(connection, name.data(), nameSize) ||
        !ReceiveAllBytes(connection, &size, sizeof size))
      break;
    const QString target = to + "/" + QString::fromUtf8(name);
    QDir().mkpath(QFileInfo(target).path());
    const int file = ::open(QFile::encodeName(target).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::uint64_t left = size; left > 0;) {
      const ssize_t n =
          ::recv(connection, buffer.data(), std::min<std::uint64_t>(buffer.size(), left), 0);
      if (n <= 0) break;
      total +=
          static_cast<std::uint64_t>(::write(file, buffer.data(), static_cast<std::size_t>(n)));
      left -= static_cast<std::uint64_t>(n);
    }
    ::close(file);
  }
  sending.join();
  ::close(connection);
  ::close(listener);
  return static_cast<double>(total) / Seconds(start) / 1e6;
}

// The file between the two links through one data phase: MB/s, or -1 when the received file
// differs.
double Transfer(LinkPair& links, const QString& from, const QString& to, std::uint64_t size,
                bool windowed, long* rssGrowthKb) {
  FileTransferTask send, receive;
  send.path = from;
  send.size = size;
  receive.direction = 0;
  receive.size = size;
  receive.path = to;
  receive.offeredName = QFileInfo(to).fileName();
  receive.nameChosen = 1;
  Quiet sent, received;
  const long rssBefore = RssKb();
  const auto start = Clock::now();
  std::thread sending([&] { RunFileDataPhase(send, links.a, windowed, sent); });
  std::thread receiving([&] { RunFileDataPhase(receive, links.b, windowed, received); });
  sending.join();
  const double seconds = Seconds(start);
  if (rssGrowthKb) *rssGrowthKb = RssKb() - rssBefore;
  receiving.join();
  if (!received.failure.isEmpty() || Sha256(to) != Sha256(from)) return -1;
  return static_cast<double>(size) / seconds / 1e6;
}

// The folder between the two links through the windowed phase: MB/s and seconds, or -1 when
// the received tree differs.
std::pair<double, double> FolderTransfer(LinkPair& links, const QString& from, const QString& to,
                                         std::uint64_t total) {
  FolderTransferTask send, receive;
  send.folderPath = from;
  send.totalSize = total;
  receive.direction = 0;
  receive.folderPath = to;
  receive.totalSize = total;
  Quiet sent, received;
  const auto start = Clock::now();
  std::thread sending([&] { RunFolderDataPhase(send, links.a, true, sent); });
  RunFolderDataPhase(receive, links.b, true, received);
  sending.join();
  const double seconds = Seconds(start);
  if (!received.failure.isEmpty() || Tree(to) != Tree(from)) return {-1, seconds};
  return {static_cast<double>(total) / seconds / 1e6, seconds};
}

// Seconds of count acknowledged exchanges of a folder entry (1,044 bytes, answered by 16), one
// after the other, as the folder announces each file.
double EntryExchanges(LinkPair& links, int count) {
  const auto start = Clock::now();
  std::thread answering([&] {
    PeerDatagram datagram;
    for (int answered = 0;
         answered < count && links.b.Receive(2000, datagram) == PeerLink::Wait::kReceived;) {
      const auto message = ReadPeerMessage(datagram.Span());
      if (!message || message->command != kPeerFolderFile) continue;
      links.b.Send(BuildPeerAck(kPeerFolderFileAck, message->number));
      ++answered;
    }
  });
  PeerDatagram datagram;
  for (int i = 1; i <= count; ++i) {
    const auto entry = BuildPeerFolderFile(static_cast<std::uint32_t>(i), "d/f.bin", 1000);
    links.a.Send(*entry);
    while (links.a.Receive(200, datagram) != PeerLink::Wait::kReceived ||
           ReadPeerMessage(datagram.Span()).value_or(PeerMessage{}).number !=
               static_cast<std::uint32_t>(i)) {
      links.a.Send(*entry);
    }
  }
  answering.join();
  return Seconds(start);
}

bool WriteRandom(const QString& path, std::uint64_t size, std::mt19937_64& random) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  std::vector<std::uint64_t> block(1 << 17);
  for (std::uint64_t written = 0; written < size; written += block.size() * 8) {
    for (auto& word : block)
      word = random();
    const auto count =
        static_cast<qint64>(std::min<std::uint64_t>(block.size() * 8, size - written));
    if (file.write(reinterpret_cast<const char*>(block.data()), count) != count) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::uint64_t megabytes = argc > 1 ? std::stoull(argv[1]) : 1024;
  const int folderFiles = argc > 2 ? std::stoi(argv[2]) : 10000;
  const std::uint64_t size = megabytes << 20;
  const std::uint64_t eighth = std::max<std::uint64_t>(size / 8, 1 << 20);
  QTemporaryDir dir;
  std::mt19937_64 random(1);
  const QString source = dir.path() + "/source.bin";
  if (!WriteRandom(source, size, random)) return 1;
  bool same = true;
  const auto check = [&same](double rate, const char* what) {
    if (rate < 0) {
      std::fprintf(stderr, "%s: the received copy differs\n", what);
      same = false;
    }
    return rate;
  };

  // The file, direct.
  const double tcp = TcpCopy(dir.path(), {"source.bin"}, dir.path() + "/tcp");
  long rssGrowth = 0;
  auto links = DirectLinks();
  const double windowed = check(
      Transfer(*links, source, dir.path() + "/windowed.bin", size, true, &rssGrowth), "windowed");
  const double windowBound = ProtocolBound(*DirectLinks(), size, 40);
  std::printf("file %llu MiB; plain TCP copy %.1f MB/s\n",
              static_cast<unsigned long long>(megabytes), tcp);
  std::printf("direct (windowed): %.1f MB/s, bound %.1f MB/s, ratio %.2f; RSS growth %ld KiB\n",
              windowed, windowBound, windowed / windowBound, rssGrowth);
  QFile::remove(dir.path() + "/windowed.bin");

  // Stop-and-wait moves one part per round trip: measured on an eighth of the file.
  const QString part = dir.path() + "/part.bin";
  QFile::copy(source, part);
  QFile::resize(part, static_cast<qint64>(eighth));
  const double stopWait =
      check(Transfer(*DirectLinks(), part, dir.path() + "/stopwait.bin", eighth, false, nullptr),
            "stop-and-wait");
  const double stopWaitBound = ProtocolBound(*DirectLinks(), eighth, 1);
  std::printf("direct (stop-and-wait, %llu MiB): %.1f MB/s, bound %.1f MB/s, ratio %.2f\n",
              static_cast<unsigned long long>(eighth >> 20), stopWait, stopWaitBound,
              stopWait / stopWaitBound);

  // Through the stand-in's relay.
  setenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR, 0);
  SetLocalAddressProvider([] { return std::vector<std::uint32_t>{INADDR_LOOPBACK}; });
  StandinProcess service((dir.path() + "/service.db").toStdString(), {"--peer-relay-flag", "2"});
  auto relayed = service.Started() ? RelayedLinks(service, 1) : nullptr;
  auto relayedBound = service.Started() ? RelayedLinks(service, 2) : nullptr;
  if (!relayed || !relayedBound) {
    std::fprintf(stderr, "the relay did not open\n");
    return 1;
  }
  const double relay = check(
      Transfer(*relayed, part, dir.path() + "/relayed.bin", eighth, false, nullptr), "relayed");
  const double relayBound = ProtocolBound(*relayedBound, eighth, 1);
  std::printf("relayed (stop-and-wait, %llu MiB): %.1f MB/s, bound %.1f MB/s, ratio %.2f\n",
              static_cast<unsigned long long>(eighth >> 20), relay, relayBound, relay / relayBound);

  // At 2 % loss, with duplicates and reordering: a lost part waits for its resend time, so a
  // sixteenth of the file, at most 16 MiB.
  const std::uint64_t lossySize = std::min<std::uint64_t>(eighth / 2, 16 << 20);
  QFile::resize(part, static_cast<qint64>(lossySize));
  std::unique_ptr<FaultyPath> lossy;
  auto lossyLinks = DirectLinks(&lossy, kTwoPercentLoss);
  const double lossRate = check(
      Transfer(*lossyLinks, part, dir.path() + "/lossy.bin", lossySize, true, nullptr), "lossy");
  std::printf("direct (windowed, %.1f MiB) at 2 %% loss: %.2f MB/s\n",
              static_cast<double>(lossySize) / (1 << 20), lossRate);

  // A folder of small files.
  const QString tree = dir.path() + "/tree";
  std::uniform_int_distribution<std::uint64_t> fileSize(0, 64 << 10);
  QStringList names;
  std::uint64_t total = 0;
  for (int i = 0; i < folderFiles; ++i) {
    names << QStringLiteral("d%1/f%2.bin").arg(i % 100).arg(i);
    const std::uint64_t bytes = fileSize(random);
    if (!WriteRandom(tree + "/" + names.back(), bytes, random)) return 1;
    total += bytes;
  }
  const double folderTcp = TcpCopy(tree, names, dir.path() + "/tree-tcp");
  const auto [folder, folderSeconds] =
      FolderTransfer(*DirectLinks(), tree, dir.path() + "/tree-in", total);
  check(folder, "folder");
  const double entries = EntryExchanges(*DirectLinks(), folderFiles);
  const double dataBound = ProtocolBound(*DirectLinks(), total, 40);
  const double folderBoundSeconds = entries + static_cast<double>(total) / 1e6 / dataBound;
  std::printf("folder of %d files, %.1f MB; plain TCP copy %.1f MB/s\n", folderFiles,
              static_cast<double>(total) / 1e6, folderTcp);
  std::printf(
      "folder (windowed): %.1f MB/s, bound %.1f MB/s (entries %.2f s, parts %.1f MB/s), ratio "
      "%.2f\n",
      folder, static_cast<double>(total) / 1e6 / folderBoundSeconds, entries, dataBound,
      folderBoundSeconds / folderSeconds);
  return same ? 0 : 1;
}
