// The super administrators of an organisation as the stand-in service keeps them: the list
// answered to 151 when the client's copy is not the current one, and a change sent to every
// signed-in member of the organisation.

#include <gtest/gtest.h>

#include <vector>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "InProcessService.h"
#include "RawSession.h"

namespace {

constexpr std::uint32_t kDemoListTime = 1700000000;  // the demo organisation's list

struct AdminList {
  std::uint32_t time = 0;
  std::vector<std::uint32_t> ids;
  bool operator==(const AdminList&) const = default;
};

// The list of a 152, or nothing when its count does not match its body.
std::optional<AdminList> ReadAdmins(const InboundPacket& packet) {
  if (packet.BodySize() < 8) return std::nullopt;
  AdminList list;
  list.time = LoadU32BE(packet.Body());
  const std::uint32_t count = LoadU32BE(packet.Body() + 4);
  if (packet.BodySize() != 8 + 4 * std::size_t{count}) return std::nullopt;
  for (std::uint32_t i = 0; i < count; ++i)
    list.ids.push_back(LoadU32BE(packet.Body() + 8 + 4 * i));
  return list;
}

class SuperAdminServiceTest : public ::testing::Test {
 protected:
  // Asks with the time the session holds; the list answered, or nothing when the service
  // answered none before the answer to a request sent after it (the session is ordered).
  std::optional<AdminList> Ask(RawSession& session, std::vector<std::uint8_t> body) {
    session.Send(CMDG_GROUP_ADMINS_REQUEST, body);
    session.Send(CMDG_SIGNAL_REQUEST, {});
    EXPECT_TRUE(session.Receive(CMDG_SIGNAL));
    const auto answer = session.Receive(CMDG_GROUP_ADMINS, 0);  // only one already here
    if (!answer) return std::nullopt;
    return ReadAdmins(*answer);
  }
  std::optional<AdminList> Ask(RawSession& session, std::uint32_t held) {
    BodyBytes body;
    body.U32(held);
    return Ask(session, body.Get());
  }

  InProcessService service;
  RawSession alice{service.LoginPort(), "alice@demo.pelquardo"};
  RawSession bob{service.LoginPort(), "bob@demo.pelquardo"};
};

}  // namespace

TEST_F(SuperAdminServiceTest, TheListIsAnsweredWhenTheClientsCopyIsNotTheCurrentOne) {
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn());
  // The demo organisation's super administrator is Alice.
  const AdminList demo{kDemoListTime, {1001}};
  EXPECT_EQ(Ask(alice, 0), demo);                 // nothing held yet
  EXPECT_EQ(Ask(bob, kDemoListTime - 1), demo);   // an older list
  EXPECT_EQ(Ask(bob, kDemoListTime + 50), demo);  // a list this service never gave
  EXPECT_EQ(Ask(alice, kDemoListTime), std::nullopt);
  EXPECT_EQ(Ask(alice, std::vector<std::uint8_t>{0, 0}), std::nullopt);  // cut short: dropped
}

TEST_F(SuperAdminServiceTest, AChangeReachesEveryMemberOnline) {
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn());
  EXPECT_EQ(service.Hook("super-admins bob@demo.pelquardo 1005,1002,1005"), "ok 2");
  AdminList changed;
  for (RawSession* session : {&alice, &bob}) {
    const auto notice = session->Receive(CMDG_GROUP_ADMINS);
    ASSERT_TRUE(notice);
    const auto list = ReadAdmins(*notice);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ids, (std::vector<std::uint32_t>{1002, 1005}));
    EXPECT_GT(list->time, kDemoListTime);
    changed = *list;
  }
  EXPECT_EQ(Ask(alice, changed.time), std::nullopt);
  EXPECT_EQ(Ask(alice, kDemoListTime), changed);

  // Refused changes leave the list as it was and send nothing.
  struct Refused {
    const char* line;
    const char* answer;
  };
  for (const Refused& refused : {
           Refused{"super-admins bob@demo.pelquardo 1001,77", "error bad ids"},  // not a member
           Refused{"super-admins bob@demo.pelquardo 1001,x", "error bad ids"},
           Refused{"super-admins nobody@demo.pelquardo 1001", "error no such account"},
       }) {
    EXPECT_EQ(service.Hook(refused.line), refused.answer) << refused.line;
  }
  EXPECT_EQ(Ask(bob, 0), changed);
  EXPECT_EQ(Ask(alice, changed.time), std::nullopt);  // no notice came in between

  // An empty list is a list too: it has its own time.
  EXPECT_EQ(service.Hook("super-admins alice@demo.pelquardo -"), "ok 2");
  const auto emptied = alice.Receive(CMDG_GROUP_ADMINS);
  ASSERT_TRUE(emptied);
  const auto list = ReadAdmins(*emptied);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->ids.empty());
  EXPECT_GT(list->time, changed.time);
}
