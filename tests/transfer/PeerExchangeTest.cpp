// Two peers in this process exchange a file over loopback through the windowed and the
// stop-and-wait data phases: the bytes arrive unchanged, under a name confined to the receive
// folder; a receiver checks every part's number and length, takes datagrams only from its peer
// (once the path is found, not even from the other sources the server announced), a cancel
// ends both sides without a message, and a receiver killed half way leaves its bytes only under
// the part name.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

#include "DataPhase.h"
#include "FileTransfer.h"
#include "FileTransferTask.h"
#include "LocalAddresses.h"
#include "PeerDatagrams.h"
#include "PeerDiscovery.h"
#include "PeerLink.h"
#include "TestSupport.h"
#include "TransferLimits.h"

namespace {

// Records what a data phase reports. The phase may run on another thread, so the mutex guards the
// counters while it runs; the tests read the plain fields without the lock only after that phase
// has returned or its thread was joined.
class RecordingReport final : public PhaseReport {
 public:
  void Running(std::uint64_t) override {
    const std::lock_guard lock(m_mutex);
    ++running;
    m_changed.notify_all();
  }
  // The predicate also covers a Running call that came before the wait began. There is no time
  // limit, so use it only where the phase is sure to report progress.
  void WaitRunning() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return running > 0; });
  }
  void Done(std::uint64_t size, const QString& path) override {
    const std::lock_guard lock(m_mutex);
    doneSize = size;
    donePath = path;
    ++done;
  }
  void Failed(const QString& text) override {
    const std::lock_guard lock(m_mutex);
    failures << text;
  }
  // Takes no lock, which is why this counter is atomic while the others are plain.
  void Refuse() override { ++refused; }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  int running = 0;
  int done = 0;
  std::uint64_t doneSize = 0;
  QString donePath;
  QStringList failures;
  std::atomic<int> refused{0};
};

// A file that cannot be opened gives an empty array, which differs from the 32-byte digest of an
// empty file.
QByteArray Sha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}

// The seed fixes the content. The file is closed on return, so a sender can read it at once, and
// the path comes back so that the call can be used as a value.
QString WriteRandomFile(const QString& path, std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(static_cast<qsizetype>(size), 0);
  for (char& c : bytes)
    c = static_cast<char>(random());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// Address and port are in host byte order. Port 0 asks the system to choose a free port when the
// socket is bound.
sockaddr_in Loopback(std::uint16_t port) {
  return Ipv4Address(INADDR_LOOPBACK, port);
}

// Each test gets a new fixture and so its own temporary folder, with sending and receiving kept in
// separate subfolders. The limits and the address provider are set through free functions and
// outlive a fixture, so TearDown has to put them back.
class PeerExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    TransferLimits limits;
    limits.lingerMs = 2000;  // a receiver whose 40 was lost waits no longer than this
    limits.silenceMs = 5000;
    SetTransferLimits(limits);
    ASSERT_TRUE(QDir().mkpath(Sending()));
    ASSERT_TRUE(QDir().mkpath(Receiving()));
  }
  // Runs after a failed test as well, so shortened limits or a loopback address provider do not
  // carry over into the next test.
  void TearDown() override {
    SetTransferLimits(TransferLimits{});
    SetLocalAddressProvider(nullptr);
  }

  QString Sending() const { return m_dir.path() + "/send"; }
  QString Receiving() const { return m_dir.path() + "/receive"; }

  // Both links are opened before either is addressed, because a port can be asked for only after
  // opening. Each side then allows just the other as a source.
  static void Connect(PeerLink& a, PeerLink& b) {
    ASSERT_TRUE(a.Open(false));
    ASSERT_TRUE(b.Open(false));
    a.SetPeer(Loopback(b.LocalPort()));
    a.Allow(a.Peer());
    b.SetPeer(Loopback(a.LocalPort()));
    b.Allow(b.Peer());
  }

  // Runs both sides to their end; the receiving task's path is in the receive folder.
  void Exchange(FileTransferTask& send, FileTransferTask& receive, bool windowed,
                RecordingReport& sent, RecordingReport& received) {
    // Each link is tied to the cancel of its own task, so cancelling one task leaves the other
    // side running until it is cancelled too.
    PeerLink sender(send.cancel, __FILE__);
    PeerLink receiver(receive.cancel, __FILE__);
    Connect(sender, receiver);
    // Each phase blocks until its side has ended, so the sender needs its own thread while the
    // receiver uses the caller's.
    std::thread sending([&] { RunFileDataPhase(send, sender, windowed, sent); });
    RunFileDataPhase(receive, receiver, windowed, received);
    // A receiver that refused sends no more acknowledgements; without this cancel the join below
    // would have to wait for the sender to give up by itself.
    if (received.refused != 0) send.cancel.Cancel();  // as the refusal (27) does
    sending.join();
  }

  // The two tasks differ in direction, 1 for sending and 0 for receiving, and in the meaning of
  // path: the file to read for the sender, the wanted target for the receiver. The offered name
  // goes to the receiver alone.
  static void Fill(FileTransferTask& send, FileTransferTask& receive, const QString& path,
                   std::uint64_t size, const QString& target, const QString& offered) {
    send.direction = 1;
    send.path = path;
    send.size = size;
    receive.direction = 0;
    receive.size = size;
    receive.path = target;
    receive.offeredName = offered;
  }

  QTemporaryDir m_dir;
};

TEST_F(PeerExchange, FilesArriveByteIdenticalOnBothPaths) {
  for (const bool windowed : {true, false}) {
    // The sizes sit at the edges of a 1400-byte block: no data, one byte, one full block, three
    // full blocks, and three plus a single byte. The largest, 1048593 bytes, makes 748 full blocks
    // and a last one of 1393.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{1400}, std::size_t{1400 * 3},
          std::size_t{1400 * 3 + 1}, std::size_t{1 << 20} + 17}) {
      SCOPED_TRACE(testing::Message() << "windowed " << windowed << " size " << size);
      // Phase and size are both in the name, for example f1-1400.bin, so no run meets a file left
      // by an earlier one and the target name stays free.
      const QString name = QStringLiteral("f%1-%2.bin").arg(windowed).arg(size);
      const QString source =
          WriteRandomFile(Sending() + "/" + name, size, static_cast<unsigned>(size));
      FileTransferTask send, receive;
      Fill(send, receive, source, size, Receiving() + "/" + name, name);
      RecordingReport sent, received;
      Exchange(send, receive, windowed, sent, received);
      EXPECT_TRUE(sent.failures.isEmpty()) << sent.failures.join(",").toStdString();
      EXPECT_TRUE(received.failures.isEmpty()) << received.failures.join(",").toStdString();
      EXPECT_EQ(sent.done, 1);
      // Fatal, because the checks below use donePath, which is empty if the receiver did not
      // finish.
      ASSERT_EQ(received.done, 1);
      EXPECT_EQ(received.donePath, Receiving() + "/" + name);
      EXPECT_EQ(Sha256(received.donePath), Sha256(source));
      EXPECT_FALSE(QFile::exists(received.donePath + ".part"));
    }
  }
}

TEST_F(PeerExchange, AnExistingFileGetsAFreeNameUnlessTheUserChoseIt) {
  for (const bool windowed : {true, false}) {
    const QString target = Receiving() + "/same.txt";
    // The round before left both names behind. They must go, or the free name would no longer be
    // same(1).txt.
    QFile::remove(target);
    QFile::remove(Receiving() + "/same(1).txt");
    WriteRandomFile(target, 10, 1);
    const QByteArray before = Sha256(target);
    const QString source = WriteRandomFile(Sending() + "/same.txt", 3000, 2);
    // The order matters: with 0 the existing file must stay as it was, with 1 it is replaced. The
    // other way round, the comparison with the old digest would fail.
    for (const std::uint8_t chosen : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "windowed " << windowed << " chosen " << int(chosen));
      FileTransferTask send, receive;
      Fill(send, receive, source, 3000, target, "same.txt");
      receive.nameChosen = chosen;
      RecordingReport sent, received;
      Exchange(send, receive, windowed, sent, received);
      ASSERT_EQ(received.done, 1);
      EXPECT_EQ(received.donePath, chosen ? target : Receiving() + "/same(1).txt");
      EXPECT_EQ(Sha256(received.donePath), Sha256(source));
      // The new file went beside the old one, so the old content must be untouched.
      if (!chosen) {
        EXPECT_EQ(Sha256(target), before);
      }
    }
  }
}

TEST_F(PeerExchange, HostileOfferedNamesStayInsideTheReceiveFolder) {
  // The file lies where "../x" leads from the receive folder, so a name that is followed upwards
  // would overwrite it and the last checks would show that.
  QFile canary(m_dir.path() + "/x");
  ASSERT_TRUE(canary.open(QIODevice::WriteOnly));
  canary.write("canary");
  canary.close();
  const QString source = WriteRandomFile(Sending() + "/payload", 2000, 3);
  // Puts a NUL character inside the name, the place where a C string would end.
  const QString withNul = QStringLiteral("n") + QChar(0) + QStringLiteral("ul");
  for (const QString& offered :
       {QStringLiteral("../x"), QStringLiteral("..\\x"), QStringLiteral("/etc/passwd"),
        QStringLiteral("C:\\x"), QStringLiteral("a/../../b"), QStringLiteral("CON"), withNul,
        QStringLiteral("new\nline"), QString(300, u'L')}) {
    SCOPED_TRACE(offered.toStdString());
    FileTransferTask send, receive;
    Fill(send, receive, source, 2000, Receiving() + "/default", offered);
    RecordingReport sent, received;
    Exchange(send, receive, true, sent, received);
    // Either outcome is accepted: the file arrives under some name directly in the receive folder,
    // or the receiver refuses once with a single message and creates nothing.
    if (received.done == 1) {
      // absolutePath is the folder that holds the file, so a file in a subfolder would fail here
      // as well.
      EXPECT_EQ(QFileInfo(received.donePath).absolutePath(),
                QFileInfo(Receiving()).absoluteFilePath());
      EXPECT_EQ(Sha256(received.donePath), Sha256(source));
      // Empties the folder again, so one name cannot affect the next and the final listing must
      // come out empty.
      QFile::remove(received.donePath);
    } else {
      EXPECT_EQ(received.failures, QStringList{"创建文件失败"});
      EXPECT_EQ(received.refused, 1);
    }
  }
  ASSERT_TRUE(canary.open(QIODevice::ReadOnly));
  EXPECT_EQ(canary.readAll(), "canary");
  // An exact listing also catches a stray file under a name nobody expected, not just a changed
  // canary.
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            (QStringList{"receive", "send", "x"}));
  // Part files count too, so a refused name must not leave one behind.
  EXPECT_TRUE(QDir(Receiving()).entryList(QDir::Files).isEmpty());
}

// A raw socket plays the sender against a windowed receiver.
class RawSender {
 public:
  // Binds to port 0 on loopback and reads back the port the system chose, since the receiver must
  // know its peer's port before the first datagram.
  RawSender() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any = Loopback(0);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
    socklen_t length = sizeof any;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&any), &length);
    m_port = ntohs(any.sin_port);
    // A test whose other side never sends fails instead of waiting for ever.
    const timeval limit{10, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawSender() { ::close(m_fd); }
  std::uint16_t Port() const { return m_port; }
  void Send(std::span<const std::uint8_t> bytes, std::uint16_t to) {
    const sockaddr_in address = Loopback(to);
    ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
             sizeof address);
  }
  // The number and the length go out as given, so tests can send parts that do not fit the file.
  // The data and its header must fit in the 1416-byte buffer; the callers here pass at most 1400
  // bytes of data.
  void SendPart(std::uint32_t number, const QByteArray& data, std::uint16_t to) {
    std::array<std::uint8_t, 1416> part;
    const std::size_t n = BuildPeerDataPart(
        number,
        {reinterpret_cast<const std::uint8_t*>(data.data()), static_cast<std::size_t>(data.size())},
        part.data());
    Send({part.data(), n}, to);
  }
  // The next datagram (waiting at most 10 s), or nothing on a closed socket.
  std::optional<PeerMessage> Next(std::vector<std::uint8_t>& buffer) {
    // The raw bytes stay with the caller, who can parse them in another way, as the registration
    // is parsed in the forged-parts test. The buffer stays at 2048 bytes even when less arrives.
    buffer.resize(2048);
    const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
    // A timeout, a shut-down socket and an empty datagram all end here, so callers cannot tell
    // them apart.
    if (n <= 0) return std::nullopt;
    return ReadPeerMessage({buffer.data(), static_cast<std::size_t>(n)});
  }
  // Ends a blocked Next (and every later one).
  void Wake() { ::shutdown(m_fd, SHUT_RD); }
  // Whether a datagram waits (without blocking).
  bool HasWaiting() {
    // One byte is enough, because peeking leaves the whole datagram in the queue for a later Next.
    // An empty datagram gives 0 and still counts as waiting; -1 means that nothing is there.
    std::uint8_t byte;
    return ::recv(m_fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) >= 0;
  }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

TEST_F(PeerExchange, DuplicateAndWrongLengthPartsAreAcknowledgedButNotWritten) {
  // 2805 bytes make three parts of 1400, 1400 and 5, and each part has its own letter, so a
  // misplaced or foreign byte shows in the final comparison.
  const QByteArray content = QByteArray(1400, 'a') + QByteArray(1400, 'b') + QByteArray(5, 'c');
  FileTransferTask receive;
  receive.direction = 0;
  receive.size = static_cast<std::uint64_t>(content.size());
  receive.path = Receiving() + "/parts.bin";
  RawSender raw;
  PeerLink link(receive.cancel, __FILE__);
  ASSERT_TRUE(link.Open(false));
  link.SetPeer(Loopback(raw.Port()));
  link.Allow(link.Peer());
  RecordingReport report;
  // The receiver blocks until the transfer ends, so it runs on its own thread while the test plays
  // the sender step by step.
  std::thread receiving([&] { RunFileDataPhase(receive, link, true, report); });
  struct Step {
    std::uint32_t number;
    QByteArray data;
  };
  // Part 2 comes before part 1, so the receiver must also place parts out of order. The parts that
  // must be dropped carry X, a letter the content does not hold.
  const std::vector<Step> steps{
      {2, QByteArray(1400, 'b')}, {2, QByteArray(1400, 'X')},  // a duplicate is not written
      {1, QByteArray(100, 'X')},                               // short before the last block
      {3, QByteArray(6, 'X')},                                 // the last block is exactly 5
      {4, QByteArray(1, 'X')},                                 // past the last block
      {1, QByteArray(1400, 'a')}, {3, QByteArray(5, 'c')}};
  std::vector<std::uint8_t> buffer;
  for (const Step& step : steps) {
    raw.SendPart(step.number, step.data, link.LocalPort());
    // The answer is read before the next step goes out, which ties each acknowledgement to the
    // part that caused it, wrong parts included.
    const auto ack = raw.Next(buffer);
    ASSERT_TRUE(ack.has_value());
    EXPECT_EQ(ack->command, kPeerDataAck);
    EXPECT_EQ(ack->number, step.number);
  }
  // Sent only after all three real parts were acknowledged, so the receiver has nothing left to
  // wait for.
  raw.Send(BuildPeerNotice(kPeerEnd), link.LocalPort());
  receiving.join();
  ASSERT_EQ(report.done, 1);
  QFile file(report.donePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), content);
}

TEST_F(PeerExchange, PartsThatDoNotFitDoNotKeepTheReceiverWaiting) {
  TransferLimits limits = GetTransferLimits();
  // Set before the receiver starts, so that its silence limit runs out after 300 ms instead of the
  // fixture's 5000.
  limits.silenceMs = 300;
  SetTransferLimits(limits);
  FileTransferTask receive;
  receive.direction = 0;
  receive.size = 5000;
  receive.path = Receiving() + "/silent.bin";
  RawSender raw;
  PeerLink link(receive.cancel, __FILE__);
  ASSERT_TRUE(link.Open(false));
  link.SetPeer(Loopback(raw.Port()));
  link.Allow(link.Peer());
  RecordingReport report;
  std::thread receiving([&] { RunFileDataPhase(receive, link, true, report); });
  // Wrong-length parts keep coming and are acknowledged until the receiver gives up.
  int acknowledged = 0;
  // Sends the same part again as soon as it is answered. The counter is not zero after the
  // increment, so the loop ends only when Next returns nothing.
  std::thread pump([&] {
    std::vector<std::uint8_t> buffer;
    do {
      raw.SendPart(1, QByteArray(10, 'x'), link.LocalPort());
    } while (raw.Next(buffer) && ++acknowledged);
  });
  // The receiver has to give up by itself first. Wake then frees the pump from a Next that could
  // block for up to 10 s, and after the second join the plain counter can be read without a lock.
  receiving.join();
  raw.Wake();
  pump.join();
  // Shows that datagrams were flowing and being answered when the limit struck, so parts that do
  // not fit do not count as progress.
  EXPECT_GT(acknowledged, 10);
  EXPECT_EQ(report.failures, QStringList{"接收超时"});
  EXPECT_FALSE(QFile::exists(receive.path));
}

TEST_F(PeerExchange, DatagramsFromUnannouncedSourcesAreIgnored) {
  const QByteArray content(3000, 'p');
  FileTransferTask receive;
  receive.direction = 0;
  receive.size = static_cast<std::uint64_t>(content.size());
  receive.path = Receiving() + "/announced.bin";
  RawSender peer, stranger;
  PeerLink link(receive.cancel, __FILE__);
  ASSERT_TRUE(link.Open(false));
  link.SetPeer(Loopback(peer.Port()));
  link.Allow(link.Peer());
  RecordingReport report;
  std::thread receiving([&] { RunFileDataPhase(receive, link, true, report); });
  // The stranger sends before the peer does. If its part 1 were taken, the X bytes would be in the
  // file and the peer's own part 1 would be a mere duplicate.
  stranger.Send(BuildPeerNotice(kPeerProbe), link.LocalPort());
  stranger.SendPart(1, QByteArray(1400, 'X'), link.LocalPort());
  std::vector<std::uint8_t> buffer;
  for (std::uint32_t n = 1; n <= 3; ++n) {
    // mid stops at the end of the content, so the third part is 200 bytes long.
    peer.SendPart(n, content.mid((n - 1) * 1400, 1400), link.LocalPort());
    ASSERT_TRUE(peer.Next(buffer).has_value());
  }
  peer.Send(BuildPeerNotice(kPeerEnd), link.LocalPort());
  receiving.join();
  // Asked after the join, when the receiver can send no more, so an answer to the stranger would
  // already be waiting.
  EXPECT_FALSE(stranger.HasWaiting());
  QFile file(report.donePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), content);
}

// The receiver finds its peer as a client does, through a registration server that also
// announces a public address where another socket waits; that socket and the server's own then
// forge every data part before the peer sends it. Once the path is found only the peer's
// datagrams are read: the file holds the peer's bytes and nothing answers the forgers.
TEST_F(PeerExchange, PartsForgedFromOtherAnnouncedSourcesDoNotReachTheFile) {
  // Makes loopback the only local address reported during this test; TearDown removes the provider
  // again.
  SetLocalAddressProvider([] { return std::vector<std::uint32_t>{INADDR_LOOPBACK}; });
  std::mt19937 random(13);
  // 7321 bytes make six parts, the last of 321 bytes.
  QByteArray content(5 * 1400 + 321, 0);
  for (char& c : content)
    c = static_cast<char>(random());
  FileTransferTask receive;
  receive.direction = 0;
  receive.size = static_cast<std::uint64_t>(content.size());
  receive.path = Receiving() + "/forged.bin";
  receive.offeredName = "forged.bin";
  RawSender server, peer, forger;
  DiscoveryRequest request;
  request.ownId = 1002;
  request.peerId = 1001;
  request.transferId = 5;
  request.size = receive.size;
  request.servers.login = {INADDR_LOOPBACK, server.Port()};
  PeerLink link(receive.cancel, __FILE__);
  RecordingReport report;
  // Discovery and data phase use the same link one after the other, as the second relies on the
  // peer found by the first. When no path is found, the data phase does not start.
  std::thread receiving([&] {
    const auto fail = [&](const QString& text) { report.Failed(text); };
    if (const auto path = DiscoverPeer(link, request, fail))
      RunFileDataPhase(receive, link, path->Windowed(), report);
  });
  std::vector<std::uint8_t> buffer;
  // The registration arrives (the link is open), and the server answers it.
  server.Next(buffer);
  // Kept and checked only at the end. A fatal check here would leave the test while the receiving
  // thread is still joinable, and destroying such a thread ends the whole process.
  const auto registration = ReadPeerRegistration({buffer.data(), kPeerRegisterBytes});
  PeerAddresses addresses;
  addresses.relayFlag = 1;
  // The LAN address leads to the real peer and the public address to the forger, so both sockets
  // are sources the server has announced.
  addresses.lan[0] = INADDR_LOOPBACK;
  addresses.lanPort = peer.Port();
  addresses.publicAddress = INADDR_LOOPBACK;
  addresses.publicPort = forger.Port();
  server.Send(BuildPeerAddresses(addresses), link.LocalPort());
  // The receiver probes the peer's LAN address; the peer answers and the path opens.
  const auto next = [&](std::uint16_t command, std::uint32_t number) {
    std::optional<PeerMessage> message;
    do {
      message = peer.Next(buffer);
    } while (message && !(message->command == command && message->number == number));
    return message.has_value();
  };
  // Cancels and joins before failing, because FAIL returns from the test and the thread must have
  // ended by then.
  if (!next(kPeerProbe, 0)) {
    receive.cancel.Cancel();
    receiving.join();
    FAIL() << "no probe reached the peer";
  }
  peer.Send(BuildPeerAck(kPeerProbeAnswer, 0), link.LocalPort());
  // With 0 it gives the real bytes. With a letter it gives a forgery of the same length, so a
  // length check cannot tell them apart and only the source can.
  const auto part = [&](std::uint32_t n, char forgedWith) {
    const QByteArray real = content.mid((n - 1) * 1400, 1400);
    return forgedWith == 0 ? real : QByteArray(real.size(), forgedWith);
  };
  // Both forgers send all six parts before the peer sends one. If the first copy of a part won
  // whatever its source, the file would hold X or Y.
  for (std::uint32_t n = 1; n <= 6; ++n) {
    forger.SendPart(n, part(n, 'X'), link.LocalPort());
    server.SendPart(n, part(n, 'Y'), link.LocalPort());
  }
  // The peer's probe, answered, comes after the forged parts were read.
  peer.Send(BuildPeerNotice(kPeerProbe), link.LocalPort());
  // A missing answer ends the exchange early but does not leave the test, so the end notice, the
  // join and the checks below still run.
  bool answered = next(kPeerProbeAnswer, 0);
  for (std::uint32_t n = 1; n <= 6 && answered; ++n) {
    peer.SendPart(n, part(n, 0), link.LocalPort());
    answered = next(kPeerDataAck, n);
  }
  peer.Send(BuildPeerNotice(kPeerEnd), link.LocalPort());
  receiving.join();
  EXPECT_TRUE(registration && registration->ownId == 1002 && registration->peerId == 1001);
  EXPECT_TRUE(answered);
  EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(",").toStdString();
  ASSERT_EQ(report.done, 1);
  // A plain comparison, so a mismatch prints the short message instead of thousands of random
  // bytes.
  EXPECT_TRUE(ReadFileBytes(report.donePath) == content) << "forged parts reached the file";
  EXPECT_FALSE(forger.HasWaiting()) << "a forged part was answered";
}

TEST_F(PeerExchange, ACancelEndsBothSidesWithoutAMessage) {
  TransferLimits limits = GetTransferLimits();
  // Progress is reported after a shorter interval, so that the wait for Running can end while much
  // of the 16 MiB, about 12000 parts, is still to come.
  limits.progressMs = 10;
  SetTransferLimits(limits);
  const QString source = WriteRandomFile(Sending() + "/big.bin", 16 << 20, 9);
  for (const bool windowed : {true, false}) {
    FileTransferTask send, receive;
    Fill(send, receive, source, 16 << 20, Receiving() + "/big.bin", "big.bin");
    RecordingReport sent, received;
    PeerLink sender(send.cancel, __FILE__);
    PeerLink receiver(receive.cancel, __FILE__);
    Connect(sender, receiver);
    std::thread sending([&] { RunFileDataPhase(send, sender, windowed, sent); });
    std::thread receiving([&] { RunFileDataPhase(receive, receiver, windowed, received); });
    received.WaitRunning();  // the receiver has begun writing
    // Both tasks are cancelled here, since each link watches the cancel of its own task.
    receive.cancel.Cancel();
    send.cancel.Cancel();
    sending.join();
    receiving.join();
    // Neither side may report completion or failure; the ended flags below are the sign that both
    // phases still closed their task.
    EXPECT_EQ(sent.done + received.done, 0);
    EXPECT_TRUE(sent.failures.isEmpty());
    EXPECT_TRUE(received.failures.isEmpty());
    EXPECT_TRUE(send.ended);
    EXPECT_TRUE(receive.ended);
    EXPECT_FALSE(QFile::exists(Receiving() + "/big.bin"));
    // A cancelled receiver removes its part file, unlike the killed one in the next test, which
    // gets no chance to.
    EXPECT_FALSE(QFile::exists(Receiving() + "/big.bin.part"));
  }
}

// The receiver runs in a child process that is killed after half the parts: what it wrote
// stays under the part name only, and the same offer made again arrives whole under the final
// name, on both data phases.
TEST_F(PeerExchange, AReceiverKilledHalfWayLeavesNoFileUnderTheFinalName) {
  // 28003 bytes make 21 parts, so ten acknowledged parts leave the transfer well short of its end.
  constexpr std::size_t kSize = 20 * 1400 + 3;
  const QString source = WriteRandomFile(Sending() + "/half.bin", kSize, 11);
  QFile sourceFile(source);
  ASSERT_TRUE(sourceFile.open(QIODevice::ReadOnly));
  const QByteArray content = sourceFile.readAll();
  const QString target = Receiving() + "/half.bin";
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "stop-and-wait");
    {
      FileTransferTask receive;
      receive.direction = 0;
      receive.size = kSize;
      receive.path = target;
      receive.offeredName = "half.bin";
      RawSender raw;
      PeerLink link(receive.cancel, __FILE__);
      ASSERT_TRUE(link.Open(false));
      link.SetPeer(Loopback(raw.Port()));
      link.Allow(link.Peer());
      // The link is open before the fork, so the child inherits the bound socket, and parts sent
      // before it starts reading wait in the queue.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Only the child gets here. It leaves through _exit, which skips destructors; a normal
        // return would remove the temporary folder the parent still uses and run the remaining
        // tests a second time.
        RecordingReport report;
        RunFileDataPhase(receive, link, windowed, report);
        ::_exit(0);
      }
      std::vector<std::uint8_t> buffer;
      for (std::uint32_t n = 1; n <= 10; ++n) {
        raw.SendPart(n, content.mid((n - 1) * 1400, 1400), link.LocalPort());
        const auto ack = raw.Next(buffer);
        // Not fatal on purpose of the steps below: the child must still be killed and waited for
        // when an answer is missing.
        EXPECT_TRUE(ack && ack->command == kPeerDataAck && ack->number == n);
      }
      ::kill(child, SIGKILL);
      // Waiting makes sure the child is gone before the folder is looked at. A child that had
      // ended by itself would show an exit status, not a signal.
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_FALSE(QFile::exists(target));
    // Asks for 12600 bytes, one part less than the ten acknowledged, which leaves room for the
    // last one not having reached the file.
    EXPECT_GE(QFileInfo(target + ".part").size(), 9 * 1400);

    // The half-written part file is still there when the offer is repeated. It must neither push
    // the new file to another name nor remain afterwards.
    FileTransferTask send, receive;
    Fill(send, receive, source, kSize, target, "half.bin");
    RecordingReport sent, received;
    Exchange(send, receive, windowed, sent, received);
    ASSERT_EQ(received.done, 1);
    EXPECT_EQ(received.donePath, target);
    EXPECT_EQ(Sha256(target), Sha256(source));
    EXPECT_FALSE(QFile::exists(target + ".part"));
    // The second round expects no file under the final name after its kill, so this one has to go
    // first.
    ASSERT_TRUE(QFile::remove(target));
  }
}

}  // namespace

// A burst of a full window of parts that arrive before any answer is read, in each order: every
// part is answered once, and the file holds each part at its place.
TEST_F(PeerExchange, AWindowedReceiverAnswersEveryPartOfABurstOnce) {
  constexpr std::uint32_t kParts = 40;
  // 55993 bytes make 40 parts, the last of 1393 bytes.
  QByteArray content(kParts * 1400 - 7, 0);
  std::mt19937 random(5);
  for (char& c : content)
    c = static_cast<char>(random());
  std::vector<std::uint32_t> inOrder(kParts);
  std::iota(inOrder.begin(), inOrder.end(), 1u);
  std::vector<std::uint32_t> reversed(inOrder.rbegin(), inOrder.rend());
  std::vector<std::uint32_t> shuffled = inOrder;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::vector<std::uint32_t> blocksOutOfStep;  // runs of three, every run back to front
  for (std::uint32_t n = 1; n <= kParts; n += 3) {
    // The first run gives 3, 2, 1 and the last is 40 alone, because the min cuts it off. As n is
    // at least 1, the unsigned k ends the loop at 0 at the latest and does not wrap.
    for (std::uint32_t k = std::min(n + 2, kParts); k >= n; --k)
      blocksOutOfStep.push_back(k);
  }
  for (const auto& order : {inOrder, reversed, shuffled, blocksOutOfStep}) {
    FileTransferTask receive;
    receive.direction = 0;
    receive.size = static_cast<std::uint64_t>(content.size());
    receive.path = Receiving() + "/burst.bin";
    // Lets each order write to the same name: the file of the order before is replaced instead of
    // the new one getting a free name.
    receive.nameChosen = 1;
    RawSender raw;
    PeerLink link(receive.cancel, __FILE__);
    ASSERT_TRUE(link.Open(false));
    link.SetPeer(Loopback(raw.Port()));
    link.Allow(link.Peer());
    RecordingReport report;
    std::thread receiving([&] { RunFileDataPhase(receive, link, true, report); });
    // The whole burst goes out before the first answer is read, so the receiver cannot count on
    // its answers being taken in between.
    for (const std::uint32_t n : order)
      raw.SendPart(n, content.mid((n - 1) * 1400, 1400), link.LocalPort());
    std::map<std::uint32_t, int> answers;
    std::vector<std::uint8_t> buffer;
    // Takes exactly as many answers as parts were sent; an answer beyond these is caught by the
    // last check of the round.
    for (std::uint32_t i = 0; i < kParts; ++i) {
      const auto ack = raw.Next(buffer);
      ASSERT_TRUE(ack.has_value());
      ASSERT_EQ(ack->command, kPeerDataAck);
      ++answers[ack->number];
    }
    raw.Send(BuildPeerNotice(kPeerEnd), link.LocalPort());
    receiving.join();
    // Forty different numbers with 1 as the lowest and 40 as the highest leave no gap, so together
    // with the counts of one each part was answered exactly once.
    EXPECT_EQ(answers.size(), kParts);
    EXPECT_EQ(answers.begin()->first, 1u);
    EXPECT_EQ(answers.rbegin()->first, kParts);
    EXPECT_TRUE(std::all_of(answers.begin(), answers.end(),
                            [](const auto& answer) { return answer.second == 1; }));
    ASSERT_EQ(report.done, 1);
    QFile file(report.donePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    // The receiver has ended by now, so a late second answer to some part would be in the queue.
    EXPECT_FALSE(raw.HasWaiting());
  }
}
