// Two sides of a transfer (a file or a folder) in this process find each other through the
// stand-in service, as the threads of two clients do: the address registration (or, for a
// listed mail domain, the TCP rendezvous) answers both once both registered, the path opens
// on the LAN address, on the public address when the LAN addresses lead nowhere, or through
// the file relay (as the relay flag allows), the bytes arrive unchanged, also when every
// datagram crosses routers that lose, duplicate and reorder them, registrations lost on the
// way are sent again, and a refused relay request ends the transfer at once.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <random>
#include <thread>

#include "Communicate.h"
#include "DataPhase.h"
#include "DirectTransfer.h"
#include "FaultyPath.h"
#include "FileDigests.h"
#include "FileTransfer.h"
#include "FolderTransfer.h"
#include "LocalAddresses.h"
#include "Md5.h"
#include "PeerDiscovery.h"
#include "PeerLink.h"
#include "RecordingWindow.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "TransferCancel.h"
#include "TransferLimits.h"
#include "TransferMessages.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
// An address of the documentation range, which no network routes: a LAN address that nothing
// answers.
constexpr std::uint32_t kBlackHole = 0xC0000201;  // 192.0.2.1

class Outcome final : public PhaseReport, public FolderReport {
 public:
  void Running(std::uint64_t) override {}
  void Progress(std::int32_t percent, std::uint64_t) override {
    const std::lock_guard lock(m_mutex);
    lastPercent = percent;
  }
  void Done(std::uint64_t, const QString& path) override {
    const std::lock_guard lock(m_mutex);
    donePath = path;
    ++done;
  }
  void Failed(const QString& text) override {
    const std::lock_guard lock(m_mutex);
    failures << text;
  }
  void Refuse() override {}

  std::mutex m_mutex;
  int done = 0;
  int lastPercent = -1;
  QString donePath;
  QStringList failures;
  std::optional<PeerPath> path;
};

QString Digest(const QString& password) {
  QString digest;
  Md5HexUtf8(password, digest);
  return digest;
}

// The progress records of 100 % each side (direction 1 sending, 0 receiving) posted so far.
std::map<std::int32_t, int> FullReports(const CRecordingWindow& window,
                                        Msg<TransferProgress> progress) {
  std::map<std::int32_t, int> full;
  for (const RecordedMessage& message : window.Messages()) {
    if (message.message != progress) continue;
    const auto& record = std::any_cast<const TransferProgress&>(message.payload);
    if (record.percent == 100) ++full[record.kind];
  }
  return full;
}

// Runs the events until the main window holds a failure, or 100 % from both sides' threads.
void WaitForBothAtFull(const CRecordingWindow& window, Msg<TransferProgress> progress,
                       Msg<TransferFailure> failed) {
  while (window.Count(failed) == 0 && FullReports(window, progress).size() < 2)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class PeerService : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLocalAddressProvider([] { return std::vector<std::uint32_t>{INADDR_LOOPBACK}; });
    m_source = m_dir.path() + "/source.bin";
    std::mt19937 random(5);
    QByteArray bytes(300 * 1000 + 7, 0);
    for (char& c : bytes)
      c = static_cast<char>(random());
    QFile file(m_source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void TearDown() override {
    SetLocalAddressProvider(nullptr);
    SetTransferLimits(TransferLimits{});
    CCommunicate::SetMain(nullptr);
    SetSameDomainServer(false);
    SetDirectTransferAddress({});
  }

  ServerTable Servers(const StandinProcess& service) const {
    ServerTable servers;
    servers.login = {INADDR_LOOPBACK, service.LoginPort()};
    servers.relayUdp = {INADDR_LOOPBACK, service.FileRelayPort()};
    return servers;
  }

  using Route = std::function<void(DiscoveryRequest&)>;
  // One side of a transfer as its client runs it: discovery (route changes where its requests
  // go), then the data phase on the path found.
  using Phase = std::function<void(PeerLink&, bool windowed)>;
  void Side(const StandinProcess& service, std::uint32_t ownId, std::uint32_t peerId,
            std::uint32_t id, std::uint64_t size, bool noLan, const QString& account,
            const QString& password, TransferCancel& cancel, Outcome& outcome, const Route& route,
            const Phase& phase) {
    DiscoveryRequest request;
    request.ownId = ownId;
    request.peerId = peerId;
    request.transferId = id;
    request.size = size;
    request.servers = Servers(service);
    request.proxy = noLan;
    request.account = account;
    request.digest = Digest(password);
    if (route) route(request);
    PeerLink link(cancel, __FILE__);
    outcome.path = DiscoverPeer(link, request, [&](const QString& text) { outcome.Failed(text); });
    if (outcome.path) phase(link, outcome.path->Windowed());
  }

  // Runs both sides of transfer 77, alice sending to bob, each as its own client would.
  void Exchange(const StandinProcess& service, bool noLan, const QString& bobPassword,
                Outcome& sender, Outcome& receiver, const Route& route = {}) {
    FileTransferTask send, receive;
    send.ownId = kAlice;
    send.peerId = kBob;
    send.fileId = 77;
    send.size = static_cast<std::uint64_t>(QFileInfo(m_source).size());
    send.path = m_source;
    receive.ownId = kBob;
    receive.peerId = kAlice;
    receive.fileId = 77;
    receive.size = send.size;
    receive.direction = 0;
    receive.path = m_dir.path() + "/in/source.bin";
    receive.offeredName = "source.bin";
    const auto phase = [](FileTransferTask& task, Outcome& outcome) {
      return [&task, &outcome](PeerLink& link, bool windowed) {
        RunFileDataPhase(task, link, windowed, outcome);
      };
    };
    std::thread sending([&] {
      Side(service, kAlice, kBob, 77, send.size, noLan, "alice@demo.pelquardo", "demo1234",
           send.cancel, sender, route, phase(send, sender));
    });
    Side(service, kBob, kAlice, 77, receive.size, noLan, "bob@demo.pelquardo", bobPassword,
         receive.cancel, receiver, route, phase(receive, receiver));
    if (!receiver.failures.isEmpty()) send.cancel.Cancel();  // as the refusal (27) does
    sending.join();
  }

  // The same for folder 88 (source) into target.
  void ExchangeFolder(const StandinProcess& service, bool noLan, const QString& source,
                      const QString& target, Outcome& sender, Outcome& receiver,
                      const Route& route = {}) {
    FolderFileList list;
    list.Scan(source);
    FolderTransferTask send, receive;
    send.folderPath = source;
    send.totalSize = list.totalSize;
    receive.direction = 0;
    receive.folderPath = target;
    receive.totalSize = list.totalSize;
    const auto phase = [](FolderTransferTask& task, Outcome& outcome) {
      return [&task, &outcome](PeerLink& link, bool windowed) {
        RunFolderDataPhase(task, link, windowed, outcome);
      };
    };
    std::thread sending([&] {
      Side(service, kAlice, kBob, 88, list.totalSize, noLan, "alice@demo.pelquardo", "demo1234",
           send.cancel, sender, route, phase(send, sender));
    });
    Side(service, kBob, kAlice, 88, list.totalSize, noLan, "bob@demo.pelquardo", "demo1234",
         receive.cancel, receiver, route, phase(receive, receiver));
    if (!receiver.failures.isEmpty()) send.cancel.Cancel();
    sending.join();
  }

  // Over the TCP rendezvous the login server is not given, so that only that way can work.
  static Route TcpRendezvous(const StandinProcess& service) {
    return [&service](DiscoveryRequest& request) {
      request.servers.login = {};
      request.rendezvous = DirectTransferAddress{INADDR_LOOPBACK, service.RendezvousTcpPort(),
                                                 service.RendezvousUdpPort()};
    };
  }

  QTemporaryDir m_dir;
  QString m_source;
};

TEST_F(PeerService, FilesFlowOnEveryPathTheRelayFlagAllows) {
  // Where the LAN addresses lead nowhere their phase is cut short; elsewhere it keeps its
  // length, so that the first probes have time to cross.
  TransferLimits blackHoled;
  blackHoled.lanPhaseMs = 300;
  struct Case {
    const char* name;
    const char* flag;
    bool noLan;
    std::uint32_t lanAddress;
    bool relayed;
    bool windowed;
    bool tcp = false;  // the TCP rendezvous
  };
  for (const Case& c :
       {Case{"LAN, windowed", "1", false, INADDR_LOOPBACK, false, true},
        Case{"LAN, stop-and-wait", "2", false, INADDR_LOOPBACK, false, false},
        Case{"public address, LAN black-holed", "1", false, kBlackHole, false, true},
        Case{"relay, flag 1", "1", true, INADDR_LOOPBACK, true, false},
        Case{"relay, flag 2", "2", true, INADDR_LOOPBACK, true, false},
        // The TCP rendezvous always gives relay flag 1, whatever the service's option.
        Case{"TCP rendezvous, LAN", "2", false, INADDR_LOOPBACK, false, true, true},
        Case{"TCP rendezvous, public address, LAN black-holed", "1", false, kBlackHole, false, true,
             true},
        Case{"TCP rendezvous, relay", "1", true, INADDR_LOOPBACK, true, false, true}}) {
    SCOPED_TRACE(c.name);
    SetLocalAddressProvider([&c] { return std::vector<std::uint32_t>{c.lanAddress}; });
    SetTransferLimits(c.lanAddress == kBlackHole ? blackHoled : TransferLimits{});
    StandinProcess service((m_dir.path() + "/directory.db").toStdString(),
                           {"--peer-relay-flag", c.flag});
    ASSERT_TRUE(service.Started());
    QFile::remove(m_dir.path() + "/in/source.bin");
    Outcome sender, receiver;
    Exchange(service, c.noLan, "demo1234", sender, receiver,
             c.tcp ? TcpRendezvous(service) : Route{});
    EXPECT_TRUE(sender.failures.isEmpty()) << sender.failures.join(",").toStdString();
    EXPECT_TRUE(receiver.failures.isEmpty()) << receiver.failures.join(",").toStdString();
    ASSERT_TRUE(sender.path && receiver.path);
    EXPECT_EQ(sender.path->relayed, c.relayed);
    EXPECT_EQ(receiver.path->Windowed(), c.windowed);
    ASSERT_EQ(receiver.done, 1);
    EXPECT_EQ(Sha256(receiver.donePath), Sha256(m_source));
  }
}

TEST_F(PeerService, FoldersFlowOverTheLanTheRelayAndTheTcpRendezvous) {
  const QString source = m_dir.path() + "/tree";
  std::mt19937 random(7);
  std::uniform_int_distribution<int> size(0, 5000);
  for (int i = 0; i < 40; ++i) {
    QByteArray bytes(size(random), 0);
    for (char& c : bytes)
      c = static_cast<char>(random());
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/d%1").arg(i % 3)));
    ASSERT_TRUE(WriteFileBytes(source + QStringLiteral("/d%1/f%2.bin").arg(i % 3).arg(i), bytes));
  }
  struct Case {
    const char* name;
    const char* flag;
    bool noLan;
    bool tcp;
    bool relayed;
  };
  int run = 0;
  for (const Case& c :
       {Case{"LAN", "1", false, false, false}, Case{"relay, flag 2", "2", true, false, true},
        Case{"TCP rendezvous, LAN", "1", false, true, false},
        Case{"TCP rendezvous, relay", "1", true, true, true}}) {
    SCOPED_TRACE(c.name);
    StandinProcess service((m_dir.path() + "/directory.db").toStdString(),
                           {"--peer-relay-flag", c.flag});
    ASSERT_TRUE(service.Started());
    const QString target = m_dir.path() + QStringLiteral("/out%1").arg(run++);
    Outcome sender, receiver;
    ExchangeFolder(service, c.noLan, source, target, sender, receiver,
                   c.tcp ? TcpRendezvous(service) : Route{});
    EXPECT_TRUE(sender.failures.isEmpty()) << sender.failures.join(",").toStdString();
    EXPECT_TRUE(receiver.failures.isEmpty()) << receiver.failures.join(",").toStdString();
    ASSERT_TRUE(sender.path && receiver.path);
    EXPECT_EQ(receiver.path->relayed, c.relayed);
    EXPECT_EQ(receiver.lastPercent, 100);
    EXPECT_EQ(Tree(target), Tree(source));
  }
}

TEST_F(PeerService, ARelayRefusedOrNotOfferedEndsTheTransferAtOnce) {
  TransferLimits limits;
  limits.relayMs = 60000;
  SetTransferLimits(limits);
  struct Case {
    const char* name;
    const char* flag;
    QString bobPassword;
  };
  for (const Case& c :
       {Case{"wrong digest", "1", "wrong"}, Case{"relay flag 0", "0", "demo1234"}}) {
    SCOPED_TRACE(c.name);
    StandinProcess service((m_dir.path() + "/directory.db").toStdString(),
                           {"--peer-relay-flag", c.flag});
    ASSERT_TRUE(service.Started());
    QElapsedTimer elapsed;
    elapsed.start();
    Outcome sender, receiver;
    Exchange(service, true, c.bobPassword, sender, receiver);
    EXPECT_EQ(receiver.failures, QStringList{"建立连接失败"});
    EXPECT_EQ(receiver.done, 0);
    EXPECT_LT(elapsed.elapsed(), limits.relayMs / 2);
  }
}

TEST_F(PeerService, RegistrationsAndAnswersLostOnTheWayToTheServiceAreSentAgain) {
  // Each side reaches the login port through a path of its own that loses the first two
  // datagrams each way (two registrations, then two answers) and duplicates every third.
  TransferLimits limits;
  limits.registerMs = 6000;  // registrations at 0, 600, 1200, 2400 and 4800 ms
  SetTransferLimits(limits);
  StandinProcess service((m_dir.path() + "/directory.db").toStdString());
  ASSERT_TRUE(service.Started());
  FaultyPath::Faults faults;
  faults.dropFirst = 2;
  faults.duplicateEvery = 3;
  FaultyPath alicePath(faults, {0}, {service.LoginPort()});
  FaultyPath bobPath(faults, {0}, {service.LoginPort()});
  Outcome sender, receiver;
  Exchange(service, false, "demo1234", sender, receiver, [&](DiscoveryRequest& request) {
    const FaultyPath& path = request.ownId == kAlice ? alicePath : bobPath;
    request.servers.login = {INADDR_LOOPBACK, path.Front()};
  });
  EXPECT_TRUE(sender.failures.isEmpty()) << sender.failures.join(",").toStdString();
  EXPECT_TRUE(receiver.failures.isEmpty()) << receiver.failures.join(",").toStdString();
  EXPECT_GE(alicePath.Dropped(), 4);
  EXPECT_GE(bobPath.Dropped(), 4);
  ASSERT_EQ(receiver.done, 1);
  EXPECT_EQ(Sha256(receiver.donePath), Sha256(m_source));
}

TEST_F(PeerService, TheFileAndFolderThreadsTheHandlersStartReportThroughTheMainWindow) {
  StandinProcess service((m_dir.path() + "/directory.db").toStdString());
  ASSERT_TRUE(service.Started());
  const QString tree = m_dir.path() + "/tree";
  std::mt19937 random(9);
  for (int i = 0; i < 12; ++i) {
    QByteArray bytes(static_cast<qsizetype>(random() % 5000), 0);
    for (char& c : bytes)
      c = static_cast<char>(random());
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/d%1").arg(i % 3)));
    ASSERT_TRUE(WriteFileBytes(tree + QStringLiteral("/d%1/f%2.bin").arg(i % 3).arg(i), bytes));
  }
  FolderFileList folder;
  folder.Scan(tree);
  const std::map<std::int32_t, int> kOnceEachSide{{0, 1}, {1, 1}};
  struct Case {
    const char* name;
    bool sameDomain;  // the account's domain is listed for the TCP rendezvous
  };
  std::uint32_t fileId = 78;
  for (const Case& c : {Case{"UDP registration", false}, Case{"TCP rendezvous", true}}) {
    SCOPED_TRACE(c.name);
    auto communicate = std::make_shared<CCommunicate>();
    ServerTable servers = Servers(service);
    if (c.sameDomain) {
      // The thread takes the rendezvous address from the table; the login server is not
      // given, so that only the TCP way can work.
      servers.login = {};
      servers.relayTcpAddress = INADDR_LOOPBACK;
      servers.relayTcpPort = service.RendezvousTcpPort();
      servers.relayUdpPort = service.RendezvousUdpPort();
    }
    communicate->SetServers(servers);
    CCommunicate::SetMain(communicate);
    SetSameDomainServer(c.sameDomain);
    SetDirectTransferAddress({});
    ScopedMainWindow main;
    main.window().AcceptRecord(kMsgTransferProgress);
    main.window().AcceptRecord(kMsgTransferFailed);
    main.window().AcceptRecord(kMsgFolderProgress);
    main.window().AcceptRecord(kMsgFolderFailed);

    const QString target = m_dir.path() + QStringLiteral("/in%1/source.bin").arg(fileId);
    auto send = std::make_shared<FileTransferTask>();
    send->ownId = kAlice;
    send->peerId = kBob;
    send->fileId = fileId;
    send->size = static_cast<std::uint64_t>(QFileInfo(m_source).size());
    send->path = m_source;
    auto receive = std::make_shared<FileTransferTask>();
    receive->ownId = kBob;
    receive->peerId = kAlice;
    receive->fileId = fileId;
    receive->size = send->size;
    receive->direction = 0;
    receive->path = target;
    receive->offeredName = "source.bin";
    ++fileId;
    StartFileTransfer(std::move(send));
    StartFileTransfer(std::move(receive));

    // Both threads post 100 % at the end, the receiver with its file's path.
    WaitForBothAtFull(main.window(), kMsgTransferProgress, kMsgTransferFailed);
    EXPECT_EQ(main.window().Count(kMsgTransferFailed), 0u);
    EXPECT_EQ(FullReports(main.window(), kMsgTransferProgress), kOnceEachSide);
    QString path;
    for (const RecordedMessage& message : main.window().Messages()) {
      if (message.message != kMsgTransferProgress) continue;
      const auto& progress = std::any_cast<const TransferProgress&>(message.payload);
      if (progress.percent == 100 && progress.kind == 0) path = progress.text;
    }
    EXPECT_EQ(path, target);
    EXPECT_EQ(Sha256(path), Sha256(m_source));

    // A folder, its threads started likewise, reports 100 % from both (3091).
    auto sendFolder = std::make_shared<FolderTransferTask>();
    sendFolder->ownId = kAlice;
    sendFolder->peerId = kBob;
    sendFolder->folderId = fileId;
    sendFolder->totalSize = folder.totalSize;
    sendFolder->folderPath = tree;
    auto receiveFolder = std::make_shared<FolderTransferTask>();
    receiveFolder->ownId = kBob;
    receiveFolder->peerId = kAlice;
    receiveFolder->folderId = fileId;
    receiveFolder->totalSize = folder.totalSize;
    receiveFolder->direction = 0;
    const QString treeTarget = m_dir.path() + QStringLiteral("/folder%1").arg(fileId);
    receiveFolder->folderPath = treeTarget;
    ++fileId;
    StartFolderTransfer(std::move(sendFolder));
    StartFolderTransfer(std::move(receiveFolder));
    WaitForBothAtFull(main.window(), kMsgFolderProgress, kMsgFolderFailed);
    EXPECT_EQ(main.window().Count(kMsgFolderFailed), 0u);
    // Each side is full once, at the folder's end.
    EXPECT_EQ(FullReports(main.window(), kMsgFolderProgress), kOnceEachSide);
    EXPECT_EQ(Tree(treeTarget), Tree(tree));
    if (c.sameDomain) {
      const DirectTransferAddress taken{INADDR_LOOPBACK, service.RendezvousTcpPort(),
                                        service.RendezvousUdpPort()};
      EXPECT_EQ(GetDirectTransferAddress(), taken);
    }
  }
}

TEST_F(PeerService, TheLanTestAnswersOneOnLoopbackAndZeroWhenBlackHoled) {
  TransferLimits blackHoled;
  blackHoled.lanPhaseMs = 300;
  for (const auto& [lanAddress, expected] :
       {std::pair{INADDR_LOOPBACK, 1}, std::pair{kBlackHole, 0}}) {
    SCOPED_TRACE(expected);
    // A service of its own: no registration of the other case is answered.
    StandinProcess service((m_dir.path() + "/directory.db").toStdString());
    ASSERT_TRUE(service.Started());
    auto communicate = std::make_shared<CCommunicate>();
    communicate->SetServers(Servers(service));
    CCommunicate::SetMain(communicate);
    SetLocalAddressProvider([lan = lanAddress] { return std::vector<std::uint32_t>{lan}; });
    SetTransferLimits(lanAddress == kBlackHole ? blackHoled : TransferLimits{});
    int bobResult = -1;
    std::thread bob([&] { bobResult = TestLanConnection(kBob, kAlice, false); });
    // The answer is told at once (the 1 returns after the peer's late probes).
    int reached = 0;
    EXPECT_EQ(TestLanConnection(kAlice, kBob, false, [&] { ++reached; }), expected);
    EXPECT_EQ(reached, expected);
    bob.join();
    EXPECT_EQ(bobResult, expected);
  }
}

// Every voice call registers its LAN test with transfer id 0, so each call between the same two
// users meets on one key at the service: each call's test finds the other side's socket of
// that call, not the one of the call before, and answers 1 on both sides.
TEST_F(PeerService, EachLanTestBetweenTheSameTwoUsersFindsTheOtherSidesNewSocket) {
  StandinProcess service((m_dir.path() + "/directory.db").toStdString());
  ASSERT_TRUE(service.Started());
  auto communicate = std::make_shared<CCommunicate>();
  communicate->SetServers(Servers(service));
  CCommunicate::SetMain(communicate);
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    int bobResult = -1;
    std::thread bob([&] { bobResult = TestLanConnection(kBob, kAlice, true); });
    EXPECT_EQ(TestLanConnection(kAlice, kBob, false), 1);
    bob.join();
    EXPECT_EQ(bobResult, 1);
  }
}

// Each client reaches the service, and the other client's public address, through a router
// that loses 2 % of the datagrams of every direction and duplicates and reorders others: the
// registrations (over UDP or at the rendezvous's UDP port), the relay requests and the data,
// relayed or sent to the public address, all cross it.
class LossyService : public PeerService {
 protected:
  struct Case {
    const char* name;
    const char* flag;
    bool noLan;  // else the LAN addresses are black-holed and the public address is found
    bool tcp;    // the TCP rendezvous
    bool relayed;
    bool windowed;
  };
  static constexpr Case kCases[] = {
      {"public address", "1", false, false, false, true},
      {"relay, flag 1", "1", true, false, true, false},
      {"relay, flag 2", "2", true, false, true, false},
      {"TCP rendezvous, public address", "1", false, true, false, true},
      {"TCP rendezvous, relay", "1", true, true, true, false}};

  void SetUp() override {
    PeerService::SetUp();
    SetLocalAddressProvider([] { return std::vector<std::uint32_t>{kBlackHole}; });
    TransferLimits limits;
    limits.partResendMs = 50;
    limits.folderPartResendMs = 50;
    limits.stopWaitResendMs = 10;
    limits.controlResendMs = 50;
    limits.controlResends = 100;
    limits.lingerMs = 3000;  // as long as the sender's silence: see LossyPathTest
    limits.silenceMs = 3000;
    limits.lanPhaseMs = 300;
    SetTransferLimits(limits);
  }

  // Both clients' ways to the service through the path: client 0 is alice, client 1 bob;
  // the path's ports are the login port, the file relay and the rendezvous's UDP port.
  static FaultyPath LossyRouters(const StandinProcess& service) {
    return FaultyPath(kTwoPercentLoss, {0, 0},
                      {service.LoginPort(), service.FileRelayPort(), service.RendezvousUdpPort()});
  }
  static Route Through(const StandinProcess& service, const FaultyPath& path, bool tcp) {
    return [&service, &path, tcp](DiscoveryRequest& request) {
      const std::size_t client = request.ownId == kAlice ? 0 : 1;
      request.servers.login = {INADDR_LOOPBACK, path.Front(client, 0)};
      request.servers.relayUdp = {INADDR_LOOPBACK, path.Front(client, 1)};
      if (!tcp) return;
      request.servers.login = {};
      request.rendezvous = DirectTransferAddress{INADDR_LOOPBACK, service.RendezvousTcpPort(),
                                                 path.Front(client, 2)};
    };
  }
};

TEST_F(LossyService, A16MiBFileArrivesWholeOnEveryPath) {
  {
    std::mt19937 random(21);
    QByteArray bytes((16 << 20) + 123, 0);
    for (char& c : bytes)
      c = static_cast<char>(random());
    ASSERT_TRUE(WriteFileBytes(m_source, bytes));
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StandinProcess service((m_dir.path() + "/directory.db").toStdString(),
                           {"--peer-relay-flag", c.flag});
    ASSERT_TRUE(service.Started());
    const FaultyPath path = LossyRouters(service);
    QFile::remove(m_dir.path() + "/in/source.bin");
    Outcome sender, receiver;
    Exchange(service, c.noLan, "demo1234", sender, receiver, Through(service, path, c.tcp));
    EXPECT_TRUE(sender.failures.isEmpty()) << sender.failures.join(",").toStdString();
    EXPECT_TRUE(receiver.failures.isEmpty()) << receiver.failures.join(",").toStdString();
    ASSERT_TRUE(sender.path && receiver.path);
    EXPECT_EQ(receiver.path->relayed, c.relayed);
    EXPECT_EQ(receiver.path->Windowed(), c.windowed);
    // About one datagram in fifty of the 12,000 parts and their acknowledgements.
    EXPECT_GT(path.Dropped(), 200);
    ASSERT_EQ(receiver.done, 1);
    EXPECT_EQ(Sha256(receiver.donePath), Sha256(m_source));
  }
}

using LossyServiceFolders = LossyService;

TEST_F(LossyServiceFolders, AFolderOf500FilesArrivesWholeOnEveryPath) {
  const QString source = m_dir.path() + "/tree";
  std::mt19937 random(22);
  std::uniform_int_distribution<int> size(0, 4096);
  for (int i = 0; i < 500; ++i) {
    QByteArray bytes(size(random), 0);
    for (char& c : bytes)
      c = static_cast<char>(random());
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/d%1").arg(i % 7)));
    ASSERT_TRUE(WriteFileBytes(source + QStringLiteral("/d%1/f%2.bin").arg(i % 7).arg(i), bytes));
  }
  int run = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StandinProcess service((m_dir.path() + "/directory.db").toStdString(),
                           {"--peer-relay-flag", c.flag});
    ASSERT_TRUE(service.Started());
    const FaultyPath path = LossyRouters(service);
    const QString target = m_dir.path() + QStringLiteral("/out%1").arg(run++);
    Outcome sender, receiver;
    ExchangeFolder(service, c.noLan, source, target, sender, receiver,
                   Through(service, path, c.tcp));
    EXPECT_TRUE(sender.failures.isEmpty()) << sender.failures.join(",").toStdString();
    EXPECT_TRUE(receiver.failures.isEmpty()) << receiver.failures.join(",").toStdString();
    ASSERT_TRUE(sender.path && receiver.path);
    EXPECT_EQ(receiver.path->relayed, c.relayed);
    EXPECT_EQ(receiver.path->Windowed(), c.windowed);
    EXPECT_GT(path.Dropped(), 20);
    EXPECT_EQ(receiver.lastPercent, 100);
    EXPECT_EQ(Tree(target), Tree(source));
  }
}

}  // namespace
