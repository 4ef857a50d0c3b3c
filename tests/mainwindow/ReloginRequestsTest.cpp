// The requests of a re-login against an account whose databases hold every synchronised
// table: each asks for what changed after the newest change it stores, as at the sign-in,
// instead of everything from the beginning.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "RecordingConnectionCalls.h"
#include "ReloginRequests.h"
#include "SendQueue.h"
#include "SignedInAccount.h"
#include "SyncSince.h"

namespace {

// The 32-bit words of each queued request's body by command (the data of a part command
// after its part header).
std::map<int, std::vector<std::uint32_t>> QueuedBodies(std::vector<int>& order) {
  std::map<int, std::vector<std::uint32_t>> bodies;
  for (const PacketBytes& packet : SendQueue.TakeAll()) {
    const int command = LoadU16BE(packet.data() + 2);
    order.push_back(command);
    const std::size_t start = command == CMDG_PUBLIC_GROUPS_REQUEST ? 16 : 12;
    std::vector<std::uint32_t>& words = bodies[command];
    for (std::size_t at = start; at + 4 <= packet.size(); at += 4)
      words.push_back(LoadU32BE(packet.data() + at));
  }
  return bodies;
}

void Execute(const QString& path, const QString& sql) {
  CSqlite db;
  ASSERT_EQ(db.Open(path), 0);
  ASSERT_EQ(db.Execute(sql), 0) << sql.toStdString() << ": " << db.GetErrorMessage().toStdString();
}

}  // namespace

TEST(ReloginRequests, EachRequestAsksFromTheNewestChangeItsTableHolds) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  OwnUserId = 1001;
  const QString mainDb = UserFolders::MainDbPath();
  for (const char* sql : {
           // Contacts: a removed one (type 0) and present ones (a department, a person).
           "INSERT INTO contact (id,type,update_time) VALUES (3,0,3000),(4,1,4000),(5,2,5000)",
           // Group messages received (type 1) and one on the session (type 0, not counted).
           "INSERT INTO message_sid_recv (sid,type,update_time) VALUES (5,1,1),"
           "(124554051589,1,2),(425201762304,0,3)",
           // Public groups: one the lists show (is_del 1), one not, and an unsent one (sid 0).
           "INSERT INTO publicgroup (sid,is_del,update_time) VALUES (42,1,6000),(43,0,6100),"
           "(0,1,9999)",
           "UPDATE publicgroup_admin SET update_time=7000",
           "INSERT INTO contactset (id,update_time) VALUES (1,8000)",
           "INSERT INTO org_conf (id,update_time) VALUES (1,9000)",
           "INSERT INTO message_nohint (type,from_id,update_time) VALUES (0,7,9100),(1,42,9050)",
       }) {
    Execute(mainDb, QString::fromLatin1(sql));
  }
  Execute(UserFolders::UserDbPath(),
          QStringLiteral("INSERT INTO customgroup (sid,pc_id,update_time) VALUES (1,1,200000)"));

  SendQueue.Clear();
  RecordingConnectionCalls calls;
  SendReloginRequests(ReadSyncSince(), calls);
  std::vector<int> order;
  const std::map<int, std::vector<std::uint32_t>> bodies = QueuedBodies(order);

  // A contact time seen for the first time is asked with an overlap of 600 seconds.
  const struct {
    int command;
    std::vector<std::uint32_t> words;
  } cases[] = {
      {CMDG_CONTACT_IDS_REQUEST, {3000 - 600}},
      {CMDG_MAIL_DOMAINS_REQUEST, {5000 - 600}},
      {CMDG_CONTACT_LIST_REQUEST, {5000 - 600}},
      {CMDG_PRESENCE_LIST_REQUEST, {}},
      {CMDG_MESSAGES_SINCE, {1001, 29, 5}},  // the newest group message id, 29 × 2^32 + 5
      {CMDG_PUBLIC_GROUPS_REQUEST, {6100, 1, 42}},
      {CMDG_GROUP_ADMINS_REQUEST, {7000}},
      {CMDG_PERSONAL_SETTINGS_REQUEST, {8000}},
      {CMDG_ORG_SETTINGS_REQUEST, {9000}},
      {CMDG_NO_HINT_REQUEST, {9100}},
      {CMDG_CUSTOM_GROUPS_REQUEST, {200000 - 86400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto found = bodies.find(c.command);
    ASSERT_NE(found, bodies.end());
    EXPECT_EQ(found->second, c.words);
  }
  EXPECT_EQ(order, (std::vector<int>{67, 78, 9, 13, 57, 61, 59, 63, 209, 94, 131, 151, 172, 202,
                                     248, 168, 104}));

  // Read again with nothing new: the contact times are the newest ones themselves.
  SendReloginRequests(ReadSyncSince(), calls);
  order.clear();
  const std::map<int, std::vector<std::uint32_t>> again = QueuedBodies(order);
  EXPECT_EQ(again.at(CMDG_CONTACT_IDS_REQUEST), std::vector<std::uint32_t>{3000});
  EXPECT_EQ(again.at(CMDG_CONTACT_LIST_REQUEST), std::vector<std::uint32_t>{5000});
  OwnUserId = 0;
}
