// A whole session on loopback over UDP and over TCP, the test playing the route and login
// servers: packets forged with the login server's own address and port, or in its own stream
// (a wrong user id, a log-off notice out of number, a run of numbers ahead), change nothing,
// and the real messages after them arrive.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "PacketBuilder.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "QueuedRequests.h"
#include "ReceivedMessage.h"
#include "RecentStatements.h"
#include "RecordingWindow.h"
#include "RecvThread.h"
#include "RouteAnswers.h"
#include "SessionLog.h"
#include "SignInPackets.h"
#include "SignInValues.h"
#include "SocketIo.h"
#include "TcpRecvThread.h"
#include "TestSupport.h"
#include "UdpPeer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kOwnId = 1002;
constexpr std::uint32_t kAliceId = 1001;
constexpr std::uint32_t kKey = 0x51F0A3C7;
const char kDigest[] = "3f8a6c1d2e9b4a7f0c5d8e1b2a3c4d5e";

Bytes LoginReplyBytes() {
  Bytes reply(56, 0);
  StoreU16BE(reply.data(), 56);
  StoreU16BE(reply.data() + 2, CMDG_LOGIN_REPLY);
  StoreU32BE(reply.data() + 8, kOwnId);
  StoreU32BE(reply.data() + 12, 1);
  const std::string key = std::to_string(kKey);
  std::memcpy(reply.data() + 38, key.c_str(), key.size() + 1);
  return reply;
}

// A chat message from alice to the user as the server hands it on: message id, time, then the
// body (kind 1, sender, receivers, reserved, an 80-byte font, the text, no pictures).
Bytes ChatFromAlice(std::uint64_t messageId, const std::string& text) {
  Bytes body(8);
  for (int i = 0; i < 8; ++i)
    body[i] = static_cast<std::uint8_t>(messageId >> (8 * i));
  const auto append = [&](const Bytes& more) { body.insert(body.end(), more.begin(), more.end()); };
  append(BigEndian({1700000000, 1, kAliceId, 1, kOwnId, 0, 80}));
  append(Bytes(80, 0));
  append(BigEndian({static_cast<std::uint32_t>(text.size())}));
  append(Bytes(text.begin(), text.end()));
  append(BigEndian({0}));
  return body;
}

// The message as one part numbered number, its header naming userId.
PacketBytes ChatPacket(std::uint32_t number, std::uint32_t userId, std::uint64_t messageId,
                       const std::string& text) {
  const auto parts = BuildParts(CMDG_CHAT, ChatFromAlice(messageId, text), number, 0, userId);
  EXPECT_EQ(parts.size(), 1u);
  return parts.front();
}

PacketBytes LogOff(std::uint32_t number) {
  const std::uint8_t reason[4] = {0, 0, 0, 7};
  return BuildPacket(CMDG_LOGOFF, number, kOwnId, reason);
}

bool FileHolds(const QString& path, const QByteArray& needle) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.readAll().contains(needle);
}

// A session over UDP (or over TCP, where Tcp() says so) signed in against the test's servers.
class LoopbackSession : public ::testing::Test {
 protected:
  virtual bool Tcp() const { return false; }

  void SetUp() override {
    LoginKey = 0;
    OwnUserId = 0;
    ConnectionState = 1;
    AccountDeletedFlag = false;
    SendQueue.Clear();
    RecvQueue.Clear();
    // Each case is a sign-in of its own: the message ids an earlier one received are forgotten.
    ForgetReceivedSids();
    GetProxySettings() = ProxySettings{};
    QDir().mkpath(AppPaths::DataPath(QStringLiteral("conf")));
    const QString kiv = QStringLiteral("kiv");
    ProfileIni::WriteString(ServerSettingsFile(), kiv, QStringLiteral("Host"),
                            QStringLiteral("127.0.0.1"));
    ProfileIni::WriteString(ServerSettingsFile(), kiv, QStringLiteral("Port"),
                            QString::number(route.port()));
    ProfileIni::WriteString(AppPaths::MapPath(QStringLiteral("fordebug.ini")),
                            QStringLiteral("debug"), QStringLiteral("resetserver"),
                            QStringLiteral("1"));
    main.window().AcceptRecord(kMsgReceivedMessage);
    for (const Msg<QString>& message : {kMsgForcedOffline, kMsgSignInFailed}) {
      main.window().Accept(message, [message](RecordedMessage& record, WPARAM, LPARAM lParam) {
        const auto text = message.Take(lParam);
        record.text = text ? *text : QString();
      });
    }
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(m_listen, 1), 0);
    ASSERT_EQ(getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length), 0);
    m_tcpPort = ntohs(address.sin_port);
    if (Tcp()) {
      thread = std::make_unique<CTCPRecvThread>();
    } else {
      thread = std::make_unique<CRecvThread>();
    }
  }
  void TearDown() override {
    thread->StopAndWait();
    thread.reset();
    if (m_connection >= 0) close(m_connection);
    close(m_listen);
    SendQueue.Clear();
    RecvQueue.Clear();
    AccountIsMailAddress = true;
    ConnectionState = 0;
    OwnUserId = 0;
    LoginKey = 0;
  }

  // Runs the route query and the login against the test's servers; true once signed in.
  bool SignIn() {
    std::thread server([&] {
      const auto query = route.Receive(10000);
      if (!query) return;
      const sockaddr_in client = route.lastSender();
      route.SendTo(RouteAnswerBytesFor(login->port(), 12345, m_tcpPort), client);
      if (route.Receive(3000)) route.SendTo(LastVersionPart(), client);
      if (Tcp()) {
        pollfd waiting{m_listen, POLLIN, 0};
        if (poll(&waiting, 1, 10000) != 1) return;
        m_connection = accept(m_listen, nullptr, nullptr);
        const std::string greeting = "connect success\r\n";
        send(m_connection, greeting.data(), greeting.size(), MSG_NOSIGNAL);
        loginRequest.resize(kLoginRequestSize + 2);
        if (recv(m_connection, loginRequest.data(), loginRequest.size(), MSG_WAITALL) !=
            static_cast<ssize_t>(loginRequest.size())) {
          return;
        }
        loginRequest.resize(kLoginRequestSize);
        Send(LoginReplyBytes());
      } else if (const auto request = login->Receive(10000)) {
        loginRequest = *request;
        m_client = login->lastSender();
        Send(LoginReplyBytes());
      }
    });
    SignInValues::SetEnteredAccount(QStringLiteral("bob@example.org"));
    thread->SetAccount(QStringLiteral("bob@example.org"));
    thread->SetPassword(QString::fromLatin1(kDigest));
    thread->SetWindow(main.handle());
    thread->Start();
    const bool outcome = WaitUntil(
        [&] {
          return main.window().Find(kMsgSignInSucceeded) || main.window().Find(kMsgSignInFailed);
        },
        30000);
    server.join();
    if (const auto failed = main.window().Find(kMsgSignInFailed))
      ADD_FAILURE() << "sign-in failed: " << failed->wParam << " " << failed->text.toStdString();
    return outcome && main.window().Find(kMsgSignInSucceeded);
  }

  // A packet from the login server: a datagram from its address and port, or the next frame of
  // its stream.
  void Send(const Bytes& packet) {
    if (Tcp()) {
      Bytes framed = packet;
      framed.push_back('\r');
      framed.push_back('\n');
      send(m_connection, framed.data(), framed.size(), MSG_NOSIGNAL);
    } else {
      login->SendTo(packet, m_client);
    }
  }

  // The numbers the client acknowledged so far, in order.
  std::vector<std::uint32_t> Acknowledged() {
    std::vector<std::uint32_t> numbers;
    while (const auto datagram = login->Receive(0)) {
      if (datagram->size() == 12 && LoadU16BE(datagram->data() + 2) == CMDG_ACK)
        numbers.push_back(LoadU32BE(datagram->data() + 4) ^ kKey);
    }
    return numbers;
  }

  std::vector<std::string> ReceivedTexts() {
    std::vector<std::string> texts;
    for (const RecordedMessage& record : main.window().Messages()) {
      if (record.message == kMsgReceivedMessage)
        texts.push_back(std::any_cast<ReceivedMessage>(record.payload).content.toStdString());
    }
    return texts;
  }

  ScopedSessionLog log;  // in a data folder of its own
  ScopedMainWindow main;
  UdpPeer route;
  std::unique_ptr<UdpPeer> login = std::make_unique<UdpPeer>();
  UdpPeer stranger;  // the same host, another port
  Bytes loginRequest;
  int m_listen = -1;
  std::uint16_t m_tcpPort = 0;
  int m_connection = -1;
  sockaddr_in m_client{};
  std::unique_ptr<CRecvThread> thread;
};

class ForgedServerPackets : public LoopbackSession, public ::testing::WithParamInterface<bool> {
 protected:
  bool Tcp() const override { return GetParam(); }
};

}  // namespace

TEST_P(ForgedServerPackets, AreDroppedAndTheRealMessagesAfterThemArrive) {
  ASSERT_TRUE(SignIn()) << log.Text().toStdString();
  ASSERT_EQ(OwnUserId.load(), kOwnId);

  if (!Tcp()) {
    // The session socket is connected to the login server, from the address that reaches it.
    const int socket = thread->Communicate()->MainSocket().Handle();
    sockaddr_in peer{};
    sockaddr_in local{};
    socklen_t length = sizeof peer;
    ASSERT_EQ(getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length), 0);
    EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(peer.sin_port), login->port());
    length = sizeof local;
    ASSERT_EQ(getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length), 0);
    EXPECT_EQ(ntohl(local.sin_addr.s_addr), INADDR_LOOPBACK);
  }

  Send(ChatPacket(1, kOwnId, 101, "real 1"));
  // A captured message sent again under the next 51 numbers, its header naming another user.
  for (std::uint32_t number = 2; number <= 52; ++number)
    Send(ChatPacket(number, 1003, 900 + number, "forged"));
  // The log-off notice out of number: under a number taken (acknowledged again like any
  // repeat) and ahead (not acknowledged).
  Send(LogOff(1));
  Send(LogOff(99));
  // A run of numbers ahead of the next one, with the right user id.
  for (std::uint32_t number = 10; number <= 60; ++number)
    Send(ChatPacket(number, kOwnId, 2000 + number, "ahead"));
  // The next number from another port: the system drops it.
  if (!Tcp()) stranger.SendTo(ChatPacket(2, kOwnId, 3000, "stranger"), m_client);
  for (std::uint32_t number = 2; number <= 4; ++number)
    Send(ChatPacket(number, kOwnId, 100 + number, "real " + std::to_string(number)));

  ASSERT_TRUE(WaitUntil([&] { return main.window().Count(kMsgReceivedMessage) >= 4; }, 10000))
      << main.window().Count(kMsgReceivedMessage);
  EXPECT_EQ(ReceivedTexts(), (std::vector<std::string>{"real 1", "real 2", "real 3", "real 4"}));
  EXPECT_EQ(main.window().Count(kMsgForcedOffline), 0u);
  EXPECT_TRUE(thread->ProcessThread()->m_bRunning);
  EXPECT_EQ(thread->LastAcceptedSeq(), 4u);
  EXPECT_EQ(thread->ForeignUserPackets(), 51u);
  // Over UDP: a repeat is acknowledged again, nothing ahead and nothing for another user is.
  if (!Tcp()) {
    EXPECT_EQ(Acknowledged(), (std::vector<std::uint32_t>{1, 1, 2, 3, 4}));
  }

  // The log-off notice as the next number is taken.
  Send(LogOff(5));
  const auto offline = main.window().WaitFor(kMsgForcedOffline, {}, 10000);
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->text, QStringLiteral("该帐号在其他地方登录，您被迫下线！"));
  thread->StopAndWait();

  // The drops are counted in the log, which, like every file of the data folder, holds no
  // digest, while the login request carried it.
  const QString text = log.Text();
  EXPECT_TRUE(text.contains(QStringLiteral("packet for another user dropped, cmd:74,user:1003")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("session dropped 51 packets for another user")))
      << text.toStdString();
  ASSERT_EQ(loginRequest.size(), kLoginRequestSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loginRequest.data() + 276)), kDigest);
  const QString digest = QString::fromLatin1(kDigest);
  const QByteArray utf16(reinterpret_cast<const char*>(digest.utf16()), digest.size() * 2);
  int files = 0;
  for (QDirIterator it(AppPaths::DataFolder(), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    ++files;
    EXPECT_FALSE(FileHolds(path, QByteArray(kDigest))) << path.toStdString();
    EXPECT_FALSE(FileHolds(path, utf16)) << path.toStdString();
  }
  EXPECT_GT(files, 0);
}

// The session socket being connected, the system reports a datagram that found the login
// server's port closed (a server restarting) to the next receive: the session goes on, and the
// server's packets reach it once the port is open again.
TEST_F(LoopbackSession, AClosedLoginPortDoesNotEndTheSession) {
  ASSERT_TRUE(SignIn());
  const std::uint16_t port = login->port();
  login.reset();
  SendQueue.QueueU32(7, CMDG_GROUP_ADMINS_REQUEST);
  ASSERT_TRUE(WaitUntil(
      [&] { return log.Text().contains(QStringLiteral("login server port unreachable")); }, 5000))
      << log.Text().toStdString();
  login = std::make_unique<UdpPeer>(port);
  ASSERT_EQ(login->port(), port);
  Send(ChatPacket(1, kOwnId, 101, "after the restart"));
  ASSERT_TRUE(main.window().WaitFor(kMsgReceivedMessage, {}, 5000));
  EXPECT_EQ(ReceivedTexts(), std::vector<std::string>{"after the restart"});
  EXPECT_TRUE(thread->m_bRunning);
}

INSTANTIATE_TEST_SUITE_P(Transports, ForgedServerPackets, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Tcp" : "Udp";
                         });
