// The group verification records: filing received messages in table friendlog, the unread
// count in setup.ini, the server's results of answers and the history's wording. (The list
// window that shows them is tested with the group dialogs.)

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "ContactStatements.h"
#include "GroupCheckRecords.h"
#include "ProfileIni.h"
#include "SignedInAccount.h"
#include "Sqlite.h"

namespace {

GroupVerifyFields Request(std::uint32_t group, std::uint32_t user, std::uint32_t key) {
  GroupVerifyFields fields;
  fields.groupSid = group;
  fields.operatorId = user;
  fields.requestId = key;
  fields.operatorName = QStringLiteral("用户%1").arg(user);
  fields.groupName = QStringLiteral("群%1").arg(group);
  fields.text = QStringLiteral("我是\"%1\"").arg(user);
  return fields;
}

class GroupCheckRecordsTest : public ::testing::Test {
 protected:
  // The type stored in the friendlog row of the record id.
  static int RowType(std::int32_t id) {
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) != 0) return -1;
    if (db.ExecuteQuery(QStringLiteral("select type from friendlog where id=?"), {id}) != 0 ||
        db.NextRow() != 0)
      return -1;
    return static_cast<int>(db.GetInt64At(0));
  }
  static QString UnreadInSetup() {
    return ProfileIni::GetString(UserFolders::UserFolder() + QStringLiteral("/setup.ini"),
                                 QStringLiteral("CheckMsg"), QStringLiteral("Num"),
                                 QStringLiteral("missing"));
  }

  SignedInAccount m_account;
  CGroupCheckRecords m_records;
};

}  // namespace

TEST_F(GroupCheckRecordsTest, AFiledRequestIsStoredCountedAndSettledByTheServersResult) {
  ASSERT_TRUE(m_account.Ready());
  int changes = 0;
  m_records.SetChanged([&] { ++changes; });
  const GroupVerifyFiling filing = m_records.File(32, Request(10001, 1002, 77), 1700000000);
  const VerifyMessage& filed = m_records.Records().back();
  const std::int32_t id = filing.recordId;
  ASSERT_EQ(filed.id, id);
  ASSERT_GT(id, 0);
  EXPECT_EQ(RowType(id), 32);
  EXPECT_EQ(m_records.UnreadCount(), 1);
  EXPECT_EQ(UnreadInSetup(), QStringLiteral("1"));
  EXPECT_EQ(filed.remark, QStringLiteral("我是\"1002\""));
  EXPECT_GE(changes, 1);

  struct Case {
    std::uint16_t result;
    std::uint16_t answer;
    int type;
  };
  // 3: another administrator refused; 4: one approved; 5 leaves it but rewrites the row;
  // 0 with the user's own answer.
  for (const Case c :
       {Case{3, 0, 37}, Case{4, 1, 38}, Case{5, 0, 32}, Case{0, 1, 37}, Case{0, 0, 38}}) {
    SCOPED_TRACE(c.result);
    CGroupCheckRecords records;
    const std::int32_t row = records.File(32, Request(10001, 1002, 77), 1700000000).recordId;
    SetFriendLogType(static_cast<std::uint32_t>(row), 99);
    EXPECT_TRUE(records.HandleCheckResult(c.result, 77, c.answer, 0));
    EXPECT_EQ(records.Records().front().type, c.type);
    EXPECT_EQ(RowType(row), c.type);
  }
  EXPECT_FALSE(m_records.HandleCheckResult(0, 12345, 0, 0));  // no such key
}

TEST_F(GroupCheckRecordsTest, AnAwaitedAnswerIsSettledByTheIdItWentOutWith) {
  ASSERT_TRUE(m_account.Ready());
  // An invitation goes out with its group's id, a join request with its request key; the
  // invitation's own request key (5) and the group's id of the join request (10002) are not
  // what the service answers with.
  struct Case {
    int type;
    std::uint16_t result;
    std::uint16_t answer;
    int settled;
  };
  for (const Case c :
       {Case{31, 0, 0, 36}, Case{31, 1, 0, 36}, Case{31, 4, 0, 36}, Case{31, 2, 0, 31},
        Case{31, 5, 0, 31}, Case{31, 6, 0, 31}, Case{32, 0, 0, 38}, Case{32, 0, 1, 37},
        Case{32, 3, 0, 37}, Case{32, 4, 1, 38}, Case{32, 5, 0, 32}}) {
    SCOPED_TRACE(testing::Message() << c.type << " result " << c.result);
    CGroupCheckRecords records;
    GroupVerifyFields fields =
        Request(c.type == 31 ? 10001 : 10002, 1002, c.type == 31 ? 5 : 10001);
    const std::int32_t row = records.File(c.type, fields, 1700000000).recordId;
    const std::uint32_t id = 10001;
    for (const std::uint32_t unknown : {5u, 10002u, 77u})
      EXPECT_FALSE(records.ApplyAnswerResult(c.result, unknown, c.answer));  // not awaited
    EXPECT_FALSE(records.ApplyAnswerResult(c.result, id, c.answer));         // not sent yet
    EXPECT_EQ(records.Records().front().type, c.type);
    EXPECT_EQ(RowType(row), c.type);

    EXPECT_EQ(records.AwaitAnswer(row), std::optional<std::uint32_t>(id));
    EXPECT_EQ(records.AwaitAnswer(row), std::nullopt);  // awaited already
    EXPECT_FALSE(records.ApplyAnswerResult(c.result, 5, c.answer));
    EXPECT_EQ(records.Records().front().type, c.type);
    EXPECT_TRUE(records.ApplyAnswerResult(c.result, id, c.answer));
    EXPECT_EQ(records.Records().front().type, c.settled);
    EXPECT_EQ(RowType(row), c.settled);
    // Answered once: a repeat of the result changes nothing; a failed answer may go again.
    EXPECT_FALSE(records.ApplyAnswerResult(c.result, id, c.answer));
    EXPECT_EQ(records.AwaitAnswer(row).has_value(), c.settled == c.type);
  }
  // Only open records are answered.
  CGroupCheckRecords records;
  const std::int32_t joined = records.File(34, Request(10001, 1002, 7), 100).recordId;
  EXPECT_EQ(records.AwaitAnswer(joined), std::nullopt);
  EXPECT_EQ(records.AwaitAnswer(-5), std::nullopt);
}

TEST_F(GroupCheckRecordsTest, AnApprovalSettlesEveryInvitationOfTheGroupAndTheUsersRequests) {
  ASSERT_TRUE(m_account.Ready());
  GroupVerifyFields invitation = Request(10001, 1005, 5);
  invitation.partnerId = 1001;
  m_records.File(31, invitation, 100);
  m_records.File(31, Request(10001, 1006, 6), 101);
  m_records.File(32, Request(10001, 1002, 7), 102);
  m_records.File(32, Request(10001, 1003, 8), 103);
  m_records.File(32, Request(10002, 1002, 9), 104);  // another group
  GroupVerifyFields joined = Request(10001, 1002, 70);
  m_records.File(34, joined, 105);  // a member joined: settles the group for 1002
  std::map<std::int32_t, int> types;
  for (const VerifyMessage& record : m_records.Records())
    types[record.reqid] = record.type;
  EXPECT_EQ(types[5], 36);
  EXPECT_EQ(types[6], 36);
  EXPECT_EQ(types[7], 38);
  EXPECT_EQ(types[8], 32);
  EXPECT_EQ(types[9], 32);
  EXPECT_EQ(m_records.UnreadCount(), 6);
  for (const VerifyMessage& record : m_records.Records())
    EXPECT_EQ(RowType(record.id), record.type) << record.reqid;

  m_records.ResetUnreadCount();
  EXPECT_EQ(UnreadInSetup(), QStringLiteral("0"));
  m_records.ResetUnreadCount();  // written again even at 0
  EXPECT_EQ(UnreadInSetup(), QStringLiteral("0"));

  EXPECT_TRUE(m_records.SetMessageHandled(m_records.Records().back().id, 37));
  EXPECT_EQ(RowType(m_records.Records().back().id), 37);
  EXPECT_FALSE(m_records.SetMessageHandled(-5, 37));
}

TEST_F(GroupCheckRecordsTest, TheWordingOfEachTypeForTheHistory) {
  const QString a = QStringLiteral("张三"), g = QStringLiteral("研发群");
  const struct {
    int type;
    QString text;
  } cases[] = {
      {31, QStringLiteral("张三邀请您加入群 研发群")},
      {35, QStringLiteral("张三邀请您加入群 研发群")},
      {36, QStringLiteral("张三邀请您加入群 研发群")},
      {32, QStringLiteral("张三申请加入您所在的群 研发群")},
      {37, QStringLiteral("张三申请加入您所在的群 研发群")},
      {38, QStringLiteral("张三申请加入您所在的群 研发群")},
      {33, QStringLiteral("张三同意了您的加群申请")},
      {34, QStringLiteral("张三已加入 研发群")},
      {30, QString()},
      {39, QString()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CGroupCheckRecords::FormatCheckMessage(a, g, c.type, QStringLiteral("同意")), c.text)
        << c.type;
  // A name that looks like a placeholder stays as it is.
  EXPECT_EQ(CGroupCheckRecords::FormatCheckMessage(QStringLiteral("%2"), g, 34, {}),
            QStringLiteral("%2已加入 研发群"));
}

TEST_F(GroupCheckRecordsTest,
       AFriendMessageIsKeptOnceCountedStoredAndWordedAsTheFriendDialogWordsIt) {
  ASSERT_TRUE(m_account.Ready());
  // A group message already kept, older than the friend messages.
  m_records.File(32, Request(10001, 1003, 77), 1600000000);
  const auto event = [](std::uint32_t type, std::uint32_t time, const QString& text) {
    FriendVerifyEvent made;
    made.contactId = 1002;
    made.type = type;
    made.requestId = 41;
    made.time = time;
    made.text = text;
    return made;
  };
  const QString text = QStringLiteral("我是 'Bob' \"B\" 🙂");
  struct Step {
    FriendVerifyEvent event;
    bool filed;
  };
  const Step steps[] = {
      {event(30, 1700000000, text), true},
      {event(30, 1700000000, text), false},      // the same contact, type and time
      {event(16, 1700000000, QString()), true},  // another type at that time
      {event(30, 1700000005, text), true},       // the same request later
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.event.type << " at " << step.event.time);
    EXPECT_EQ(m_records.FileFriendMessage(step.event), step.filed);
  }
  EXPECT_EQ(m_records.UnreadCount(), 4);
  EXPECT_EQ(UnreadInSetup(), QStringLiteral("4"));

  // Kept newest first, after the group message's time.
  const std::vector<VerifyMessage>& kept = m_records.Records();
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[0].logtime, 1700000005);
  EXPECT_EQ(kept[0].partner, 1002);
  EXPECT_EQ(kept[0].type, 30);
  EXPECT_EQ(kept[0].groupsid, 41);
  EXPECT_EQ(kept[0].remark, text);
  EXPECT_EQ(kept[3].type, 32);

  // friend_request.db holds the three messages, text as it came.
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::UserFolder() + QStringLiteral("/friend_request.db")), 0);
  ASSERT_EQ(db.ExecuteQuery(QStringLiteral(
                "select peerid,type,gid,remark,msgtime from friend_request order by msgtime,type")),
            0);
  std::vector<std::tuple<qint64, qint64, qint64, QString, qint64>> rows;
  while (db.NextRow() == 0)
    rows.emplace_back(db.GetInt64At(0), db.GetInt64At(1), db.GetInt64At(2), db.GetTextAt(3),
                      db.GetInt64At(4));
  using Row = std::tuple<qint64, qint64, qint64, QString, qint64>;
  EXPECT_EQ(rows, (std::vector<Row>{{1002, 16, 41, QString(), 1700000000},
                                    {1002, 30, 41, text, 1700000000},
                                    {1002, 30, 41, text, 1700000005}}));
}
