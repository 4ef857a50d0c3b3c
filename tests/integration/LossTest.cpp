#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "RecordingWindow.h"
#include "ScaledClock.h"
#include "ServiceFixture.h"
#include "SessionRequests.h"
#include "UdpRelay.h"

namespace {

class LossyConnection : public ServiceFixture {
 protected:
  // The service resends its own packets quickly too.
  std::vector<std::string> ServiceArguments() const override { return {"--resend-ms", "50"}; }
};

}  // namespace

TEST_F(LossyConnection, SignInAndABurstCompleteWithNothingLostOrHandledTwice) {
  CScaledClock clock(50);  // the 2-second resends take 40 ms
  UdpRelay relay(m_service->RoutePort(), m_service->LoginPort(), true);
  UseRouteServer(relay.RoutePort());
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));

  // Client to service: 200 requests, each handled exactly once. They name the time of the
  // organisation's administrator list, so the service has nothing to answer.
  constexpr std::uint32_t kAdminListTime = 1700000000;
  const long before = Handled();
  ASSERT_GE(before, 0);
  for (std::uint32_t i = 0; i < 200; ++i)
    SendU32(kAdminListTime, CMDG_GROUP_ADMINS_REQUEST);
  WaitUntil([&] { return Handled() >= before + 200; }, 60000);
  EXPECT_EQ(Handled(), before + 200);
  // One packet is in flight at a time: a resend of an earlier one would reach the service
  // before the next request is sent, so once one more request is handled none can follow.
  SendU32(kAdminListTime, CMDG_GROUP_ADMINS_REQUEST);
  WaitUntil([&] { return Handled() >= before + 201; }, 60000);
  EXPECT_EQ(Handled(), before + 201);

  // Service to client: every pushed packet is dispatched exactly once; the marker pushed last
  // arrives after every earlier packet and its resends.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(Hook("push " + std::string(kDemoAccount) + " 118").rfind("ok", 0), 0u);
  WaitUntil([&] { return m_main->window().Count(kMsgResync) >= 20; }, 30000);
  ASSERT_TRUE(PushMarker());
  EXPECT_EQ(m_main->window().Count(kMsgResync), 21u);

  EXPECT_GT(relay.Dropped(), 100u);
  EXPECT_FALSE(m_main->window().Find(kMsgConnectionLost));
}

namespace {

// The service's packets and a server that sends without waiting for acknowledgements: the
// relay injects numbered packets back to back, as such a server would.
class BurstConnection : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    relay = std::make_unique<UdpRelay>(m_service->RoutePort(), m_service->LoginPort(), false);
    UseRouteServer(relay->RoutePort());
  }
  void TearDown() override {
    thread.reset();
    relay.reset();
    ServiceFixture::TearDown();
  }
  // Signed in, with everything the service sends at a sign-in handled: the next number is
  // the injected packets' first.
  std::uint32_t SignInQuietly() {
    thread = std::make_unique<CRecvThread>();
    if (!SignIn(*thread) || !PushMarker()) return 0;
    return relay->NextServiceNumber();
  }
  std::size_t Resyncs() const { return m_main->window().Count(kMsgResync); }

  std::unique_ptr<UdpRelay> relay;
  std::unique_ptr<CRecvThread> thread;
};

std::vector<std::uint32_t> Numbers(std::uint32_t first, std::uint32_t count) {
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t i = 0; i < count; ++i)
    numbers.push_back(first + i);
  return numbers;
}

}  // namespace

// 1,000 packets of 1,412 bytes back to back while the client sends 200 requests: the session
// socket holds them until the receive thread reads them, so every one arrives on the first
// pass (the relay never sends one again) and is acknowledged once.
TEST_F(BurstConnection, ABurstWhileTheClientSendsArrivesWholeOnTheFirstPass) {
  const std::uint32_t first = SignInQuietly();
  ASSERT_NE(first, 0u);
  const std::size_t before = Resyncs();
  const long handled = Handled();
  constexpr std::uint32_t kAdminListTime = 1700000000;  // nothing to answer
  for (int i = 0; i < 200; ++i)
    SendU32(kAdminListTime, CMDG_GROUP_ADMINS_REQUEST);
  relay->Inject(first, 1000, 1400);
  EXPECT_TRUE(WaitUntil([&] { return Resyncs() >= before + 1000; }, 30000));
  EXPECT_EQ(Resyncs(), before + 1000);
  // The relay's thread reads the acknowledgements apart from the window taking the packets.
  EXPECT_TRUE(WaitUntil([&] { return relay->InjectedAcks().size() >= 1000; }, 30000));
  EXPECT_EQ(relay->InjectedAcks(), Numbers(first, 1000));
  EXPECT_TRUE(WaitUntil([&] { return Handled() >= handled + 200; }, 30000));
  EXPECT_FALSE(m_main->window().Find(kMsgConnectionLost));
}

// A packet missing from a burst: the ones after it are dropped unacknowledged, so a server
// that sends again only what was not acknowledged delivers them with its resend.
TEST_F(BurstConnection, PacketsAfterAMissingOneAreNotAcknowledgedAndComeWithTheResend) {
  const std::uint32_t first = SignInQuietly();
  ASSERT_NE(first, 0u);
  const std::size_t before = Resyncs();
  relay->Inject(first, 10, 16, {first + 2});
  // A repeat of the second: its acknowledgement comes after everything sent before it was read.
  relay->Inject(first + 1, 1, 16);
  EXPECT_TRUE(WaitUntil([&] { return relay->InjectedAcks().size() >= 3; }, 10000));
  EXPECT_EQ(relay->InjectedAcks(), (std::vector<std::uint32_t>{first, first + 1, first + 1}));
  // The receive thread acknowledges before the window has taken what it posted.
  EXPECT_TRUE(WaitUntil([&] { return Resyncs() >= before + 2; }, 10000));
  EXPECT_EQ(Resyncs(), before + 2);
  // The resend of what was not acknowledged.
  relay->Inject(first + 2, 8, 16);
  EXPECT_TRUE(WaitUntil([&] { return Resyncs() >= before + 10; }, 10000));
  std::vector<std::uint32_t> acks = {first, first + 1, first + 1};
  for (const std::uint32_t number : Numbers(first + 2, 8))
    acks.push_back(number);
  EXPECT_TRUE(WaitUntil([&] { return relay->InjectedAcks().size() >= acks.size(); }, 10000));
  EXPECT_EQ(relay->InjectedAcks(), acks);
  EXPECT_EQ(Resyncs(), before + 10);
}
