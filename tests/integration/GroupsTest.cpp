// The in-process client (alice) with raw sessions (bob, carol) against the stand-in service:
// a public group from creation to dismissal, and a contact group made offline.

#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactStatements.h"
#include "CustomGroupCommands.h"
#include "CustomGroupRequests.h"
#include "GroupRequests.h"
#include "PublicGroupCommands.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;

std::vector<std::uint8_t> AnswerBody(std::uint32_t itemId, std::uint16_t answer) {
  std::vector<std::uint8_t> body(12, 0);
  StoreU32BE(body.data(), 1);
  StoreU32BE(body.data() + 4, itemId);
  StoreU16BE(body.data() + 8, answer);
  return body;
}

class Groups : public UserFolderFixture {
 protected:
  // Waits for the relayed copy of a command and applies it as the main window does.
  bool Apply(UINT message, WPARAM command) {
    const auto copy = m_main->window().WaitFor(message, command, 10000);
    if (!copy) return false;
    const PacketCopy packet{copy->bytes};
    if (message == kMsgGroupPacket)
      HandleGroupPacket(command, packet, 0);
    else
      HandleCustomGroupPacket(command, packet);
    return true;
  }
  PublicGroupInfo Group(std::uint32_t sid) {
    PublicGroupInfo group;
    GetPublicGroupBySid(static_cast<std::int32_t>(sid), group);
    return group;
  }
  // A raw member accepts the invitation the client sent.
  void Accept(RawSession& member, std::uint32_t sid) {
    const auto invitation = member.Receive(CMDG_GROUP_INVITATION, 10000);
    ASSERT_TRUE(invitation);
    EXPECT_EQ(LoadU32BE(invitation->Data() + 24), sid);
    EXPECT_EQ(LoadU32BE(invitation->Data() + 32), kAlice);
    member.Send(CMDG_GROUP_VERIFY_REPLY, AnswerBody(sid, 0));
    const auto result = member.Receive(CMDG_GROUP_VERIFY_REPLY_ANSWER);
    ASSERT_TRUE(result);
    EXPECT_EQ(LoadU16BE(result->Data() + 26), 1);
    ASSERT_TRUE(member.Receive(CMDG_PUBLIC_GROUPS));
  }
};

}  // namespace

TEST_F(Groups, APublicGroupFromCreationToDismissalReachesEveryMember) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn() && carol.SignedIn());

  // Created on the client: the local row waits for its server id under the transaction.
  const std::uint32_t transaction =
      CreatePublicGroup(1, QStringLiteral("研发群"), QStringLiteral("about"));
  PublicGroupInfo local;
  local.orderid = transaction;
  local.name = QStringLiteral("研发群");
  local.master = kAlice;
  local.member = QString::number(kAlice);
  local.is_del = 1;
  ASSERT_GT(InsertPublicGroup(local), 0);
  ASSERT_TRUE(Apply(kMsgGroupPacket, 134));
  PublicGroupInfo created;
  ASSERT_NE(GetPublicGroupIdByOrder(transaction), 0);
  ASSERT_TRUE(GetPublicGroupById(GetPublicGroupIdByOrder(transaction), created));
  const std::uint32_t sid = created.sid;
  EXPECT_GE(sid, 10000u);
  EXPECT_NE(created.update_time, 0u);

  // Bob is invited and accepts: both sides see him as a member.
  m_main->window().Clear();
  EXPECT_NE(InviteToGroup(sid, {kBob}), 0u);
  Accept(bob, sid);
  ASSERT_TRUE(Apply(kMsgGroupPacket, 143));
  ASSERT_TRUE(Apply(kMsgGroupPacket, 144));
  EXPECT_EQ(Group(sid).member, QStringLiteral("1001,1002"));
  EXPECT_TRUE(m_main->window().WaitFor(kMsgShowTip));

  // Bob becomes an administrator.
  m_main->window().Clear();
  SetGroupMemberLevel(2, sid, kBob);
  ASSERT_TRUE(Apply(kMsgGroupPacket, 149));
  ASSERT_TRUE(Apply(kMsgGroupPacket, 150));
  EXPECT_EQ(Group(sid).admin, QStringLiteral("1002"));
  const auto level = bob.Receive(CMDG_GROUP_LEVEL_CHANGED);
  ASSERT_TRUE(level);
  EXPECT_EQ(LoadU32BE(level->Data() + 20), kBob);
  EXPECT_EQ(LoadU16BE(level->Data() + 24), 2);

  // Carol joins by invitation and is taken out again: both members hear it.
  m_main->window().Clear();
  InviteToGroup(sid, {kCarol});
  Accept(carol, sid);
  ASSERT_TRUE(Apply(kMsgGroupPacket, 144));
  ASSERT_TRUE(bob.Receive(CMDG_GROUP_MEMBERS_ADDED));
  EXPECT_EQ(Group(sid).member, QStringLiteral("1001,1002,1003"));
  m_main->window().Clear();
  RemoveFromGroup(sid, {kCarol});
  ASSERT_TRUE(Apply(kMsgGroupPacket, 146));
  ASSERT_TRUE(Apply(kMsgGroupPacket, 147));
  EXPECT_EQ(Group(sid).member, QStringLiteral("1001,1002"));
  const auto removed = bob.Receive(CMDG_GROUP_MEMBERS_REMOVED);
  ASSERT_TRUE(removed);
  EXPECT_EQ(LoadU32BE(removed->Body() + 12), kCarol);

  // A member without the right cannot dismiss it; the master can, and both hear it.
  carol.Send(CMDG_GROUP_DISMISS, AnswerBody(sid, 0));  // {transaction, group} and padding
  EXPECT_TRUE(carol.Receive(CMDG_GROUP_DISMISS_ANSWER).has_value());
  m_main->window().Clear();
  DismissGroup(sid);
  ASSERT_TRUE(Apply(kMsgGroupPacket, 140));
  ASSERT_TRUE(Apply(kMsgGroupPacket, 141));
  EXPECT_EQ(Group(sid).is_del, 2);
  const auto dismissed = bob.Receive(CMDG_GROUP_DISMISSED);
  ASSERT_TRUE(dismissed);
  EXPECT_EQ(LoadU32BE(dismissed->Data() + 12), sid);
}

TEST_F(Groups, AContactGroupMadeOfflineReachesTheServerAtTheNextSignIn) {
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::UserDbPath()), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO customgroup(sid,pc_id,name,member,orderid,"
                                        "create_time,update_time) VALUES(0,?,?,?,1,1,0)"),
                         {1700000001, QStringLiteral("离线组"), QStringLiteral("1002,1003")}),
              0);
  }
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  m_main->window().Clear();
  RequestCustomGroupsAtSignIn();
  ASSERT_TRUE(Apply(kMsgSyncResult, 99));
  ASSERT_TRUE(Apply(kMsgSyncResult, 105));
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::UserDbPath()), 0);
  ASSERT_EQ(db.ExecuteQuery(QStringLiteral("select sid,update_time,name from customgroup")), 0);
  ASSERT_EQ(db.NextRow(), 0);
  EXPECT_NE(db.GetInt64At(0), 0);
  EXPECT_NE(db.GetInt64At(1), 0);
  EXPECT_EQ(db.GetTextAt(2), QStringLiteral("离线组"));
  EXPECT_NE(db.NextRow(), 0);  // still one row
  db.Close();

  // Another terminal of the account finds it on the server.
  RawSession phone(m_service->LoginPort(), kDemoAccount, kDemoPassword,
                   RawSession::Terminal::kPhone);
  std::vector<std::uint8_t> since(4, 0);
  phone.Send(CMDG_CUSTOM_GROUPS_REQUEST, since);
  const auto list = phone.Receive(CMDG_CUSTOM_GROUPS);
  ASSERT_TRUE(list);
  ASSERT_GE(list->BodySize(), 4u + 14 + 8);
  EXPECT_EQ(LoadU32BE(list->Body()), 1u);
  EXPECT_EQ(LoadU32BE(list->Body() + 8), 1700000001u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list->Body() + 4 + 22)), "离线组");
}
