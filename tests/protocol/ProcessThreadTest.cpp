#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Communicate.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "FakeClock.h"
#include "InboundPacket.h"
#include "PacketBuilder.h"
#include "ProcessThread.h"
#include "RecordingWindow.h"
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
    ASSERT_TRUE(communicate->Connect());
    ServerTable table;
    table.login = ServerEndpoint{INADDR_LOOPBACK, server.port()};
    communicate->SetServers(table);
    process = std::make_unique<CProcessThread>(communicate);
    process->Start();
    // The thread has taken its start time and waits.
    ASSERT_TRUE(WaitUntil([&] { return clock.Waiting() > 0; }, 3000));
  }
  // Nothing arrives at the server within a short while.
  void ExpectSilence() { EXPECT_FALSE(server.Receive(150)); }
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
  EXPECT_TRUE(Ended());
  ExpectSilence();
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
  WaitUntil([] { return RecvQueue.Size() == 0; }, 1000);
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
      AccountDeletedFlag = false;
    }
    StartConnection();
  }
}
