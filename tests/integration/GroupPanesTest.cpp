// The group panes' commands of the in-process client (alice) against the stand-in service: a
// contact group created, renamed and deleted from the pane reaches the server's copy, and the
// public-group operations of the pane are accepted by the server, which frees the group again
// with its answer.

#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "CustomGroupCommands.h"
#include "CustomGroupRequests.h"
#include "GroupRequests.h"
#include "PublicGroupCommands.h"
#include "RawSession.h"
#include "RecordingPaneDialogs.h"
#include "RecvThread.h"
#include "Sqlite.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "contactviews/panes/ContactGroupList.h"
#include "contactviews/panes/PublicGroupList.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;

ContactInfo Person(std::int32_t id, std::int32_t state) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = QStringLiteral("P%1").arg(id);
  info.m_nState = state;
  return info;
}

class GroupPanes : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    m_store.OwnRecord() = Person(kAlice, 2);
    m_store.PutCached(Person(kBob, 2));
  }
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
  // The first entry of the account's contact-group list as another terminal asks for it:
  // its state (0 present, 1 deleted) and, when present, its name.
  std::pair<std::uint16_t, std::string> ServerCopy() {
    RawSession phone(m_service->LoginPort(), kDemoAccount, kDemoPassword,
                     RawSession::Terminal::kPhone);
    phone.Send(CMDG_CUSTOM_GROUPS_REQUEST, std::vector<std::uint8_t>(4, 0));
    const auto list = phone.Receive(CMDG_CUSTOM_GROUPS);
    if (!list || list->BodySize() < 4 + 14 || LoadU32BE(list->Body()) != 1) return {0xFFFF, {}};
    const std::uint16_t state = LoadU16BE(list->Body() + 4 + 8);
    if (state != 0) return {state, {}};
    if (list->BodySize() < 4 + 23) return {0xFFFF, {}};
    return {state, std::string(reinterpret_cast<const char*>(list->Body() + 4 + 22))};
  }

  CContactStore m_store;
  RecordingPaneDialogs m_dialogs;
};

}  // namespace

TEST_F(GroupPanes, AContactGroupCreatedRenamedAndDeletedReachesTheServer) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  CContactGroupList list(m_store, m_dialogs);
  list.Build();

  m_main->window().Clear();
  m_dialogs.names = {QStringLiteral("项目组")};
  const std::int32_t id = list.NewGroup(1700000100);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(Apply(kMsgSyncResult, 99));
  EXPECT_EQ(ServerCopy(), (std::pair<std::uint16_t, std::string>{0, "项目组"}));

  m_main->window().Clear();
  m_dialogs.names = {QStringLiteral("改名组")};
  ASSERT_TRUE(list.Rename(id));
  ASSERT_TRUE(Apply(kMsgSyncResult, 101));
  EXPECT_EQ(ServerCopy(), (std::pair<std::uint16_t, std::string>{0, "改名组"}));
  EXPECT_EQ(list.FindGroup(id)->group.m_strName, QStringLiteral("改名组"));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::UserDbPath()), 0);
    ASSERT_EQ(db.ExecuteQuery(QStringLiteral("select name,sid,update_time from customgroup")), 0);
    ASSERT_EQ(db.NextRow(), 0);
    EXPECT_EQ(db.GetTextAt(0), QStringLiteral("改名组"));
    EXPECT_NE(db.GetInt64At(1), 0);
    EXPECT_NE(db.GetInt64At(2), 0);  // confirmed by the answer
  }

  m_main->window().Clear();
  ASSERT_TRUE(list.Delete(id));
  EXPECT_TRUE(list.Groups().empty());
  // The server answers the session's requests in order: once the list asked for after the
  // deletion arrives, the deletion has been applied.
  RequestCustomGroups(0);
  ASSERT_TRUE(m_main->window().WaitFor(kMsgSyncResult, 105, 10000));
  EXPECT_EQ(ServerCopy().first, 1);
}

TEST_F(GroupPanes, PublicGroupOperationsAreAcceptedAndAnsweredOneAtATime) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  const std::uint32_t transaction = CreatePublicGroup(0, QStringLiteral("面板群"), {});
  PublicGroupInfo local;
  local.orderid = transaction;
  local.name = QStringLiteral("面板群");
  local.master = kAlice;
  local.member = QString::number(kAlice);
  local.is_del = 1;
  const std::int32_t id = InsertPublicGroup(local);
  ASSERT_TRUE(Apply(kMsgGroupPacket, 134));
  CPublicGroupList list(m_store, m_dialogs);
  list.Build();
  ASSERT_NE(list.FindGroup(id), nullptr);

  // The invitation goes out; until its answer the group takes no other request.
  m_main->window().Clear();
  m_dialogs.picks = {std::vector<std::int32_t>{kBob}};
  ASSERT_TRUE(list.InviteMembers(id));
  EXPECT_FALSE(list.ModifyGroup(id, 0, QStringLiteral("改"), {}));
  EXPECT_EQ(m_dialogs.shown.last(), QStringLiteral("提示|上次操作尚未返回！"));
  ASSERT_TRUE(Apply(kMsgGroupPacket, 143));
  EXPECT_TRUE(list.Records().IsIdle(id));
  const auto invitation = bob.Receive(CMDG_GROUP_INVITATION, 10000);
  ASSERT_TRUE(invitation);
  bob.Send(CMDG_GROUP_VERIFY_REPLY, [&] {
    std::vector<std::uint8_t> body(12, 0);
    StoreU32BE(body.data() + 4, LoadU32BE(invitation->Data() + 24));
    return body;
  }());
  ASSERT_TRUE(Apply(kMsgGroupPacket, 144));
  EXPECT_EQ(list.FindGroup(id)->members.size(), 2u);

  // The change of the group is accepted and confirmed.
  m_main->window().Clear();
  ASSERT_TRUE(list.ModifyGroup(id, 1, QStringLiteral("新面板群"), QStringLiteral("简介")));
  ASSERT_TRUE(Apply(kMsgGroupPacket, 137));
  PublicGroupInfo row;
  ASSERT_TRUE(GetPublicGroupById(id, row));
  EXPECT_EQ(row.name, QStringLiteral("新面板群"));
  EXPECT_NE(row.update_time, 0u);
  EXPECT_TRUE(list.Records().IsIdle(id));

  // Bob is handed the group: one request, and alice is an ordinary member afterwards.
  m_main->window().Clear();
  ASSERT_TRUE(list.TransferMaster(id, static_cast<std::int32_t>(kBob)));
  ASSERT_TRUE(Apply(kMsgGroupPacket, 149));
  ASSERT_TRUE(GetPublicGroupById(id, row));
  EXPECT_EQ(row.master, kBob);
  EXPECT_NE(row.update_time, 0u);
  const auto promoted = bob.Receive(CMDG_GROUP_LEVEL_CHANGED, 10000);
  ASSERT_TRUE(promoted);
  EXPECT_EQ(LoadU32BE(promoted->Data() + 20), kBob);
  EXPECT_EQ(LoadU16BE(promoted->Data() + 24), 1);
}
