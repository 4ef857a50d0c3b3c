// The in-process client (alice) and a raw session (bob) against the stand-in service: each
// sees the other's presence change, and a password change is answered both ways.

#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactRecords.h"
#include "ContactRequests.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "ServiceFixture.h"

namespace {

class PresenceWithService : public ServiceFixture {
 protected:
  // The next presence change the client posted for the contact.
  std::optional<std::uint32_t> PresenceOf(std::uint32_t contactId) {
    std::optional<std::uint32_t> presence;
    WaitUntil([&] {
      for (const RecordedMessage& m : m_main->window().Messages()) {
        if (m.message != kMsgPresenceChanged) continue;
        const auto& record = std::any_cast<const PresenceRecord&>(m.payload);
        if (record.contactId == contactId) presence = record.presence;
      }
      return presence.has_value();
    });
    m_main->window().Clear();
    return presence;
  }
};

std::vector<std::uint8_t> U32s(std::uint32_t a, std::uint32_t b) {
  std::vector<std::uint8_t> bytes(8);
  StoreU32BE(bytes.data(), a);
  StoreU32BE(bytes.data() + 4, b);
  return bytes;
}

}  // namespace

TEST_F(PresenceWithService, BothSidesSeePresenceChanges) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  m_main->window().Clear();
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  EXPECT_EQ(PresenceOf(1002), 2u);

  bob.Send(CMDG_PRESENCE, U32s(1002, 1));
  EXPECT_EQ(PresenceOf(1002), 1u);

  SendPresence(1001, 1);
  auto seen = bob.Receive(CMDG_PRESENCE, 5000);
  ASSERT_TRUE(seen);
  EXPECT_EQ(LoadU32BE(seen->Body()), 1001u);
  EXPECT_EQ(LoadU32BE(seen->Body() + 4), 1u);

  bob.Logoff();
  EXPECT_EQ(PresenceOf(1002), 0u);
}

TEST_F(PresenceWithService, PasswordChangeIsAnswered) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  ChangePassword(PasswordDigest("n3w-secret"), PasswordDigest("not-mine"), {});
  const auto refused = m_main->window().WaitFor(kMsgShowTip);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text, QStringLiteral("密码修改失败！"));
  EXPECT_FALSE(m_main->window().Find(kMsgForcedOffline));

  ChangePassword(PasswordDigest("n3w-secret"), PasswordDigest(kDemoPassword), {});
  const auto changed = m_main->window().WaitFor(kMsgForcedOffline);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->text, QStringLiteral("密码修改成功，请重新登录！"));
  EXPECT_FALSE(RawSession(m_service->LoginPort(), kDemoAccount, kDemoPassword).SignedIn());
  EXPECT_TRUE(RawSession(m_service->LoginPort(), kDemoAccount, "n3w-secret").SignedIn());
}
