#include <gtest/gtest.h>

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
