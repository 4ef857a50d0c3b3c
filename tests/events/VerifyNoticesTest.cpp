// The verification notices: group invitations, join requests, answers and joined members as
// the records file them and the main window announces them (one pending notice with the
// number that came, the recent pane's entry, the count in setup.ini), quiet replays and
// repeats, the user's own requests, friend requests, and messages read on another terminal.

#include <gtest/gtest.h>

#include "ContactStatements.h"
#include "GroupCheckRecords.h"
#include "ProfileIni.h"
#include "PublicGroupInfo.h"
#include "RecordingBoxHost.h"
#include "SignedInAccount.h"
#include "VerifyNotices.h"

namespace {

constexpr std::int32_t kOwnId = 1000;

GroupVerifyFields Fields(std::uint32_t group, std::uint32_t operatorId, std::uint32_t key,
                         std::uint16_t answer = 0) {
  GroupVerifyFields fields;
  fields.partnerId = kOwnId;
  fields.groupSid = group;
  fields.operatorId = operatorId;
  fields.requestId = key;
  fields.answer = answer;
  fields.operatorName = QStringLiteral("用户%1").arg(operatorId);
  fields.groupName = QStringLiteral("群%1").arg(group);
  return fields;
}

class VerifyNoticesTest : public ::testing::Test {
 protected:
  // Files and announces a message of the request kind (0 invitation ... 3 joined member).
  GroupVerifyFiling Receive(int kind, const GroupVerifyFields& fields, std::uint32_t time,
                            bool quiet = false) {
    const GroupVerifyFiling filing = m_records.File(31 + kind, fields, time, quiet, kOwnId);
    m_notices.OnGroupVerifyMessage(kind, fields, time, filing);
    return filing;
  }
  static int StoredCount() {
    return ProfileIni::GetString(UserFolders::UserFolder() + QStringLiteral("/setup.ini"),
                                 QStringLiteral("CheckMsg"), QStringLiteral("Num"),
                                 QStringLiteral("-1"))
        .toInt();
  }
  static std::int64_t FriendLogRows(int type) {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(),
                                     QStringLiteral("select count(*) from friendlog where type=?"),
                                     {type});
  }
  static void StoreGroup(std::uint32_t sid, std::uint32_t master, const QString& members) {
    PublicGroupInfo group;
    group.sid = sid;
    group.master = master;
    group.is_del = 1;
    group.name = QStringLiteral("存群%1").arg(sid);
    group.member = members;
    ASSERT_GT(InsertPublicGroup(group), 0);
  }

  SignedInAccount m_account;
  RecordingBoxHost m_host;
  CGroupCheckRecords m_records;
  CVerifyNotices m_notices{m_host, m_records};
};

}  // namespace

TEST_F(VerifyNoticesTest, InvitationsGatherInOnePendingNoticeWithTheirNumber) {
  ASSERT_TRUE(m_account.Ready());
  m_host.pending.QueueSingleChatNotice(42, 1, QStringLiteral("42_1_1"), -1);
  for (std::uint32_t i = 0; i < 3; ++i)
    Receive(0, Fields(500, 7 + i, 60 + i), 1700000000 + i);
  ASSERT_EQ(m_host.pending.Notices().size(), 2u);
  const PendingNotice& notice = m_host.pending.Notices().front();
  EXPECT_EQ(notice.kind, 12);
  EXPECT_EQ(notice.count, 3);
  EXPECT_EQ(notice.key, QStringLiteral("群验证消息"));
  EXPECT_EQ(notice.text1, QStringLiteral("用户9邀请您加入群 群500"));
  EXPECT_EQ(m_records.UnreadCount(), 3);
  EXPECT_EQ(StoredCount(), 3);
  ASSERT_EQ(m_host.recent.size(), 3u);
  EXPECT_EQ(m_host.recent.back().kind, 8);
  EXPECT_EQ(m_host.recent.back().text, QStringLiteral("用户9群邀请你加入群 群500"));
  // A join request takes the group notice's place and its number.
  Receive(1, Fields(500, 20, 70), 1700000010);
  EXPECT_EQ(m_host.pending.Notices().size(), 2u);
  EXPECT_EQ(m_host.pending.Notices().front().kind, 11);
  EXPECT_EQ(m_host.pending.Notices().front().count, 4);
  EXPECT_EQ(m_host.pending.Notices().front().text1,
            QStringLiteral("用户20申请加入您所在的群 群500"));
}

TEST_F(VerifyNoticesTest, QuietReplaysAndRepeatsRaiseNothing) {
  ASSERT_TRUE(m_account.Ready());
  Receive(0, Fields(500, 7, 60), 1700000000);
  // A replay after signing in again, a repeat of the same request, a quiet new one.
  const GroupVerifyFiling replay = Receive(0, Fields(500, 7, 60), 1700000000, true);
  const GroupVerifyFiling repeat = Receive(0, Fields(500, 7, 60), 1700000000);
  const GroupVerifyFiling quiet = Receive(1, Fields(500, 8, 61), 1700000001, true);
  EXPECT_FALSE(replay.kept);
  EXPECT_FALSE(repeat.kept);
  EXPECT_FALSE(repeat.counted);
  EXPECT_TRUE(quiet.kept);
  EXPECT_FALSE(quiet.counted);
  ASSERT_EQ(m_host.pending.Notices().size(), 1u);
  EXPECT_EQ(m_host.pending.Notices().front().count, 1);
  EXPECT_EQ(m_records.UnreadCount(), 1);
  EXPECT_EQ(m_records.Records().size(), 2u);
  EXPECT_EQ(FriendLogRows(31), 1);
  // Every one still shows in the recent pane.
  EXPECT_EQ(m_host.recent.size(), 4u);
}

TEST_F(VerifyNoticesTest, TheUsersOwnRequestsAndAnswersFollowTheGroupsMembers) {
  ASSERT_TRUE(m_account.Ready());
  StoreGroup(501, 5, QStringLiteral("5,6"));       // the user is not a member
  StoreGroup(503, 5, QStringLiteral("1000,5,6"));  // the user is a member
  struct Case {
    int kind;
    std::uint32_t group;
    std::uint32_t applicant;
    std::uint16_t answer;
    std::int32_t filed;    // the record's type, 0 none
    std::int32_t pending;  // the pending notice's kind, 0 none
  };
  const Case cases[] = {
      {1, 501, kOwnId, 0, 39, 0},   // the own join request, echoed: its history row only
      {2, 501, kOwnId, 1, 0, 0},    // the own request refused: no trace
      {2, 502, kOwnId, 1, 0, 0},    // the same for a group not stored
      {2, 501, kOwnId, 0, 34, 14},  // agreed while not yet a member: joined
      {2, 502, kOwnId, 0, 33, 13},  // agreed, group not stored: an answer
      {2, 503, 7, 0, 34, 14},       // another's request agreed, seen by a member
      {2, 503, 8, 1, 0, 0},         // refused, seen by a member: only the request settles
      {2, 503, 6, 0, 0, 0},         // agreed for a member already listed
      {3, 503, 9, 0, 34, 14},       // somebody joined
  };
  std::uint32_t key = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.group << "/" << c.applicant);
    const std::size_t records = m_records.Records().size();
    const std::size_t recent = m_host.recent.size();
    m_host.pending.RemoveAll([](const PendingNotice&) { return true; });
    ++key;
    const GroupVerifyFiling filing =
        Receive(c.kind, Fields(c.group, c.applicant, key, c.answer), 1700000000 + key);
    EXPECT_EQ(filing.type, c.filed);
    const bool shown = c.filed >= 31 && c.filed <= 34;
    EXPECT_EQ(m_records.Records().size(), records + (shown ? 1 : 0));
    EXPECT_EQ(m_host.recent.size(), recent + (shown ? 1 : 0));
    if (c.pending == 0) {
      EXPECT_TRUE(m_host.pending.Notices().empty());
      continue;
    }
    ASSERT_EQ(m_host.pending.Notices().size(), 1u);
    const PendingNotice& notice = m_host.pending.Notices().front();
    EXPECT_EQ(notice.kind, c.pending);
    const QString name = QStringLiteral("用户%1").arg(c.applicant);
    EXPECT_EQ(notice.text1, c.pending == 13
                                ? name + QStringLiteral("同意了您的加群申请")
                                : QStringLiteral("%1已加入 群%2").arg(name).arg(c.group));
  }
  EXPECT_EQ(FriendLogRows(39), 1);
}

TEST_F(VerifyNoticesTest, AnOpenMessageBoxWindowFlashesInsteadOfANotice) {
  ASSERT_TRUE(m_account.Ready());
  Receive(0, Fields(500, 7, 60), 1700000000);
  m_host.windowOpen = true;
  Receive(0, Fields(500, 8, 61), 1700000001);
  EXPECT_TRUE(m_host.pending.Notices().empty());
  EXPECT_EQ(m_host.flashes, 1);
  // Only the first, which became a pending notice, set the tray flashing.
  EXPECT_EQ(m_host.trayFlashes, 1);
  EXPECT_EQ(m_records.UnreadCount(), 2);
}

TEST_F(VerifyNoticesTest, FriendRequestsShareTheFriendNotice) {
  ASSERT_TRUE(m_account.Ready());
  for (std::uint32_t peer : {42u, 43u, 42u}) {
    FriendVerifyEvent event;
    event.contactId = peer;
    event.type = 30;
    event.time = 1700000000;
    event.text = QStringLiteral("加我");
    // The third is a repeat of the first: the records keep it once and nothing is announced.
    if (m_records.FileFriendMessage(event)) m_notices.OnFriendVerifyMessage(event);
  }
  ASSERT_EQ(m_host.pending.Notices().size(), 1u);
  const PendingNotice& notice = m_host.pending.Notices().front();
  EXPECT_EQ(notice.key, QStringLiteral("好友验证消息"));
  EXPECT_EQ(notice.kind, 4);
  EXPECT_EQ(notice.count, 2);
  // Each announced request sets the tray flashing for the notice.
  EXPECT_EQ(m_host.trayFlashes, 2);
  EXPECT_EQ(m_host.recent.size(), 2u);
  EXPECT_EQ(m_host.recent.front().kind, 5);
  EXPECT_EQ(StoredCount(), 2);
}

TEST_F(VerifyNoticesTest, MessagesReadOnAnotherTerminalLowerTheCount) {
  ASSERT_TRUE(m_account.Ready());
  Receive(0, Fields(500, 7, 60), 1700000000);
  Receive(0, Fields(500, 8, 61), 1700000001);
  m_notices.ReadOnAnotherTerminal();
  EXPECT_EQ(m_records.UnreadCount(), 1);
  EXPECT_EQ(StoredCount(), 1);
  ASSERT_EQ(m_host.pending.Notices().size(), 1u);
  EXPECT_EQ(m_host.pending.Notices().front().count, 1);
  EXPECT_EQ(m_host.tipsHidden, 0);
  m_notices.ReadOnAnotherTerminal();
  EXPECT_TRUE(m_host.pending.Notices().empty());
  // Nothing is waiting any more: the tray pop-up goes too.
  EXPECT_EQ(m_host.tipsHidden, 1);
  // Nothing left to lower.
  const int repaints = m_host.repaints;
  m_notices.ReadOnAnotherTerminal();
  EXPECT_EQ(m_records.UnreadCount(), 0);
  EXPECT_EQ(m_host.repaints, repaints);
}

TEST_F(VerifyNoticesTest, TheStartUpLoadReadsRequestsAndGroupRecordsAndTheCount) {
  ASSERT_TRUE(m_account.Ready());
  for (std::int32_t peer : {42, 43, 44})
    InsertFriendRequest(peer, 30, 0, QStringLiteral("加我"), 1700000000 + peer);
  Receive(0, Fields(500, 7, 60), 1600000000);
  Receive(1, Fields(500, 8, 61), 1600000001);
  // Without the setup.ini key the count is the number of records.
  ASSERT_TRUE(ProfileIni::WriteString(UserFolders::UserFolder() + QStringLiteral("/setup.ini"),
                                      QStringLiteral("CheckMsg"), QStringLiteral("Num"),
                                      QStringLiteral("99999")));
  CGroupCheckRecords loaded;
  loaded.Load();
  ASSERT_EQ(loaded.Records().size(), 5u);
  EXPECT_EQ(loaded.Records()[0].partner, 44);
  EXPECT_EQ(loaded.Records()[3].type, 32);
  EXPECT_EQ(loaded.UnreadCount(), 5);
  ASSERT_TRUE(ProfileIni::WriteString(UserFolders::UserFolder() + QStringLiteral("/setup.ini"),
                                      QStringLiteral("CheckMsg"), QStringLiteral("Num"),
                                      QStringLiteral("2")));
  loaded.Load();
  EXPECT_EQ(loaded.UnreadCount(), 2);
}
