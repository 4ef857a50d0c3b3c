// Peer transfer throughput on loopback, each path beside its protocol bound and a plain TCP copy
// of the same bytes, file to file, for context. The bound is a minimal program doing that path's
// exchange as the protocol gives it (part size, window, acknowledgements, one acknowledged
// exchange per folder entry) with the file work that exchange cannot leave out (each file read,
// created before its announcement is answered, written, closed and renamed), lean, run right
// after the program on the same sockets; the share is the program's rate over the bound's, aimed
// at 0.8 or more (the share against the exchange alone, without files, is printed beside it):
//  - one file (1 GiB by default) and a folder of small files (10,000 of 0-64 KiB in 100
//    sub-folders by default) through the windowed phase between two direct peers, and through
//    the stop-and-wait phase over the stand-in's file relay, both sides having found the relay
//    as the program does; the peak RSS growth during each file (aim under 64 MiB);
//  - the file's stop-and-wait phase between direct peers (an eighth of it; printed);
//  - the windowed file over a path that loses 2 % of the datagrams and duplicates and reorders
//    others (a sixteenth, at most 16 MiB: each lost part waits for its resend time; printed).
// It fails (exit 1) when a received file or tree, the program's or the bound's, differs from the
// sent one.
//
//   peer_transfer_bench [megabytes, default 1024] [folder files, default 10000]
//                       [only: all | direct | relayed | other] [rounds, default 1]
// With several rounds each path's program and bound take turns, and the median share is printed
// too (the machine's load shifts single runs).
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <span>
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
#include "PartReader.h"
#include "PeerDatagrams.h"
#include "PeerDiscovery.h"
#include "PeerLink.h"
#include "StandinProcess.h"
#include "TransferCancel.h"
#include "TransferLimits.h"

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

// The protocol's exchange as the two data phases move a file or a folder, with the file work
// the exchange cannot leave out and nothing else: sub-folder entries (42, answered by 43) and,
// per file, its announcement (44, answered by 45 once the receiver has created the file), then
// its parts of 1400 bytes read from the file, each answered by a 39 and written, then its end
// (46; 40 after a single file). Windowed: the window starts at 8 parts and widens by 4 per
// acknowledgement up to 40, at most 4 new parts and 4 resends per pass, a part resent resendMs
// after its last send. Stop-and-wait: one part in flight, resent every 200 ms. The datagrams go
// as the program sends them: a pass's parts, and the acknowledgements of the parts waiting
// together, in one call. The files are read and written in blocks of kPartBlockBytes, each
// created as "<name>.part" below one open folder and renamed at its last byte. Seconds until
// the last part was acknowledged.
struct Exchange {
  std::vector<std::uint64_t> files;  // sizes
  std::vector<QString> sources;      // the files read, one per size (with into)
  std::vector<QString> folders;      // sub-folders to announce, relative
  std::vector<QString> names;        // where each file goes below into, relative
  QString into;                      // the receiving folder (none: no file work, zeros sent)
  bool folder = false;               // a folder: entries and announcements are exchanged
  bool windowed = true;
  int resendMs = 2000;
  int waitMs = 10;
};

// The bound's sending file: parts in order come from the block read ahead; a resent one is read
// again. Without a path, parts of zeros.
class BoundSource {
 public:
  explicit BoundSource(const QString& path)
      : m_fd(path.isEmpty() ? -1
                            : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)),
        m_block(kPartBlockBytes) {}
  ~BoundSource() {
    if (m_fd >= 0) ::close(m_fd);
  }
  BoundSource(const BoundSource&) = delete;
  BoundSource& operator=(const BoundSource&) = delete;

  std::span<const std::uint8_t> Part(std::uint64_t number, std::size_t n) {
    if (m_fd < 0) return {m_resent.data(), n};  // no file: zeros
    const std::uint64_t offset = (number - 1) * kPeerPartBytes;
    if (offset == m_blockOffset + m_blockSize) {
      m_blockOffset = offset;
      m_blockSize = ReadAt(m_block.data(), m_block.size(), offset);
    } else if (offset < m_blockOffset || offset + n > m_blockOffset + m_blockSize) {
      ReadAt(m_resent.data(), n, offset);
      return {m_resent.data(), n};
    }
    return {m_block.data() + (offset - m_blockOffset), n};
  }

 private:
  std::size_t ReadAt(std::uint8_t* into, std::size_t n, std::uint64_t offset) {
    const ssize_t got = ::pread(m_fd, into, n, static_cast<off_t>(offset));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  int m_fd;
  std::vector<std::uint8_t> m_block;
  std::array<std::uint8_t, kPeerPartBytes> m_resent{};
  std::uint64_t m_blockOffset = 0;
  std::size_t m_blockSize = 0;
};

// The bound's receiving side of the files: one open folder; each file created as
// "<name>.part", its contiguous parts held and written when the link has nothing waiting (or a
// block is full), closed and renamed at its last byte. The answers waiting on the link go
// before each write. Without a folder, nothing.
class BoundSink {
 public:
  BoundSink(const QString& folder, PeerLink& answers) : m_answers(answers) {
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    m_folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_block.reserve(kPartBlockBytes);
  }
  ~BoundSink() {
    if (m_file >= 0) ::close(m_file);
    if (m_folder >= 0) ::close(m_folder);
  }
  BoundSink(const BoundSink&) = delete;
  BoundSink& operator=(const BoundSink&) = delete;

  void MakeFolder(std::string relative) {
    if (m_folder < 0) return;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    ::mkdirat(m_folder, relative.c_str(), 0755);
  }
  void Create(std::string relative, std::uint64_t size) {
    if (m_folder < 0) return;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    m_name = relative;
    m_file = ::openat(m_folder, (m_name + ".part").c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    m_size = size;
    m_received = 0;
    m_taken.assign((size + kPeerPartBytes - 1) / kPeerPartBytes, 0);
    m_block.clear();
    if (size == 0) Finish();
  }
  // Writes what is held.
  void Write() {
    if (m_block.empty()) return;
    m_answers.Flush();
    ::pwrite(m_file, m_block.data(), m_block.size(), static_cast<off_t>(m_blockOffset));
    m_block.clear();
  }
  void Put(std::uint32_t number, std::span<const std::uint8_t> data) {
    if (m_file < 0 || number == 0 || number > m_taken.size() || m_taken[number - 1]) return;
    m_taken[number - 1] = 1;
    const std::uint64_t offset = (number - 1) * static_cast<std::uint64_t>(kPeerPartBytes);
    if (m_block.empty() || offset != m_blockOffset + m_block.size() ||
        m_block.size() + data.size() > kPartBlockBytes) {
      Write();
      m_blockOffset = offset;
    }
    m_block.insert(m_block.end(), data.begin(), data.end());
    m_received += data.size();
    if (m_received == m_size) Finish();
  }

 private:
  void Finish() {
    Write();
    ::close(m_file);
    m_file = -1;
    ::renameat(m_folder, (m_name + ".part").c_str(), m_folder, m_name.c_str());
  }
  PeerLink& m_answers;
  int m_folder = -1;
  int m_file = -1;
  std::string m_name;
  std::uint64_t m_size = 0;
  std::uint64_t m_received = 0;
  std::vector<std::uint8_t> m_taken;
  std::vector<std::uint8_t> m_block;
  std::uint64_t m_blockOffset = 0;
};

// Sends a control datagram, every 2 s until its answer comes.
void ControlExchange(PeerLink& link, const std::vector<std::uint8_t>& datagram,
                     std::uint16_t answer, std::uint32_t control) {
  PeerDatagram received;
  for (;;) {
    link.Send(datagram);
    const std::int64_t until = TransferNowMs() + 2000;
    for (std::int64_t now = TransferNowMs(); now < until; now = TransferNowMs()) {
      if (link.Receive(static_cast<int>(until - now), received) != PeerLink::Wait::kReceived)
        continue;
      const auto message = ReadPeerMessage(received.Span());
      if (message && message->command == answer && message->number == control) return;
    }
  }
}

void WindowedParts(PeerLink& link, BoundSource& source, std::uint64_t size, std::uint32_t file,
                   const Exchange& e) {
  const std::uint64_t parts = (size + kPeerPartBytes - 1) / kPeerPartBytes;
  std::array<std::uint8_t, kPeerDataHeader + kPeerPartBytes> part;
  std::vector<std::int64_t> sentAt(parts + 1, -1);  // -1: not sent or acknowledged
  std::uint64_t next = 1, base = 1, inFlight = 0, windowSize = 8;
  const auto send = [&](std::uint64_t number, std::int64_t now) {
    const std::size_t n =
        std::min<std::uint64_t>(kPeerPartBytes, size - (number - 1) * kPeerPartBytes);
    link.Defer({part.data(), BuildPeerDataPart(static_cast<std::uint32_t>(number),
                                               source.Part(number, n), part.data(), file)});
    sentAt[number] = now;
  };
  PeerDatagram datagram;
  while (base <= parts) {
    const std::int64_t now = TransferNowMs();
    for (std::uint64_t number = base, resent = 0; number < next && resent < 4; ++number) {
      if (sentAt[number] >= 0 && now - sentAt[number] >= e.resendMs) {
        send(number, now);
        ++resent;
      }
    }
    for (int fresh = 0; fresh < 4 && next <= parts && inFlight < windowSize; ++fresh, ++inFlight)
      send(next++, now);
    link.Flush();
    for (int waitMs = e.waitMs;
         link.Receive(waitMs, datagram) == PeerLink::Wait::kReceived; waitMs = 0) {
      const auto message = ReadPeerMessage(datagram.Span());
      if (!message || message->command != kPeerDataAck || message->number == 0 ||
          message->number >= next || sentAt[message->number] < 0)
        continue;
      sentAt[message->number] = -1;
      --inFlight;
      windowSize = std::min<std::uint64_t>(windowSize + 4, 40);
      while (base < next && sentAt[base] < 0)
        ++base;
    }
  }
}

void StopWaitParts(PeerLink& link, BoundSource& source, std::uint64_t size, std::uint32_t file) {
  std::array<std::uint8_t, kPeerDataHeader + kPeerPartBytes> part;
  PeerDatagram datagram;
  std::uint32_t number = 1;
  for (std::uint64_t sent = 0; sent < size; sent += kPeerPartBytes, ++number) {
    const std::size_t n = std::min<std::uint64_t>(kPeerPartBytes, size - sent);
    const std::size_t length = BuildPeerDataPart(number, source.Part(number, n), part.data(), file);
    for (bool acknowledged = false; !acknowledged;) {
      link.Send({part.data(), length});
      const std::int64_t until = TransferNowMs() + 200;
      for (std::int64_t now = TransferNowMs(); !acknowledged && now < until; now = TransferNowMs()) {
        if (link.Receive(static_cast<int>(until - now), datagram) != PeerLink::Wait::kReceived)
          continue;
        const auto message = ReadPeerMessage(datagram.Span());
        acknowledged = message && message->command == kPeerDataAck && message->number == number;
      }
    }
  }
}

// A relative path as it travels: backslashes, UTF-8.
std::string WireName(const QString& relative) {
  return QString(relative).replace(u'/', u'\\').toStdString();
}

double ProtocolBound(LinkPair& links, const Exchange& e) {
  std::vector<std::string> folders, names;
  for (const QString& folder : e.folders)
    folders.push_back(WireName(folder));
  for (const QString& name : e.names)
    names.push_back(WireName(name));
  const auto start = Clock::now();
  std::thread answering([&] {
    BoundSink sink(e.into, links.b);
    if (!e.folder) sink.Create(names.front(), e.files.front());
    PeerDatagram datagram;
    for (;;) {
      if (links.b.Receive(0, datagram) != PeerLink::Wait::kReceived) {
        sink.Write();
        if (links.b.Receive(2000, datagram) != PeerLink::Wait::kReceived) break;
      }
      const auto message = ReadPeerMessage(datagram.Span());
      if (!message) continue;
      if (message->command == kPeerEnd) break;
      if (message->command == kPeerData) {
        if (e.windowed)
          links.b.Defer(BuildPeerAck(kPeerDataAck, message->number, 1, message->file));
        else
          links.b.Send(BuildPeerAck(kPeerDataAck, message->number, 1, message->file));
        sink.Put(message->number, message->data);
      } else if (message->command == kPeerFolderEntry) {
        sink.MakeFolder(message->path);
        links.b.Send(BuildPeerAck(kPeerFolderEntryAck, message->number));
      } else if (message->command == kPeerFolderFile) {
        sink.Create(message->path, message->size);
        links.b.Send(BuildPeerAck(kPeerFolderFileAck, message->number));
      }
    }
  });
  std::uint32_t control = 0;
  for (const std::string& folder : folders) {
    ControlExchange(links.a, *BuildPeerFolderEntry(control, folder), kPeerFolderEntryAck, control);
    ++control;
  }
  for (std::size_t i = 0; i < e.files.size(); ++i) {
    BoundSource source(e.into.isEmpty() ? QString() : e.sources[i]);
    std::uint32_t file = 0;
    if (e.folder) {
      ControlExchange(links.a, *BuildPeerFolderFile(control, names[i], e.files[i]),
                      kPeerFolderFileAck, control);
      file = ++control;
    }
    if (e.windowed)
      WindowedParts(links.a, source, e.files[i], file, e);
    else
      StopWaitParts(links.a, source, e.files[i], file);
    if (e.folder) links.a.Send(BuildPeerNotice(kPeerFileDone));
  }
  const double seconds = Seconds(start);
  for (int i = 0; i < 3; ++i)
    links.a.Send(BuildPeerNotice(kPeerEnd));
  answering.join();
  return seconds;
}

// Takes whatever an earlier exchange left waiting on both links.
void Drain(LinkPair& links) {
  PeerDatagram datagram;
  for (PeerLink* link : {&links.a, &links.b}) {
    while (link->Receive(0, datagram) == PeerLink::Wait::kReceived) {
    }
  }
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

// The resident memory now, in KiB, from which the peak counts again (PeakRssKb).
long StartPeakRss() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return RssKb();
}

// VmHWM of /proc/self/status in KiB: the peak since StartPeakRss.
long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The file between the two links through one data phase: seconds, or -1 when the received file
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
  const long rssBefore = StartPeakRss();
  const auto start = Clock::now();
  std::thread sending([&] { RunFileDataPhase(send, links.a, windowed, sent); });
  std::thread receiving([&] { RunFileDataPhase(receive, links.b, windowed, received); });
  sending.join();
  const double seconds = Seconds(start);
  receiving.join();
  if (rssGrowthKb) *rssGrowthKb = std::max(PeakRssKb() - rssBefore, 0L);
  if (!received.failure.isEmpty() || Sha256(to) != Sha256(from)) return -1;
  return seconds;
}

// The folder between the two links through one data phase: seconds, or -1 when the received
// tree differs.
double FolderTransfer(LinkPair& links, const QString& from, const QString& to,
                      std::uint64_t total, bool windowed) {
  FolderTransferTask send, receive;
  send.folderPath = from;
  send.totalSize = total;
  receive.direction = 0;
  receive.folderPath = to;
  receive.totalSize = total;
  Quiet sent, received;
  const auto start = Clock::now();
  std::thread sending([&] { RunFolderDataPhase(send, links.a, windowed, sent); });
  RunFolderDataPhase(receive, links.b, windowed, received);
  sending.join();
  const double seconds = Seconds(start);
  if (!received.failure.isEmpty() || Tree(to) != Tree(from)) return -1;
  return seconds;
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

// The share against the exchange alone (no file read or written), for context.
void PrintExchangeOnly(double megabytes, double seconds, double exchangeSeconds) {
  std::printf("  the exchange alone, without the file work: %.1f MB/s, share %.2f\n",
              megabytes / exchangeSeconds, exchangeSeconds / seconds);
}

// One path's figure beside its bound: the share, and whether it reaches the aim.
double PrintShare(const std::string& what, double megabytes, double seconds,
                  double boundSeconds) {
  const double share = seconds > 0 ? boundSeconds / seconds : 0;
  std::printf("%-34s %8.1f MB/s, bound %8.1f MB/s, share %.2f (aim 0.80: %s)\n", what.c_str(),
              megabytes / seconds, megabytes / boundSeconds, share,
              share >= 0.8 ? "met" : "MISSED");
  return share;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::uint64_t megabytes = argc > 1 ? std::stoull(argv[1]) : 1024;
  const int folderFiles = argc > 2 ? std::stoi(argv[2]) : 10000;
  const std::string only = argc > 3 && std::string(argv[3]) != "all" ? argv[3] : "";
  const int rounds = argc > 4 ? std::max(std::stoi(argv[4]), 1) : 1;
  const auto runs = [&only](const char* section) { return only.empty() || only == section; };
  const std::uint64_t size = megabytes << 20;
  const std::uint64_t eighth = std::max<std::uint64_t>(size / 8, 1 << 20);
  QTemporaryDir dir;
  std::mt19937_64 random(1);
  const QString source = dir.path() + "/source.bin";
  if (!WriteRandom(source, size, random)) return 1;
  const QString tree = dir.path() + "/tree";
  std::uniform_int_distribution<std::uint64_t> fileSize(0, 64 << 10);
  QStringList names;
  std::vector<std::uint64_t> sizes;
  std::uint64_t total = 0;
  for (int i = 0; i < folderFiles; ++i) {
    names << QStringLiteral("d%1/f%2.bin").arg(i % 100).arg(i);
    sizes.push_back(fileSize(random));
    if (!WriteRandom(tree + "/" + names.back(), sizes.back(), random)) return 1;
    total += sizes.back();
  }
  FolderFileList listing;  // the order the folder's sender takes the files in
  listing.Scan(tree);
  std::vector<QString> relativeFolders, relativeFiles;
  for (const QString& folder : listing.folders)
    relativeFolders.push_back(QDir(tree).relativeFilePath(folder));
  for (const QString& file : listing.files)
    relativeFiles.push_back(QDir(tree).relativeFilePath(file));
  const int subFolders = static_cast<int>(listing.folders.size());
  const double fileMb = static_cast<double>(size) / 1e6;
  const double treeMb = static_cast<double>(total) / 1e6;
  bool same = true;
  const auto check = [&same](double value, const char* what) {
    if (value < 0) {
      std::fprintf(stderr, "%s: the received copy differs\n", what);
      same = false;
    }
    return value;
  };

  std::printf("file %llu MiB; plain TCP copy %.1f MB/s\n",
              static_cast<unsigned long long>(megabytes),
              TcpCopy(dir.path(), {"source.bin"}, dir.path() + "/tcp"));
  std::printf("folder of %d files in %d sub-folders, %.1f MB; plain TCP copy %.1f MB/s\n",
              folderFiles, subFolders, treeMb, TcpCopy(tree, names, dir.path() + "/tree-tcp"));
  QDir(dir.path() + "/tree-tcp").removeRecursively();
  QFile::remove(dir.path() + "/tcp/source.bin");

  // The paths, each program run followed by its bound on the same sockets.
  setenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR, 0);
  SetLocalAddressProvider([] { return std::vector<std::uint32_t>{INADDR_LOOPBACK}; });
  StandinProcess service((dir.path() + "/service.db").toStdString(), {"--peer-relay-flag", "2"});
  if (!service.Started()) {
    std::fprintf(stderr, "the stand-in did not start\n");
    return 1;
  }
  const TransferLimits limits = GetTransferLimits();
  std::uint32_t transferId = 0;
  for (const bool relayed : {false, true}) {
    if (!runs(relayed ? "relayed" : "direct")) continue;
    auto links = relayed ? RelayedLinks(service, ++transferId) : DirectLinks();
    if (!links) {
      std::fprintf(stderr, "the relay did not open\n");
      return 1;
    }
    const bool windowed = !relayed;
    const std::string path = relayed ? "relayed (stop-and-wait)" : "direct (windowed)";
    std::vector<double> fileShares, folderShares;
    for (int round = 1; round <= rounds; ++round) {
      long rssGrowth = 0;
      const QString received = dir.path() + "/received.bin";
      const double seconds =
          check(Transfer(*links, source, received, size, windowed, &rssGrowth), path.c_str());
      QFile::remove(received);
      Drain(*links);
      const QString bound = dir.path() + "/bound";
      const auto fileBound = [&](bool files) {
        return ProtocolBound(*links, {{size}, {source}, {}, {"received.bin"},
                                      files ? bound : QString(), false, windowed,
                                      limits.partResendMs, 10});
      };
      const double boundSeconds = fileBound(true);
      check(Sha256(bound + "/received.bin") == Sha256(source) ? 0 : -1, "the file's bound");
      QDir(bound).removeRecursively();
      Drain(*links);
      fileShares.push_back(PrintShare(path + ", file", fileMb, seconds, boundSeconds));
      PrintExchangeOnly(fileMb, seconds, fileBound(false));
      std::printf("  RSS growth during the file %ld KiB (aim < 64 MiB: %s)\n", rssGrowth,
                  rssGrowth < 64 * 1024 ? "met" : "MISSED");
      Drain(*links);
      const QString into = dir.path() + "/tree-in";
      const double folderSeconds =
          check(FolderTransfer(*links, tree, into, total, windowed), path.c_str());
      QDir(into).removeRecursively();
      Drain(*links);
      const auto folderBound = [&](bool files) {
        return ProtocolBound(*links, {listing.sizes, listing.files, relativeFolders,
                                      relativeFiles, files ? bound : QString(), true, windowed,
                                      limits.folderPartResendMs, 100});
      };
      const double folderBoundSeconds = folderBound(true);
      check(Tree(bound) == Tree(tree) ? 0 : -1, "the folder's bound");
      QDir(bound).removeRecursively();
      Drain(*links);
      folderShares.push_back(
          PrintShare(path + ", folder", treeMb, folderSeconds, folderBoundSeconds));
      PrintExchangeOnly(treeMb, folderSeconds, folderBound(false));
      Drain(*links);
    }
    if (rounds > 1) {
      for (const auto& [what, shares] :
           {std::pair{", file", &fileShares}, std::pair{", folder", &folderShares}}) {
        const double median = BenchMeasures::Median(*shares);
        std::printf("%-34s median share of %d rounds %.2f (aim 0.80: %s)\n",
                    (path + what).c_str(), rounds, median, median >= 0.8 ? "met" : "MISSED");
      }
    }
  }

  // Stop-and-wait on a direct path (a relay flag other than 1): on an eighth of the file.
  if (!runs("other")) return same ? 0 : 1;
  const QString part = dir.path() + "/part.bin";
  QFile::copy(source, part);
  QFile::resize(part, static_cast<qint64>(eighth));
  {
    auto links = DirectLinks();
    const double seconds = check(
        Transfer(*links, part, dir.path() + "/stopwait.bin", eighth, false, nullptr),
        "direct stop-and-wait");
    Drain(*links);
    const double bound = ProtocolBound(*links, {{eighth}, {part}, {}, {"stopwait.bin"},
                                                dir.path() + "/bound", false, false, 200, 10});
    QDir(dir.path() + "/bound").removeRecursively();
    const double mb = static_cast<double>(eighth) / 1e6;
    std::printf("%-34s %8.1f MB/s, bound %8.1f MB/s, share %.2f (%llu MiB, no aim)\n",
                "direct (stop-and-wait), file", mb / seconds, mb / bound, bound / seconds,
                static_cast<unsigned long long>(eighth >> 20));
  }

  // At 2 % loss, with duplicates and reordering: a lost part waits for its resend time, so a
  // sixteenth of the file, at most 16 MiB.
  const std::uint64_t lossySize = std::min<std::uint64_t>(eighth / 2, 16 << 20);
  QFile::resize(part, static_cast<qint64>(lossySize));
  std::unique_ptr<FaultyPath> lossy;
  auto lossyLinks = DirectLinks(&lossy, kTwoPercentLoss);
  const double lossRate =
      static_cast<double>(lossySize) / 1e6 /
      check(Transfer(*lossyLinks, part, dir.path() + "/lossy.bin", lossySize, true, nullptr),
            "lossy");
  std::printf("direct (windowed, %.1f MiB) at 2 %% loss: %.2f MB/s (printed, no aim)\n",
              static_cast<double>(lossySize) / (1 << 20), lossRate);
  return same ? 0 : 1;
}
