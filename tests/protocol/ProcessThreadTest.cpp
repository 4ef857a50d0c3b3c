#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <thread>

#include "AccountStatus.h"
#include "ByteOrder.h"
#include "ChatRequests.h"
#include "CommandNumbers.h"
#include "Communicate.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "FakeClock.h"
#include "InboundPacket.h"
#include "PacketBuilder.h"
#include "ProcessThread.h"
#include "ReceivedMessage.h"
#include "RecordingWindow.h"
#include "SessionLog.h"
#include "SessionRequests.h"
#include "SignInValues.h"
#include "TestSupport.h"
#include "UdpPeer.h"

namespace {

constexpr std::uint32_t kKey = 0x5A5A1234;

std::uint16_t Command(const std::vector<std::uint8_t>& packet) {
  return LoadU16BE(packet.data() + 2);
}
std::uint32_t Seq(const std::vector<std::uint8_t>& packet) {
  return LoadU32BE(packet.data() + 4);
}

// The server's acknowledgement of a client packet whose counter is c: mSeqNum c.
void QueueAckOfCounter(std::uint32_t counter) {
  RecvQueue.Append(*InboundPacket::FromPacket(BuildPacket(CMDG_ACK, counter, 0).data(), 12));
}

class ProcessThreadTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    LoginKey = kKey;
    OwnUserId = 1001;
    AccountDeletedFlag = false;
    SendQueue.Clear();
    RecvQueue.Clear();
    SendQueue.ResetSequence(1);
    StartConnection();
  }
  void TearDown() override {
    process.reset();
    SendQueue.Clear();
    RecvQueue.Clear();
    AccountDeletedFlag = false;
  }
  void StartConnection() {
    process.reset();
    communicate = std::make_shared<CCommunicate>();
    ServerTable table;
    table.login = ServerEndpoint{INADDR_LOOPBACK, server.port()};
    communicate->SetServers(table);
    ASSERT_TRUE(communicate->Connect());
    process = std::make_unique<CProcessThread>(communicate);
    process->Start();
    // The thread has taken its start time and waits.
    ASSERT_TRUE(WaitUntil([&] { return clock.Waiting() > 0; }, 3000));
  }
  // Nothing arrives at the server within a short while.
  // Nothing reached the server by the time the thread waits again at the clock's time.
  void ExpectSilence() {
    EXPECT_TRUE(WaitUntil([&] { return clock.Settled(); }));
    EXPECT_FALSE(server.Receive(0));
  }
  bool Ended() {
    return WaitUntil([&] { return !process->m_bRunning; }, 3000);
  }

  CFakeClock clock;
  ScopedMainWindow main;
  UdpPeer server;
  std::shared_ptr<CCommunicate> communicate;
  std::unique_ptr<CProcessThread> process;
};

}  // namespace

TEST_F(ProcessThreadTiming, ResendsEveryTwoSecondsAndGivesUpAfterElevenResends) {
  SendQueue.QueueU32(7, CMDG_GROUP_ADMINS_REQUEST);
  auto first = server.Receive();
  ASSERT_TRUE(first);
  EXPECT_EQ(Command(*first), 151);
  EXPECT_EQ(Seq(*first), 1u ^ kKey);

  clock.Advance(2000);
  ExpectSilence();
  clock.Advance(1);
  auto resend = server.Receive();
  ASSERT_TRUE(resend);
  EXPECT_EQ(*resend, *first);
  for (int i = 2; i <= 11; ++i) {
    clock.Advance(2001);
    ASSERT_TRUE(server.Receive()) << "resend " << i;
  }
  EXPECT_FALSE(main.window().Find(kMsgConnectionLost));
  clock.Advance(2001);
  EXPECT_TRUE(main.window().WaitFor(kMsgConnectionLost));
  ASSERT_TRUE(Ended());
  EXPECT_FALSE(server.Receive(0));  // the thread has ended: nothing more goes out
}

TEST_F(ProcessThreadTiming, AnAcknowledgementSendsTheNextPacketAtOnce) {
  SendQueue.QueueU32(1, CMDG_GROUP_ADMINS_REQUEST);
  SendQueue.QueueU32(2, CMDG_NO_HINT_REQUEST);
  auto first = server.Receive();
  ASSERT_TRUE(first);
  EXPECT_EQ(Command(*first), 151);
  ExpectSilence();       // stop and wait: the second waits for the first's acknowledgement
  QueueAckOfCounter(2);  // not the packet in flight: ignored
  ExpectSilence();
  QueueAckOfCounter(1);
  auto second = server.Receive();
  ASSERT_TRUE(second);
  EXPECT_EQ(Command(*second), 168);
  EXPECT_EQ(Seq(*second), 2u ^ kKey);
}

TEST_F(ProcessThreadTiming, AWaitForAcknowledgementsEndsWithTheLastOneOrAtItsDeadline) {
  for (std::uint32_t i = 0; i < 3; ++i)
    SendQueue.QueueU32(i, 151);
  for (std::uint32_t counter = 1; counter <= 3; ++counter) {
    ASSERT_TRUE(server.Receive());
    QueueAckOfCounter(counter);
  }
  EXPECT_TRUE(
      process->WaitForAcknowledged(3, std::chrono::steady_clock::now() + std::chrono::seconds(5)));
  EXPECT_EQ(process->AcknowledgedCount(), 3u);
  EXPECT_FALSE(process->WaitForAcknowledged(4, std::chrono::steady_clock::now()));
}

// Two waiters for different counts: the lower count's waiter is woken first and the other one
// keeps waiting for its own.
TEST_F(ProcessThreadTiming, WaitersForDifferentCountsEachEndAtTheirOwn) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool farReached = false;
  std::jthread far([&] { farReached = process->WaitForAcknowledged(3, deadline); });
  for (std::uint32_t i = 0; i < 3; ++i)
    SendQueue.QueueU32(i, 151);
  ASSERT_TRUE(server.Receive());
  QueueAckOfCounter(1);
  EXPECT_TRUE(process->WaitForAcknowledged(1, deadline));
  for (std::uint32_t counter = 2; counter <= 3; ++counter) {
    ASSERT_TRUE(server.Receive());
    QueueAckOfCounter(counter);
  }
  far.join();
  EXPECT_TRUE(farReached);
  EXPECT_EQ(process->AcknowledgedCount(), 3u);
}

TEST_F(ProcessThreadTiming, HeartbeatAfterThirtySecondsIdle) {
  clock.Advance(30000);
  ExpectSilence();
  clock.Advance(1);
  auto heartbeat = server.Receive();
  ASSERT_TRUE(heartbeat);
  EXPECT_EQ(heartbeat->size(), 12u);
  EXPECT_EQ(Command(*heartbeat), 7);
  EXPECT_EQ(Seq(*heartbeat), kKey);
  QueueAckOfCounter(0);  // the heartbeat's acknowledgement carries 0
  EXPECT_TRUE(WaitUntil([] { return RecvQueue.Size() == 0; }));
  clock.Advance(2001);
  ExpectSilence();  // acknowledged: no resend
}

TEST_F(ProcessThreadTiming, AHeartbeatInFlightGivesWayToARequest) {
  clock.Advance(30001);
  ASSERT_TRUE(server.Receive());  // the heartbeat
  SendQueue.QueueU32(3, CMDG_PERSONAL_SETTINGS_REQUEST);
  ExpectSilence();
  clock.Advance(2001);
  auto request = server.Receive();
  ASSERT_TRUE(request);
  EXPECT_EQ(Command(*request), 172);
}

TEST_F(ProcessThreadTiming, AJumpOfMoreThanThreeMinutesIsASleepTimeOut) {
  clock.Advance(180001);
  EXPECT_TRUE(main.window().WaitFor(kMsgServerNotice, kNoticeSleepTimeout));
  EXPECT_TRUE(Ended());
}

TEST_F(ProcessThreadTiming, AnAcknowledgementBetweenReadingTheClockAndTheTimersIsNoSleep) {
  SendQueue.QueueU32(1, 151);
  SendQueue.QueueU32(2, 168);
  ASSERT_TRUE(server.Receive());
  ASSERT_TRUE(WaitUntil([] { return SendQueue.Size() == 0; }));
  // From here on the process thread reads the clock only for its timers. Its next reading is
  // taken, then the receive thread handles the acknowledgement a few milliseconds later (and
  // sends the next packet, setting the last-send time after that reading).
  std::atomic<bool> interrupted{false};
  clock.InterruptNextReading([&] {
    clock.Advance(5);
    process->OnAcknowledgement(1);
    interrupted = true;
  });
  process->Wake();
  ASSERT_TRUE(WaitUntil([&] { return interrupted.load(); }));
  auto second = server.Receive();
  ASSERT_TRUE(second);
  EXPECT_EQ(Command(*second), 168);
  // The thread goes round again (or has ended the connection).
  const int readings = clock.Readings();
  process->Wake();
  ASSERT_TRUE(WaitUntil([&] { return clock.Readings() > readings || !process->m_bRunning; }, 3000));
  EXPECT_TRUE(process->m_bRunning);
  EXPECT_FALSE(main.window().Find(kMsgServerNotice, kNoticeSleepTimeout));
  ExpectSilence();  // and nothing is resent early
  clock.Advance(2001);
  ASSERT_TRUE(server.Receive());  // the resend comes 2 seconds after the send
  EXPECT_FALSE(main.window().Find(kMsgServerNotice, kNoticeSleepTimeout));
}

// A chat message of three parts whose second part is never acknowledged: however the
// connection ends, the message comes back to the chat handler whole, as not sent, once.
TEST_F(ProcessThreadTiming, AnUnsentMessageComesBackWholeWhenTheConnectionEnds) {
  const QByteArray text(3000, 'm');  // three parts of at most 1400 bytes
  struct Ending {
    const char* name;
    std::function<void()> end;
    UINT message;  // what the main window learns besides
  };
  const Ending endings[] = {
      {"giving up",
       [this] {
         for (int i = 0; i < 11; ++i) {
           clock.Advance(2001);
           ASSERT_TRUE(server.Receive());
         }
         clock.Advance(2001);
       },
       kMsgConnectionLost},
      {"sleep", [this] { clock.Advance(180001); }, kMsgServerNotice},
      {"log-off notice",
       [] {
         std::uint8_t reason[4] = {0, 0, 0, 9};
         RecvQueue.Append(*InboundPacket::FromPacket(BuildPacket(5, 0, 0, reason).data(), 16));
       },
       kMsgForcedOffline},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    main.window().Clear();
    SendQueue.ResetSequence(1);
    StartConnection();
    SendChatMessage(1, 1001, {1002}, {}, text, {}, 74);
    SendQueue.QueueU32(5, 151);  // not a chat message: not reported
    const auto first = server.Receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(Command(*first), 74);
    QueueAckOfCounter(1);
    ASSERT_TRUE(server.Receive());  // the second part, never acknowledged
    ending.end();
    ASSERT_TRUE(main.window().WaitFor(ending.message));
    ASSERT_TRUE(Ended());
    const auto unsent = main.window().WaitFor(kMsgUnsentMessage);
    ASSERT_TRUE(unsent);
    const auto& message = std::any_cast<const ReceivedMessage&>(unsent->payload);
    EXPECT_EQ(message.content, QString::fromLatin1(text));
    EXPECT_EQ(message.receivers, QStringLiteral("1002"));
    EXPECT_EQ(main.window().Count(kMsgUnsentMessage), 1u);
    EXPECT_EQ(SendQueue.Size(), 0u);
  }
}

TEST_F(ProcessThreadTiming, TheLogOffRequestEndsTheConnection) {
  Logout();
  auto logoff = server.Receive();
  ASSERT_TRUE(logoff);
  EXPECT_EQ(Command(*logoff), 5);
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(main.window().WaitFor(kMsgServerNotice, kNoticeLoggedOff));
  EXPECT_EQ(ConnectionState.load(), 0);
}

TEST_F(ProcessThreadTiming, EachLogOffReasonReachesTheWindow) {
  SignInValues::SetProductDisplayName(QStringLiteral("Pelquardo"));
  struct Case {
    std::uint32_t reason;
    UINT message;  // what the main window gets
    QString text;
  };
  const QString network = QStringLiteral("由于网络问题，您已退出登录，请重新登录！");
  const Case cases[] = {
      {1, kMsgConnectionLost, {}},
      {3, kMsgForcedOffline, QStringLiteral("您的帐号已被删除，如有疑问，请联系管理员。")},
      {4, kMsgForcedOffline, QStringLiteral("您的帐号已被禁用，如有疑问，请联系管理员。")},
      {5, kMsgForcedOffline,
       QStringLiteral(
           "很抱歉，由于您的密码已被修改等原因，出于安全考虑，您需要关闭并重新启动Pelquardo。")},
      {7, kMsgForcedOffline, QStringLiteral("该帐号在其他地方登录，您被迫下线！")},
      {8, kMsgForcedOffline,
       QStringLiteral("您的帐号在另一地点登录，您被迫下线。\r\n\r\n如果这不是您本人的操作，那么您的"
                      "密码很有可能已经泄露，建议您修改密码。")},
      {9, kMsgForcedOffline, network},
      {13, kMsgForcedOffline,
       QStringLiteral("由于管理员切换了组织模式，您需要关闭并重新启动Pelquardo。")},
  };
  for (const Case& c : cases) {
    main.window().Clear();
    std::uint8_t body[4];
    StoreU32BE(body, c.reason);
    RecvQueue.Append(*InboundPacket::FromPacket(BuildPacket(CMDG_LOGOFF, 0, 0, body).data(), 16));
    const auto message = main.window().WaitFor(c.message);
    ASSERT_TRUE(message) << "reason " << c.reason;
    EXPECT_EQ(message->text, c.text) << "reason " << c.reason;
    EXPECT_TRUE(Ended());
    if (c.reason == 1) {
      EXPECT_FALSE(main.window().Find(kMsgForcedOffline));
    }
    if (c.reason == 3) {
      EXPECT_TRUE(main.window().WaitFor(kMsgAccountDeleted));
      EXPECT_TRUE(AccountDeletedFlag);
    }
    // The administration windows refuse their operations by this status.
    EXPECT_EQ(AccountStatusCode(), c.reason == 3   ? 2
                                   : c.reason == 4 ? 3
                                                   : 0)
        << "reason " << c.reason;
    AccountDeletedFlag = false;
    AccountDisabledFlag = false;
    StartConnection();
  }
}

TEST_F(ProcessThreadTiming, LogsShowMessageNumbersNeverTheLoginKey) {
  ScopedSessionLog log;
  // Resends, giving up and the last acknowledged packet.
  SendQueue.QueueU32(1, 151);
  SendQueue.QueueU32(2, 168);
  ASSERT_TRUE(server.Receive());
  QueueAckOfCounter(1);
  ASSERT_TRUE(server.Receive());
  for (int i = 0; i < 11; ++i) {
    clock.Advance(2001);
    ASSERT_TRUE(server.Receive()) << "resend " << i;
  }
  clock.Advance(2001);
  ASSERT_TRUE(main.window().WaitFor(kMsgConnectionLost));
  ASSERT_TRUE(Ended());
  // Sends that fail: a heartbeat's (its number on the wire is the key itself), then a
  // request's.
  StartConnection();
  ServerTable unreachable;
  unreachable.login = ServerEndpoint{INADDR_BROADCAST, server.port()};  // refused: EACCES
  communicate->SetServers(unreachable);
  clock.Advance(30001);
  ASSERT_TRUE(WaitUntil([&] { return log.Text().contains(QStringLiteral("cmd:7,")); }));
  SendQueue.QueueU32(3, 172);
  ASSERT_TRUE(WaitUntil([] { return SendQueue.Size() == 0; }));
  clock.Advance(2001);  // the heartbeat gives way to the request
  ASSERT_TRUE(WaitUntil([&] { return log.Text().contains(QStringLiteral("cmd:172,")); }));

  const QString text = log.Text();
  EXPECT_TRUE(text.contains(QStringLiteral("重新发送消息：seq:2,cmd:168"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("发送超时: cmd:168,seq:2"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("last send message,cmd:151,seq:1,")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("cmd:7,seq:0\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("cmd:172,seq:3\r\n"))) << text.toStdString();
  EXPECT_EQ(log.NumbersRevealing(kKey), std::vector<std::uint32_t>{}) << text.toStdString();
}
